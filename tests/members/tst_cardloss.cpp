// Card loss and replacement: the window, the move in one transaction, and the loss history.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "members/cardloss.h"
#include "members/cards.h"
#include "members/guashifrm.h"
#include "members/guashilishifrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QtTest>

using namespace salon;

namespace {

const QString kLossCaption = QStringLiteral("会员卡挂失(换卡)");
const QString kHistoryCaption = QStringLiteral("全部挂失(换卡)历史记录");
const QString kPassword = QStringLiteral("a'b\"c");

// Pins the clock so the loss record written in replacementCarriesTheMember gets 日期 2024-03-15 and
// 时间 10:20:30. The other tests never call this, so none of them asserts a date or a time.
void fixClock() { setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30)); }); }

// The member 1001 with a history in every table that names a card, and a second member 2002.
void addHistory(const TestEnv &env)
{
    // Member 1001 is the one every test replaces. Its balance and points carry fractions so each
    // value can be compared exactly after the move, and its password is the quote-laden kPassword,
    // so it must survive the move unchanged.
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"), .password = kPassword,
                    .balance = 250.5, .points = 88.5, .serviceDiscount = 8.5, .goodsDiscount = 9,
                    .type = QStringLiteral("金卡"), .phone = QStringLiteral("138000"),
                    .address = QStringLiteral("长街1号"), .idNumber = QStringLiteral("110101"),
                    .since = QStringLiteral("2023-01-02")});
    // Member 2002 is a second live member. Its number is the occupied new number in the refusal
    // rows, and its rows must still be in place after 1001 is replaced.
    addMember(env, {.card = QStringLiteral("2002"), .name = QStringLiteral("李四"), .password = QStringLiteral("x"),
                    .balance = 10, .points = 1, .serviceDiscount = 8.5, .goodsDiscount = 9,
                    .type = QStringLiteral("金卡"), .phone = QStringLiteral("138000"),
                    .address = QStringLiteral("长街1号"), .idNumber = QStringLiteral("110101"),
                    .since = QStringLiteral("2023-01-02")});
    // Each of the four per-card tables gets exactly one row per member. A count by 1001, 3003 or
    // 2002 afterwards then shows which tables followed the member and which kept the old number.
    for (const QString &card : {QStringLiteral("1001"), QStringLiteral("2002")}) {
        env.exec(QStringLiteral("insert into 会员刷卡记录(营业单号, 会员卡号, 总金额, 日期) values ('1', ?, 30, '2024-01-01')"),
                 {card});
        env.exec(QStringLiteral("insert into 充值记录(会员卡号, 充值金额, 日期) values (?, 100, '2024-01-01')"), {card});
        env.exec(QStringLiteral("insert into 商品销售记录(会员卡号, 商品名称, 日期) values (?, '洗发水', '2024-01-01')"), {card});
        env.exec(QStringLiteral("insert into 流水记录(会员卡号, 增减积分, 增减原因, 日期) values (?, -5, '积分兑换', '2024-01-01')"),
                 {card});
    }
    // There are two service lines under one 营业单号 for 1001, so the test expects a count of 2 under
    // the new number once the move is done.
    env.exec(QStringLiteral("insert into 营业记录(id, 营业单号, 会员卡号, 服务项目, 日期) values (1, 1, '1001', '洗剪吹', '2024-01-01')"));
    env.exec(QStringLiteral("insert into 营业记录(id, 营业单号, 会员卡号, 服务项目, 日期) values (2, 1, '1001', '护理', '2024-01-01')"));
    // A walk-in debt that card 1001 settled keeps naming the card that paid.
    env.exec(QStringLiteral("insert into 营业记录(id, 营业单号, 会员卡号, 服务项目, 日期, 补收款付款卡号) "
                            "values (3, 2, '', '染发', '2024-01-01', '1001')"));
}

// Counts the rows whose given column equals card; the column is 会员卡号 unless one is named. The
// table and column names are spliced in with arg and only the card is bound, so pass fixed names
// only. For example, rowsWith(env, "营业记录", "1001", "补收款付款卡号") counts the settled debt row.
int rowsWith(const TestEnv &env, const QString &table, const QString &card, const QString &column = QStringLiteral("会员卡号"))
{
    return env.scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {card}).toInt();
}

// Opens the loss window through the main window's menu item and hands it back typed as Tguashi.
// The first test checks that it is non-null before using it.
Tguashi *openLossWindow() { return openChildWindow<Tguashi>(MAIN->cardLossItem, kLossCaption); }

// Types the card and password and presses Enter through to 继续.
void confirm(Tguashi *w, const QString &card, const QString &password)
{
    // Focus starts on the card edit because the tests later assert where focus ends up after each
    // Return and each save.
    w->cardEdit->setFocus();
    w->cardEdit->setText(card);
    // Pressing Return in the card edit and then in the password edit is how the helper reaches 继续
    // without a click. It checks nothing itself; callers read env.dlg afterwards.
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->passwordEdit->setText(password);
    QTest::keyClick(w->passwordEdit, Qt::Key_Return);
}

} // namespace

// Each slot builds its own TestEnv, so no database state carries from one test into the next.
class TestCardLoss : public QObject {
    Q_OBJECT
private slots:
    void replacementCarriesTheMember();
    void refusals_data();
    void refusals();
    void editingAfterContinueAsksAgain();
    void theMoveChecksAgainInsideItsTransaction();
    void aFailingStatementUndoesTheWholeMove();
    void history();
};

void TestCardLoss::replacementCarriesTheMember()
{
    TestEnv env;
    fixClock();
    addHistory(env);
    QVERIFY(env.start());
    Tguashi *w = openLossWindow();
    QVERIFY(w);
    // The sub-window is expected at (350, 0). Until a card is confirmed, Save and the new-card
    // edit stay disabled.
    QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->pos(), QPoint(350, 0));
    QVERIFY(!w->saveButton->isEnabled() && !w->newCardEdit->isEnabled());
    QCOMPARE(w->passwordEdit->echoMode(), QLineEdit::Password);

    // The card is typed with blanks on both sides. No dialog appears and the member's fields fill
    // in, so confirmation compares the trimmed number.
    confirm(w, QStringLiteral(" 1001 "), kPassword);
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(w->nameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(w->idNumberEdit->text(), QStringLiteral("110101"));
    QCOMPARE(w->balanceEdit->text(), QStringLiteral("250.5"));
    QCOMPARE(w->phoneEdit->text(), QStringLiteral("138000"));
    QCOMPARE(w->startDateEdit->text(), QStringLiteral("2023-01-02"));
    QVERIFY(w->saveButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->newCardEdit);

    // The new number is padded as well. The member row is later found under '3003', so the new
    // number is trimmed before it is stored.
    w->newCardEdit->setText(QStringLiteral("  3003 "));
    QTest::keyClick(w->newCardEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->saveButton);
    QTest::mouseClick(w->saveButton, Qt::LeftButton);

    // Success shows a single Information dialog titled 提示 and resets the form: the fields are
    // emptied, Save and the new-card edit are disabled, and focus goes back to the card edit.
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("会员卡挂失、补发新卡成功！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Information);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    for (QLineEdit *e : {w->cardEdit, w->passwordEdit, w->newCardEdit, w->nameEdit, w->balanceEdit})
        QVERIFY(e->text().isEmpty());
    QVERIFY(!w->saveButton->isEnabled() && !w->newCardEdit->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);

    // The member row moved whole: balance, points, discounts, type and password.
    QSqlQuery m(env.db());
    // The row under 3003 keeps every value, and no row under 1001 is left. The member is renamed,
    // not copied.
    m.exec(QStringLiteral("select 卡内金额, 积分, 服务折扣, 商品折扣, 会员类型, 密码, 会员姓名 from 会员信息 where 会员卡号='3003'"));
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toDouble(), 250.5);
    QCOMPARE(m.value(1).toDouble(), 88.5);
    QCOMPARE(m.value(2).toDouble(), 8.5);
    QCOMPARE(m.value(3).toDouble(), 9.0);
    QCOMPARE(m.value(4).toString(), QStringLiteral("金卡"));
    QCOMPARE(m.value(5).toString(), kPassword);
    QCOMPARE(rowsWith(env, QStringLiteral("会员信息"), QStringLiteral("1001")), 0);
    // Card payments, recharges and service lines follow the member ...
    for (const QString &t : {QStringLiteral("会员刷卡记录"), QStringLiteral("充值记录")}) {
        QCOMPARE(rowsWith(env, t, QStringLiteral("3003")), 1);
        QCOMPARE(rowsWith(env, t, QStringLiteral("1001")), 0);
    }
    // Both of 1001's service lines move to 3003. The third 营业记录 row keeps 1001 in 补收款付款卡号, which
    // the check below confirms.
    QCOMPARE(rowsWith(env, QStringLiteral("营业记录"), QStringLiteral("3003")), 2);
    // ... goods-sale lines, points movements and the card that settled a debt stay as they were.
    QCOMPARE(rowsWith(env, QStringLiteral("商品销售记录"), QStringLiteral("1001")), 1);
    QCOMPARE(rowsWith(env, QStringLiteral("流水记录"), QStringLiteral("1001")), 1);
    QCOMPARE(rowsWith(env, QStringLiteral("营业记录"), QStringLiteral("1001"), QStringLiteral("补收款付款卡号")), 1);
    // The other member is untouched.
    for (const QString &t : {QStringLiteral("会员信息"), QStringLiteral("会员刷卡记录"), QStringLiteral("充值记录"),
                             QStringLiteral("商品销售记录"), QStringLiteral("流水记录")})
        QCOMPARE(rowsWith(env, t, QStringLiteral("2002")), 1);

    // Exactly one loss record is written. It holds the old and new numbers, the name, the balance
    // before the move, the pinned date and time, and 经手人 0001.
    QSqlQuery loss(env.db());
    loss.exec(QStringLiteral("select 旧卡号, 新卡号, 会员姓名, 原有金额, 日期, 时间, 经手人 from 挂失记录"));
    QVERIFY(loss.next());
    QCOMPARE(loss.value(0).toString(), QStringLiteral("1001"));
    QCOMPARE(loss.value(1).toString(), QStringLiteral("3003"));
    QCOMPARE(loss.value(2).toString(), QStringLiteral("张三"));
    QCOMPARE(loss.value(3).toDouble(), 250.5);
    QCOMPARE(loss.value(4).toString(), QStringLiteral("2024-03-15"));
    QCOMPARE(loss.value(5).toString(), QStringLiteral("10:20:30"));
    QCOMPARE(loss.value(6).toString(), QStringLiteral("0001"));
    QVERIFY(!loss.next());

    // The old card is lost now; the new one opens with the same password, taken literally.
    env.dlg.clear();
    confirm(w, QStringLiteral("1001"), kPassword);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("此卡号已经挂失完毕！")});
    // isLostCard, called straight on the database, agrees with the window's refusal.
    QVERIFY(isLostCard(env.db(), QStringLiteral("1001")));
    env.dlg.clear();
    confirm(w, QStringLiteral("3003"), kPassword);
    QVERIFY(env.dlg.shown.isEmpty());
    QVERIFY(w->saveButton->isEnabled());

    // The window opens once; 退出 closes it.
    MAIN->invokeMenuItem(MAIN->cardLossItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    w->exitButton->click();
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
}

// The row tag's prefix decides where the refusal must come. 继续 rows fail at confirmation. 保存 rows
// confirm 1001 first and fail on save.
void TestCardLoss::refusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("newCard"); // empty row name "继续": the refusal comes at 继续
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString wrong = QStringLiteral("请输入正确的会员卡号和密码！");
    const QString exists = QStringLiteral("此卡号已经存在！");
    // 0900 has no member row at all. It appears only as the old card of the loss record inserted
    // in refusals, and that alone makes it lost.
    QTest::newRow("继续: lost card") << "0900" << "p" << "" << "此卡号已经挂失完毕！" << "提示";
    QTest::newRow("继续: wrong password") << "1001" << "abc" << "" << wrong << "错误";
    // The password is compared exactly: another letter case, or one trailing blank, is refused
    // with the same message as a wrong password.
    QTest::newRow("继续: password in another case") << "1001" << "A'B\"C" << "" << wrong << "错误";
    QTest::newRow("继续: password with a blank more") << "1001" << "a'b\"c " << "" << wrong << "错误";
    // An unknown card with an empty password gets the same message and title as a wrong password.
    QTest::newRow("继续: unknown card") << "7777" << "" << "" << wrong << "错误";
    // A new number of blanks only counts as no number, so trimming happens before the empty check.
    QTest::newRow("保存: no new number") << "1001" << kPassword << "   " << "请输入新卡号！" << "提示";
    // " 1001" trims to the old number itself, and that is reported as an existing number.
    QTest::newRow("保存: the old number again") << "1001" << kPassword << " 1001" << exists << "提示";
    QTest::newRow("保存: another member's number") << "1001" << kPassword << "2002" << exists << "提示";
    QTest::newRow("保存: a lost number") << "1001" << kPassword << "0900" << "您所输入的新卡号已经挂失完毕！" << "提示";
    // 0950 has no member row; it appears only as the 新卡号 of a loss record. It is still refused as
    // existing, so the check consults the loss history as well as the members.
    QTest::newRow("保存: the successor of a deleted member") << "1001" << kPassword << "0950" << exists << "提示";
}

void TestCardLoss::refusals()
{
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(QString, newCard);
    QFETCH(QString, message);
    QFETCH(QString, title);

    TestEnv env;
    addHistory(env);
    // 0900 was lost and replaced by 0950, whose member has since been deleted.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号, 会员姓名, 原有金额) values ('0900', '0950', '王五', 0)"));
    QVERIFY(env.start());
    Tguashi *w = openLossWindow();
    confirm(w, card, password);
    // The phase comes from the data tag alone: a 保存 row must first pass 继续 without any dialog.
    const bool atSave = QString::fromUtf8(QTest::currentDataTag()).startsWith(QStringLiteral("保存"));
    if (atSave) {
        QVERIFY(env.dlg.shown.isEmpty());
        w->newCardEdit->setText(newCard);
        w->saveButton->click();
    }
    // Every refusal shows exactly one dialog, with the Error icon and the row's title. Save stays
    // enabled only after a save refusal, because 1001 is still confirmed; a failed 继续 leaves it
    // disabled.
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, title);
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(w->saveButton->isEnabled(), atSave);
    // After a save refusal, focus returns to the new-card edit. The edit is emptied, except for
    // the missing-number refusal, which leaves the blanks as typed.
    if (atSave) {
        QCOMPARE(QApplication::focusWidget(), w->newCardEdit);
        if (message != QStringLiteral("请输入新卡号！"))
            QVERIFY(w->newCardEdit->text().isEmpty());
    }
    // Nothing moved.
    QCOMPARE(env.count(QStringLiteral("挂失记录")), 1);
    QCOMPARE(rowsWith(env, QStringLiteral("会员信息"), QStringLiteral("1001")), 1);
    QCOMPARE(rowsWith(env, QStringLiteral("营业记录"), QStringLiteral("1001")), 2);
}

void TestCardLoss::editingAfterContinueAsksAgain()
{
    TestEnv env;
    addHistory(env);
    QVERIFY(env.start());
    Tguashi *w = openLossWindow();

    // Another number typed after 继续: the other member cannot be replaced with 1001's password.
    confirm(w, QStringLiteral("1001"), kPassword);
    QVERIFY(w->saveButton->isEnabled());
    // Changing the card text after a successful 继续 withdraws the confirmation. Save and the
    // new-card edit are disabled and the member fields clear, and a direct replaceConfirmedCard
    // call then shows nothing and moves nothing.
    w->cardEdit->setText(QStringLiteral("2002"));
    QVERIFY(!w->saveButton->isEnabled() && !w->newCardEdit->isEnabled());
    QVERIFY(w->nameEdit->text().isEmpty() && w->balanceEdit->text().isEmpty());
    w->replaceConfirmedCard();
    QVERIFY(env.dlg.shown.isEmpty());

    // So does a changed password, and a refused 继续 after a successful one.
    confirm(w, QStringLiteral("1001"), kPassword);
    w->passwordEdit->setText(QStringLiteral("other"));
    QVERIFY(!w->saveButton->isEnabled());
    confirm(w, QStringLiteral("1001"), kPassword);
    QVERIFY(w->saveButton->isEnabled());
    // A failed confirmCard after a successful one withdraws the earlier confirmation too. The end
    // checks show that no loss record was written and that 2002 is still in place.
    w->passwordEdit->setText(QStringLiteral("bad"));
    w->confirmCard();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请输入正确的会员卡号和密码！")});
    QVERIFY(!w->saveButton->isEnabled() && w->nameEdit->text().isEmpty());
    QCOMPARE(env.count(QStringLiteral("挂失记录")), 0);
    QCOMPARE(rowsWith(env, QStringLiteral("会员信息"), QStringLiteral("2002")), 1);
}

// Calls replaceCard straight on a connected database with handler 0002 and no window. The password
// and new-number checks must therefore happen inside the move itself.
void TestCardLoss::theMoveChecksAgainInsideItsTransaction()
{
    TestEnv env;
    addHistory(env);
    QVERIFY(env.connect());
    const QSqlDatabase db = env.db();
    const QString op = QStringLiteral("0002");
    // A wrong password gives OldCardNotConfirmed, and a live member's number gives NewCardExists.
    // Neither writes a loss record.
    QCOMPARE(replaceCard(db, QStringLiteral("1001"), QStringLiteral("wrong"), QStringLiteral("3003"), op),
             Replacement::OldCardNotConfirmed);
    QCOMPARE(replaceCard(db, QStringLiteral("1001"), kPassword, QStringLiteral("2002"), op), Replacement::NewCardExists);
    QCOMPARE(env.count(QStringLiteral("挂失记录")), 0);

    // A replacement card replaced again: two rows, the first still naming the card lost now.
    env.exec(QStringLiteral("update 会员信息 set 卡内金额=300 where 会员卡号='1001'"));
    QCOMPARE(replaceCard(db, QStringLiteral("1001"), kPassword, QStringLiteral("3003"), op), Replacement::Replaced);
    // Trace: once 1001→3003 succeeds, 1001 is refused as OldCardLost and 3003→1001 as NewCardLost.
    // 3003→4004 then succeeds with the same password, because the password moved too. That leaves
    // two records, both at 300, and currentCard follows 1001→3003→4004.
    QCOMPARE(replaceCard(db, QStringLiteral("1001"), kPassword, QStringLiteral("5005"), op), Replacement::OldCardLost);
    QCOMPARE(replaceCard(db, QStringLiteral("3003"), kPassword, QStringLiteral("1001"), op), Replacement::NewCardLost);
    QCOMPARE(replaceCard(db, QStringLiteral("3003"), kPassword, QStringLiteral("4004"), op), Replacement::Replaced);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(旧卡号 || '>' || 新卡号 || '=' || 原有金额, ' ') from 挂失记录")).toString(),
             QStringLiteral("1001>3003=300.0 3003>4004=300.0"));
    QCOMPARE(currentCard(db, QStringLiteral("1001")), QStringLiteral("4004"));
    QCOMPARE(rowsWith(env, QStringLiteral("营业记录"), QStringLiteral("4004")), 2);
    QCOMPARE(env.scalar(QStringLiteral("select 经手人 from 挂失记录 where 旧卡号='3003'")).toString(), op);
}

void TestCardLoss::aFailingStatementUndoesTheWholeMove()
{
    TestEnv env;
    addHistory(env);
    // The trigger aborts every insert into 挂失记录 with its own message, so the move fails partway
    // through.
    env.exec(QStringLiteral("create trigger refuse before insert on 挂失记录 begin select raise(abort, '磁盘已满'); end"));
    QVERIFY(env.start());
    Tguashi *w = openLossWindow();
    confirm(w, QStringLiteral("1001"), kPassword);
    w->newCardEdit->setText(QStringLiteral("3003"));
    w->saveButton->click();
    // The failure reaches the user as one dialog with no icon, whose text carries the database's
    // message. Nothing is under 3003 afterwards, so every step run before the insert was undone.
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown[0].text.contains(QStringLiteral("磁盘已满")));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::None);
    // The fields keep what was typed; no number moved.
    QCOMPARE(w->newCardEdit->text(), QStringLiteral("3003"));
    QCOMPARE(w->nameEdit->text(), QStringLiteral("张三"));
    QVERIFY(w->saveButton->isEnabled());
    QCOMPARE(rowsWith(env, QStringLiteral("会员信息"), QStringLiteral("1001")), 1);
    for (const QString &t : {QStringLiteral("会员信息"), QStringLiteral("会员刷卡记录"), QStringLiteral("充值记录"),
                             QStringLiteral("营业记录")})
        QCOMPARE(rowsWith(env, t, QStringLiteral("3003")), 0);
}

void TestCardLoss::history()
{
    TestEnv env;
    // The three records are inserted out of order. C1 shares B1's date but has an earlier time,
    // yet B1 is expected at view row 1, so the list is not sorted by date and then time ascending.
    env.exec(QStringLiteral("insert into 挂失记录 values ('B1', 'B2', '乙', 20, '2024-02-01', '09:00:00', '0001')"));
    env.exec(QStringLiteral("insert into 挂失记录 values ('A1', 'A2', '甲', 10.5, '2024-01-05', '08:00:00', '0002')"));
    env.exec(QStringLiteral("insert into 挂失记录 values ('C1', 'C2', '丙', 0, '2024-02-01', '07:00:00', '0001')"));
    QVERIFY(env.start());
    // The menu item is invoked twice but only one history window opens, and it sits at (200, 0).
    MAIN->invokeMenuItem(MAIN->lossHistoryItem);
    MAIN->invokeMenuItem(MAIN->lossHistoryItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QMdiSubWindow *frame = MAIN->mdiArea->subWindowList().first();
    QCOMPARE(frame->windowTitle(), kHistoryCaption);
    QCOMPARE(frame->pos(), QPoint(200, 0));
    auto *w = qobject_cast<Tguashilishi *>(frame->widget());
    DataGrid *list = w->lossList;
    QCOMPARE(list->rowCount(), 3);
    // modelRow maps a view row to its model row, so these checks follow the displayed order rather
    // than storage order.
    QCOMPARE(list->value(list->modelRow(0), QStringLiteral("旧卡号")).toString(), QStringLiteral("A1"));
    QCOMPARE(list->value(list->modelRow(1), QStringLiteral("旧卡号")).toString(), QStringLiteral("B1"));
    // The footer labels the 旧卡号 column and shows the row count under 新卡号.
    QCOMPARE(list->footerText(QStringLiteral("旧卡号")), QStringLiteral("合计数量"));
    QCOMPARE(list->footerText(QStringLiteral("新卡号")), QStringLiteral("3"));
    // The exported headings follow the column order of 挂失记录.
    const GridTable shown = list->exportTable();
    QCOMPARE(shown.headings, (QStringList{QStringLiteral("旧卡号"), QStringLiteral("新卡号"), QStringLiteral("会员姓名"),
                                          QStringLiteral("原有金额"), QStringLiteral("日期"), QStringLiteral("时间"),
                                          QStringLiteral("经手人")}));

    // The queued answer is the path picked in the save dialog. It has no extension and the file
    // appears with .xlsx added, while the dialog was offered the default name checked below.
    env.dlg.answers << env.path(QStringLiteral("losses"));
    w->exportButton->click();
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("挂失（换卡）历史记录"));
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
    QVERIFY(QFile::exists(env.path(QStringLiteral("losses.xlsx"))));

    // An empty list still exports (the site is not guarded).
    env.exec(QStringLiteral("delete from 挂失记录"));
    // listLosses reloads from the database, so the grid and its count footer drop to 0 after the
    // delete.
    w->listLosses();
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(list->footerText(QStringLiteral("新卡号")), QStringLiteral("0"));
    env.dlg.clear();
    env.dlg.answers << env.path(QStringLiteral("none"));
    w->exportButton->click();
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
}

QTEST_MAIN(TestCardLoss)
#include "tst_cardloss.moc"
