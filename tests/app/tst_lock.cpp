// The own password change, the screen lock and the about box.
#include "data/dm1frm.h"
#include "app/guanyufrm.h"
#include "app/guaqifrm.h"
#include "app/loginfrm.h"
#include "app/mainfrm.h"
#include "app/xiugaimimafrm.h"
#include "common/inifile.h"
#include "common/passwordhash.h"
#include "testenv.h"

#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

namespace {

// Triggers the own-password menu item and looks the window up among the main window's children by
// type; the result is null if none was made, so callers check it before use.
Txiugaimima *openPasswordWindow()
{
    MAIN->ownPasswordItem->trigger();
    return MAIN->findChild<Txiugaimima *>();
}

// Reads the 密码 column of operator op as text. The tests compare it before and after a save, and
// check it with salon::verifyPassword rather than against the typed text.
QString storedHash(TestEnv &env, const QString &op)
{
    return env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员=?"), {op}).toString();
}

// Only sets the three edits; nothing is saved until the caller clicks save or presses Return.
void fill(Txiugaimima *w, const QString &oldPw, const QString &newPw, const QString &confirm)
{
    w->oldPasswordEdit->setText(oldPw);
    w->newPasswordEdit->setText(newPw);
    w->repeatPasswordEdit->setText(confirm);
}

} // namespace

class TestLock : public QObject {
    Q_OBJECT
private slots:
    void passwordChangeChecksOldAndConfirmation();
    void passwordChangeWithoutOperatorRow();
    void passwordWindowKeepsFieldsWhenChosenAgain();
    void lockWantsPasswordAsTypedAtLogin();
    void lockOfferedCanBeCancelled();
    void lockCannotBeMinimised();
    void loginAndLockHaveOneSize();
    void aboutBoxClosesOnItsLines();
};

// Each refused save shows one error, and the messages come in order: the wrong old password first,
// then the mismatched confirmation. The stored hash must stay as it was.
void TestLock::passwordChangeChecksOldAndConfirmation()
{
    TestEnv env;
    QVERIFY(env.start());
    Txiugaimima *w = openPasswordWindow();
    QVERIFY(w);
    QCOMPARE(w->operatorLabel->text(), QStringLiteral("0001"));
    QCOMPARE(w->parentWidget()->windowTitle(), QStringLiteral("修改密码"));
    // The window opens as an MDI sub-window placed at x = 330.
    QCOMPARE(w->parentWidget()->pos().x(), 330);
    const QString before = storedHash(env, QStringLiteral("0001"));

    fill(w, QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n2"));
    w->saveButton->click();
    // An empty 旧密码 matches the administrator's empty initial password, so this attempt fails only
    // on the confirmation.
    fill(w, QString(), QStringLiteral("n1"), QStringLiteral("n2"));
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("旧密码不正确！"), QStringLiteral("两次密码不一致！")}));
    for (const ShownMessage &m : env.dlg.shown) {
        QCOMPARE(m.title, QStringLiteral("错误"));
        QCOMPARE(m.icon, salon::MsgIcon::Error);
    }
    QCOMPARE(storedHash(env, QStringLiteral("0001")), before);

    // The administrator's empty initial password is changed by leaving 旧密码 empty; Enter in
    // 确认新密码 saves.
    fill(w, QString(), QStringLiteral("Secret9"), QStringLiteral("Secret9"));
    QTest::keyClick(w->repeatPasswordEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("修改成功！"));
    QVERIFY(salon::verifyPassword(QStringLiteral("Secret9"), storedHash(env, QStringLiteral("0001"))));
    QVERIFY(!storedHash(env, QStringLiteral("0001")).contains(QStringLiteral("Secret9")));
    // QTRY retries until the password window and its MDI sub-window are both gone, because closing
    // may finish only after the event loop runs.
    QTRY_VERIFY(!MAIN->findChild<Txiugaimima *>());
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());

    // The old password is checked against the stored hash (letter case as at login).
    w = openPasswordWindow();
    // "secret9" differs from the saved "Secret9" only in letter case and is still accepted.
    fill(w, QStringLiteral("secret9"), QStringLiteral("x"), QStringLiteral("x"));
    w->saveButton->click();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("修改成功！"));
    QVERIFY(salon::verifyPassword(QStringLiteral("x"), storedHash(env, QStringLiteral("0001"))));
}

// The operator's row is deleted after login succeeds. The save must then report an error, not
// success, and must not add a row: only the one other operator remains.
void TestLock::passwordChangeWithoutOperatorRow()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QString());
    QVERIFY(env.start(QStringLiteral("0002")));
    env.exec(QStringLiteral("delete from 操作员 where 操作员='0002'"));
    Txiugaimima *w = openPasswordWindow();
    fill(w, QString(), QStringLiteral("n"), QStringLiteral("n"));
    w->saveButton->click();
    QVERIFY(!env.dlg.saw(QStringLiteral("修改成功！")));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
}

// Choosing the item again must bring back the same window, restored from minimised and with the
// typed text kept, not open a second one.
void TestLock::passwordWindowKeepsFieldsWhenChosenAgain()
{
    TestEnv env;
    QVERIFY(env.start());
    Txiugaimima *w = openPasswordWindow();
    w->oldPasswordEdit->setText(QStringLiteral("typed"));
    w->parentWidget()->showMinimized();
    MAIN->ownPasswordItem->trigger();
    QCOMPARE(MAIN->findChildren<Txiugaimima *>().size(), 1);
    QCOMPARE(w->oldPasswordEdit->text(), QStringLiteral("typed"));
    QVERIFY(!w->parentWidget()->isMinimized());
}

// Login used "aB1" for the stored "ab1". The lock wants exactly "aB1" and refuses "Ab1", the new
// password and the stored spelling.
void TestLock::lockWantsPasswordAsTypedAtLogin()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("ab1"));
    // A shop name of its own keeps the start-up reminder out of the modal loop.
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("aB1")));
    // A password change does not change what the lock wants.
    Txiugaimima *w = openPasswordWindow();
    // "AB1" passes as the old password because this check ignores letter case, as login does.
    fill(w, QStringLiteral("AB1"), QStringLiteral("new"), QStringLiteral("new"));
    w->saveButton->click();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("修改成功！"));
    env.dlg.clear();

    // The handler only sets flags; a QVERIFY inside the lambda would return just from the lambda,
    // so the checks come after the modal loop ends.
    bool offered = false, locked = false, stayedAfterWrong = false, stayedAfterEsc = false,
         stayedAfterClose = false, stayedAfterReject = false, keptText = false;
    // Runs while the lock is shown modally after the tool button below is clicked; any other modal
    // window is passed over.
    whenModal([&](QWidget *m) {
        auto *lock = qobject_cast<Tguaqi *>(m);
        if (!lock)
            return;
        // Offered state: leave and cancel are shown, while the wake button and the password edit
        // are hidden until leave is clicked.
        offered = lock->leaveButton->isVisible() && lock->cancelButton->isVisible() && !lock->wakeButton->isVisible() &&
                  !lock->passwordEdit->isVisible();
        lock->leaveButton->click();
        locked = lock->windowTitle() == QStringLiteral("唤醒系统") && lock->passwordEdit->isVisible() &&
                 lock->wakeButton->isVisible() && !lock->cancelButton->isVisible() && !lock->leaveButton->isVisible();
        for (const QString &wrong : {QStringLiteral("Ab1"), QStringLiteral("new"), QStringLiteral("ab1")}) {
            lock->passwordEdit->setText(wrong);
            lock->wakeButton->click();
        }
        stayedAfterWrong = lock->isVisible();
        // After the three refusals the last typed text stays in the edit.
        keptText = lock->passwordEdit->text() == QStringLiteral("ab1");
        // Escape on the edit and on the dialog, close() and reject() must each leave the lock on
        // screen.
        QTest::keyClick(lock->passwordEdit, Qt::Key_Escape);
        QTest::keyClick(lock, Qt::Key_Escape);
        stayedAfterEsc = lock->isVisible();
        lock->close();
        stayedAfterClose = lock->isVisible();
        lock->reject();
        stayedAfterReject = lock->isVisible();
        lock->passwordEdit->setText(QStringLiteral("aB1"));
        // Return with the password typed at login wakes the system, which gives the fourth
        // message.
        QTest::keyClick(lock->passwordEdit, Qt::Key_Return);
    });
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton2"))->click();
    // An empty queue means the handler was used up by the lock, so the flags below were really
    // set.
    QVERIFY(modalQueueEmpty());
    QVERIFY(offered);
    QVERIFY(locked);
    QVERIFY(stayedAfterWrong);
    QVERIFY(keptText);
    QVERIFY(stayedAfterEsc);
    QVERIFY(stayedAfterClose);
    QVERIFY(stayedAfterReject);
    // Three refusals, one for each wrong text, then the wake message. The refusals carry the title
    // 提示 with an Error icon, and the wake message has an Information icon.
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("对不起，密码错误！"), QStringLiteral("对不起，密码错误！"),
                                           QStringLiteral("对不起，密码错误！"), QStringLiteral("系统已被成功唤醒！")}));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Information);
}

void TestLock::lockOfferedCanBeCancelled()
{
    TestEnv env;
    QVERIFY(env.start());
    // Clicking BitBtn2 on the offered lock ends it without any message being shown.
    whenModal([](QWidget *m) { m->findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click(); });
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton2"))->click();
    QVERIFY(modalQueueEmpty());
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestLock::lockCannotBeMinimised()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
    QVERIFY(env.start());
    bool aboveMain = false, restoredOffered = false, restoredLocked = false;
    whenModal([&](QWidget *m) {
        auto *lock = qobject_cast<Tguaqi *>(m);
        QVERIFY(lock);
        // The lock must be a separate window parented to the main window and transient for its
        // native window, so it stays above the main window.
        aboveMain = lock->parentWidget() == MAIN && lock->isWindow() && lock->windowHandle()
                    && lock->windowHandle()->transientParent() == MAIN->windowHandle();
        lock->setWindowState(Qt::WindowMinimized);
        // Both in the offered and in the locked state, a minimise must be undone; in the locked
        // state the lock must also stay the active modal widget.
        restoredOffered = QTest::qWaitFor([lock] { return !lock->isMinimized() && lock->isVisible(); });
        lock->leaveButton->click();
        lock->showMinimized();
        restoredLocked = QTest::qWaitFor([lock] {
            return !lock->isMinimized() && lock->isVisible() && QApplication::activeModalWidget() == lock;
        });
        // An empty password matches the administrator's empty initial one, so this wakes the
        // system.
        lock->passwordEdit->setText(QString());
        lock->wakeButton->click();
    });
    MAIN->lockScreen();
    QVERIFY(modalQueueEmpty());
    QVERIFY(aboveMain);
    QVERIFY(restoredOffered);
    QVERIFY(restoredLocked);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("系统已被成功唤醒！")});
}

void TestLock::loginAndLockHaveOneSize()
{
    // Neither asks for a minimise or maximise box, and a window of one size is offered no
    // maximise box by a window manager that draws one anyway; the login keeps its close box.
    auto oneSize = [](QWidget *w) {
        // Activating the layout first makes the minimum and maximum sizes reflect the contents
        // before they are compared.
        w->layout()->activate();
        return w->minimumSize() == w->maximumSize() && w->size() == w->minimumSize();
    };
    const Qt::WindowFlags sizing = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    Tloginform login;
    QVERIFY(oneSize(&login));
    QVERIFY(!(login.windowFlags() & sizing));
    QVERIFY(login.windowFlags() & Qt::WindowCloseButtonHint);
    Tguaqi lock;
    QVERIFY(oneSize(&lock));
    QVERIFY(!(lock.windowFlags() & sizing));
    // Locked, it shows the password row and takes the size that needs.
    lock.leaveButton->click();
    QVERIFY(lock.isLocked());
    QVERIFY(oneSize(&lock));
    QVERIFY(lock.passwordEdit->sizeHint().width() <= lock.passwordEdit->width());
    QVERIFY(lock.passwordEdit->isVisibleTo(&lock));
}

void TestLock::aboutBoxClosesOnItsLines()
{
    TestEnv env;
    QVERIFY(env.start());
    QString title, line1, line2;
    whenModal([&](QWidget *m) {
        auto *about = qobject_cast<Tguanyu *>(m);
        if (!about)
            return;
        title = about->windowTitle();
        line1 = about->titleLabel->text();
        line2 = about->copyrightLabel->text();
        QTest::mouseClick(about->picture, Qt::LeftButton); // the picture does nothing
        if (about->isVisible())
            QTest::mouseClick(about->copyrightLabel, Qt::LeftButton);
    });
    MAIN->aboutItem->trigger();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(title, QStringLiteral("关于本系统"));
    QCOMPARE(line1, QStringLiteral("美容美发店管理系统"));
    QCOMPARE(line2, QStringLiteral("程序版本：8.0"));
}

QTEST_MAIN(TestLock)
#include "tst_lock.moc"
