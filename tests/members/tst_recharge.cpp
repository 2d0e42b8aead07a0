// Recharge: the look-up, the confirmed card, the save in one transaction and its voucher.
#include "app/mainfrm.h"
#include "common/dates.h"
#include "common/inifile.h"
#include "common/sql.h"
#include "members/chongzhifrm.h"
#include "members/members.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QtTest>

using namespace salon;

namespace {

// openChildWindow returns null when the window cannot be opened.
Tchongzhi *openRecharge()
{
    return openChildWindow<Tchongzhi>(MAIN->rechargeItem, QStringLiteral("会员充值"));
}

// A recharge writes one row to each of the two tables (see 439–441). So 0 means nothing was
// written, and 2 means exactly one recharge.
int journalRows(TestEnv &env) { return env.count(QStringLiteral("充值记录")) + env.count(QStringLiteral("收款记录")); }

// Swipes the card, types the amount and leaves it, then types the cash taken.
void enter(Tchongzhi *w, const QString &card, const QString &amount, const QString &paid)
{
    // Return in the card field runs the look-up. Return in the amount field copies the amount into
    // the cash field, so the cash is set only after that.
    w->cardEdit->setFocus();
    w->cardEdit->setText(card);
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->amountEdit->setText(amount);
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    w->paidEdit->setText(paid);
}

} // namespace

// Each slot has its own TestEnv, database and settings.
class TestRecharge : public QObject {
    Q_OBJECT
private slots:
    void rechargeWithDiscountAndVoucher();
    void lookUpRefusals();
    void editedCardNeedsANewLookUp();
    void refusalsBeforeAnythingIsWritten_data();
    void refusalsBeforeAnythingIsWritten();
    void cardReplacedAfterTheLookUp();
    void printFailureKeepsTheRecharge();
    void emptyBalanceTakesTheWholeAmount();
};

void TestRecharge::rechargeWithDiscountAndVoucher()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    addMember(env, {.card = QStringLiteral("9002"), .name = QStringLiteral("王五"), .password = QStringLiteral("pw"),
                    .balance = 50});
    // Rows are added so that a salesperson other than the operator can be chosen. 小票 is given
    // other texts so the voucher can show the settings file's values winning.
    env.exec(QStringLiteral("insert into 业务员 values ('小王')"));
    env.exec(QStringLiteral("update 小票 set 店铺='小票表的店', 票尾='小票表的尾'"));
    writeSetting(QStringLiteral("店铺名称"), QStringLiteral("丽人坊"));
    writeSetting(QStringLiteral("小票尾"), QStringLiteral("欢迎再来"));
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->pos(), QPoint(350, 0));
    QCOMPARE(w->operatorLabel->text(), QStringLiteral("0001"));
    // The salesperson starts as the operator's number, 0001.
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("0001"));
    QCOMPARE(w->dateEdit->date(), today());
    // Saving stays disabled until a look-up has confirmed a card.
    QVERIFY(!w->saveButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);

    // A successful look-up fills the name and balance, enables saving and moves focus to the
    // amount.
    QTest::keyClicks(w->cardEdit, QStringLiteral("9001"));
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    QCOMPARE(w->nameEdit->text(), QStringLiteral("李四"));
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("200"));
    QVERIFY(w->saveButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->amountEdit);
    // A cash amount typed first is overwritten when the amount is left; letters never get in.
    w->paidEdit->setText(QStringLiteral("5"));
    QTest::keyClicks(w->amountEdit, QStringLiteral("1x00"));
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    QCOMPARE(w->paidEdit->text(), QStringLiteral("100"));
    QCOMPARE(QApplication::focusWidget(), w->paidEdit);
    // The cash taken, 80, may be less than the amount: the card gets 100 (200 + 100 = 300 at 437)
    // while the cash journal records 80.
    w->paidEdit->clear();
    QTest::keyClicks(w->paidEdit, QStringLiteral("80"));
    QTest::keyClick(w->paidEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->salespersonBox);
    w->salespersonBox->setEditText(QStringLiteral("小王"));
    QTest::keyClick(w->salespersonBox, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->saveButton);
    // The date chosen here is used in both journal rows (2024-06-01).
    w->dateEdit->setDate(QDate(2024, 6, 1));
    // Answers "yes" to the print question, so one voucher is previewed (checked at 445).
    env.dlg.answers << true;
    QTest::mouseClick(w->saveButton, Qt::LeftButton);

    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("会员充值保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！"));
    QCOMPARE(balanceOf(env, QStringLiteral("9001")), 300.0);
    QCOMPARE(balanceOf(env, QStringLiteral("9002")), 50.0);
    // "备注 is null" reads 1, so no note is stored. The time comparison shows both journal rows were
    // written with the same time.
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号, 姓名, 日期, 充值金额, 经手人, 业务员, 实收金额, 备注 is null from 充值记录")),
             QStringList{QStringLiteral("9001|李四|2024-06-01|100|0001|小王|80|1")});
    QCOMPARE(queryRows(env, QStringLiteral("select 金额, 日期, 类别, 经手人, 时间 = (select 时间 from 充值记录) from 收款记录")),
             QStringList{QStringLiteral("80|2024-06-01|充值|0001|1")});

    // The voucher: shop name and tail of the settings file, not of table 小票.
    QCOMPARE(env.dlg.previews.size(), 1);
    // The last voucher outlives the cleared form. Its lines are built at 58 mm width: 200 before,
    // 100 added, 80 taken, 300 after.
    const QStringList lines = buildRechargeVoucher(w->lastVoucher(), ReceiptWidth::W58).lines();
    QCOMPARE(lines,
             (QStringList{QStringLiteral("丽人坊"), QStringLiteral("旧卡充值凭证"), QStringLiteral("日期：2024-06-01"),
                          QStringLiteral("卡号：9001"), QStringLiteral("姓名：李四"), QStringLiteral("原有金额：200"),
                          QStringLiteral("本次充值：100"), QStringLiteral("实收金额：80"), QStringLiteral("----"),
                          QStringLiteral("卡内余额：300"), QStringLiteral("欢迎再来")}));

    // Emptied for the next card; salesperson and date stay.
    for (QLineEdit *e : {w->cardEdit, w->nameEdit, w->balanceEdit, w->amountEdit, w->paidEdit})
        QVERIFY(e->text().isEmpty());
    QVERIFY(!w->saveButton->isEnabled());
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("小王"));
    QCOMPARE(w->dateEdit->date(), QDate(2024, 6, 1));
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);

    // A negative amount lowers the balance; Cancel at the question still saves.
    env.dlg.clear();
    // A negative amount is accepted: 300 − 20.5 = 279.5. The "no" answer at 464 skips only the
    // printing; the save stands.
    enter(w, QStringLiteral("9001"), QStringLiteral("-20.5"), QStringLiteral("-20.5"));
    env.dlg.answers << false;
    w->saveRecharge();
    QCOMPARE(balanceOf(env, QStringLiteral("9001")), 279.5);
    QVERIFY(env.dlg.previews.isEmpty());
    QCOMPARE(w->lastVoucher().balanceAfter, QStringLiteral("279.5"));
}

void TestRecharge::lookUpRefusals()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    // Card 8000 is recorded as lost and replaced by 9001.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('8000', '9001')"));
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    // " 8000" is refused as lost too, so the card is trimmed before the look-up. An empty card is
    // reported as not existing.
    const QList<QPair<QString, QString>> cases{{QStringLiteral("8000"), QStringLiteral("此卡号已经挂失，不能使用!")},
                                               {QStringLiteral(" 8000"), QStringLiteral("此卡号已经挂失，不能使用!")},
                                               {QStringLiteral("7777"), QStringLiteral("此卡号不存在!")},
                                               {QString(), QStringLiteral("此卡号不存在!")}};
    for (const auto &[card, text] : cases) {
        // A good look-up first, so the refusal has something to empty.
        enter(w, QStringLiteral("9001"), QStringLiteral("10"), QStringLiteral("10"));
        QVERIFY(w->saveButton->isEnabled());
        env.dlg.clear();
        w->cardEdit->setText(card);
        QTest::keyClick(w->cardEdit, Qt::Key_Return);
        QCOMPARE(env.dlg.texts(), QStringList{text});
        QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示！"));
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        // A refused look-up empties the card, name, balance and amount, disables saving and clears
        // the confirmed card.
        for (QLineEdit *e : {w->cardEdit, w->nameEdit, w->balanceEdit, w->amountEdit})
            QVERIFY(e->text().isEmpty());
        QVERIFY(!w->saveButton->isEnabled());
        QVERIFY(w->confirmedCard().isEmpty());
    }
    QCOMPARE(journalRows(env), 0);
}

// Both members share one name, so only the card number can tell them apart.
void TestRecharge::editedCardNeedsANewLookUp()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    addMember(env, {.card = QStringLiteral("9002"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 50});
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    enter(w, QStringLiteral("9001"), QStringLiteral("100"), QStringLiteral("100"));
    QVERIFY(w->saveButton->isEnabled());
    // Typing in the card field after the look-up: no save until the new number is looked up.
    w->cardEdit->setFocus();
    // Backspace and "2" turn 9001 into 9002. Any edit drops the confirmation and clears the name.
    QTest::keyClick(w->cardEdit, Qt::Key_Backspace);
    QTest::keyClicks(w->cardEdit, QStringLiteral("2"));
    QVERIFY(!w->saveButton->isEnabled());
    QVERIFY(w->nameEdit->text().isEmpty());
    w->saveRecharge(); // even called directly, it acts on no card
    // With no confirmed card, saving reports the information as incomplete and writes nothing.
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("信息不完整!")});
    QCOMPARE(journalRows(env), 0);
    // Looking up 9002 keeps the amount typed before (checked at 526).
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    QVERIFY(w->saveButton->isEnabled());
    QCOMPARE(w->confirmedCard(), QStringLiteral("9002"));
    QCOMPARE(w->amountEdit->text(), QStringLiteral("100"));
    env.dlg.answers << false;
    w->saveRecharge();
    // Only 9002 changes: 50 + 100 = 150.
    QCOMPARE(balanceOf(env, QStringLiteral("9001")), 200.0);
    QCOMPARE(balanceOf(env, QStringLiteral("9002")), 150.0);
}

void TestRecharge::refusalsBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("message");
    QTest::newRow("no amount") << "" << "80" << "信息不完整!";
    QTest::newRow("no cash") << "100" << "" << "信息不完整!";
    QTest::newRow("amount not a number") << "1.2.3" << "80" << "“1.2.3”不是有效的数字";
    QTest::newRow("cash not a number") << "100" << "." << "“.”不是有效的数字";
    QTest::newRow("cash a lone minus") << "100" << "-" << "“-”不是有效的数字";
    // Amounts beyond eight digits before the point: two recharges of 1e308 made a balance of inf.
    QTest::newRow("amount of nine digits") << "100000000" << "80" << "“100000000”超出了允许的范围（整数部分最多8位）";
    QTest::newRow("amount 1e308") << "1e308" << "80" << "“1e308”超出了允许的范围（整数部分最多8位）";
    QTest::newRow("cash -9e15") << "100" << "-9000000000000000" << "“-9000000000000000”超出了允许的范围（整数部分最多8位）";
    // inf and nan are refused as not numbers, not as out of range.
    QTest::newRow("amount inf") << "inf" << "80" << "“inf”不是有效的数字";
    QTest::newRow("amount nan") << "nan" << "80" << "“nan”不是有效的数字";
}

void TestRecharge::refusalsBeforeAnythingIsWritten()
{
    QFETCH(QString, amount);
    QFETCH(QString, paid);
    QFETCH(QString, message);
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    // The card passes its look-up in every row, so each refusal comes from the save's own checks.
    enter(w, QStringLiteral("9001"), amount, paid);
    w->saveRecharge();
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(balanceOf(env, QStringLiteral("9001")), 200.0);
    QCOMPARE(journalRows(env), 0);
    // The window keeps what was typed, and the card stays confirmed.
    QCOMPARE(w->amountEdit->text(), amount);
    QVERIFY(w->saveButton->isEnabled());
}

void TestRecharge::cardReplacedAfterTheLookUp()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    enter(w, QStringLiteral("9001"), QStringLiteral("100"), QStringLiteral("80"));
    // Meanwhile the card is reported lost and replaced at another window.
    env.exec(QStringLiteral("update 会员信息 set 会员卡号='9100' where 会员卡号='9001'"));
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('9001', '9100')"));
    w->saveRecharge();
    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("此卡号已经挂失，不能使用!"));
    QCOMPARE(balanceOf(env, QStringLiteral("9100")), 200.0);
    QCOMPARE(journalRows(env), 0);
    QCOMPARE(w->amountEdit->text(), QStringLiteral("100"));

    // The module function alone: a card no member holds moves nothing.
    Recharge r;
    r.card = QStringLiteral("4242");
    r.amount = 10;
    r.paid = 10;
    QVERIFY_THROWS_EXCEPTION(SqlError, rechargeCard(env.db(), r));
    QCOMPARE(journalRows(env), 0);
}

void TestRecharge::printFailureKeepsTheRecharge()
{
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw"),
                    .balance = 200});
    // With preview off, printing goes straight to the printer, which is absent here. A second box
    // with an error icon follows, while the balance of 300 and both journal rows remain.
    writeSetting(QStringLiteral("预览"), QStringLiteral("否"));
    env.dlg.printerPresent = false;
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    enter(w, QStringLiteral("9001"), QStringLiteral("100"), QStringLiteral("80"));
    env.dlg.answers << true;
    w->saveRecharge();
    QCOMPARE(env.dlg.shown.size(), 2);
    QCOMPARE(env.dlg.shown[1].icon, MsgIcon::Error);
    QCOMPARE(balanceOf(env, QStringLiteral("9001")), 300.0);
    QCOMPARE(journalRows(env), 2);
}

void TestRecharge::emptyBalanceTakesTheWholeAmount()
{
    // A restored backup may hold a card whose balance is NULL: the recharge must still reach it.
    TestEnv env;
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("李四"), .password = QStringLiteral("pw")});
    // The stored balance is set to NULL after the member is added.
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=NULL"));
    QVERIFY(env.start());
    Tchongzhi *w = openRecharge();
    QVERIFY(w);
    enter(w, QStringLiteral("9001"), QStringLiteral("100"), QStringLiteral("100"));
    // A NULL balance is shown as 0.
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("0"));
    env.dlg.answers << false;
    w->saveRecharge();
    // queryRows prints NULL as "NULL". The result 100 shows the NULL was taken as 0; it did not
    // stay NULL.
    QCOMPARE(queryRows(env, QStringLiteral("select 卡内金额 from 会员信息"), QStringLiteral("NULL")),
             QStringList{QStringLiteral("100")});
    QCOMPARE(w->lastVoucher().balanceBefore, QStringLiteral("0"));
    QCOMPARE(w->lastVoucher().balanceAfter, QStringLiteral("100"));
    QCOMPARE(journalRows(env), 2);
}

QTEST_MAIN(TestRecharge)
#include "tst_recharge.moc"
