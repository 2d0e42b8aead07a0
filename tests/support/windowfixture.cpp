/*
 * Small helpers for window tests: showing and activating a window, starting the program on the
 * record fixture, writing goods and raw stock rows straight through TestEnv's SQL, building sale
 * and bill lines, and predicting where the main window places a child frame.
 */
#include "windowfixture.h"

#include "recordfixture.h"

void activate(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    // QVERIFY returns from this function on failure, so the caller gets no value back, only a
    // failed test.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

bool startWithRecords(TestEnv &env)
{
    // The clock and the records must be in place before start(), which logs in and opens the main
    // window on that data.
    fixRecordClock();
    addRecordFixture(env);
    return env.start();
}

void addGoods(const TestEnv &env, const QString &barcode, const QString &name, const QString &unit, double cost,
              double price, double quantity)
{
    env.exec(QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values(?,?,?,?,?,?)"),
             {barcode, name, unit, cost, price, quantity});
}

void addRawStock(const TestEnv &env, const QString &name, const QString &unit, double price, double quantity)
{
    env.exec(QStringLiteral("insert into 原料管理(原料名称,单位,进价,数量) values(?,?,?,?)"), {name, unit, price, quantity});
}

salon::SaleLine bottleLine(const QString &barcode, const QString &name, double price, double quantity,
                           const QString &salesperson)
{
    salon::SaleLine l;
    l.barcode = barcode;
    l.name = name;
    l.unit = QStringLiteral("瓶");
    l.price = price;
    l.quantity = quantity;
    l.amount = price * quantity;
    l.salesperson = salesperson;
    return l;
}

salon::CheckoutLine serviceLine(const QString &item, double price, const QString &salesperson)
{
    salon::CheckoutLine l;
    l.item = item;
    l.price = price;
    l.quantity = 1;
    l.amount = price;
    l.discount = 10;
    l.discounted = price;
    l.salesperson = salesperson;
    return l;
}

QPoint childPlace(const QWidget *frame, int left)
{
    const int room = MAIN->mdiArea->contentsRect().width();
    // Example: room 800, frame 300, left 600 gives x = min(600, 500) = 500; a frame wider than the
    // room gives a negative bound, which is clamped to 0.
    return QPoint(std::max(0, std::min(left, room - frame->width())), 0);
}
