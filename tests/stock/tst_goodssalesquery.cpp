// The goods sales query "商品销售情况查询": filters, profit and the return of a line.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/periodfilter.h"
#include "stock/goods.h"
#include "stock/peijianxiaoshouchaxunfrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QtTest>

using namespace salon;

namespace {

// Final information message of a confirmed return; both return tests compare against it.
const QString kDone = QStringLiteral("商品销售记录删除成功！会员的钱已经回到会员卡里，散客的钱已经从收款记录里扣除！");

// Today is 2024-06-15, 16:20:05 (set after the test folder, which resets the clock).
void fixClock() { setClock([] { return QDateTime(QDate(2024, 6, 15), QTime(16, 20, 5)); }); }

// One line sold at 9.5 through the sale function; returns the sale number.
QString sale(TestEnv &env, const QString &card, const QString &customer, const QString &date, double price,
             double quantity = 2, const QString &barcode = QStringLiteral("6901"),
             const QString &name = QStringLiteral("洗发水"))
{
    // Card text decides the sale type: an empty card makes a walk-in sale, and anything else makes
    // a member sale against that card.
    GoodsSale s;
    s.member = !card.isEmpty();
    s.card = card;
    s.customer = customer;
    s.discount = QStringLiteral("9.5");
    // The paid amount is the 9.5 discount applied to the list amount. For example, 50 × 2 × 0.95 =
    // 95, which is the 95 later refunded or taken back from the receipts.
    s.paid = price * quantity * 0.95;
    s.date = date;
    s.time = QStringLiteral("11:00:00");
    s.operatorNo = QStringLiteral("0001");
    // Each sale carries exactly one line, so returning a sale returns that one line and its
    // quantity.
    s.lines = {bottleLine(barcode, name, price, quantity)};
    return sellGoods(env.db(), s);
}

// Reads the 会员姓名 column in grid order, so a comparison checks both which lines the filter kept and
// the order they are shown in.
QStringList listedNames(Tpeijianxiaoshouchaxun &w)
{
    QStringList out;
    for (int r = 0; r < w.salesGrid->rowCount(); ++r)
        out << w.salesGrid->value(r, QStringLiteral("会员姓名")).toString();
    return out;
}

} // namespace

// Each slot builds its own TestEnv, so no data or messages carry over from one test to the next.
class TestGoodsSalesQuery : public QObject {
    Q_OBJECT
private slots:
    void filtersAndProfit();
    void walkInReturnThroughTheMenu();
    void memberWithAQuoteReturns();
    void refusedReturnsMoveNothing();
};

void TestGoodsSalesQuery::filtersAndProfit()
{
    TestEnv env;
    fixClock();
    // Cost 40 and price 50 are the figures the profit is computed from. The stock of 100 covers
    // every sale below.
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 100);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("1"),
                    .balance = 500});
    addMember(env, {.card = QStringLiteral("A002"), .name = QStringLiteral("李四"), .password = QStringLiteral("1"),
                    .balance = 500});
    sale(env, QString(), QStringLiteral("散客今天"), QStringLiteral("2024-06-15"), 50);
    sale(env, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("2024-06-15"), 50);
    sale(env, QStringLiteral("A002"), QStringLiteral("李四"), QStringLiteral("2024-06-01"), 50);
    sale(env, QString(), QStringLiteral("散客去年"), QStringLiteral("2023-12-31"), 50);
    // Eight walk-in sales in 2022 at price 10 and quantity 1. Each one earns 10 against a cost of
    // 40, so each loses 30.
    for (int i = 0; i < 8; ++i)
        sale(env, QString(), QStringLiteral("散客%1").arg(i), QStringLiteral("2022-01-01"), 10, 1);
    QVERIFY(env.start());
    Tpeijianxiaoshouchaxun w;
    activate(&w);

    // Opens on every line, 显示全部顾客 ticked, dates on today.
    QCOMPARE(w.windowTitle(), QStringLiteral("商品销售情况查询"));
    QVERIFY(w.allCustomersBox->isChecked());
    QCOMPARE(w.fromDate->date(), QDate(2024, 6, 15));
    // 4 sales in 2023–2024 plus 8 in 2022 give 12 lines.
    QCOMPARE(w.salesGrid->rowCount(), 12);
    // Profit uses the undiscounted amount less cost. The four 2-bottle sales give 100 − 80 = 20
    // each and the eight 2022 sales give −30 each, so 80 − 240 = −160.
    QCOMPARE(w.profitEdit->text(), QStringLiteral("-160"));  // 4 × (100 − 80) + 8 × (10 − 40)
    QCOMPARE(w.salesGrid->footerText(QStringLiteral("会员姓名")), QStringLiteral("12"));
    // The footer sums the discounted amounts: 4 × 95 + 8 × 9.5 = 380 + 76 = 456.
    QCOMPARE(w.salesGrid->footerText(QStringLiteral("折后金额")), QStringLiteral("456"));
    // Dated lines come in date order.
    QCOMPARE(w.salesGrid->value(0, QStringLiteral("日期")).toString(), QStringLiteral("2022-01-01"));

    // Today is 2024-06-15, so only the two sales dated today show. Their profit is 2 × 20 = 40.
    w.todayItem->trigger();
    QCOMPARE(listedNames(w), (QStringList{QStringLiteral("散客今天"), QStringLiteral("张三")}));
    QCOMPARE(w.profitEdit->text(), QStringLiteral("40"));
    w.monthItem->trigger();
    // June 2024 holds today's two sales plus 李四's on 06-01.
    QCOMPARE(w.salesGrid->rowCount(), 3);
    w.yearItem->trigger();
    // The year filter gives the same three lines, because the 2023-12-31 and 2022 sales fall
    // outside 2024.
    QCOMPARE(w.salesGrid->rowCount(), 3);
    w.fromDate->setDate(QDate(2023, 12, 31));
    w.toDate->setDate(QDate(2024, 6, 1));
    // The range includes both end dates: the sales on 2023-12-31 and 2024-06-01 are both kept and
    // listed in date order.
    w.rangeItem->trigger();
    QCOMPARE(listedNames(w), (QStringList{QStringLiteral("散客去年"), QStringLiteral("李四")}));

    // Unticked with an empty card box: walk-in lines only; with a card: that card's.
    w.allCustomersBox->setChecked(false);
    // With the box unticked and the card empty, the member sale 张三 made today is dropped and only
    // the walk-in line stays.
    w.monthItem->trigger();
    QCOMPARE(listedNames(w), QStringList{QStringLiteral("散客今天")});
    // The trailing space does not stop the match, so the card text is trimmed before filtering.
    w.cardEdit->setText(QStringLiteral("A002 "));
    w.monthItem->trigger();
    QCOMPARE(listedNames(w), QStringList{QStringLiteral("李四")});
    // A card with no sales leaves the grid empty, and the profit then shows 0.
    w.cardEdit->setText(QStringLiteral("A009"));
    w.todayItem->trigger();
    QCOMPARE(w.salesGrid->rowCount(), 0);
    QCOMPARE(w.profitEdit->text(), QStringLiteral("0"));
    // 显示全部 ignores card and check box.
    w.allItem->trigger();
    QCOMPARE(w.salesGrid->rowCount(), 12);

    // The number box filters at once by any part of the number, with no other filter.
    w.saleNoEdit->setText(QStringLiteral("1"));
    // Sale numbers here are the ten-digit padded numbers of sales 1 to 12. Only 1, 10, 11 and 12
    // contain "1".
    QCOMPARE(w.salesGrid->rowCount(), 4);  // 0000000001, 0000000010, 0000000011, 0000000012
    w.saleNoEdit->setText(QStringLiteral("12"));
    QCOMPARE(w.salesGrid->rowCount(), 1);
    w.saleNoEdit->setText(QStringLiteral("%"));
    // "%" matches nothing, so it is taken as a literal character and not as an SQL wildcard.
    QCOMPARE(w.salesGrid->rowCount(), 0);
    w.saleNoEdit->clear();
    QCOMPARE(w.salesGrid->rowCount(), 12);

    // An empty answer cancels the save dialog. The test only checks the default file name it
    // offered.
    env.dlg.answers << QString();
    w.exportButton->click();
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("商品销售历史记录"));
}

void TestGoodsSalesQuery::walkInReturnThroughTheMenu()
{
    TestEnv env;
    fixClock();
    // Stock starts at 10. Each sale takes 2, so it stands at 6 before the return.
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    const QString no = sale(env, QString(), QStringLiteral("路人"), QStringLiteral("2024-06-10"), 50);
    sale(env, QString(), QStringLiteral("别人"), QStringLiteral("2024-06-10"), 50);
    QVERIFY(env.start());
    int listedAfter = -1;
    QString profitAfter;
    // The query window opens modally from the menu, so the check runs inside its loop. Any other
    // modal widget is passed over at once.
    whenModal([&](QWidget *d) {
        auto *w = qobject_cast<Tpeijianxiaoshouchaxun *>(d);
        if (!w)
            return;
        QVERIFY(w->salesGrid->setCurrentRow(gridRowWith(w->salesGrid, QStringLiteral("会员姓名"), QStringLiteral("路人"))));
        // Answers the confirmation question with yes.
        env.dlg.answers << true;
        w->returnButton->click();
        listedAfter = w->salesGrid->rowCount();
        profitAfter = w->profitEdit->text();
        w->exitButton->click();
    });
    // Blocks until the exit button in the callback closes the window.
    MAIN->goodsSalesQueryItem->trigger();
    QVERIFY(modalQueueEmpty());
    // Exactly two messages appear: the confirmation question, then the done notice.
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("确实删除销售历史记录？该操作不可恢复！"), kDone}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.last().icon, MsgIcon::Information);
    // A walk-in return writes a negative receipt of the 95 paid. It is stamped with the fixed
    // clock and the operator 0001 that the default start logs in as.
    QCOMPARE(queryRows(env, QStringLiteral("select 金额, 日期, 时间, 经手人 from 收款记录 where 类别='散客退货'")),
             QStringList{QStringLiteral("-95|2024-06-15|16:20:05|0001")});
    // Only the returned line's 2 bottles come back: 6 + 2 = 8.
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 8.0);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品销售记录 where 编号=?"), {no}).toInt(), 0);
    // The grid reloads after the return, leaving 别人's line, whose profit is 100 − 80 = 20.
    QCOMPARE(listedAfter, 1);
    QCOMPARE(profitAfter, QStringLiteral("20"));
}

// The apostrophes in the card number and name check that they pass through the queries as data.
void TestGoodsSalesQuery::memberWithAQuoteReturns()
{
    TestEnv env;
    fixClock();
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A'01"), .name = QStringLiteral("O'Brien"),
                    .password = QStringLiteral("1"), .balance = 500, .points = 10});
    // At a points ratio of 100, the 95 paid earns 0.95 points, which is the rise from 10 to 10.95
    // checked next.
    env.exec(QStringLiteral("update 积分比例 set 积分比例=100"));
    sale(env, QStringLiteral("A'01"), QStringLiteral("O'Brien"), QStringLiteral("2024-06-10"), 50);
    QCOMPARE(env.scalar(QStringLiteral("select 积分 from 会员信息")).toDouble(), 10.95);
    QVERIFY(env.start());
    Tpeijianxiaoshouchaxun w;
    activate(&w);
    w.cardEdit->setText(QStringLiteral("A'01"));
    w.allCustomersBox->setChecked(false);
    // The end date stays on today, so the range 06-01 to 06-15 covers the sale on 06-10.
    w.fromDate->setDate(QDate(2024, 6, 1));
    w.rangeItem->trigger();
    QCOMPARE(listedNames(w), QStringList{QStringLiteral("O'Brien")});
    env.dlg.answers << true;
    w.returnButton->click();
    QCOMPARE(env.dlg.texts().last(), kDone);
    // The member's balance ends at 500 again, so the 95 paid is back on the card.
    QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 500.0);
    // The return takes back exactly the 0.95 points the sale earned.
    QCOMPARE(env.scalar(QStringLiteral("select 积分 from 会员信息")).toDouble(), 10.0);
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号, 姓名, 充值金额, 实收金额, 业务员, 备注, 日期 from 充值记录")),
             QStringList{QStringLiteral("A'01|O'Brien|95|95|无|销售退货|2024-06-15")});
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 0);
    QCOMPARE(w.salesGrid->rowCount(), 0);
}

// Covers three refusals: a non-administrator, a cancelled question, and a member card that no
// longer exists.
void TestGoodsSalesQuery::refusedReturnsMoveNothing()
{
    TestEnv env;
    fixClock();
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("1"),
                    .balance = 500});
    sale(env, QStringLiteral("A001"), QStringLiteral("张三"), QStringLiteral("2024-06-10"), 50);
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"));
    {
        // Operator 0002 is not the administrator, so the click is refused before any question is
        // asked. stop() ends that session, and the block destroys this window before the next
        // start.
        QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
        Tpeijianxiaoshouchaxun w;
        activate(&w);
        w.returnButton->click();
        QCOMPARE(env.dlg.texts(),
                 QStringList{QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！")});
        env.stop();
    }
    // Clears the recorded messages so the later texts() checks see only this session's.
    env.dlg.clear();
    QVERIFY(env.start());
    Tpeijianxiaoshouchaxun w;
    activate(&w);
    // Cancel keeps everything.
    env.dlg.answers << false;
    w.returnButton->click();
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 1);
    // The member is gone: the return is refused as a whole, with the reason.
    env.exec(QStringLiteral("delete from 会员信息"));
    env.dlg.clear();
    env.dlg.answers << true;
    w.returnButton->click();
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("会员卡“A001”已不存在，不能退还！"));
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 1);
    // The stock stays at 10 − 2 = 8, so the return moved no goods before it was refused.
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 8.0);
    QCOMPARE(env.count(QStringLiteral("充值记录")), 0);
    // The line stays listed because nothing was deleted.
    QCOMPARE(w.salesGrid->rowCount(), 1);
}

QTEST_MAIN(TestGoodsSalesQuery)
#include "tst_goodssalesquery.moc"
