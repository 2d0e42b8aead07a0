// Card passwords: the change at the counter and the administrator's read-back.
#include "app/mainfrm.h"
#include "members/cardloss.h"
#include "members/cardpasswords.h"
#include "members/kamimaxiugaifrm.h"
#include "members/zhaohuimimafrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QtTest>

using namespace salon;

namespace {

// The two captions are passed to openChildWindow with their menu items to open the change and
// look-up windows. kLost is the text expected when the swiped number is an old number in the loss
// table. kMissing is the text expected when no member has that number.
const QString kChangeCaption = QStringLiteral("会员卡密码修改");
const QString kLookUpCaption = QStringLiteral("会员密码忘记，重新找回");
const QString kLost = QStringLiteral("此卡号已经挂失，不能使用!");
const QString kMissing = QStringLiteral("此卡号不存在!");

// Both members share name, type, phone and address and differ only in card and password. A write
// to the wrong row therefore shows up as 2002's password no longer being "x". The loss row makes
// 0900 an old number whose new card is 2002; the lost-card refusal row uses 0900.
void addMembers(const TestEnv &env)
{
    addMember(env, {.card = QStringLiteral("1001"), .name = QStringLiteral("张三"), .password = QStringLiteral("Pass1"),
                    .type = QStringLiteral("金卡"), .phone = QStringLiteral("138000"),
                    .address = QStringLiteral("长街1号")});
    addMember(env, {.card = QStringLiteral("2002"), .name = QStringLiteral("张三"), .password = QStringLiteral("x"),
                    .type = QStringLiteral("金卡"), .phone = QStringLiteral("138000"),
                    .address = QStringLiteral("长街1号")});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('0900', '2002')"));
}

// Reads the stored password with a bound card number, past any window, so the tests compare what
// was written rather than what a field shows.
QString storedPassword(const TestEnv &env, const QString &card)
{
    return env.scalar(QStringLiteral("select 密码 from 会员信息 where 会员卡号=?"), {card}).toString();
}


// Focus comes first so the Return key lands on the card field. The tests expect Return to start
// the look-up: after it, the member's details are filled in or an error dialog is shown.
void swipe(QLineEdit *cardEdit, const QString &card)
{
    cardEdit->setFocus();
    cardEdit->setText(card);
    QTest::keyClick(cardEdit, Qt::Key_Return);
}

} // namespace

class TestCardPasswords : public QObject {
    Q_OBJECT
private slots:
    void changeThroughTheWindow();
    void changeRefusals_data();
    void changeRefusals();
    void changeActsOnTheCardLookedUp();
    void lookUpIsTheAdministrators();
    void lookUpShowsOneCard();
};

void TestCardPasswords::changeThroughTheWindow()
{
    // This test runs the whole counter flow: look-up, three password fields with Return moving
    // focus on, save, then a reset form. Only card 1001 may change.
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    auto *w = openChildWindow<Tkamimaxiugai>(MAIN->cardPasswordChangeItem, kChangeCaption);
    QVERIFY(w);
    // The change window is expected at (300, 0) inside the MDI area.
    QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->pos(), QPoint(300, 0));
    // Saving stays disabled until a card has been looked up.
    QVERIFY(!w->saveButton->isEnabled());
    for (QLineEdit *e : {w->oldPasswordEdit, w->newPasswordEdit, w->confirmPasswordEdit})
        QCOMPARE(e->echoMode(), QLineEdit::Password);

    // The blanks around the number are expected to be trimmed, since 1001 is found and its details
    // are shown.
    swipe(w->cardEdit, QStringLiteral(" 1001 "));
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(w->nameLabel->text(), QStringLiteral("张三"));
    QCOMPARE(w->phoneLabel->text(), QStringLiteral("138000"));
    QCOMPARE(w->typeLabel->text(), QStringLiteral("金卡"));
    QCOMPARE(w->addressLabel->text(), QStringLiteral("长街1号"));
    QVERIFY(w->saveButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->oldPasswordEdit);

    // A password with quotes and blanks is stored as typed and checked literally afterwards.
    const QString quoted = QStringLiteral(" it's \"mine\" ");
    // keyClicks types "Pass1" one key at a time. The focus checks after each Return show the fixed
    // order: old password, new password, confirmation, save button.
    QTest::keyClicks(w->oldPasswordEdit, QStringLiteral("Pass1"));
    QTest::keyClick(w->oldPasswordEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->newPasswordEdit);
    // setText puts the quoted password in as is, with its leading and trailing blanks.
    w->newPasswordEdit->setText(quoted);
    QTest::keyClick(w->newPasswordEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->confirmPasswordEdit);
    w->confirmPasswordEdit->setText(quoted);
    QTest::keyClick(w->confirmPasswordEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->saveButton);
    QTest::mouseClick(w->saveButton, Qt::LeftButton);

    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("会员卡密码修改成功！请操作人员提醒会员朋友牢记密码！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Information);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // The password is stored exactly as typed, blanks and quotes included. 2002 still holds "x",
    // so only one row was updated.
    QCOMPARE(storedPassword(env, QStringLiteral("1001")), quoted);
    QCOMPARE(storedPassword(env, QStringLiteral("2002")), QStringLiteral("x"));
    // After a save, every entry field and the name label are empty and saving is disabled again.
    // Focus is back on the card field, ready for the next swipe.
    for (QLineEdit *e : {w->cardEdit, w->oldPasswordEdit, w->newPasswordEdit, w->confirmPasswordEdit})
        QVERIFY(e->text().isEmpty());
    QVERIFY(w->nameLabel->text().isEmpty());
    QVERIFY(!w->saveButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->cardEdit);

    // checkCardPassword compares literally: the trimmed form of the same password is Differs.
    // confirmLostCard accepts the stored value too, so the loss module reads the same password.
    QCOMPARE(checkCardPassword(env.db(), QStringLiteral("1001"), quoted), PasswordCheck::Matches);
    QCOMPARE(checkCardPassword(env.db(), QStringLiteral("1001"), quoted.trimmed()), PasswordCheck::Differs);
    QCOMPARE(confirmLostCard(env.db(), QStringLiteral("1001"), quoted), CardConfirmation::Confirmed);

    // Both new fields empty: the password becomes empty.
    env.dlg.clear();
    // Only the old password is filled here. The new and confirmation fields are both empty and so
    // equal, and the change goes through.
    swipe(w->cardEdit, QStringLiteral("1001"));
    w->oldPasswordEdit->setText(quoted);
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("会员卡密码修改成功！请操作人员提醒会员朋友牢记密码！")});
    // storedPassword's toString gives an empty QString for both NULL and '', so the isNull check
    // below tells them apart: an empty string was written, not NULL.
    QCOMPARE(storedPassword(env, QStringLiteral("1001")), QString());
    QVERIFY(!env.scalar(QStringLiteral("select 密码 from 会员信息 where 会员卡号='1001'")).isNull());
}

void TestCardPasswords::changeRefusals_data()
{
    // Each row holds the swiped card, the three password entries, the expected error text and
    // title, and the objectName expected to hold focus after the refusal.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::newRow("lost card") << "0900" << "" << "" << "" << kLost << "提示" << "Edit1";
    QTest::newRow("unknown card") << "7777" << "" << "" << "" << kMissing << "提示" << "Edit1";
    // The old password is compared case for case and with blanks counted. Both "pass1" and "Pass1
    // " fail against the stored Pass1.
    QTest::newRow("old password in another case") << "1001" << "pass1" << "n" << "n" << "旧密码不正确！" << "错误" << "Edit2";
    QTest::newRow("old password with a blank") << "1001" << "Pass1 " << "n" << "n" << "旧密码不正确！" << "错误" << "Edit2";
    // The old password is wrong and the new ones differ. Only the old-password error is expected,
    // so that check comes first.
    QTest::newRow("wrong old before different new")
        << "1001" << "no" << "a" << "b" << "旧密码不正确！" << "错误" << "Edit2";
    QTest::newRow("different new passwords") << "1001" << "Pass1" << "abc" << "abd" << "两次密码不一致！" << "错误" << "Edit3";
}

void TestCardPasswords::changeRefusals()
{
    QFETCH(QString, card);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, focus);

    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    auto *w = openChildWindow<Tkamimaxiugai>(MAIN->cardPasswordChangeItem, kChangeCaption);
    // Lost and unknown cards are refused by the swipe itself. An empty dialog list after it means
    // the look-up succeeded, and only then are the passwords typed and save clicked.
    swipe(w->cardEdit, card);
    const bool found = env.dlg.shown.isEmpty();
    if (found) {
        w->oldPasswordEdit->setText(oldPassword);
        w->newPasswordEdit->setText(newPassword);
        w->confirmPasswordEdit->setText(confirmation);
        w->saveButton->click();
    }
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, title);
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    // Focus is compared by objectName, so each data row can name the widget as text.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused look-up empties the card field; a refused save keeps the state and what was typed.
    QCOMPARE(w->saveButton->isEnabled(), found);
    QCOMPARE(w->cardEdit->text(), found ? card : QString());
    if (found)
        QCOMPARE(w->newPasswordEdit->text(), newPassword);
    else
        QVERIFY(w->nameLabel->text().isEmpty());
    // Whatever the refusal, 1001's password stays Pass1.
    QCOMPARE(storedPassword(env, QStringLiteral("1001")), QStringLiteral("Pass1"));
}

void TestCardPasswords::changeActsOnTheCardLookedUp()
{
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    auto *w = openChildWindow<Tkamimaxiugai>(MAIN->cardPasswordChangeItem, kChangeCaption);

    // Another number typed after the look-up: nothing may be changed until it is looked up.
    swipe(w->cardEdit, QStringLiteral("1001"));
    // Changing the number after a look-up disables saving and clears the shown details. The old
    // look-up can no longer be used for another card.
    w->cardEdit->setText(QStringLiteral("2002"));
    QVERIFY(!w->saveButton->isEnabled());
    QVERIFY(w->nameLabel->text().isEmpty());
    w->oldPasswordEdit->setText(QStringLiteral("x"));
    // changePassword is called directly, past the disabled button. It still refuses with the
    // incomplete-information error, and 2002 keeps "x".
    w->changePassword();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请将信息填写完整！")});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(storedPassword(env, QStringLiteral("2002")), QStringLiteral("x"));

    // The card replaced meanwhile in another window: refused, nothing written anywhere.
    env.dlg.clear();
    swipe(w->cardEdit, QStringLiteral("1001"));
    // replaceCard acts on the database directly, as another window would. 1001 becomes an old
    // number with new card 3003, while this window still holds its look-up of 1001.
    QCOMPARE(replaceCard(env.db(), QStringLiteral("1001"), QStringLiteral("Pass1"), QStringLiteral("3003"),
                         QStringLiteral("0001")),
             Replacement::Replaced);
    w->oldPasswordEdit->setText(QStringLiteral("Pass1"));
    w->newPasswordEdit->setText(QStringLiteral("new"));
    w->confirmPasswordEdit->setText(QStringLiteral("new"));
    // The card is checked again at save time. The message asks for a fresh swipe, saving is
    // disabled, and 3003 keeps the Pass1 that the replacement carried over.
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("此卡号已经挂失或不存在，请重新刷卡！")});
    QVERIFY(!w->saveButton->isEnabled());
    QCOMPARE(storedPassword(env, QStringLiteral("3003")), QStringLiteral("Pass1"));

    // The module function itself: the lost card, the old password, the one row.
    QCOMPARE(changeCardPassword(env.db(), QStringLiteral("1001"), QStringLiteral("Pass1"), QStringLiteral("n")),
             PasswordChange::CardGone);
    QCOMPARE(changeCardPassword(env.db(), QStringLiteral("3003"), QStringLiteral("pass1"), QStringLiteral("n")),
             PasswordChange::WrongOldPassword);
    QCOMPARE(changeCardPassword(env.db(), QStringLiteral("3003"), QStringLiteral("Pass1"), QStringLiteral("n'")),
             PasswordChange::Changed);
    QCOMPARE(storedPassword(env, QStringLiteral("3003")), QStringLiteral("n'"));
    QCOMPARE(storedPassword(env, QStringLiteral("2002")), QStringLiteral("x"));
}

void TestCardPasswords::lookUpIsTheAdministrators()
{
    // Operator 0002 has the password-change and card-loss rights but is not the administrator. The
    // look-up item is enabled, yet triggering it shows the administrator-only error and opens no
    // window.
    TestEnv env;
    addMembers(env);
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"),
                    {QStringLiteral("会员密码修改"), QStringLiteral("会员卡挂失(换卡)")});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    QVERIFY(MAIN->cardPasswordLookUpItem->isEnabled());
    MAIN->cardPasswordLookUpItem->trigger();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("对不起！只有系统管理员有此权限！")});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QVERIFY(MAIN->mdiArea->subWindowList().isEmpty());

    // The window itself refuses another operator too.
    env.dlg.clear();
    // A Tzhaohuimima built directly, outside the menu, still refuses on swipe for the operator
    // 0002 and leaves the password field empty.
    Tzhaohuimima w;
    w.show();
    swipe(w.cardEdit, QStringLiteral("1001"));
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("对不起！只有系统管理员有此权限！")});
    QVERIFY(w.passwordEdit->text().isEmpty());
}

void TestCardPasswords::lookUpShowsOneCard()
{
    TestEnv env;
    addMembers(env);
    // The bound value holds a single quote, a double quote and a trailing blank. The read-only
    // field must show it exactly.
    env.exec(QStringLiteral("update 会员信息 set 密码=? where 会员卡号='1001'"), {QStringLiteral("a'b\"c ")});
    QVERIFY(env.start());
    auto *w = openChildWindow<Tzhaohuimima>(MAIN->cardPasswordLookUpItem, kLookUpCaption);
    QVERIFY(w);
    QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->pos(), QPoint(300, 0));
    QVERIFY(w->passwordEdit->isReadOnly());

    // The leading blank is trimmed. After the look-up, focus moves to the password field.
    swipe(w->cardEdit, QStringLiteral(" 1001"));
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(w->passwordEdit->text(), QStringLiteral("a'b\"c "));
    QCOMPARE(QApplication::focusWidget(), w->passwordEdit);
    // Touching the card number takes the password away.
    w->cardEdit->setText(QStringLiteral("2002"));
    QVERIFY(w->passwordEdit->text().isEmpty());

    // A lost card shows kLost titled 提示 and empties the card field. An unknown card also leaves
    // the password field empty.
    swipe(w->cardEdit, QStringLiteral("0900"));
    QCOMPARE(env.dlg.texts(), QStringList{kLost});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QVERIFY(w->cardEdit->text().isEmpty());
    env.dlg.clear();
    swipe(w->cardEdit, QStringLiteral("7777"));
    QCOMPARE(env.dlg.texts(), QStringList{kMissing});
    QVERIFY(w->cardEdit->text().isEmpty() && w->passwordEdit->text().isEmpty());

    // Invoking the menu item while the window is open is expected not to open a second one.
    MAIN->invokeMenuItem(MAIN->cardPasswordLookUpItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
}

QTEST_MAIN(TestCardPasswords)
#include "tst_cardpasswords.moc"
