// Card issue: the window's look-ups, the card check, the save's refusals in order, the rows one
// save writes, the voucher, and the module function behind it.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/dates.h"
#include "common/datagrid.h"
#include "common/dropdownbox.h"
#include "common/inifile.h"
#include "common/sql.h"
#include "members/chongzhifrm.h"
#include "members/cards.h"
#include "members/leibiefrm.h"
#include "members/members.h"
#include "members/xinhuiyuanfrm.h"
#include "members/xinkafafangfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QtTest>

using namespace salon;

namespace {

// Opens the window through the main window's 新增会员 menu item and returns the child window of that
// title; every caller checks the result with QVERIFY before using it.
Txinkafafang *openCardIssue()
{
    return openChildWindow<Txinkafafang>(MAIN->newMemberItem, QStringLiteral("新增会员"));
}

void addTypes(TestEnv &env)
{
    // Two member types, each with a service and a goods discount: 普通卡 10/10 and 金卡 8.5/9. These
    // are the values the discount boxes pick up when a type is chosen.
    env.exec(QStringLiteral("insert into 会员类型 values ('普通卡', 10, 10), ('金卡', 8.5, 9)"));
    // Two salespersons; the window lists them in this order, so 小王 is item 0 of the salesperson
    // box.
    env.exec(QStringLiteral("insert into 业务员 values ('小王'), ('阿李')"));
}

// Fills the window as an operator would for card 9001 of type 金卡.
void fill(Txinkafafang *w, const QString &card = QStringLiteral("9001"))
{
    // Focus goes to the card field before its text is set, so the focus change two lines down
    // counts as leaving the field and runs the card check.
    w->cardEdit->setFocus();
    w->cardEdit->setText(card);
    w->nameEdit->setFocus(); // leaving the card field runs its check
    w->nameEdit->setText(QStringLiteral("张三"));
    w->idNumberEdit->setText(QStringLiteral("110101199001011234"));
    w->phoneEdit->setText(QStringLiteral("13800000000"));
    w->addressBox->setEditText(QStringLiteral("南京路1号"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the window loads 金卡's discounts, 8.5 and 9.
    w->typeBox->setCurrentIndex(w->typeBox->findText(QStringLiteral("金卡")));
    emit w->typeBox->activated(w->typeBox->currentIndex());
    w->chargeEdit->setFocus();
    w->chargeEdit->setText(QStringLiteral("100"));
    // The cash taken is typed only after the charge field has been left, because leaving it copies
    // the charge (100) into this field; 80 then overwrites that copy.
    w->paidEdit->setFocus(); // leaving the charge copies it into the cash taken
    w->paidEdit->setText(QStringLiteral("80"));
    w->salespersonBox->setEditText(QStringLiteral("小王"));
    w->passwordEdit->setText(QStringLiteral("123"));
    w->confirmPasswordEdit->setText(QStringLiteral("123"));
}

// Sums the three tables one save writes to, so a successful save raises the total by exactly 3 and
// a refused one leaves it unchanged.
int writtenRows(TestEnv &env)
{
    return env.count(QStringLiteral("会员信息")) + env.count(QStringLiteral("收款记录")) +
           env.count(QStringLiteral("充值记录"));
}

} // namespace

// Each test builds its own TestEnv, so database rows, settings and queued dialog answers do not
// carry over from one test to the next.
class TestCardIssue : public QObject {
    Q_OBJECT
private slots:
    void opensWithItsLists();
    void saveWritesTheRowsAndPrintsAfterward();
    void refusalsInTheirOrder_data();
    void refusalsInTheirOrder();
    void cardCheckOnLeaving();
    void blanksAroundTheCardAreTrimmedEverywhere();
    void printFailureKeepsTheCard();
    void emptyTypeTableClosesTheWindow();
    void buttonsFollowPermissions();
    void issueCardIsAllOrNothing();
    void textThatCannotBeStoredIsRefused();
};

void TestCardIssue::opensWithItsLists()
{
    TestEnv env;
    addTypes(env);
    addMember(env, {.card = QStringLiteral("1"), .address = QStringLiteral("西街")});
    addMember(env, {.card = QStringLiteral("2"), .address = QStringLiteral("东街")});
    addMember(env, {.card = QStringLiteral("3"), .address = QStringLiteral("西街")});
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    // The subwindow holding the form is placed at x 330, y 0 of the MDI area.
    QCOMPARE(w->parentWidget()->pos(), QPoint(330, 0));
    QCOMPARE(w->dateEdit->date(), today());
    QCOMPARE(w->typeBox->count(), 2);
    QCOMPARE(w->typeBox->currentText(), QStringLiteral("普通卡"));
    // The service discount list holds 20 entries, and the default shown is 10, the 普通卡 value.
    QCOMPARE(w->serviceDiscountBox->count(), 20);
    QCOMPARE(w->serviceDiscountBox->currentText(), QStringLiteral("10"));
    // The salesperson box's edit text starts as the logged-in operator's number (0001 for a
    // default start), even though its list items are salesperson names.
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("0001"));
    QCOMPARE(w->salespersonBox->itemText(0), QStringLiteral("小王"));
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);
    // Opening the window shows no message when member types exist.
    QVERIFY(env.dlg.shown.isEmpty());

    // A type chosen from the list brings its discounts and moves on to the first charge.
    w->typeBox->setCurrentIndex(1);
    // Emitted by hand for the same reason as in fill: changing the index does not send activated.
    emit w->typeBox->activated(1);
    QCOMPARE(w->serviceDiscountBox->currentText(), QStringLiteral("8.5"));
    QCOMPARE(w->goodsDiscountBox->currentText(), QStringLiteral("9"));
    QCOMPARE(QApplication::focusWidget(), w->chargeEdit);
    // One typed by hand changes none.
    w->typeBox->setEditText(QStringLiteral("普通卡"));
    // Return after typed text does not load discounts, so the service discount stays at 金卡's 8.5
    // rather than going back to 10.
    QTest::keyClick(w->typeBox, Qt::Key_Return);
    QCOMPARE(w->serviceDiscountBox->currentText(), QStringLiteral("8.5"));

    // The first charge: only amount keys, and leaving it copies it into the cash taken.
    w->chargeEdit->setFocus();
    // The key filter drops the letters: typing "1a0b0" leaves "100".
    QTest::keyClicks(w->chargeEdit, QStringLiteral("1a0b0"));
    QCOMPARE(w->chargeEdit->text(), QStringLiteral("100"));
    // A cash value of 55 is set first to show that Return in the charge field overwrites it with
    // the charge, 100, and moves focus on.
    w->paidEdit->setText(QStringLiteral("55"));
    QTest::keyClick(w->chargeEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->paidEdit);
    QCOMPARE(w->paidEdit->text(), QStringLiteral("100"));

    // The address list reads the addresses each time it drops down.
    QVERIFY(w->addressBox->refill());
    QCOMPARE(w->addressBox->count(), 2);

    // A second opening brings the same window forward.
    MAIN->invokeMenuItem(MAIN->newMemberItem);
    // Invoking the menu item again raises the existing window instead of adding a second
    // subwindow.
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
}

void TestCardIssue::saveWritesTheRowsAndPrintsAfterward()
{
    TestEnv env;
    addTypes(env);
    // Both values are written to the settings file; the voucher check below expects them as its
    // first and last lines.
    writeSetting(QStringLiteral("店铺名称"), QStringLiteral("丽人坊"));
    writeSetting(QStringLiteral("小票尾"), QStringLiteral("欢迎再来"));
    QVERIFY(env.start());
    // An open member list filtered to nothing shows every member after the save.
    MAIN->invokeMenuItem(MAIN->memberListItem);
    auto *list = childWindow<Txinhuiyuan>(QStringLiteral("会员卡档案管理"));
    QVERIFY(list);
    list->filterEdit->setText(QStringLiteral("没有这个人"));
    QCOMPARE(list->memberGrid->rowCount(), 0);

    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    // The date is fixed so the stored rows and the voucher text can be compared exactly.
    w->dateEdit->setDate(QDate(2024, 3, 5));
    fill(w);
    // Answers yes to the print question that follows a successful save.
    env.dlg.answers << true;
    QTest::mouseClick(w->saveButton, Qt::LeftButton);

    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("询问"));
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("新增会员保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！"));
    // The member's balance 卡内金额 holds the charge, 100, not the cash taken, 80. Points start at 0
    // and the password is stored as typed.
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, "
                                      "卡内金额, 起用日期, 积分, 密码 from 会员信息")),
             QStringList{QStringLiteral("9001|张三|110101199001011234|13800000000|南京路1号|金卡|8.5|9|100|2024-03-05|0|123")});
    // The cash row records only the 80 actually taken, under category 充值 and operator 0001.
    // length(时间) = 8 checks that the time is stored as 8 characters.
    QCOMPARE(queryRows(env, QStringLiteral("select 金额, 日期, 类别, 经手人, length(时间) from 收款记录")),
             QStringList{QStringLiteral("80|2024-03-05|充值|0001|8")});
    // The recharge row holds both amounts, the salesperson and a null note. Its 时间 equals that of
    // the cash row, so one save stamps both with the same time.
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号, 姓名, 日期, 充值金额, 经手人, 业务员, 实收金额, 备注 is null, "
                                      "时间 = (select 时间 from 收款记录) from 充值记录")),
             QStringList{QStringLiteral("9001|张三|2024-03-05|100|0001|小王|80|1|1")});

    // The voucher: the shop name and tail of the settings file, never those of table 小票.
    QCOMPARE(env.dlg.previews.size(), 1);
    const QStringList lines = buildNewMemberVoucher(w->lastVoucher(), ReceiptWidth::W76).lines();
    QCOMPARE(lines.first(), QStringLiteral("丽人坊"));
    QCOMPARE(lines.last(), QStringLiteral("欢迎再来"));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Quenmar")));
    for (const QString &item : {QStringLiteral("新增会员凭证"), QStringLiteral("卡号：9001"), QStringLiteral("充值：100"),
                                QStringLiteral("实收：80"), QStringLiteral("服务折扣：8.5"), QStringLiteral("日期：2024-03-05")})
        QVERIFY2(lines.contains(item), qPrintable(item + QStringLiteral(" in ") + lines.join(QLatin1Char('/'))));
    // The password 123 never appears anywhere on the voucher.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("123")));

    // Cleared for the next card; date, address, type, discounts and salesperson stay.
    for (QLineEdit *e : {w->cardEdit, w->nameEdit, w->idNumberEdit, w->phoneEdit, w->chargeEdit, w->paidEdit,
                         w->passwordEdit, w->confirmPasswordEdit})
        QVERIFY(e->text().isEmpty());
    QCOMPARE(w->dateEdit->date(), QDate(2024, 3, 5));
    QCOMPARE(w->addressBox->currentText(), QStringLiteral("南京路1号"));
    QCOMPARE(w->typeBox->currentText(), QStringLiteral("金卡"));
    QCOMPARE(w->goodsDiscountBox->currentText(), QStringLiteral("9"));
    QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("小王"));
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);
    // The filtered list now shows the new member, so the save reset its filter.
    QCOMPARE(list->memberGrid->rowCount(), 1);

    // Cancel at the print question still keeps the next card, and prints nothing.
    env.dlg.clear();
    fill(w, QStringLiteral("9002"));
    // The second card is saved with zero amounts and no password to check what a bare issue
    // stores.
    w->chargeEdit->setText(QStringLiteral("0"));
    w->paidEdit->setText(QStringLiteral("0"));
    w->passwordEdit->clear();
    w->confirmPasswordEdit->clear();
    env.dlg.answers << false;
    w->saveCard();
    // Cancel leaves only the question: no preview and no printer message.
    QCOMPARE(env.dlg.texts().size(), 1);
    QVERIFY(env.dlg.previews.isEmpty());
    // In SQLite, || with a null yields null. The expected "/0.0" therefore shows the empty
    // password is stored as empty text, not null, and the balance as 0.0.
    QCOMPARE(env.scalar(QStringLiteral("select 密码 || '/' || 卡内金额 from 会员信息 where 会员卡号='9002'")).toString(),
             QStringLiteral("/0.0"));
    // A cash row is written even for a zero amount, making two after two saves.
    QCOMPARE(env.count(QStringLiteral("收款记录")), 2);
    QCOMPARE(list->memberGrid->rowCount(), 2);
}

void TestCardIssue::refusalsInTheirOrder_data()
{
    // Each row changes fields after a correct fill. An empty message means the save goes through;
    // an empty focus means Edit1 is expected to hold focus.
    QTest::addColumn<QStringList>("changes"); // field=value, applied after a correct fill
    QTest::addColumn<QString>("message");     // empty: saved
    QTest::addColumn<QString>("focus");

    const QString amounts = QStringLiteral("请填写正确的充值金额和实际收款金额！");
    const QString service = QStringLiteral("服务折扣必须大于0或者小于等于10！");
    const QString goods = QStringLiteral("商品折扣必须大于0或者小于等于10！");
    QTest::newRow("no charge") << QStringList{"charge="} << amounts << "";
    // With both a blank card and no cash, the amounts message wins, so the amounts are checked
    // before the card.
    QTest::newRow("no cash, blank card") << QStringList{"paid=", "card=  "} << amounts << "";
    QTest::newRow("blank card") << QStringList{"card=   "} << "卡号不能为空！" << "Edit6";
    // A blank card is reported before a password mismatch.
    QTest::newRow("blank card, passwords differ") << QStringList{"card= ", "confirm=124"} << "卡号不能为空！" << "Edit6";
    QTest::newRow("passwords differ") << QStringList{"confirm=124"} << "两次密码不一致！" << "Edit7";
    // Passwords are compared case-sensitively: Ab and ab differ.
    QTest::newRow("password case") << QStringList{"password=Ab", "confirm=ab"} << "两次密码不一致！" << "Edit7";
    QTest::newRow("lost card") << QStringList{"card=8000"} << "此卡号已经挂失，不能使用！" << "Edit6";
    // The lost-card check runs before the member-type check.
    QTest::newRow("lost card, no type") << QStringList{"card=8000", "type=银卡"} << "此卡号已经挂失，不能使用！" << "Edit6";
    QTest::newRow("card in use") << QStringList{"card=7000"} << "该卡号已经存在！" << "Edit6";
    // Blanks around the number are trimmed before the in-use look-up.
    QTest::newRow("card in use, blanks around") << QStringList{"card= 7000  "} << "该卡号已经存在！" << "Edit6";
    QTest::newRow("no such type") << QStringList{"type=银卡"} << "请您正确选择会员类型！" << "ComboBox2";
    // The type check runs before the discount check.
    QTest::newRow("no such type, bad discount") << QStringList{"type=银卡", "service=0"} << "请您正确选择会员类型！" << "ComboBox2";
    QTest::newRow("service 0") << QStringList{"service=0"} << service << "ComboBox3";
    // Above 10 is refused; the saved row below shows 10 itself and 0.5 are accepted.
    QTest::newRow("service 10.5") << QStringList{"service=10.5"} << service << "ComboBox3";
    // A discount that is not a number gets its own message, quoting the text.
    QTest::newRow("service not a number") << QStringList{"service=九折"} << "“九折”不是有效的数字" << "ComboBox3";
    // When both discounts are bad, the service discount is reported first.
    QTest::newRow("service and goods bad") << QStringList{"service=11", "goods=0"} << service << "ComboBox3";
    QTest::newRow("goods 0") << QStringList{"goods=0"} << goods << "ComboBox5";
    QTest::newRow("charge not a number") << QStringList{"charge=1.2.3"} << "“1.2.3”不是有效的数字" << "Edit4";
    QTest::newRow("cash not a number") << QStringList{"paid=-"} << "“-”不是有效的数字" << "Edit5";
    QTest::newRow("discounts 0.5 and 10") << QStringList{"service=0.5", "goods=10"} << "" << "Edit6";
    QTest::newRow("no passwords") << QStringList{"password=", "confirm="} << "" << "Edit6";
    // A negative charge and cash taken are not refused.
    QTest::newRow("negative charge") << QStringList{"charge=-5", "paid=-5"} << "" << "Edit6";
}

void TestCardIssue::refusalsInTheirOrder()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestEnv env;
    addTypes(env);
    // Member 7000 exists, and 挂失记录 lists 8000 as the old number replaced by 7000. So 8000 is a
    // lost card and 7000 a used one.
    addMember(env, {.card = QStringLiteral("7000"), .balance = 5});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('8000', '7000')"));
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    fill(w);
    for (const QString &c : changes) {
        const QString field = c.section(QLatin1Char('='), 0, 0);
        // section from field 1 to the end keeps everything after the first '='. An empty value
        // such as "charge=" clears the field.
        const QString value = c.section(QLatin1Char('='), 1);
        if (field == QLatin1String("card"))
            w->cardEdit->setText(value);
        else if (field == QLatin1String("charge"))
            w->chargeEdit->setText(value);
        else if (field == QLatin1String("paid"))
            w->paidEdit->setText(value);
        else if (field == QLatin1String("password"))
            w->passwordEdit->setText(value);
        else if (field == QLatin1String("confirm"))
            w->confirmPasswordEdit->setText(value);
        else if (field == QLatin1String("type"))
            w->typeBox->setEditText(value);
        else if (field == QLatin1String("service"))
            w->serviceDiscountBox->setEditText(value);
        else if (field == QLatin1String("goods"))
            w->goodsDiscountBox->setEditText(value);
    }
    const int before = writtenRows(env);
    // Focus is put on the name field first, so the compared object name shows where the save left
    // it.
    w->nameEdit->setFocus();
    // A save that passes every check asks the print question, so a No is queued for it.
    if (message.isEmpty())
        env.dlg.answers << false;
    w->saveCard();

    // Exactly one message either way: the refusal, or the print question.
    QCOMPARE(env.dlg.shown.size(), 1);
    const ShownMessage &m = env.dlg.shown.first();
    QCOMPARE(QApplication::focusWidget()->objectName(), focus.isEmpty() ? QStringLiteral("Edit1") : focus);
    if (message.isEmpty()) {
        QCOMPARE(m.kind, QStringLiteral("question"));
        QCOMPARE(writtenRows(env), before + 3);
        return;
    }
    QCOMPARE(m.text, message);
    QCOMPARE(m.title, QStringLiteral("提示"));
    QCOMPARE(m.icon, MsgIcon::Error);
    QCOMPARE(writtenRows(env), before);
    // The card field is emptied for a lost or used number, both passwords for a mismatch.
    const bool cardRefused = message.startsWith(QStringLiteral("此卡号")) || message.startsWith(QStringLiteral("该卡号"));
    if (cardRefused)
        QVERIFY(w->cardEdit->text().isEmpty());
    // Both passwords are cleared exactly when they differ, and for no other refusal.
    QCOMPARE(w->passwordEdit->text().isEmpty(), message == QStringLiteral("两次密码不一致！"));
    // No refusal touches the rest of the form.
    QCOMPARE(w->nameEdit->text(), QStringLiteral("张三"));
}

void TestCardIssue::cardCheckOnLeaving()
{
    TestEnv env;
    addTypes(env);
    addMember(env, {.card = QStringLiteral("7000")});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('8000', '7000')"));
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);

    // A new number: Enter moves on without a word.
    QTest::keyClicks(w->cardEdit, QStringLiteral("9001"));
    // Return runs the same check as leaving the field; with a new number it moves to the name
    // field silently.
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->nameEdit);
    QVERIFY(env.dlg.shown.isEmpty());

    // The padded 8000 is still found as lost, so this check also trims the number.
    const QList<QPair<QString, QString>> refused{{QStringLiteral("8000"), QStringLiteral("此卡号已经挂失，不能使用！")},
                                                 {QStringLiteral(" 8000 "), QStringLiteral("此卡号已经挂失，不能使用！")},
                                                 {QStringLiteral("7000"), QStringLiteral("该卡号已经存在！")}};
    for (const auto &[card, text] : refused) {
        env.dlg.clear();
        w->cardEdit->setFocus();
        w->cardEdit->setText(card);
        // Clicking another field moves focus away from the card field, which runs the check.
        QTest::mouseClick(w->phoneEdit, Qt::LeftButton);
        QCOMPARE(env.dlg.texts(), QStringList{text});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        QVERIFY(w->cardEdit->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->cardEdit);
    }
    // The checks write nothing; only the member 7000 set up above exists.
    QCOMPARE(env.count(QStringLiteral("会员信息")), 1);
}

void TestCardIssue::blanksAroundTheCardAreTrimmedEverywhere()
{
    TestEnv env;
    addTypes(env);
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    // The padded number is stored as 9002 in both the member row and the recharge row.
    fill(w, QStringLiteral("  9002 "));
    env.dlg.answers << false;
    w->saveCard();
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号 from 会员信息 union all select 会员卡号 from 充值记录")),
             (QStringList{QStringLiteral("9002"), QStringLiteral("9002")}));
    // The same number typed again with blanks is the same card.
    env.dlg.clear();
    // fill leaves the card field, so the check refuses "9002 " as the stored 9002 and empties the
    // field.
    fill(w, QStringLiteral("9002 "));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("该卡号已经存在！")});
    QVERIFY(w->cardEdit->text().isEmpty());

    // And the card can pay later: the recharge finds it by its number, typed with blanks too.
    MAIN->invokeMenuItem(MAIN->rechargeItem);
    auto *r = childWindow<Tchongzhi>(QStringLiteral("会员充值"));
    QVERIFY(r);
    env.dlg.clear();
    // The recharge window trims the number too, finds the member silently and shows the balance of
    // 100 from the first charge.
    r->cardEdit->setText(QStringLiteral(" 9002"));
    r->lookUpCard();
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(r->nameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(r->balanceEdit->text(), QStringLiteral("100"));
    // cardText of " 9002 " leads currentCard to the stored 9002.
    QCOMPARE(currentCard(env.db(), cardText(QStringLiteral(" 9002 "))), QStringLiteral("9002"));
}

void TestCardIssue::printFailureKeepsTheCard()
{
    TestEnv env;
    addTypes(env);
    // Preview is turned off and no printer is present, so answering yes goes straight to a print
    // that fails.
    writeSetting(QStringLiteral("预览"), QStringLiteral("否"));
    env.dlg.printerPresent = false;
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    fill(w);
    env.dlg.answers << true;
    w->saveCard();
    QCOMPARE(env.dlg.shown.size(), 2); // the question, then the printer's failure
    QCOMPARE(env.dlg.shown[1].icon, MsgIcon::Error);
    // The rows are already written before printing, so a failed print keeps all three and still
    // clears the form.
    QCOMPARE(writtenRows(env), 3);
    QVERIFY(w->cardEdit->text().isEmpty());
}

void TestCardIssue::emptyTypeTableClosesTheWindow()
{
    // The administrator gets the member-type list first; the window then closes.
    {
        TestEnv env;
        QVERIFY(env.start());
        QString shownCaption;
        // The handler records the title of the next modal dialog and rejects it, standing in for
        // the administrator closing the member-type list.
        whenModal([&](QWidget *d) {
            shownCaption = d->windowTitle();
            qobject_cast<QDialog *>(d)->reject();
        });
        MAIN->invokeMenuItem(MAIN->newMemberItem);
        // QTRY_VERIFY waits, since the window closes after the dialog returns rather than at once.
        QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
        // Confirms the queued handler was used, so the type-list dialog really appeared.
        QVERIFY(modalQueueEmpty());
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请您正确设置会员类型信息！")});
        QCOMPARE(shownCaption, QStringLiteral("会员类型设置"));
    }
    // An operator without 会员类型设置 only reads the message.
    {
        TestEnv env;
        env.addOperator(QStringLiteral("0002"), QStringLiteral("收银"), QStringLiteral("pw"),
                        {QStringLiteral("新增会员")});
        // No modal handler is queued: without 会员类型设置 permission only the message appears before
        // the window closes.
        QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
        MAIN->invokeMenuItem(MAIN->newMemberItem);
        QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请您正确设置会员类型信息！")});
    }
}

void TestCardIssue::buttonsFollowPermissions()
{
    TestEnv env;
    addTypes(env);
    // 0002 has only 新增会员, while 0003 also has the member list and type settings permissions.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("收银"), QStringLiteral("pw"), {QStringLiteral("新增会员")});
    env.addOperator(QStringLiteral("0003"), QStringLiteral("店长"), QStringLiteral("pw"),
                    {QStringLiteral("新增会员"), QStringLiteral("会员档案管理"), QStringLiteral("会员类型设置")});
    {
        QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
        Txinkafafang *w = openCardIssue();
        QVERIFY(w);
        QVERIFY(!w->memberListButton->isEnabled());
        QVERIFY(!w->memberTypesButton->isEnabled());
        // The import button stays enabled without those two permissions.
        QVERIFY(w->importButton->isEnabled());
        QCOMPARE(w->salespersonBox->currentText(), QStringLiteral("0002"));
        // The environment is stopped so the same database can be started again under the other
        // operator.
        env.stop();
    }
    QVERIFY(env.start(QStringLiteral("0003"), QStringLiteral("pw")));
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    QVERIFY(w->memberListButton->isEnabled());
    QVERIFY(w->memberTypesButton->isEnabled());
    // 显示全部会员 opens the member list once.
    w->memberListButton->click();
    w->memberListButton->click();
    QVERIFY(childWindow<Txinhuiyuan>(QStringLiteral("会员卡档案管理")));
    // Two clicks leave just two subwindows, this window and one member list.
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 2);
    // 设置会员类型: the list, then this window closes so that a new one reads the types again.
    whenModal([](QWidget *d) { qobject_cast<QDialog *>(d)->reject(); });
    w->memberTypesButton->click();
    QVERIFY(modalQueueEmpty());
    // After the rejected type dialog this window closes, so reopening it reads the types afresh.
    QTRY_VERIFY(!childWindow<Txinkafafang>(QStringLiteral("新增会员")));
}

void TestCardIssue::issueCardIsAllOrNothing()
{
    TestEnv env;
    // Only a connection, with no member types added, so issueCard writes a member of type 金卡
    // without checking that the type exists.
    QVERIFY(env.connect());
    NewMember m;
    m.card = QStringLiteral("9001");
    m.name = QStringLiteral("张三");
    m.memberType = QStringLiteral("金卡");
    m.date = QStringLiteral("2024-01-02");
    m.charge = 100;
    m.paid = 80;
    m.operatorNo = QStringLiteral("0001");
    issueCard(env.db(), m);
    QCOMPARE(writtenRows(env), 3);
    // A number already issued or reported lost is refused by the function itself.
    QVERIFY_THROWS_EXCEPTION(SqlError, issueCard(env.db(), m));
    // Recording 5 as an old number in 挂失记录 makes 5 a lost card, which issueCard refuses as well.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('5', '9001')"));
    m.card = QStringLiteral("5");
    QVERIFY_THROWS_EXCEPTION(SqlError, issueCard(env.db(), m));
    QCOMPARE(writtenRows(env), 3);
    // A failing last statement takes the member and the cash row with it.
    env.exec(QStringLiteral("create trigger no_recharge before insert on 充值记录 begin select raise(abort, '充值记录不可写'); end"));
    m.card = QStringLiteral("9003");
    try {
        issueCard(env.db(), m);
        // Reached only if issueCard returns normally, which fails the test.
        QFAIL("no error");
    } catch (const SqlError &e) {
        QVERIFY(e.text().contains(QStringLiteral("充值记录不可写")));
    }
    // Still 3: the member and cash rows for 9003 were undone along with the failed recharge row.
    QCOMPARE(writtenRows(env), 3);
}

// A lone surrogate pasted into a field would be stored as bytes ED A0 80 that no look-up finds.
void TestCardIssue::textThatCannotBeStoredIsRefused()
{
    TestEnv env;
    addTypes(env);
    QVERIFY(env.start());
    Txinkafafang *w = openCardIssue();
    QVERIFY(w);
    // A lone high surrogate is placed inside the card number.
    const QString lone = QStringLiteral("90") + QChar(0xD800) + QStringLiteral("01");
    // Leaving the card field during fill already shows the refusal.
    fill(w, lone); // leaving the card field already refuses it
    QCOMPARE(env.dlg.texts(), QStringList{kUnstorableText});
    env.dlg.clear();
    w->cardEdit->setText(lone);
    // The save refuses the same number again, so this check does not rely on the focus check
    // alone.
    w->saveCard();
    QCOMPARE(env.dlg.texts(), QStringList{kUnstorableText});
    QCOMPARE(writtenRows(env), 0);

    // A field that is only written, never looked up.
    env.dlg.clear();
    w->cardEdit->setText(QStringLiteral("9001"));
    // A lone low surrogate in the name is refused at save too, though the name is never looked up.
    w->nameEdit->setText(QStringLiteral("张") + QChar(0xDC00));
    w->saveCard();
    QCOMPARE(env.dlg.texts(), QStringList{kUnstorableText});
    QCOMPARE(writtenRows(env), 0);
}

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot of
// TestCardIssue, including each data row.
QTEST_MAIN(TestCardIssue)
#include "tst_cardissue.moc"
