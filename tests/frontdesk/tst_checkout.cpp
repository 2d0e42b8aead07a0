// The bill save as a module function: what it writes, and that a refusal or a failure writes nothing.
#include "frontdesk/checkout.h"
#include "members/cards.h"
#include "members/members.h"
#include "windowfixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace salon;

namespace {

// Builds a member bill numbered 1, dated 2025-01-02 10:11:12, for operator 0001, with one service
// line per amount; the walk-in tests clear member afterwards.
CheckoutBill memberBill(const QString &card, const QList<double> &amounts, bool paid = true)
{
    CheckoutBill b;
    b.billNo = 1;
    b.member = true;
    b.paid = paid;
    b.card = card;
    b.name = QStringLiteral("张三");
    b.date = QStringLiteral("2025-01-02");
    b.time = QStringLiteral("10:11:12");
    b.operatorNo = QStringLiteral("0001");
    for (double a : amounts)
        b.lines << serviceLine(QStringLiteral("项目"), a);
    return b;
}

// The tables a bill writes to: equal snapshots mean nothing was written.
QStringList snapshot(TestEnv &env)
{
    return tableSnapshot(env.db(), {QStringLiteral("营业记录"), QStringLiteral("会员信息"), QStringLiteral("会员刷卡记录"),
                                    QStringLiteral("收款记录")});
}

} // namespace

class TestCheckout : public QObject {
    Q_OBJECT
private slots:
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void failureInsideRollsTheWholeBillBack();
    void exactPaymentWithBinaryResidue();
    void walkInBill();
    void unpaidBillsFollowTheDebtSetting();
    void receiptOfASavedBill();
    void emptyBalanceCountsFromZero_data();
    void emptyBalanceCountsFromZero();
};

void TestCheckout::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("setup");   // a statement run before the save
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("message");
    // The window read a balance of 100; it went down before the save.
    QTest::newRow("balance lowered since the look-up")
        << "update 会员信息 set 卡内金额=99.99" << "8001" << true << kBalanceTooLow;
    // A NULL balance is refused as too low for 48 + 52 = 100, while emptyBalanceCountsFromZero
    // shows a NULL balance paying a bill of 0.
    QTest::newRow("no balance at all")
        << "update 会员信息 set 卡内金额=NULL" << "8001" << true << kBalanceTooLow;
    // The member's stored card no longer matches the bill's 8001.
    QTest::newRow("card replaced since the look-up")
        << "update 会员信息 set 会员卡号='9001'" << "8001" << true << "卡号不正确！";
    // A lost-card entry naming 8001 as the old card refuses the bill.
    QTest::newRow("card lost") << "insert into 挂失记录 (旧卡号,新卡号) values ('8001','9001')" << "8001" << false
                               << kLostCard;
    // A member bill with no card is refused, even though it is unpaid.
    QTest::newRow("no card") << "" << "" << false << "会员消费请刷卡！";
    QTest::newRow("unpaid while debts are not allowed")
        << "update 允许欠款 set 允许欠款='否'" << "8001" << false << kDebtsNotAllowed;
    // A ratio of 0 and a missing ratio row give the same message, whether the bill is unpaid or
    // paid.
    QTest::newRow("zero ratio") << "update 积分比例 set 积分比例=0" << "8001" << false << kBadPointsRatio;
    QTest::newRow("no ratio row") << "delete from 积分比例" << "8001" << true << kBadPointsRatio;
    // A line already holds bill number 1. The message says a new number was taken, yet the
    // snapshot check below still requires that nothing was written.
    QTest::newRow("bill number already used")
        << "insert into 营业记录 (id,营业单号) values (7,1)" << "8001" << true
        << "营业单号1已被别的单据使用，本单未保存！已换成新的营业单号，请再次保存。";
}

void TestCheckout::refusalsWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, card);
    QFETCH(bool, paid);
    QFETCH(QString, message);
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral(""),
                    .balance = 100, .points = 3});
    // An empty setup lets the no-card row run against the member as added.
    if (!setup.isEmpty())
        env.exec(setup);
    // Taken after the setup, so only what saveBill does is compared.
    const QStringList before = snapshot(env);
    try {
        saveBill(env.db(), memberBill(card, {48, 52}, paid));
        // Reached only if saveBill returned without throwing.
        QFAIL("saved");
    } catch (const BillRefused &e) {
        QCOMPARE(e.text(), message);
    }
    QCOMPARE(snapshot(env), before);
    // Opening a transaction would fail if saveBill had left one open; the rollback ends this
    // check's own transaction.
    QVERIFY(env.db().transaction()); // none left open
    env.db().rollback();
}

void TestCheckout::failureInsideRollsTheWholeBillBack()
{
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral(""),
                    .balance = 100, .points = 3});
    // The trigger aborts any insert into the card journal with its own text: a database failure,
    // not a rule of the bill.
    env.exec(QStringLiteral("create trigger refuse before insert on 会员刷卡记录 begin select raise(abort, '磁盘已满'); end"));
    const QStringList before = snapshot(env);
    try {
        saveBill(env.db(), memberBill(QStringLiteral("8001"), {48, 52}));
        QFAIL("saved");
    } catch (const BillRefused &) {
        // A database failure must come out as SqlError, not as BillRefused.
        QFAIL("refused as a rule");
    } catch (const SqlError &e) {
        QVERIFY(e.text().contains(QStringLiteral("磁盘已满")));
    }
    // All four tables equal their earlier snapshot, so no part of the bill survives the abort.
    QCOMPARE(snapshot(env), before);
}

void TestCheckout::exactPaymentWithBinaryResidue()
{
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral(""),
                    .balance = 0.3});
    // In doubles 0.1 + 0.2 comes out a little above 0.3, so a plain comparison with a balance of
    // 0.3 would find the card short.
    QCOMPARE(0.1 + 0.2 > 0.3, true);
    // billTotal of the same two lines compares equal to 0.3.
    QCOMPARE(billTotal({serviceLine(QStringLiteral("a"), 0.1), serviceLine(QStringLiteral("b"), 0.2)}), 0.3);
    // The save accepts a balance equal to the total; one line id comes back per line, in the order
    // the lines were given.
    const SavedBill saved = saveBill(env.db(), memberBill(QStringLiteral("8001"), {0.1, 0.2}));
    QCOMPARE(saved.lineIds, (QList<qint64>{1, 2}));
    QCOMPARE(saved.total, 0.3);
    // 0.3 - 0.3 leaves the card at 0, and the journal records the total 0.3; the next free bill
    // number is 2.
    QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 0.0);
    QCOMPARE(env.scalar(QStringLiteral("select 总金额 from 会员刷卡记录")).toDouble(), 0.3);
    QCOMPARE(nextBillNo(env.db()), 2);
}

void TestCheckout::walkInBill()
{
    TestEnv env;
    QVERIFY(env.connect());
    // On an empty 营业记录 table the first bill number is 1.
    QCOMPARE(nextBillNo(env.db()), 1);
    CheckoutBill b = memberBill(QString(), {25, 5});
    b.member = false;
    b.name = QStringLiteral("李女士");
    saveBill(env.db(), b);
    // Both lines share bill 1, keep an empty card, add 0.0 points and record the payment as 散客;
    // 0.0 is how SQLite turns a real zero into text.
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(id||'/'||营业单号||'/'||会员卡号||'/'||增加积分||'/'||付款方式) "
                                       "from 营业记录"))
                 .toString(),
             QStringLiteral("1/1//0.0/散客,2/1//0.0/散客"));
    // One cash row covers the whole bill: 25 + 5 = 30.0, with the bill's date, time and operator
    // and the category 散客现金.
    QCOMPARE(env.scalar(QStringLiteral("select 金额||'/'||日期||'/'||时间||'/'||类别||'/'||经手人 from 收款记录")).toString(),
             QStringLiteral("30.0/2025-01-02/10:11:12/散客现金/0001"));
    // A walk-in bill writes nothing to the card journal.
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);

    // Unpaid: the lines only.
    b.billNo = 2;
    b.paid = false;
    saveBill(env.db(), b);
    // Two more lines make four, while the cash rows stay at one.
    QCOMPARE(env.count(QStringLiteral("营业记录")), 4);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 1);
}

void TestCheckout::unpaidBillsFollowTheDebtSetting()
{
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral(""),
                    .balance = 100});
    // A walk-in bill left unpaid is a debt.
    CheckoutBill walkIn = memberBill(QString(), {30}, false);
    walkIn.member = false;

    // setDebtsAllowed(false) leaves a single row holding 否.
    setDebtsAllowed(env.db(), false);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(允许欠款) from 允许欠款")).toString(), QStringLiteral("否"));
    QVERIFY(!debtsAllowed(env.db()));
    try {
        saveBill(env.db(), walkIn);
        QFAIL("saved");
    } catch (const BillRefused &e) {
        QCOMPARE(e.text(), kDebtsNotAllowed);
    }
    // The refusal wrote no line.
    QCOMPARE(env.count(QStringLiteral("营业记录")), 0);
    // A paid bill is not a debt.
    saveBill(env.db(), memberBill(QStringLiteral("8001"), {30}));
    QCOMPARE(env.count(QStringLiteral("营业记录")), 1);

    // Any other stored value allows debts; a table without its row gets one when set.
    env.exec(QStringLiteral("update 允许欠款 set 允许欠款='随便'"));
    // Bill 1 was taken by the member bill just saved, so the walk-in bill needs number 2 to pass
    // the bill-number check.
    walkIn.billNo = 2;
    saveBill(env.db(), walkIn);
    QCOMPARE(env.count(QStringLiteral("营业记录")), 2);
    env.exec(QStringLiteral("delete from 允许欠款"));
    // With no row at all, debts count as allowed; setting true then adds a single row holding 是.
    QVERIFY(debtsAllowed(env.db()));
    setDebtsAllowed(env.db(), true);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(允许欠款) from 允许欠款")).toString(), QStringLiteral("是"));
}

void TestCheckout::receiptOfASavedBill()
{
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral(""),
                    .balance = 100});
    // Lines of 48 and 12.5 take 60.5 from the balance of 100.
    CheckoutBill b = memberBill(QStringLiteral("8001"), {48, 12.5});
    // The first line gets a price of 60 and a discount of 8 next to its discounted amount of 48,
    // and the receipt reads them back.
    b.lines[0].item = QStringLiteral("烫发");
    b.lines[0].price = 60;
    b.lines[0].discount = 8;
    b.phone = QStringLiteral("139");
    saveBill(env.db(), b);
    // The shop and the tail are set after the save and still appear, so they are read when the
    // receipt is read.
    env.exec(QStringLiteral("update 小票 set 店铺='丽人坊', 票尾='欢迎再来'"));

    const BillReceipt r = readBillReceipt(env.db(), 1);
    QCOMPARE(r.shop, QStringLiteral("丽人坊"));
    QCOMPARE(r.tail, QStringLiteral("欢迎再来"));
    QCOMPARE((QStringList{r.billNo, r.date, r.time, r.card, r.name, r.phone, r.payment, r.operatorNo}),
             (QStringList{"1", "2025-01-02", "10:11:12", "8001", "张三", "139", "已付款", "0001"}));
    // 100 - 60.5 = 39.5, shown as text without trailing zeros.
    QCOMPARE(r.balance, QStringLiteral("39.5"));
    QCOMPARE(r.lines.size(), 2);
    QCOMPARE(r.lines[0].item, QStringLiteral("烫发"));
    QCOMPARE(r.lines[0].price, 60.0);
    QCOMPARE(r.lines[0].discount, 8.0);
    QCOMPARE(r.lines[1].discounted, 12.5);

    // The balance printed is the card's balance at the time of printing.
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=200"));
    QCOMPARE(readBillReceipt(env.db(), 1).balance, QStringLiteral("200"));
    // An unknown bill number gives a receipt with no lines, not an exception.
    QVERIFY(readBillReceipt(env.db(), 99).lines.isEmpty());
}

void TestCheckout::emptyBalanceCountsFromZero_data()
{
    QTest::addColumn<double>("recharge"); // put on the card before the bill; 0: none
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<QString>("after"); // 卡内金额|积分
    // A recharge of 100 on a NULL balance gives 100; the bill of 30 + 12.5 = 42.5 leaves 57.5, and
    // the points read 42.5.
    QTest::newRow("recharged, then paid by card") << 100.0 << QList<double>{30, 12.5} << "57.5|42.5";
    // With no recharge and a bill of 0, the NULL balance is enough and both columns read 0.
    QTest::newRow("free bill paid by card") << 0.0 << QList<double>{0} << "0|0";
}

void TestCheckout::emptyBalanceCountsFromZero()
{
    QFETCH(double, recharge);
    QFETCH(QList<double>, amounts);
    QFETCH(QString, after);
    // A restored backup may hold a member whose balance is NULL.
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("8001"), .name = QStringLiteral("张三"), .password = QStringLiteral("")});
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=NULL"));
    // A recharge of 0 means none, so the balance stays NULL until the bill.
    if (recharge != 0) {
        Recharge r;
        r.card = QStringLiteral("8001");
        r.amount = recharge;
        // amount and paid are equal: the whole recharge is paid in.
        r.paid = recharge;
        r.date = QStringLiteral("2025-01-02");
        rechargeCard(env.db(), r);
    }
    try {
        saveBill(env.db(), memberBill(QStringLiteral("8001"), amounts));
    } catch (const SqlError &e) {
        QFAIL(qPrintable(e.text()));
    }
    QCOMPARE(queryRows(env, QStringLiteral("select 卡内金额, 积分 from 会员信息"), QStringLiteral("NULL")),
             QStringList{after});
}

QTEST_MAIN(TestCheckout)
#include "tst_checkout.moc"
