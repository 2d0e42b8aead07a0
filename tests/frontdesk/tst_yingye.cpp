// The front-desk checkout driven as the operator drives it: card, lines, payment, save, reprint, drawer.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dropdownbox.h"
#include "common/entrygrid.h"
#include "common/dates.h"
#include "common/inifile.h"
#include "common/printreceipt.h"
#include "frontdesk/danxuanxiangmufrm.h"
#include "frontdesk/mimafrm.h"
#include "frontdesk/shezhiqiankuanfrm.h"
#include "frontdesk/yingyefrm.h"
#include "members/cards.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace salon;

namespace {

// Message texts compared verbatim with what the dialog log records; kAskPrint is the question
// whose queued answer, false or true, decides whether a receipt is printed.
const QString kCaption = QStringLiteral("前台营业");
const QString kWait = QStringLiteral("请稍候！...");
const QString kAskPrint = QStringLiteral("保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");
const QString kTooLow = QStringLiteral("该会员卡内金额不足以支付本次消费，请先充值！");
const QString kLost = QStringLiteral("此卡号已经挂失，不能使用!");
const QString kEmpty = QStringLiteral("对不起！空表不能保存！");

// A gold-card member with a phone and an address; discount is the service discount.
MemberRow member(const QString &card, const QString &name, double balance, const QString &password,
                 double discount = 10, double points = 0)
{
    // Discounts are in tenths: the default service discount 10 leaves prices whole, while 8 turns
    // 30 × 2 into 48; goods discount, type, phone and address are the same for every member built
    // here.
    return {.card = card, .name = name, .password = password, .balance = balance, .points = points,
            .serviceDiscount = discount, .goodsDiscount = 9, .type = QStringLiteral("金卡"),
            .phone = QStringLiteral("13900001111"), .address = QStringLiteral("人民路1号")};
}

// Earlier bills: numbers 1..bills over line ids 1..lines.
void addPastBills(TestEnv &env, int bills, int lines)
{
    // Bill number = (id - 1) * bills / lines + 1 in integer division: with 41 bills over 100
    // lines, id 1 gets bill 1 and id 100 gets 99 * 41 / 100 + 1 = 41, so the checkout opens on
    // bill 42 and new line ids start at 101.
    for (int id = 1; id <= lines; ++id)
        env.exec(QStringLiteral("insert into 营业记录 (id,营业单号,服务项目,折后金额,付款情况,付款方式,日期) "
                                "values (?,?,'剪发',10,'已付款','散客','2024-01-01')"),
                 {id, (id - 1) * bills / lines + 1});
}

// Opened with the main window active: focus moves are only real in the active window.
Tyingye *openCheckout() { return openChildWindow<Tyingye>(MAIN->checkoutItem, kCaption); }

// The widget that has the focus once the main window is active again, as after a closed modal.
QWidget *focusAfterModal()
{
    // Returns null when the main window does not become active in time, which then fails the
    // caller's comparison.
    QApplication::setActiveWindow(MAIN);
    if (!QTest::qWaitForWindowActive(MAIN))
        return nullptr;
    return QApplication::focusWidget();
}

void enterCard(Tyingye *w, const QString &card)
{
    // The card field takes the focus first so the Return goes through its key handling and starts
    // the look-up; surrounding spaces may stay in the text, since the look-up trims them.
    w->cardNoEdit->setFocus();
    w->cardNoEdit->setText(card);
    QTest::keyClick(w->cardNoEdit, Qt::Key_Return);
}

void addLine(Tyingye *w, const QString &item, const QString &price, const QString &discount = QString(),
             int quantity = 1)
{
    w->serviceItemEdit->setText(item);
    w->priceEdit->setText(price);
    // The discount box is only set when a discount is given; otherwise it keeps the member's
    // discount or the one left from the previous line.
    if (!discount.isEmpty())
        w->discountBox->setEditText(discount);
    w->quantitySpin->setValue(quantity);
    w->addLineButton->click();
}

// Answers the card-password prompt with the given text.
void answerPassword(const QString &password, QStringList *events = nullptr)
{
    // Registers a handler for the next modal named "mima"; it types the password and confirms, and
    // records "prompt" so its place among the shown messages can be checked.
    whenModal(QStringLiteral("mima"), [password, events](QWidget *d) {
        if (events)
            *events << QStringLiteral("prompt");
        auto *prompt = qobject_cast<Tmima *>(d);
        prompt->passwordEdit->setText(password);
        prompt->confirmButton->click();
    });
}

// Every row of the tables a bill writes to: equal snapshots mean nothing was written.
QStringList snapshot(TestEnv &env)
{
    // Each row of these five tables as text, so a before and after comparison shows any write.
    return tableSnapshot(env.db(), {QStringLiteral("营业记录"), QStringLiteral("会员信息"), QStringLiteral("会员刷卡记录"),
                                    QStringLiteral("收款记录"), QStringLiteral("充值记录")});
}

double value(TestEnv &env, const QString &sql, const QVariantList &args = {})
{
    // The first column of the first row as a double.
    return env.scalar(sql, args).toDouble();
}

// A pseudo-terminal standing in for the drawer's port; raw, so every byte arrives as written.
struct FakePort {
    // Controlling side of the pseudo-terminal; the test reads from it what the program writes to
    // the device.
    int master = -1;
    // The device side, opened here as well; the raw settings are applied through it and it stays
    // open for the port's whole life.
    int keep = -1;
    // Path of the device side; empty when the pseudo-terminal could not be set up, which
    // walkInBillAndDrawer checks first.
    QString device;

    FakePort()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // Any failure returns early with device left empty.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        device = QString::fromLocal8Bit(::ptsname(master));
        keep = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
        // cfmakeraw turns off the terminal's input and output processing, so no byte is changed or
        // held back on its way to the master.
        termios t{};
        ::tcgetattr(keep, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(keep, TCSANOW, &t);
    }
    ~FakePort()
    {
        if (keep >= 0)
            ::close(keep);
        if (master >= 0)
            ::close(master);
    }
    QByteArray read(qsizetype expected)
    {
        QByteArray got;
        char buf[256];
        pollfd pfd{master, POLLIN, 0};
        // Waits up to 2000 ms for more bytes while fewer than expected have arrived, then only 100
        // ms, so surplus bytes are still caught; with expected 0 it listens 100 ms, enough to show
        // that nothing was sent. The loop ends on timeout, poll error or a failed read.
        while (::poll(&pfd, 1, got.size() < expected ? 2000 : 100) > 0) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        return got;
    }
};

// The exact bytes one drawer pulse must put on the port; each read is compared against all of
// them.
const QByteArray kPulse = QByteArray::fromHex("1B70070D0A1B700011080D0A1B70003CFF0D0A1B700019FF0D0A");

} // namespace

// Each slot builds its own TestEnv, so records and windows start fresh in every slot.
class TestYingye : public QObject {
    Q_OBJECT
private slots:
    void opensOnceAndSetsUp();
    void dateOnlyForTheAdministrator();
    void memberBillEqualToBalance();
    void oneCentOverIsRefused();
    void emptyBalanceIsNoMoney();
    void points_data();
    void points();
    void zeroPointsRatioWritesNothing();
    void unpaidMemberBill();
    void walkInBillAndDrawer();
    void lostCard();
    void testsInTheirOrder();
    void notANumberStopsBeforeWriting();
    void billNumberTakenMeanwhile();
    void printFailureKeepsTheBill();
    void reprintWritesNothing();
    void addingLines();
    void removingAndBlankingLines();
    void memberDiscountAndCustomerType();
    void memberFieldsShowTheirStart();
    void debtRule();
    void servicePicker();
    void searches();
    void keyboardRoad();
};

void TestYingye::opensOnceAndSetsUp()
{
    TestEnv env;
    // Past bills up to 41 make the next bill number 42, shown on the label.
    addPastBills(env, 41, 100);
    env.exec(QStringLiteral("insert into 业务员 values ('小王'), ('阿兰')"));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    QVERIFY(w);
    // The toolbar button finds the open window instead of making another.
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton4"))->click();
    // The toolbar button, found by its object name, leads to the same checkout entry.
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0));

    QCOMPARE(w->billNoLabel->text(), QStringLiteral("42"));
    QVERIFY(w->memberRadio->isChecked() && w->paidRadio->isChecked());
    QVERIFY(w->memberGroup->isEnabled() && !w->walkInGroup->isEnabled());
    QCOMPARE(w->quantitySpin->value(), 1);
    // Twenty discount entries, but the box opens with empty text.
    QCOMPARE(w->discountBox->count(), 20);
    QCOMPARE(w->discountBox->currentText(), QString());
    // The salesperson text starts as the logged-in operator's id, though the list holds the two
    // salespeople.
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("0001"));
    QCOMPARE(w->salespersonBox->count(), 2);
    // The list follows the salesperson column's SQL order, so its first item matches the first
    // name in that order.
    QCOMPARE(w->salespersonBox->itemText(0),
             env.scalar(QStringLiteral("select 业务员 from 业务员 order by 业务员 limit 1")).toString());
    QCOMPARE(w->memberSearchField->itemText(2), QStringLiteral("会员卡号"));
    QCOMPARE(w->walkInSearchField->itemText(1), QStringLiteral("顾客姓名"));
    QVERIFY(w->memberResultsPanel->isHidden() && w->walkInResultsPanel->isHidden());
    // The bill grid has 1000 rows, numbered in column 0.
    QCOMPARE(w->billLines->text(1000, 0), QStringLiteral("1000"));
    QCOMPARE(QApplication::focusWidget(), w->cardNoEdit);
    QVERIFY(env.dlg.shown.isEmpty());

    w->exitButton->click();
    // Closing is deferred, so the check retries until the sub-window list is empty.
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
}

void TestYingye::dateOnlyForTheAdministrator()
{
    TestEnv env;
    // An operator who is not the administrator but has the right to the checkout window.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("收银"), QStringLiteral("pw"), {kCaption});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    Tyingye *w = openCheckout();
    QVERIFY(w);
    // For anyone but the administrator the business date is disabled and shows today.
    QVERIFY(!w->businessDateEdit->isEnabled());
    QCOMPARE(w->businessDateEdit->date(), salon::today());
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("0002"));

    // Left open overnight, the window books the next morning's bill on the day it is saved.
    const QDateTime tomorrow(salon::today().addDays(1), QTime(9, 30));
    // The clock now reads 09:30 next morning; the save takes date and time from the clock when it
    // runs, not from when the window opened.
    salon::setClock([tomorrow] { return tomorrow; });
    w->walkInRadio->click();
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    // false answers the print question: no receipt.
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(env.scalar(QStringLiteral("select 日期||' '||时间 from 营业记录")).toString(),
             salon::dateText(tomorrow.date()) + QStringLiteral(" 09:30:00"));
    QCOMPARE(env.scalar(QStringLiteral("select 日期 from 收款记录")).toString(), salon::dateText(tomorrow.date()));
    // After the save the date edit follows the clock.
    QCOMPARE(w->businessDateEdit->date(), tomorrow.date());

    env.dlg.clear();
    // The debt setting refuses a non-administrator with this message.
    w->debtSettingButton->click();
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("只有系统管理员有设置权限！请用系统管理员身份登陆后进行设置！")});
}

void TestYingye::memberBillEqualToBalance()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QStringLiteral("a1")));
    addPastBills(env, 41, 100);
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    // The administrator may choose the date; it is kept for following bills.
    w->businessDateEdit->setDate(QDate(2025, 3, 8));
    // Surrounding spaces in the card text are trimmed before the look-up.
    enterCard(w, QStringLiteral(" 8001 "));
    QCOMPARE(w->memberNameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("100"));
    // The discount box takes the member's service discount, here 10.
    QCOMPARE(w->discountBox->currentText(), QStringLiteral("10"));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("48"));
    addLine(w, QStringLiteral("烫发"), QStringLiteral("52"));
    // A total of 48 + 52 = 100 equals the balance, which is enough to pay.
    QCOMPARE(w->totalEdit->text(), QStringLiteral("100"));

    int committedAtQuestion = -1;
    // Counts the committed line rows at the moment the print question appears.
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.kind == QStringLiteral("question"))
            committedAtQuestion = committedRows(env, QStringLiteral("营业记录"));
    };
    answerPassword(QStringLiteral("a1"));
    env.dlg.answers << false;
    w->saveButton->click();

    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint}));
    QCOMPARE(env.dlg.shown[1].title, QStringLiteral("询问"));
    // 100 past lines plus the two new ones.
    QCOMPARE(committedAtQuestion, 102); // the bill was committed before the question
    QCOMPARE(value(env, QStringLiteral("select 卡内金额 from 会员信息")), 0.0);
    // Each line adds its amount as points here, 48 + 52 = 100, while the balance drops to 0.
    QCOMPARE(value(env, QStringLiteral("select 积分 from 会员信息")), 100.0);

    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select id, 营业单号, 会员卡号, 顾客姓名, 增加积分, 付款情况, 付款方式, 日期, 经手人, 业务员, 标志 "
                          "from 营业记录 where 营业单号=42 order by id"));
    QStringList rows;
    while (q.next()) {
        QStringList r;
        for (int c = 0; c < 11; ++c)
            r << q.value(c).toString();
        rows << r.join(QLatin1Char(','));
    }
    // The new lines take ids 101 and 102 under bill 42, paid by member, with operator 0001 as both
    // handler and salesperson.
    QCOMPARE(rows, (QStringList{QStringLiteral("101,42,8001,张三,48,已付款,会员,2025-03-08,0001,0001,否"),
                                QStringLiteral("102,42,8001,张三,52,已付款,会员,2025-03-08,0001,0001,否")}));
    // One swipe row per bill, carrying the bill total 100.0.
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 营业单号||','||会员卡号||','||会员姓名||','||总金额||','||日期 "
                                       "from 会员刷卡记录"))
                 .toString(),
             QStringLiteral("42,8001,张三,100.0,2025-03-08"));
    // A member-paid bill writes no cash journal row.
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);

    // Ready for the next bill; the date the administrator chose stays.
    QCOMPARE(w->billNoLabel->text(), QStringLiteral("43"));
    QCOMPARE(w->billLines->text(1, 1), QString());
    QCOMPARE(w->cardNoEdit->text(), QString());
    QCOMPARE(w->totalEdit->text(), QString());
    QCOMPARE(w->businessDateEdit->date(), QDate(2025, 3, 8));
    // Once the question is closed, the focus is back on the card field.
    QCOMPARE(focusAfterModal(), w->cardNoEdit);
}

void TestYingye::oneCentOverIsRefused()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QStringLiteral("a1")));
    QVERIFY(env.start());
    const QStringList before = snapshot(env);
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("48"));
    // 48 + 52.01 = 100.01 exceeds the balance of 100 by one cent.
    addLine(w, QStringLiteral("烫发"), QStringLiteral("52.01"));
    QStringList events;
    env.dlg.onShown = [&](const ShownMessage &m) { events << m.text; };
    answerPassword(QStringLiteral("a1"), &events);
    w->saveButton->click();
    // The password is asked before the balance test, so the prompt comes first.
    QCOMPARE(events, (QStringList{QStringLiteral("prompt"), kTooLow}));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(snapshot(env), before);
    // The refused bill keeps its lines and its number 1.
    QCOMPARE(w->billLines->text(2, 6), QStringLiteral("52.01"));
    QCOMPARE(w->billNoLabel->text(), QStringLiteral("1"));
}

void TestYingye::emptyBalanceIsNoMoney()
{
    // A restored backup may hold a card whose balance is NULL: the card shows no balance and pays
    // exactly as a balance of 0 would.
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 0, QStringLiteral("a1")));
    // Written after addMember, and again before the second half, since the first save stores 0 in
    // its place.
    const QString emptyCard = QStringLiteral("update 会员信息 set 卡内金额=NULL");
    env.exec(emptyCard);
    QVERIFY(env.start());
    Tyingye *w = openCheckout();

    // A free service passes and leaves a balance of 0.
    enterCard(w, QStringLiteral("8001"));
    // A NULL balance shows as empty text.
    QCOMPARE(w->balanceEdit->text(), QString());
    addLine(w, QStringLiteral("修眉"), QStringLiteral("0"));
    answerPassword(QStringLiteral("a1"));
    env.dlg.answers << false;
    w->saveButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint}));
    // queryRows writes NULL as "NULL", so "0|0" shows the save stored 0 for the balance and 0
    // points for the free service.
    QCOMPARE(queryRows(env, QStringLiteral("select 卡内金额, 积分 from 会员信息"), QStringLiteral("NULL")),
             QStringList{QStringLiteral("0|0")});
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 1);

    // Anything more is too much for it.
    env.exec(emptyCard);
    const QStringList before = snapshot(env);
    env.dlg.clear();
    enterCard(w, QStringLiteral("8001"));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    answerPassword(QStringLiteral("a1"));
    w->saveButton->click();
    QVERIFY(modalQueueEmpty());
    // The refusal comes before the wait notice, so kTooLow is the only message.
    QCOMPARE(env.dlg.texts(), QStringList{kTooLow});
    QCOMPARE(snapshot(env), before);
}

// Points per line are amount / ratio rounded to two decimals: 1 / 8 = 0.125 gives 0.13, 1.005 / 1
// gives 1.01 though 1.005 is held slightly below in binary, 10 / 3 gives 3.33, 51 / 2 gives 25.5,
// and 0.3 / 0.1 gives exactly 3.
void TestYingye::points_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("points");
    QTest::newRow("8 on 1") << 8.0 << "1" << 0.13;
    QTest::newRow("1.005") << 1.0 << "1.005" << 1.01;
    QTest::newRow("3 on 10") << 3.0 << "10" << 3.33;
    QTest::newRow("2 on 51") << 2.0 << "51" << 25.5;
    QTest::newRow("0.1 on 0.3") << 0.1 << "0.3" << 3.0;
}

void TestYingye::points()
{
    QFETCH(double, ratio);
    QFETCH(QString, amount);
    QFETCH(double, points);
    TestEnv env;
    // A member with 5 points and no password; the bill is left unpaid, so neither a password nor
    // the zero balance stands in the way.
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 0, QString(), 10, 5));
    env.exec(QStringLiteral("update 积分比例 set 积分比例=?"), {ratio});
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    addLine(w, QStringLiteral("护理"), amount);
    w->unpaidRadio->click();
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(value(env, QStringLiteral("select 增加积分 from 营业记录")), points);
    // Points are added to the member's row even on an unpaid bill.
    QCOMPARE(value(env, QStringLiteral("select 积分 from 会员信息")), 5 + points);
}

void TestYingye::zeroPointsRatioWritesNothing()
{
    // Runs once for a paid and once for an unpaid bill; both end on the same refusal.
    for (bool paid : {true, false}) {
        TestEnv env;
        addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QStringLiteral("a1")));
        env.exec(QStringLiteral("update 积分比例 set 积分比例=0"));
        QVERIFY(env.start());
        const QStringList before = snapshot(env);
        Tyingye *w = openCheckout();
        enterCard(w, QStringLiteral("8001"));
        addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
        if (paid)
            answerPassword(QStringLiteral("a1"));
        else
            w->unpaidRadio->click();
        w->saveButton->click();
        // A ratio of 0 is refused with an error before anything is written, and the lines stay for
        // another try.
        QCOMPARE(env.dlg.texts(), QStringList{kBadPointsRatio});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        QCOMPARE(snapshot(env), before);
        QCOMPARE(w->billLines->text(1, 1), QStringLiteral("剪发"));
    }
}

void TestYingye::unpaidMemberBill()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 10, QStringLiteral("a1"), 8));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    // Discount 8 in tenths: 30 × 2 × 0.8 = 48; the next line is 20 × 0.8 = 16.
    addLine(w, QStringLiteral("烫发"), QStringLiteral("30"), QString(), 2); // member discount 8: 48
    addLine(w, QStringLiteral("剪发"), QStringLiteral("20"));
    w->unpaidRadio->click();
    QVERIFY(w->unpaidRadio->isChecked());
    env.dlg.answers << false;
    w->saveButton->click(); // no password asked, and more than the balance is fine on credit
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint}));
    // On credit the balance of 10 is untouched though the bill is 64, yet the 64 points are added.
    QCOMPARE(value(env, QStringLiteral("select 卡内金额 from 会员信息")), 10.0);
    QCOMPARE(value(env, QStringLiteral("select 积分 from 会员信息")), 64.0);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(付款情况||折后金额) from 营业记录")).toString(),
             QStringLiteral("未付款48.0,未付款16.0"));
    // An unpaid member bill writes neither a swipe row nor a cash journal row.
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    // After the save the window goes back to paid.
    QVERIFY(w->paidRadio->isChecked());
}

void TestYingye::walkInBillAndDrawer()
{
    TestEnv env;
    FakePort port;
    // Without a pseudo-terminal the rest of the slot cannot run.
    QVERIFY(!port.device.isEmpty());
    // The program's port setting points at the pseudo-terminal's device side.
    QVERIFY(writeSetting(QStringLiteral("打印端口"), port.device));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    w->walkInRadio->click();
    QVERIFY(w->walkInGroup->isEnabled() && !w->memberGroup->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->walkInNameEdit);
    w->walkInNameEdit->setText(QStringLiteral("李女士"));
    w->walkInPhoneEdit->setText(QStringLiteral("135"));
    addLine(w, QStringLiteral("洗剪吹"), QStringLiteral("0.1"));
    addLine(w, QStringLiteral("修眉"), QStringLiteral("0.2"));
    // 0.1 + 0.2 shows as 0.3.
    QCOMPARE(w->totalEdit->text(), QStringLiteral("0.3"));

    // Paid: cash journal and the drawer, after the commit.
    int committedAtNotice = -1;
    // Counts the committed cash journal rows at the moment the wait notice appears.
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.kind == QStringLiteral("notice"))
            committedAtNotice = committedRows(env, QStringLiteral("收款记录"));
    };
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint}));
    // The journal row is already committed when the wait notice appears.
    QCOMPARE(committedAtNotice, 1);
    // A paid walk-in bill sends one pulse to the drawer port.
    QCOMPARE(port.read(kPulse.size()), kPulse);
    QCOMPARE(env.scalar(QStringLiteral("select 金额||','||类别||','||经手人 from 收款记录")).toString(),
             QStringLiteral("0.3,散客现金,0001"));
    // Walk-in lines carry no card, the customer's name and phone, and 0.0 points.
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(付款方式||'/'||会员卡号||'/'||顾客姓名||'/'||联系电话||'/'||"
                                       "增加积分) from 营业记录"))
                 .toString(),
             QStringLiteral("散客//李女士/135/0.0,散客//李女士/135/0.0"));
    // Walk-in mode stays for the next bill, with its name box cleared and focused.
    QVERIFY(w->walkInRadio->isChecked());
    QCOMPARE(w->walkInNameEdit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w->walkInNameEdit);

    // Unpaid: no journal row and no pulse.
    env.dlg.clear();
    addLine(w, QStringLiteral("洗剪吹"), QStringLiteral("25"));
    w->unpaidRadio->click();
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint}));
    // The unpaid bill adds a line but no journal row.
    QCOMPARE(env.count(QStringLiteral("收款记录")), 1);
    QCOMPARE(env.count(QStringLiteral("营业记录")), 3);
    // Listens 100 ms and receives nothing.
    QCOMPARE(port.read(0), QByteArray());

    // The drawer button pulses on its own; "无" sends nothing.
    w->drawerButton->click();
    // The drawer button sends one pulse without any bill.
    QCOMPARE(port.read(kPulse.size()), kPulse);
    // With the port set to "无" neither the button nor a paid save sends anything, yet the journal
    // row is still written.
    QVERIFY(writeSetting(QStringLiteral("打印端口"), QStringLiteral("无")));
    w->drawerButton->click();
    addLine(w, QStringLiteral("洗剪吹"), QStringLiteral("25"));
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(env.count(QStringLiteral("收款记录")), 2);
    QCOMPARE(port.read(0), QByteArray());
}

void TestYingye::lostCard()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("7001"), QStringLiteral("王五"), 500, QString()));
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("王五"), 500, QString()));
    // The loss record ties old card 7001 to new card 8001.
    env.exec(QStringLiteral("insert into 挂失记录 (旧卡号,新卡号) values ('7001','8001')"));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("7001"));
    // Entering the lost card shows an error and clears the card and the name.
    QCOMPARE(env.dlg.texts(), QStringList{kLost});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QVERIFY(kLost.endsWith(QLatin1Char('!')));
    QCOMPARE(w->cardNoEdit->text(), QString());
    QCOMPARE(w->memberNameEdit->text(), QString());

    // Taken from the search without the test; the save refuses it and writes nothing.
    env.dlg.clear();
    const QStringList before = snapshot(env);
    // Search field 2 is the card-number field.
    w->memberSearchField->setCurrentIndex(2);
    w->memberSearchEdit->setText(QStringLiteral("7001"));
    w->memberSearchButton->click();
    QCOMPARE(w->memberResults->rowCount(), 1);
    w->memberResults->setCurrentRow(0);
    // Emitting doubleClicked directly takes the selected card into the form without the lost-card
    // check.
    emit w->memberResults->doubleClicked();
    QCOMPARE(w->cardNoEdit->text(), QStringLiteral("7001"));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    w->saveButton->click();
    // The save looks the card up again, refuses it and clears the member fields.
    QCOMPARE(env.dlg.texts(), QStringList{kLost});
    QCOMPARE(w->cardNoEdit->text(), QString());
    QCOMPARE(w->memberNameEdit->text(), QString());
    QCOMPARE(w->balanceEdit->text(), QString());
    QCOMPARE(snapshot(env), before);
}

void TestYingye::testsInTheirOrder()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QStringLiteral("Ab")));
    QVERIFY(env.start());
    const QStringList before = snapshot(env);
    Tyingye *w = openCheckout();
    QStringList events;
    env.dlg.onShown = [&](const ShownMessage &m) { events << m.text; };
    // A null password queues no prompt handler; any other text, empty included, queues one
    // answering with it. The events list is cleared per save.
    auto save = [&](const QString &password = QString()) {
        events.clear();
        if (!password.isNull())
            answerPassword(password, &events);
        w->saveButton->click();
        return events;
    };

    // Empty bill, member mode: the card first, then the password, then the grid. An empty card
    // field is looked up like any card and is refused as not a member's.
    QCOMPARE(save(), QStringList{QStringLiteral("卡号不正确！")});
    // The refusal puts the focus back on the card field.
    QCOMPARE(QApplication::focusWidget(), w->cardNoEdit);
    w->cardNoEdit->setText(QStringLiteral("9999"));
    QCOMPARE(save(), QStringList{QStringLiteral("卡号不正确！")});
    QCOMPARE(QApplication::focusWidget(), w->cardNoEdit);
    w->cardNoEdit->setText(QStringLiteral("8001"));
    // Passwords compare case-sensitively and untrimmed: "ab" and " Ab" both fail against "Ab".
    QCOMPARE(save(QStringLiteral("ab")), (QStringList{QStringLiteral("prompt"), QStringLiteral("密码不正确，无法使用！")}));
    QCOMPARE(save(QStringLiteral(" Ab")), (QStringList{QStringLiteral("prompt"), QStringLiteral("密码不正确，无法使用！")}));
    QCOMPARE(save(QStringLiteral("Ab")), (QStringList{QStringLiteral("prompt"), kEmpty}));
    // The refreshed member fields show what the save read.
    QCOMPARE(w->memberNameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("100"));

    // A started row is tested before the empty test, and the grid moves to it.
    w->billLines->setText(3, 2, QStringLiteral("15"));
    // Column 2 alone makes row 3 a started, incomplete line; it is found before the empty-bill
    // test.
    QCOMPARE(save(QStringLiteral("Ab")), (QStringList{QStringLiteral("prompt"), QStringLiteral("请将表格填写完整！")}));
    QCOMPARE(w->billLines->currentDataRow(), 3);
    w->billLines->clearRow(3);
    // A note alone is neither tested nor saved; lines only from row 12 down count as empty.
    w->billLines->setText(2, 8, QStringLiteral("备注"));
    for (int c = 1; c <= 6; ++c)
        w->billLines->setText(12, c, QStringLiteral("1"));
    QCOMPARE(save(QStringLiteral("Ab")), (QStringList{QStringLiteral("prompt"), kEmpty}));

    // Walk-in: no card test, no password.
    w->walkInRadio->click();
    w->billLines->clearRow(12);
    // In walk-in mode the empty bill is refused at once, with no prompt.
    QCOMPARE(save(), QStringList{kEmpty});
    QVERIFY(modalQueueEmpty());
    QCOMPARE(snapshot(env), before);

    // The swipe test follows the grid's: a member row without card number and balance passes the
    // look-up of an empty card field, and a filled bill is then refused as not swiped.
    env.exec(QStringLiteral("insert into 会员信息 (会员卡号,会员姓名,密码) values ('','无卡','')"));
    // The row just inserted has an empty card number and no balance, so an empty card field now
    // finds a member; unpaid means no password is asked.
    w->memberRadio->click();
    w->unpaidRadio->click();
    for (int c = 1; c <= 6; ++c)
        w->billLines->setText(1, c, QStringLiteral("1"));
    // The grid passes, then the bill is refused for not being swiped, and no line is written.
    QCOMPARE(save(), QStringList{QStringLiteral("会员消费请刷卡！")});
    QCOMPARE(env.count(QStringLiteral("营业记录")), 0);
}

void TestYingye::notANumberStopsBeforeWriting()
{
    TestEnv env;
    QVERIFY(env.start());
    const QStringList before = snapshot(env);
    Tyingye *w = openCheckout();
    w->walkInRadio->click();
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    // "2O" ends in the letter O, not a zero, in the amount column 6.
    w->billLines->setText(1, 6, QStringLiteral("2O"));
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“2O”不是有效的数字")});
    // currentRow() counts from 0 while data rows count from 1, so the current cell is data row 1,
    // column 6.
    QCOMPARE(w->billLines->currentRow() + 1, 1);
    QCOMPARE(w->billLines->currentColumn(), 6);
    QCOMPARE(snapshot(env), before);
}

void TestYingye::billNumberTakenMeanwhile()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    QCOMPARE(w->billNoLabel->text(), QStringLiteral("1"));
    // Another bill takes number 1 after the window has shown it.
    env.exec(QStringLiteral("insert into 营业记录 (id,营业单号,顾客姓名) values (1,1,'别人')"));
    w->walkInRadio->click();
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    w->saveButton->click();
    // The save refuses before any wait notice and moves on to the next free number.
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("营业单号1已被别的单据使用，本单未保存！已换成新的营业单号，请再次保存。")});
    QCOMPARE(env.count(QStringLiteral("营业记录")), 1);
    QCOMPARE(w->billNoLabel->text(), QStringLiteral("2"));
    // The lines stay, so a second save writes the bill under number 2.
    QCOMPARE(w->billLines->text(1, 1), QStringLiteral("剪发"));
    env.dlg.answers << false;
    w->saveButton->click();
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 营业记录 where 营业单号=2")).toInt(), 1);
}

void TestYingye::printFailureKeepsTheBill()
{
    TestEnv env;
    // Width 58 with 预览 set to 否: the receipt is not previewed.
    QVERIFY(writeSettings({{QStringLiteral("宽度"), QStringLiteral("58")}, {QStringLiteral("预览"), QStringLiteral("否")}}));
    QVERIFY(env.start());
    // No default printer is reported as present.
    env.dlg.printerPresent = false;
    Tyingye *w = openCheckout();
    w->walkInRadio->click();
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    // true answers the print question: print a receipt.
    env.dlg.answers << true;
    w->saveButton->click();
    // A second wait notice comes with printing, then the missing-printer error.
    QCOMPARE(env.dlg.texts(), (QStringList{kWait, kAskPrint, kWait, QStringLiteral("没有找到默认打印机，无法打印！")}));
    // The bill and its cash row stay saved, the grid is cleared and the number moves on to 2.
    QCOMPARE(env.count(QStringLiteral("营业记录")), 1);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 1);
    QCOMPARE(w->billLines->text(1, 1), QString());
    QCOMPARE(w->billNoLabel->text(), QStringLiteral("2"));

    // A copies setting that is not a whole number is reported; the bill stands.
    env.dlg.clear();
    // A copies value that is not a whole number.
    QVERIFY(writeSetting(QStringLiteral("份数"), QStringLiteral("二")));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    env.dlg.answers << true;
    w->saveButton->click();
    // The bill is still saved after the copies message.
    QCOMPARE(env.dlg.shown.last().text, copiesNotANumberMessage(QStringLiteral("二")));
    QCOMPARE(env.count(QStringLiteral("营业记录")), 2);

    // With a printer, the copies go straight to it.
    env.dlg.clear();
    env.dlg.printerPresent = true;
    QVERIFY(writeSetting(QStringLiteral("份数"), QStringLiteral("2")));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    env.dlg.answers << true;
    w->saveButton->click();
    // Copies 2 prints the document twice, under the name 营业单.
    QCOMPARE(env.dlg.printed.size(), 2);
    QCOMPARE(env.dlg.printed[0].documentName, QStringLiteral("营业单"));
}

void TestYingye::reprintWritesNothing()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QString()));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    addLine(w, QStringLiteral("剪发"), QStringLiteral("30"));
    addLine(w, QStringLiteral("烫发"), QStringLiteral("20"));
    // An empty stored password passes when the prompt is left with 退出.
    whenModal(QStringLiteral("mima"), [](QWidget *d) {
        auto *prompt = qobject_cast<Tmima *>(d);
        prompt->passwordEdit->setText(QStringLiteral("typed"));
        prompt->exitButton->click();
    });
    env.dlg.answers << false;
    w->saveButton->click();
    QVERIFY(modalQueueEmpty());
    // 100 - 30 - 20 = 50.
    QCOMPARE(value(env, QStringLiteral("select 卡内金额 from 会员信息")), 50.0);
    const QStringList before = snapshot(env);

    env.dlg.clear();
    // The reprint asks for a bill number in an input dialog; "1" is the bill just saved.
    env.dlg.answers << QStringLiteral("1");
    w->reprintButton->click();
    QCOMPARE(env.dlg.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("请输入"));
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("请输入营业单号          "));
    QCOMPARE(env.dlg.shown[1].kind, QStringLiteral("notice"));
    // With the default settings the receipt appears as one preview.
    QCOMPARE(env.dlg.previews.size(), 1);
    QCOMPARE(env.dlg.previews[0].documentName, QStringLiteral("营业单"));
    QCOMPARE(snapshot(env), before);

    // Nothing typed, a width the program has no template for, or not a number: nothing printed.
    env.dlg.clear();
    // An empty answer and a null answer print nothing.
    env.dlg.answers << QString() << QVariant();
    w->reprintButton->click();
    w->reprintButton->click();
    // Width 80 for bill 1 prints nothing.
    QVERIFY(writeSetting(QStringLiteral("宽度"), QStringLiteral("80")));
    env.dlg.answers << QStringLiteral("1");
    w->reprintButton->click();
    QVERIFY(writeSetting(QStringLiteral("宽度"), QStringLiteral("120")));
    // Under width 120 a bill number that is not a number is refused by the number check, with this
    // message last.
    env.dlg.answers << QStringLiteral("1 or 1=1");
    w->reprintButton->click();
    QCOMPARE(env.dlg.previews.size(), 0);
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("“1 or 1=1”不是有效的数字"));
    QCOMPARE(snapshot(env), before);
}

void TestYingye::addingLines()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    EntryGrid *g = w->billLines;
    // Salesperson and item text are trimmed when the line is written.
    w->salespersonBox->setEditText(QStringLiteral(" 阿兰 "));
    w->noteBox->setEditText(QStringLiteral("熟客"));
    addLine(w, QStringLiteral(" 烫发 "), QStringLiteral("30"), QStringLiteral("8.5"), 2);
    // Columns 1 to 8: item, price, quantity, amount 30 × 2 = 60, discount 8.5, discounted 60 ×
    // 0.85 = 51, salesperson, note.
    QCOMPARE((QStringList{g->text(1, 1), g->text(1, 2), g->text(1, 3), g->text(1, 4), g->text(1, 5), g->text(1, 6),
                          g->text(1, 7), g->text(1, 8)}),
             (QStringList{"烫发", "30", "2", "60", "8.5", "51", "阿兰", "熟客"}));
    // The entry boxes are ready for the next line; discount, salesperson and note stay.
    QCOMPARE(w->serviceItemEdit->text(), QString());
    QCOMPARE(w->priceEdit->text(), QString());
    QCOMPARE(w->discountBox->currentText(), QStringLiteral("8.5"));
    QCOMPARE(QApplication::focusWidget(), w->serviceItemEdit);

    // An empty discount counts as 10: 10 × 3 = 30 both before and after discount.
    w->discountBox->setEditText(QString());
    addLine(w, QStringLiteral("剪发"), QStringLiteral("10"), QString(), 3);
    QCOMPARE((QStringList{g->text(2, 4), g->text(2, 5), g->text(2, 6)}), (QStringList{"30", "10", "30"}));
    // Quantities 0 and -3 are written as 1, and the spin box goes back to 1.
    for (int q : {0, -3}) {
        addLine(w, QStringLiteral("洗头"), QStringLiteral("5"), QString(), q);
        QCOMPARE(w->quantitySpin->value(), 1);
    }
    QCOMPARE(g->text(4, 3), QStringLiteral("1"));
    // 51 + 30 + 5 + 5 = 91.
    QCOMPARE(w->totalEdit->text(), QStringLiteral("91"));

    // Refusals: each stops before a cell is written and keeps the boxes.
    const QStringList before{g->text(5, 1), g->text(5, 2)};
    // Row 5 is the next free row; each refusal leaves it as it was.
    env.dlg.clear();
    addLine(w, QString(), QStringLiteral("5"));
    addLine(w, QStringLiteral("洗头"), QString());
    // An empty price puts the focus on the price box.
    QCOMPARE(QApplication::focusWidget(), w->priceEdit);
    addLine(w, QStringLiteral("洗头"), QStringLiteral("abc"));
    QCOMPARE(w->serviceItemEdit->text(), QStringLiteral("洗头"));
    // A discount of "-" is refused as not a number.
    addLine(w, QStringLiteral("洗头"), QStringLiteral("5"), QStringLiteral("-"));
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("请您选择“服务项目”！"), QStringLiteral("请您填写价格！"),
                                           QStringLiteral("“abc”不是有效的数字"), QStringLiteral("“-”不是有效的数字")}));
    QCOMPARE((QStringList{g->text(5, 1), g->text(5, 2)}), before);

    // Amounts in 15 significant digits.
    w->discountBox->setEditText(QStringLiteral("10"));
    addLine(w, QStringLiteral("a"), QStringLiteral("0.1"));
    addLine(w, QStringLiteral("b"), QStringLiteral("0.2"));
    // 91 + 0.1 + 0.2 shows as 91.3, with no binary tail.
    QCOMPARE(w->totalEdit->text(), QStringLiteral("91.3"));

    // A full grid takes no more lines but still empties the boxes.
    for (int r = 1; r <= 1000; ++r)
        g->setText(r, 1, QStringLiteral("x"));
    // Marking column 1 of all 1000 rows leaves no free row.
    addLine(w, QStringLiteral("溢出"), QStringLiteral("1"));
    QCOMPARE(w->serviceItemEdit->text(), QString());
    // The line went nowhere, yet the boxes were emptied.
    QCOMPARE(g->text(1000, 2), QString());
}

void TestYingye::removingAndBlankingLines()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    EntryGrid *g = w->billLines;
    addLine(w, QStringLiteral("一"), QStringLiteral("1"));
    addLine(w, QStringLiteral("二"), QStringLiteral("2"));
    addLine(w, QStringLiteral("三"), QStringLiteral("4"));

    g->goToCell(2, 1);
    // Blanking keeps the row and its number; the total drops to 1 + 4 = 5.
    w->clearLineItem->trigger();
    QCOMPARE(g->text(2, 1), QString());
    QCOMPARE(g->text(2, 0), QStringLiteral("2"));
    QCOMPARE(w->totalEdit->text(), QStringLiteral("5"));
    addLine(w, QStringLiteral("四"), QStringLiteral("8"));
    // The next line fills the first blank row, row 2.
    QCOMPARE(g->text(2, 1), QStringLiteral("四"));

    g->goToCell(1, 1);
    // The first removal is answered no, the second yes.
    env.dlg.answers << false << true;
    w->removeLineButton->click();
    QCOMPARE(g->text(1, 1), QStringLiteral("一"));
    w->removeLineButton->click();
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("确实要删除选中的项目？"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Question);
    // The rows below move up; the grid keeps 1000 numbered rows and the total is 8 + 4 = 12.
    QCOMPARE((QStringList{g->text(1, 1), g->text(2, 1), g->text(3, 1)}), (QStringList{"四", "三", ""}));
    QCOMPARE(g->rowCount(), 1000);
    QCOMPARE(g->text(1000, 0), QStringLiteral("1000"));
    QCOMPARE(w->totalEdit->text(), QStringLiteral("12"));

    // Editing a cell in place shows in the total.
    g->setText(1, 6, QStringLiteral("7.5"));
    // 7.5 + 4 = 11.5; the check retries until the total follows the edit.
    QTRY_COMPARE(w->totalEdit->text(), QStringLiteral("11.5"));
}

void TestYingye::memberDiscountAndCustomerType()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QString(), 8));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    // The member's discount 8 fills the box, so the 10 line becomes 8.
    QCOMPARE(w->discountBox->currentText(), QStringLiteral("8"));
    QCOMPARE(w->addressEdit->text(), QStringLiteral("人民路1号"));
    QCOMPARE(w->memberTypeEdit->text(), QStringLiteral("金卡"));
    // A found card moves the focus to the item box.
    QCOMPARE(QApplication::focusWidget(), w->serviceItemEdit);
    addLine(w, QStringLiteral("剪发"), QStringLiteral("50"));
    addLine(w, QStringLiteral("洗头"), QStringLiteral("10"));
    QCOMPARE(w->billLines->text(2, 6), QStringLiteral("8"));

    w->walkInRadio->click();
    // Switching to walk-in resets the discount to 10 and clears the member fields, but keeps the
    // lines.
    QCOMPARE(w->discountBox->currentText(), QStringLiteral("10"));
    QCOMPARE(w->cardNoEdit->text(), QString());
    QCOMPARE(w->balanceEdit->text(), QString());
    QCOMPARE(w->billLines->text(1, 1), QStringLiteral("剪发")); // lines stay
    w->walkInNameEdit->setText(QStringLiteral("李"));
    w->memberRadio->click();
    // Back in member mode the walk-in name is cleared and the card field gets the focus.
    QCOMPARE(w->walkInNameEdit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w->cardNoEdit);
    QVERIFY(w->memberGroup->isEnabled() && !w->walkInGroup->isEnabled());

    enterCard(w, QStringLiteral("nope"));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("卡号不正确！")});
    // An unknown card is refused and left in the field for correction.
    QCOMPARE(w->cardNoEdit->text(), QStringLiteral("nope"));
}

// Texts longer than their read-only fields show their beginning, where setText leaves the end.
void TestYingye::memberFieldsShowTheirStart()
{
    TestEnv env;
    MemberRow m = member(QStringLiteral("8001"), QStringLiteral("阿卜杜热合曼买买提江"), 100, QString());
    m.address = QStringLiteral("浙江省杭州市西湖区文三路九十九号东方通信大厦十八楼一八零八室");
    m.type = QStringLiteral("钻石至尊贵宾会员年卡特别优惠");
    addMember(env, m);
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    enterCard(w, QStringLiteral("8001"));
    for (QLineEdit *field : {w->memberNameEdit, w->addressEdit, w->memberTypeEdit}) {
        // The text must really overflow the field for the cursor check to mean anything; position
        // 0 shows the start.
        QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) > field->width(), qPrintable(field->text()));
        QCOMPARE(field->cursorPosition(), 0);
    }
}

void TestYingye::debtRule()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    // With the default setting debts are allowed: unpaid is taken with no message.
    w->unpaidRadio->click();
    QVERIFY(w->unpaidRadio->isChecked());
    QVERIFY(env.dlg.shown.isEmpty());

    // The administrator forbids debts in the dialog; the window goes back to paid.
    whenModal(QStringLiteral("shezhiqiankuan"), [](QWidget *d) {
        auto *s = qobject_cast<Tshezhiqiankuan *>(d);
        // The dialog opens on the stored choice, here allowing debts.
        QVERIFY(s->allowRadio->isChecked());
        s->refuseRadio->setChecked(true);
        s->saveButton->click();
    });
    w->debtSettingButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("设置成功！")});
    // The choice is stored as 否 and the window falls back to paid.
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("否"));
    QVERIFY(w->paidRadio->isChecked());

    env.dlg.clear();
    w->unpaidRadio->click();
    // While debts are refused, choosing unpaid keeps paid and shows a message.
    QVERIFY(w->paidRadio->isChecked());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("对不起！本系统不允许欠款！")});

    // The dialog opens on the stored choice; 退出 writes nothing.
    whenModal(QStringLiteral("shezhiqiankuan"), [](QWidget *d) {
        auto *s = qobject_cast<Tshezhiqiankuan *>(d);
        QVERIFY(s->refuseRadio->isChecked());
        s->allowRadio->setChecked(true);
        s->exitButton->click();
    });
    w->debtSettingButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("否"));

    // Any value but "否" allows debts.
    env.exec(QStringLiteral("update 允许欠款 set 允许欠款='可以'"));
    // With 可以 stored, unpaid is accepted again.
    env.dlg.clear();
    w->unpaidRadio->click();
    QVERIFY(w->unpaidRadio->isChecked());
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestYingye::servicePicker()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    QTest::mouseDClick(w->serviceItemEdit, Qt::LeftButton);
    // With no services set up, the double click shows only this message.
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("您还没有设置“服务项目”，请点“系统设置”→“服务项目/价格设置”来设置！")});

    env.exec(QStringLiteral("insert into 服务项目 values ('烫发', 180), ('剪发', 20)"));
    QStringList captions, filtered;
    whenModal(QStringLiteral("danxuanxiangmu"), [&](QWidget *d) {
        auto *p = qobject_cast<Tdanxuanxiangmu *>(d);
        for (int i = 0; i < p->itemList->count(); ++i)
            captions << p->itemList->item(i)->text();
        p->filterEdit->setText(QStringLiteral("烫"));
        for (int i = 0; i < p->itemList->count(); ++i)
            filtered << p->itemList->item(i)->text();
        QListWidgetItem *item = p->itemList->item(0);
        const QPoint at = p->itemList->visualItemRect(item).center();
        // The click selects the entry, the double click picks it.
        QTest::mouseClick(p->itemList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(p->itemList->viewport(), Qt::LeftButton, {}, at);
    });
    QTest::mouseDClick(w->serviceItemEdit, Qt::LeftButton);
    QVERIFY(modalQueueEmpty());
    // Entries are numbered from 1 and show item and price; their order is not the insertion order.
    QCOMPARE(captions, (QStringList{QStringLiteral("1-剪发--20"), QStringLiteral("2-烫发--180")}));
    // Filtering renumbers the remaining entries from 1.
    QCOMPARE(filtered, QStringList{QStringLiteral("1-烫发--180")});
    QCOMPARE(w->serviceItemEdit->text(), QStringLiteral("烫发"));
    QCOMPARE(w->priceEdit->text(), QStringLiteral("180"));
    // After a pick the price is filled and the focus moves on to the discount box.
    QCOMPARE(focusAfterModal(), w->discountBox);

    // Closed without a pick: both boxes empty, and the focus back on the item box.
    whenModal(QStringLiteral("danxuanxiangmu"), [](QWidget *d) {
        auto *p = qobject_cast<Tdanxuanxiangmu *>(d);
        // The filter starts empty again and lists both services.
        QCOMPARE(p->filterEdit->text(), QString());
        QCOMPARE(p->itemList->count(), 2);
        p->reject();
    });
    QTest::mouseDClick(w->serviceItemEdit, Qt::LeftButton);
    QVERIFY(modalQueueEmpty());
    // A close without a pick empties both boxes.
    QCOMPARE(w->serviceItemEdit->text(), QString());
    QCOMPARE(w->priceEdit->text(), QString());
    QCOMPARE(focusAfterModal(), w->serviceItemEdit);
}

void TestYingye::searches()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 66.5, QStringLiteral("secret"), 9));
    addMember(env, member(QStringLiteral("8002"), QStringLiteral("李四"), 10, QString()));
    env.exec(QStringLiteral("insert into 营业记录 (id,营业单号,顾客姓名,联系电话) values (1,1,'赵女士','137'),"
                            "(2,1,'赵女士','137'),(3,2,'钱先生','138')"));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();

    // Field 1 searches by name; Return starts the search and shows the results panel.
    w->memberSearchField->setCurrentIndex(1);
    w->memberSearchEdit->setText(QStringLiteral("张"));
    QTest::keyClick(w->memberSearchEdit, Qt::Key_Return);
    QVERIFY(w->memberResultsPanel->isVisible());
    QCOMPARE(w->memberResults->rowCount(), 1);
    // The member results leave out the password column.
    QVERIFY(!w->memberResults->exportTable().headings.contains(QStringLiteral("密码")));
    // Return on the results takes the member's card, balance and discount, and hides the panel.
    QTest::keyClick(w->memberResults->view(), Qt::Key_Return);
    QVERIFY(!w->memberResultsPanel->isVisible());
    QCOMPARE(w->cardNoEdit->text(), QStringLiteral("8001"));
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("66.5"));
    QCOMPARE(w->discountBox->currentText(), QStringLiteral("9"));

    // A search with no result: a double click only hides the panel.
    w->memberSearchEdit->setText(QStringLiteral("无此人"));
    w->memberSearchButton->click();
    QCOMPARE(w->memberResults->rowCount(), 0);
    // With no rows a double click only hides the panel; the card stays.
    emit w->memberResults->doubleClicked();
    QVERIFY(!w->memberResultsPanel->isVisible());
    QCOMPARE(w->cardNoEdit->text(), QStringLiteral("8001"));

    w->walkInRadio->click();
    w->walkInSearchField->setCurrentIndex(1);
    w->walkInSearchEdit->setText(QStringLiteral("女士"));
    QTest::keyClick(w->walkInSearchEdit, Qt::Key_Return);
    QVERIFY(w->walkInResultsPanel->isVisible());
    // The two lines of bill 1 give one result row for that customer.
    QCOMPARE(w->walkInResults->rowCount(), 1);
    emit w->walkInResults->doubleClicked();
    QCOMPARE(w->walkInNameEdit->text(), QStringLiteral("赵女士"));
    QCOMPARE(w->walkInPhoneEdit->text(), QStringLiteral("137"));
    w->walkInSearchEdit->setText(QStringLiteral("13"));
    w->walkInSearchField->setCurrentIndex(0);
    w->walkInSearchButton->click();
    // Field 0 with "13" matches both customers' phones.
    QCOMPARE(w->walkInResults->rowCount(), 2);
    w->hideWalkInResultsButton->click();
    QVERIFY(!w->walkInResultsPanel->isVisible());
    // No search raised a message.
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestYingye::keyboardRoad()
{
    TestEnv env;
    addMember(env, member(QStringLiteral("8001"), QStringLiteral("张三"), 100, QStringLiteral("1")));
    env.exec(QStringLiteral("insert into 服务项目 values ('剪发', 20), ('烫发', 180)"));
    QVERIFY(env.start());
    Tyingye *w = openCheckout();
    // Focus moves need the active window.
    w->activateWindow();
    enterCard(w, QStringLiteral("8001"));
    QCOMPARE(QApplication::focusWidget(), w->serviceItemEdit);
    // Enter in the empty item box opens the picker; Enter on an entry picks it.
    whenModal(QStringLiteral("danxuanxiangmu"), [](QWidget *d) {
        auto *p = qobject_cast<Tdanxuanxiangmu *>(d);
        p->filterEdit->setText(QStringLiteral("烫"));
        QTest::keyClick(p->filterEdit, Qt::Key_Return);
        QTest::keyClick(p->itemList, Qt::Key_Return);
    });
    // Return in the empty item box opens the picker; inside it, Return in the filter and then on
    // the list picks the entry.
    QTest::keyClick(w->serviceItemEdit, Qt::Key_Return);
    QVERIFY(modalQueueEmpty());
    QCOMPARE(w->serviceItemEdit->text(), QStringLiteral("烫发"));
    QCOMPARE(focusAfterModal(), w->discountBox);
    // Return walks from discount to quantity, salesperson and note; Return in the note box adds
    // the line and sends the focus back to the item box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->quantitySpin);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->salespersonBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->noteBox);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->billLines->text(1, 1), QStringLiteral("烫发"));
    // The member's discount 10 and quantity 1 leave 180 as the amount.
    QCOMPARE(w->billLines->text(1, 6), QStringLiteral("180"));
    QCOMPARE(QApplication::focusWidget(), w->serviceItemEdit);
    // Typed by hand: Enter moves from the item to the price.
    w->serviceItemEdit->insert(QStringLiteral("修眉"));
    // A typed item moves the focus to the price box, and Return there moves it on to the discount
    // box.
    QTest::keyClick(w->serviceItemEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->priceEdit);
    QTest::keyClick(w->priceEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->discountBox);

    w->walkInRadio->click();
    // In walk-in mode Return in the name box moves to the phone box.
    QTest::keyClick(w->walkInNameEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->walkInPhoneEdit);
}

QTEST_MAIN(TestYingye)
#include "tst_yingye.moc"
