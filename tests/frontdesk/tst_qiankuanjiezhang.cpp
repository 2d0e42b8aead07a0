// Debt settlement: the search, the ticked total, cash and card settlements and their refusals.
#include "app/mainfrm.h"
#include "common/dates.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "frontdesk/debts.h"
#include "frontdesk/qiankuanjiezhangfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

using namespace salon;

namespace {

// One row of 营业记录 as the fixture writes it; state defaults to 未付款 and points to 0, so a line given
// only id, bill, card, amount and date is an unpaid line that earns no points.
struct Line {
    qint64 id;
    qint64 bill;
    QString card;     // empty: a walk-in line
    double amount;
    QString date;
    QString state = QStringLiteral("未付款");
    double points = 0;
};

// Writes the amount as 价格, 总金额 and 折后金额 alike, with 数量 1 and 折扣 10. A non-empty card makes the
// customer 张三 paying by 会员, an empty one makes both name and method 散客. 标志 always starts as '否'
// and the 补收款 columns are left out, so lineState reads them back as empty.
void addLine(TestEnv &env, const Line &l)
{
    // Membership is decided by the card text alone; no 会员信息 row is needed for the line to be
    // written.
    const bool member = !l.card.isEmpty();
    env.exec(QStringLiteral("insert into 营业记录(id,营业单号,会员卡号,顾客姓名,联系电话,服务项目,价格,数量,折扣,总金额,"
                            "折后金额,增加积分,付款情况,付款方式,业务员,日期,时间,经手人,备注,标志) "
                            "values(?,?,?,?,?,'洗剪吹',?,1,10,?,?,?,?,?,'小王',?,'09:30:00','0002','','否')"),
             {l.id, l.bill, l.card, member ? QStringLiteral("张三") : QStringLiteral("散客"), QStringLiteral("139"),
              l.amount, l.amount, l.amount, l.points, l.state,
              member ? QStringLiteral("会员") : QStringLiteral("散客"), l.date});
}

// Three unpaid lines over two bills and two days, and one paid line.
void standardFixture(TestEnv &env)
{
    addLine(env, {1, 7, QStringLiteral("A001"), 30, QStringLiteral("2025-03-02"), QStringLiteral("未付款"), 30});
    addLine(env, {2, 7, QStringLiteral("A001"), 20, QStringLiteral("2025-03-02"), QStringLiteral("未付款"), 20});
    addLine(env, {3, 8, QString(), 12.5, QStringLiteral("2025-03-05")});
    addLine(env, {4, 9, QStringLiteral("A001"), 99, QStringLiteral("2025-03-01"), QStringLiteral("已付款"), 99});
    // A001 holds 50, less than the 62.5 of all three lines, while B002 holds 100 and covers it;
    // B002's password has a space and capitals so exact comparison is exercised.
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 50, .points = 149, .phone = QStringLiteral("13800000000")});
    addMember(env, {.card = QStringLiteral("B002"), .name = QStringLiteral("李四"), .password = QStringLiteral("Pw 1"),
                    .balance = 100, .phone = QStringLiteral("13800000000")});
}

// Column 0 of each top-level row holds the 营业记录 id; the ids come back in display order, so
// comparisons also check ordering.
QStringList listedIds(const Tqiankuanjiezhang &d)
{
    QStringList ids;
    for (int i = 0; i < d.debtLines->topLevelItemCount(); ++i)
        ids << d.debtLines->topLevelItem(i)->text(0);
    return ids;
}

// Sets the check state directly on the item, with no click; tests read the total right after, so
// the dialog must follow item changes on its own.
void tick(Tqiankuanjiezhang &d, int row, bool on)
{
    d.debtLines->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

// Reads the seven settlement columns and joins them with '|'; NULL reads as empty text, so an
// untouched line gives "未付款||||||否". A missing row returns "gone" so a deleted line differs from
// an unpaid one.
QString lineState(TestEnv &env, qint64 id)
{
    QSqlQuery q(env.db());
    q.prepare(QStringLiteral("select 付款情况,补收款日期,补收款付款方式,补收款付款卡号,补收款付款姓名,补收款经手人,标志 "
                             "from 营业记录 where id=?"));
    q.addBindValue(id);
    q.exec();
    if (!q.next())
        return QStringLiteral("gone");
    QStringList v;
    // Seven matches the number of columns in the select above.
    for (int c = 0; c < 7; ++c)
        v << q.value(c).toString();
    return v.join(QLatin1Char('|'));
}

// Nothing of a settlement was written.
void verifyNothingMoved(TestEnv &env, double balanceA001)
{
    // The count of 3 is the unpaid lines of standardFixture, so this check only holds before any
    // extra unpaid line is added.
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), balanceA001);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 营业记录 where 付款情况='未付款'")).toInt(), 3);
}

void setClockTo(const QDateTime &t)
{
    // The lambda captures t by value, so every clock read returns the same instant and written
    // times can be compared exactly.
    setClock([t] { return t; });
}

// 补收欠款 by card: the card and password typed, 保存 pressed; the print question is answered no.
void settleByCard(TestEnv &env, Tqiankuanjiezhang &d, const QString &card, const QString &password)
{
    // Relies on the card choice being preselected when the panel opens, as tickingFollowsTheTotal
    // checks; no radio button is clicked here.
    d.settleButton->click();
    d.cardNoEdit->setText(card);
    d.cardPasswordEdit->setText(password);
    // The answer is queued before the click because the print question is asked during the save
    // itself.
    env.dlg.answers << false;
    d.saveButton->click();
}

} // namespace

// Each slot builds its own TestEnv, so no database rows or dialog records carry from one test to
// the next.
class TestQiankuanjiezhang : public QObject {
    Q_OBJECT
private slots:
    void opensThroughTheMenuWithEveryUnpaidLineTicked();
    void search();
    void tickingFollowsTheTotal();
    void cashSettlement();
    void cardSettlement();
    void cardRefusals_data();
    void cardRefusals();
    void enterInTheCardFields();
    void lineSettledMeanwhileIsRefused();
    void changedTicksAreShownBeforeCharging();
    void settleFunctionRefusals();
    void cardWithNoBalanceSettlesAsZero();
    void longNumbersShowWhole();
};

void TestQiankuanjiezhang::opensThroughTheMenuWithEveryUnpaidLineTicked()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    // Set after env.start, so the settlement date shown on opening comes from this clock, giving
    // 2025-03-10.
    setClockTo(QDateTime(QDate(2025, 3, 10), QTime(15, 0)));
    QStringList ids, ticks;
    QString title, total, firstBill, date, column;
    bool panelVisible = true;
    // Registered before the menu call because the dialog is modal and runs inside that call; the
    // handler records what it sees and presses exit so the call can return.
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tqiankuanjiezhang *>(w);
        title = w->windowTitle();
        ids = listedIds(*d);
        for (int i = 0; i < d->debtLines->topLevelItemCount(); ++i)
            ticks << QString::number(d->debtLines->topLevelItem(i)->checkState(0));
        total = d->debtTotalLabel->text();
        firstBill = d->firstListedBillNo();
        date = dateText(d->settlementDate->date());
        column = d->searchColumnBox->currentText();
        panelVisible = d->paymentPanel->isVisible();
        d->exitButton->click();
    });
    // Blocks until the modal handler above has closed the dialog.
    MAIN->invokeMenuItem(MAIN->debtSettlementItem);
    // Confirms the handler was actually consumed, so the values compared below were really read.
    QVERIFY(modalQueueEmpty());
    QCOMPARE(title, QStringLiteral("欠款结账"));
    QCOMPARE(ids, (QStringList{"1", "2", "3"}));
    // "2" is the numeric value of Qt::Checked: every unpaid line is ticked on opening.
    QCOMPARE(ticks, (QStringList{"2", "2", "2"}));
    QCOMPARE(total, QStringLiteral("62.5"));
    QCOMPARE(firstBill, QStringLiteral("7"));
    QCOMPARE(date, QStringLiteral("2025-03-10"));
    QCOMPARE(column, QStringLiteral("会员卡号"));
    // The payment panel stays hidden until the settle button is pressed.
    QVERIFY(!panelVisible);
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestQiankuanjiezhang::search()
{
    TestEnv env;
    standardFixture(env);
    // A0011 shares a prefix with A001 and X'1 holds a quote, so prefix matching and quoting in the
    // search can be told apart.
    addLine(env, {5, 10, QStringLiteral("A0011"), 5, QStringLiteral("2025-03-05")});
    addLine(env, {6, 11, QStringLiteral("X'1"), 6, QStringLiteral("2025-03-06")});
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    // The window must be active for the focusWidget checks below to mean anything.
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(listedIds(d).size(), 5);

    // Clears the dialog record, turns off the all-columns box so the column condition applies, and
    // returns the ids listed. As the results show, index 0 is compared with card numbers, 1 with
    // customer names and 3 with bill numbers.
    auto searchBy = [&](int column, const QString &value) {
        env.dlg.clear();
        d.allColumnsBox->setChecked(false);
        d.searchColumnBox->setCurrentIndex(column);
        d.searchValueEdit->setText(value);
        d.searchButton->click();
        return listedIds(d);
    };
    // Empty value with the column condition on.
    QCOMPARE(searchBy(0, QString()), (QStringList{"1", "2", "3", "5", "6"}));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请输入检索信息后再进行检索！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(QApplication::focusWidget(), d.searchValueEdit);

    // Exact equality; the card number trimmed; quotes are plain text.
    QCOMPARE(searchBy(0, QStringLiteral(" A001 ")), (QStringList{"1", "2"}));
    // A part of a name finds nothing: the match is whole-value equality.
    QCOMPARE(searchBy(1, QStringLiteral("张")), QStringList());
    QCOMPARE(searchBy(1, QStringLiteral("散客")), QStringList{"3"});
    QCOMPARE(searchBy(0, QStringLiteral("X'1")), QStringList{"6"});
    // Bill numbers compare as numbers; a text that is not one is refused with a clear message.
    QCOMPARE(searchBy(3, QStringLiteral(" 8")), QStringList{"3"});
    // The list is the one left from the search on 8: a refused value does not change it.
    QCOMPARE(searchBy(3, QStringLiteral("8a")), QStringList{"3"});
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“8a”不是有效的数字")});
    QCOMPARE(searchBy(3, QStringLiteral("7")), (QStringList{"1", "2"}));
    QCOMPARE(d.firstListedBillNo(), QStringLiteral("7"));
    // A search that lists nothing keeps the first listed bill number.
    QCOMPARE(searchBy(3, QStringLiteral("9")), QStringList());
    QCOMPARE(d.firstListedBillNo(), QStringLiteral("7"));
    QCOMPARE(d.debtTotalLabel->text(), QStringLiteral("0"));

    // Dates, both ends included, alone and with a column.
    d.allColumnsBox->setChecked(true);
    d.allDatesBox->setChecked(false);
    d.debtFromDate->setDate(QDate(2025, 3, 2));
    d.debtToDate->setDate(QDate(2025, 3, 5));
    d.searchButton->click();
    QCOMPARE(listedIds(d), (QStringList{"1", "2", "3", "5"}));
    QCOMPARE(d.debtTotalLabel->text(), QStringLiteral("67.5"));
    QCOMPARE(searchBy(1, QStringLiteral("张三")), (QStringList{"1", "2", "5"}));
    d.debtToDate->setDate(QDate(2025, 3, 2));
    QCOMPARE(searchBy(1, QStringLiteral("张三")), (QStringList{"1", "2"}));
    QCOMPARE(d.firstListedBillNo(), QStringLiteral("7"));
}

void TestQiankuanjiezhang::tickingFollowsTheTotal()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    tick(d, 0, false);
    QCOMPARE(d.debtTotalLabel->text(), QStringLiteral("32.5"));
    d.tickAllBox->click();   // unticks every line
    QCOMPARE(d.debtTotalLabel->text(), QStringLiteral("0"));
    // With a total of 0 settling is refused and the panel stays hidden.
    d.settleButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("无欠款需要补收！")});
    QVERIFY(!d.paymentPanel->isVisible());
    // A second click ticks every line again, restoring 62.5.
    d.tickAllBox->click();
    QCOMPARE(d.debtTotalLabel->text(), QStringLiteral("62.5"));
    d.settleButton->click();
    QVERIFY(d.paymentPanel->isVisible());
    QCOMPARE(d.amountLabel->text(), QStringLiteral("62.5"));
    QVERIFY(d.cardChoice->isChecked());
    QVERIFY(d.cardGroup->isEnabled());
    // Choosing cash disables the card group, so card and password fields can't be edited for a
    // cash settlement.
    d.cashChoice->click();
    QVERIFY(!d.cardGroup->isEnabled());
    d.cancelButton->click();
    QVERIFY(!d.paymentPanel->isVisible());

    // Lines whose amounts add up to exactly 0 leave nothing to settle.
    addLine(env, {20, 30, QString(), 0, QStringLiteral("2025-03-09")});
    d.allColumnsBox->setChecked(false);
    d.searchColumnBox->setCurrentIndex(3);
    d.searchValueEdit->setText(QStringLiteral("30"));
    d.searchButton->click();
    env.dlg.clear();
    d.settleButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("无欠款需要补收！")});
}

void TestQiankuanjiezhang::cashSettlement()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    setClockTo(QDateTime(QDate(2025, 3, 10), QTime(15, 4, 5)));
    Tqiankuanjiezhang d;
    d.show();
    // The date edit sets the settlement date while the time still comes from the clock, as the
    // 收款记录 row shows: 2025-03-09 with 15:04:05.
    d.settlementDate->setDate(QDate(2025, 3, 9));   // any operator may date the settlement
    tick(d, 2, false);
    d.settleButton->click();
    d.cashChoice->click();
    // Yes to the print question, so one preview is expected below.
    env.dlg.answers << true;
    d.saveButton->click();

    QCOMPARE(env.dlg.texts(), QStringList{kAskPrintDebt});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("询问"));
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 金额,日期,时间,类别,经手人 from 收款记录"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 50.0);
    QCOMPARE(q.value(1).toString(), QStringLiteral("2025-03-09"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("15:04:05"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("补收现金"));
    // The record and settled lines carry 0001, not the 0002 that addLine wrote as 经手人.
    QCOMPARE(q.value(4).toString(), QStringLiteral("0001"));
    QVERIFY(!q.next());
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
    // A cash settlement writes 散客 as method, leaves card and name empty and sets 标志 to 是.
    QCOMPARE(lineState(env, 1), QStringLiteral("已付款|2025-03-09|散客|||0001|是"));
    QCOMPARE(lineState(env, 2), QStringLiteral("已付款|2025-03-09|散客|||0001|是"));
    QCOMPARE(lineState(env, 3), QStringLiteral("未付款||||||否"));
    // Empty text, not NULL: a filter on '' finds the cash settlements.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 营业记录 where 补收款付款卡号='' and 补收款付款姓名=''")).toInt(), 2);
    // Points and balance stay as they were.
    QCOMPARE(env.scalar(QStringLiteral("select 积分 from 会员信息 where 会员卡号='A001'")).toDouble(), 149.0);
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 50.0);

    // The voucher, printed by the settings (76 mm, previewed).
    QCOMPARE(env.dlg.previews.size(), 1);
    // For cash the balance after reads 0, whatever the member's real balance.
    QCOMPARE(d.lastVoucher().settled, QStringLiteral("50"));
    QCOMPARE(d.lastVoucher().balanceAfter, QStringLiteral("0"));
    QCOMPARE(d.lastVoucher().date, QStringLiteral("2025-03-09"));
    QVERIFY(d.lastVoucher().card.isEmpty() && d.lastVoucher().name.isEmpty());
    // A saved settlement empties the list and hides the panel; only a new search lists what
    // remains.
    QCOMPARE(d.debtLines->topLevelItemCount(), 0);
    QVERIFY(!d.paymentPanel->isVisible());

    // The unticked line reappears at the next search.
    d.searchButton->click();
    QCOMPARE(listedIds(d), QStringList{"3"});
}

void TestQiankuanjiezhang::cardSettlement()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    setClockTo(QDateTime(QDate(2025, 3, 10), QTime(16, 0)));
    Tqiankuanjiezhang d;
    d.show();
    // Lines 2 and 3 (20 + 12.5) from another member's card; the first listed bill is still 7.
    tick(d, 0, false);
    // The spaces around B002 are trimmed before the card is looked up.
    settleByCard(env, d, QStringLiteral("  B002 "), QStringLiteral("Pw 1"));

    QCOMPARE(env.dlg.texts(), QStringList{kAskPrintDebt});
    // No is answered to printing, so no preview is made.
    QVERIFY(env.dlg.previews.isEmpty());
    QCOMPARE(balanceOf(env, QStringLiteral("B002")), 67.5);
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 50.0);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(queryRows(env, QStringLiteral("select 营业单号,会员卡号,会员姓名,总金额,日期,时间,经手人 from 会员刷卡记录")),
             QStringList{QStringLiteral("7|B002|李四|32.5|2025-03-10|16:00:00|0001")});
    QCOMPARE(lineState(env, 1), QStringLiteral("未付款||||||否"));
    QCOMPARE(lineState(env, 2), QStringLiteral("已付款|2025-03-10|会员|B002|李四|0001|是"));
    QCOMPARE(lineState(env, 3), QStringLiteral("已付款|2025-03-10|会员|B002|李四|0001|是"));
    QCOMPARE(d.lastVoucher().card, QStringLiteral("B002"));
    QCOMPARE(d.lastVoucher().balance, QStringLiteral("100"));
    QCOMPARE(d.lastVoucher().settled, QStringLiteral("32.5"));
    QCOMPARE(d.lastVoucher().balanceAfter, QStringLiteral("67.5"));

    // An amount equal to the balance passes and leaves 0.
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=30 where 会员卡号='A001'"));
    env.dlg.clear();
    d.searchButton->click();
    QCOMPARE(listedIds(d), QStringList{"1"});
    settleByCard(env, d, QStringLiteral("A001"), QStringLiteral("123"));
    QCOMPARE(env.dlg.texts(), QStringList{kAskPrintDebt});
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 0.0);
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 2);
}

// Each row gives the card and password typed, the balance set on both A001 and B002, the expected
// message, what each field holds afterwards, and the objectName of the focused widget, with empty
// meaning focus is not checked.
void TestQiankuanjiezhang::cardRefusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cardAfter");
    QTest::addColumn<QString>("passwordAfter");
    QTest::addColumn<QString>("focus");

    // A blank card keeps the typed text and sends focus to Edit2.
    QTest::newRow("no card") << "   " << "123" << 100.0 << "会员卡支付请刷卡！" << "   " << "123" << "Edit2";
    // OLD1 is recorded as lost, so both fields are cleared.
    QTest::newRow("lost card") << "OLD1" << "123" << 100.0 << "此卡号已经挂失，不能使用!" << "" << "" << "";
    QTest::newRow("unknown card") << "Z999" << "123" << 100.0 << "卡号不正确！" << "Z999" << "123" << "Edit2";
    // The password is compared as typed, so a trailing space is refused; a refused password clears
    // only the password field.
    QTest::newRow("wrong password") << "A001" << "123 " << 100.0 << "密码不正确！" << "A001" << "" << "Edit6";
    QTest::newRow("password case") << "A001" << "ABC" << 100.0 << "密码不正确！" << "A001" << "" << "Edit6";
    // 62.49 is one cent below the 62.5 of all three ticked lines.
    QTest::newRow("one cent short") << "A001" << "123" << 62.49 << "卡内金额不足，请先充值！" << "A001" << "123" << "";
}

void TestQiankuanjiezhang::cardRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(double, balance);
    QFETCH(QString, message);
    QFETCH(QString, cardAfter);
    QFETCH(QString, passwordAfter);
    QFETCH(QString, focus);

    TestEnv env;
    standardFixture(env);
    // B002 gets its own password and the row's balance; the lost record maps OLD1 to A001.
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=? , 密码='abc' where 会员卡号='B002'"), {balance});
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=? where 会员卡号='A001'"), {balance});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号,会员姓名) values('OLD1','A001','张三')"));
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // All three lines are ticked on opening, so the amount to settle is 62.5.
    d.settleButton->click();
    d.cardNoEdit->setText(card);
    d.cardPasswordEdit->setText(password);
    d.saveButton->click();

    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // Every refusal on save shows the title 提示 with an error icon.
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(d.cardNoEdit->text(), cardAfter);
    QCOMPARE(d.cardPasswordEdit->text(), passwordAfter);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // After a balance refusal the member's balance and name are still not shown in the panel.
    if (message == kSettleBalanceTooLow)
        QVERIFY(d.balanceEdit->text().isEmpty() && d.memberNameEdit->text().isEmpty());
    // A refusal keeps the panel open so the operator can correct the fields.
    QVERIFY(d.paymentPanel->isVisible());
    // The row's balance is passed, so the check proves the balance was not charged.
    verifyNothingMoved(env, balance);
}

void TestQiankuanjiezhang::enterInTheCardFields()
{
    TestEnv env;
    standardFixture(env);
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号,会员姓名) values('OLD1','A001','张三')"));
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.settleButton->click();

    // Return in the card field checks the card at once; the spaces are trimmed before OLD1 is
    // found lost.
    d.cardNoEdit->setText(QStringLiteral(" OLD1 "));
    QTest::keyClick(d.cardNoEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.texts(), QStringList{kCardLost});
    // This path uses the title 提示！, unlike the save path's 提示.
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示！"));
    QVERIFY(d.cardNoEdit->text().isEmpty());

    env.dlg.clear();
    d.cardNoEdit->setText(QStringLiteral("A001 "));
    // A known card gives no message and moves focus on to the password.
    QTest::keyClick(d.cardNoEdit, Qt::Key_Return);
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(QApplication::focusWidget(), d.cardPasswordEdit);
    d.cardPasswordEdit->setText(QStringLiteral("12"));
    QTest::keyClick(d.cardPasswordEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("密码不正确！")});
    // A wrong password on Return keeps the typed text, unlike the save path, which clears it.
    QCOMPARE(d.cardPasswordEdit->text(), QStringLiteral("12"));
    env.dlg.clear();
    d.cardPasswordEdit->setText(QStringLiteral("123"));
    // The correct password fills in name, phone and balance and moves focus to save, but nothing
    // is written.
    QTest::keyClick(d.cardPasswordEdit, Qt::Key_Return);
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(d.memberNameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(d.memberPhoneEdit->text(), QStringLiteral("13800000000"));
    QCOMPARE(d.balanceEdit->text(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), d.saveButton);
    verifyNothingMoved(env, 50);

    // A card not in the member list.
    d.cardNoEdit->setText(QStringLiteral("Z9"));
    QTest::keyClick(d.cardPasswordEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.texts(), QStringList{kCardUnknown});
    QCOMPARE(QApplication::focusWidget(), d.cardNoEdit);
}

void TestQiankuanjiezhang::lineSettledMeanwhileIsRefused()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    d.settleButton->click();
    d.cashChoice->click();
    // Another window settles line 2 after this one listed it.
    env.exec(QStringLiteral("update 营业记录 set 付款情况='已付款', 标志='是' where id=2"));
    d.saveButton->click();
    QCOMPARE(env.dlg.texts().size(), 1);
    QVERIFY(env.dlg.texts()[0].contains(QStringLiteral("编号为2的欠款已经结账")));
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(lineState(env, 1), QStringLiteral("未付款||||||否"));
    QCOMPARE(lineState(env, 3), QStringLiteral("未付款||||||否"));
    QCOMPARE(d.debtLines->topLevelItemCount(), 3);

    // The same by card: no charge either.
    env.dlg.clear();
    d.cardChoice->click();
    d.cardNoEdit->setText(QStringLiteral("B002"));
    d.cardPasswordEdit->setText(QStringLiteral("Pw 1"));
    d.saveButton->click();
    QCOMPARE(env.dlg.texts().size(), 1);
    QCOMPARE(balanceOf(env, QStringLiteral("B002")), 100.0);
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);

    // A line removed meanwhile is refused the same way.
    env.exec(QStringLiteral("update 营业记录 set 付款情况='未付款' where id=2"));
    env.exec(QStringLiteral("delete from 营业记录 where id=3"));
    env.dlg.clear();
    d.saveButton->click();
    QVERIFY(env.dlg.texts()[0].contains(QStringLiteral("编号为3的欠款")));
    QCOMPARE(balanceOf(env, QStringLiteral("B002")), 100.0);
}

void TestQiankuanjiezhang::changedTicksAreShownBeforeCharging()
{
    TestEnv env;
    standardFixture(env);
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    d.settleButton->click();
    d.cashChoice->click();
    tick(d, 0, false);   // after the amount was shown
    d.saveButton->click();
    // Save refuses once, shows the new amount and updates the label, so the operator sees the
    // amount before it is charged.
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("勾选的欠款已经改变，需要补收的欠款现为32.5，请核对后再保存！")});
    QCOMPARE(d.amountLabel->text(), QStringLiteral("32.5"));
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);

    env.dlg.clear();
    env.dlg.answers << false;
    d.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{kAskPrintDebt});
    QCOMPARE(env.scalar(QStringLiteral("select 金额 from 收款记录")).toDouble(), 32.5);
    QCOMPARE(lineState(env, 1).section(QLatin1Char('|'), 0, 0), QStringLiteral("未付款"));

    // Everything unticked with the panel open: nothing to settle.
    d.searchButton->click();
    d.settleButton->click();
    d.cashChoice->click();
    d.tickAllBox->click();
    env.dlg.clear();
    d.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("无欠款需要补收！")});
    // Nothing to settle closes the panel, and the earlier record is still the only one.
    QVERIFY(!d.paymentPanel->isVisible());
    QCOMPARE(env.count(QStringLiteral("收款记录")), 1);
}

void TestQiankuanjiezhang::settleFunctionRefusals()
{
    TestEnv env;
    standardFixture(env);
    // Connects without starting the main window: settleDebts is called directly, with no dialog
    // involved.
    QVERIFY(env.connect());
    const QSqlDatabase db = env.db();
    // Fills the date, time and operator a settlement needs and returns the SqlError text, or an
    // empty string when the settlement went through.
    auto attempt = [&](DebtSettlement s) {
        s.date = QStringLiteral("2025-03-10");
        s.time = QStringLiteral("10:00:00");
        s.operatorNo = QStringLiteral("0001");
        try {
            settleDebts(db, s);
        } catch (const SqlError &e) {
            return e.text();
        }
        return QString();
    };
    DebtSettlement twice;
    // The same id twice is refused naming id 1.
    twice.lineIds = {1, 1};
    QVERIFY(attempt(twice).contains(QStringLiteral("编号为1")));
    DebtSettlement paid;
    paid.lineIds = {1, 4};
    QVERIFY(attempt(paid).contains(QStringLiteral("编号为4")));
    DebtSettlement shown;
    shown.lineIds = {1, 2};
    shown.expectedAmount = 60;
    QVERIFY(attempt(shown).contains(QStringLiteral("50")));
    DebtSettlement lost;
    // B002 is entered as a lost old card here, so settling with it is refused.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('B002','C003')"));
    lost.lineIds = {1};
    lost.by = SettleBy::Card;
    lost.card = QStringLiteral("B002");
    QCOMPARE(attempt(lost), kCardLost);
    DebtSettlement tooMuch;
    // A001's 50 can't cover 62.5.
    tooMuch.lineIds = {1, 2, 3};
    tooMuch.by = SettleBy::Card;
    tooMuch.card = QStringLiteral("A001");
    QCOMPARE(attempt(tooMuch), kSettleBalanceTooLow);
    // None of the refused attempts wrote anything.
    verifyNothingMoved(env, 50);

    // Floating sums are compared as the operator reads them.
    addLine(env, {10, 20, QString(), 0.1, QStringLiteral("2025-03-09")});
    addLine(env, {11, 20, QString(), 0.2, QStringLiteral("2025-03-09")});
    DebtSettlement cents;
    cents.lineIds = {10, 11};
    cents.expectedAmount = 0.3;
    QCOMPARE(attempt(cents), QString());
    // With by left at its default the settlement is recorded as 补收现金.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 收款记录 where 类别='补收现金'")).toInt(), 1);
}

void TestQiankuanjiezhang::cardWithNoBalanceSettlesAsZero()
{
    // A restored backup may hold a card whose balance is NULL.
    TestEnv env;
    standardFixture(env);
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=NULL where 会员卡号='B002'"));
    // An unpaid line of amount 0.
    addLine(env, {5, 10, QString(), 0, QStringLiteral("2025-03-06")}); // a free service left unpaid
    QVERIFY(env.connect());
    DebtSettlement s;
    s.by = SettleBy::Card;
    s.card = QStringLiteral("B002");
    s.date = QStringLiteral("2025-03-10");
    s.time = QStringLiteral("10:00:00");
    s.operatorNo = QStringLiteral("0001");
    s.lineIds = {3};
    try {
        settleDebts(env.db(), s);
        QFAIL("settled");
    } catch (const SqlError &e) {
        QCOMPARE(e.text(), kSettleBalanceTooLow);
    }
    s.lineIds = {5};
    const SettledDebt done = settleDebts(env.db(), s);
    QCOMPARE(done.balanceAfter, 0.0);
    QCOMPARE(queryRows(env, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='B002'"), QStringLiteral("NULL")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(lineState(env, 5), QStringLiteral("已付款|2025-03-10|会员|B002|李四|0001|是"));
}

void TestQiankuanjiezhang::longNumbersShowWhole()
{
    TestEnv env;
    // No standardFixture: this line is the only one listed. Bill 20261213001 is above 2147483647,
    // the largest 32-bit int, and the card has 19 digits.
    addLine(env, {1, 20261213001, QStringLiteral("6228480012345678901"), 12345.67, QStringLiteral("2025-03-02")});
    QVERIFY(env.start());
    Tqiankuanjiezhang d;
    d.show();
    QCOMPARE(listedIds(d), QStringList{QStringLiteral("1")});
    const QTreeWidgetItem *item = d.debtLines->topLevelItem(0);
    const QFontMetrics fm(d.debtLines->font());
    // Columns are found by their name in listColumns, not by fixed index, so reordering the
    // columns keeps the check valid.
    const QStringList columns = Tqiankuanjiezhang::listColumns();
    for (const char *field : {"营业单号", "会员卡号", "折后金额", "日期"}) {
        const int c = int(columns.indexOf(QString::fromUtf8(field)));
        // Each column must be wider than its text's advance in the list's font, so none of the
        // four values is cut.
        QVERIFY2(d.debtLines->columnWidth(c) > fm.horizontalAdvance(item->text(c)),
                 qPrintable(QString::fromUtf8(field) + QStringLiteral(" cut: ") + item->text(c)));
    }
}

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included after QTEST_MAIN
// to supply its meta-object.
QTEST_MAIN(TestQiankuanjiezhang)
#include "tst_qiankuanjiezhang.moc"
