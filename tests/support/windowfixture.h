// What many window tests share: the child windows the main window opens, the modal windows a menu
// item opens, a window shown and active, goods put straight into stock, lines of a sale or a bill.
#pragma once
#include "app/mainfrm.h"
#include "datafixture.h"
#include "frontdesk/checkout.h"
#include "stock/goods.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QStringList>
#include <QtTest>
#include <functional>

// The child window of the main window with that caption, or nullptr.
template <class W>
W *childWindow(const QString &caption)
{
    for (QMdiSubWindow *s : MAIN->mdiArea->subWindowList())
        if (s->windowTitle() == caption)
            return qobject_cast<W *>(s->widget());
    return nullptr;
}

// Where the main window puts a child window's frame that is to stand at (left, 0): there while
// it fits the client area, else moved left just far enough, never past the left edge.
QPoint childPlace(const QWidget *frame, int left);

// Opens a child window through its menu item and makes the main window active; nullptr when the
// window did not open or the main window could not be activated.
template <class W>
W *openChildWindow(QAction *item, const QString &caption)
{
    MAIN->invokeMenuItem(item);
    QApplication::setActiveWindow(MAIN);
    if (!QTest::qWaitForWindowActive(MAIN))
        return nullptr;
    return childWindow<W>(caption);
}

// Runs fn on the modal window of type W that item opens, then closes it.
template <class W>
void runModalWindow(QAction *item, std::function<void(W *)> fn)
{
    whenModal([fn](QWidget *w) {
        auto *window = qobject_cast<W *>(w);
        QVERIFY(window);
        fn(window);
        w->close();
    });
    item->trigger();
    QVERIFY(modalQueueEmpty());
}

// Shows a window and waits until it is the active one (focus moves are only real there).
void activate(QWidget *w);

// The record fixture (recordfixture.h) written, its clock set, and the program started on it;
// false when the program did not start.
bool startWithRecords(TestEnv &env);

// A row of 商品管理.
void addGoods(const TestEnv &env, const QString &barcode, const QString &name, const QString &unit, double cost,
              double price, double quantity);
// A row of 原料管理.
void addRawStock(const TestEnv &env, const QString &name, const QString &unit, double price, double quantity);
// A sale line of goods sold by the bottle (瓶), its amount price × quantity.
salon::SaleLine bottleLine(const QString &barcode, const QString &name, double price, double quantity,
                           const QString &salesperson = QString());
// A bill line of one service at its full price (discount 10), its amount the price.
salon::CheckoutLine serviceLine(const QString &item, double price, const QString &salesperson = QString());
