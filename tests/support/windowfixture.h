// What many window tests share: a query's rows as texts, the child windows the main window opens,
// the modal windows a menu item opens, and goods put straight into stock.
#pragma once
#include "app/mainfrm.h"
#include "stock/goods.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QStringList>
#include <QtTest>
#include <functional>

// The rows of a query as "a|b|c" texts; a NULL cell reads as nullText.
QStringList queryRows(const TestEnv &env, const QString &sql, const QString &nullText = QString());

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

// The record fixture (recordfixture.h) written, its clock set, and the program started on it;
// false when the program did not start.
bool startWithRecords(TestEnv &env);

// A row of 商品管理.
void addGoods(const TestEnv &env, const QString &barcode, const QString &name, const QString &unit, double cost,
              double price, double quantity);
// A sale line of goods sold by the bottle (瓶), its amount price × quantity.
salon::SaleLine bottleLine(const QString &barcode, const QString &name, double price, double quantity,
                           const QString &salesperson = QString());
