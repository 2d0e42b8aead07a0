// Start-up, login, permissions and the main window, driven through the real windows.
#include "data/dm1frm.h"
#include "app/loginfrm.h"
#include "data/session.h"
#include "app/mainfrm.h"
#include "data/permissions.h"
#include "app/program.h"
#include "common/inifile.h"
#include "common/passwordhash.h"
#include "common/sql.h"
#include "testenv.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList enabledGuardedItems()
{
    QStringList r;
    for (const Permission &p : kPermissions)
        if (MAIN->menuItem(QLatin1String(p.item))->isEnabled())
            r << QLatin1String(p.item);
    return r;
}

// Tries each password in turn on the open login dialog as the given operator.
void tryPasswords(QWidget *dialog, const QString &op, const QStringList &passwords)
{
    for (const QString &pw : passwords) {
        if (!dialog->isVisible())
            return;
        fillLogin(dialog, op, pw);
    }
}

// The environment of a copy of the program started as a process: a runtime folder (and home) of
// its own under d, as a desktop session and a terminal, or two accounts, would have.
QProcessEnvironment programEnvironment(const QDir &d, const QString &who)
{
    const QString home = d.filePath(who);
    d.mkpath(who + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    penv.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    penv.insert(QStringLiteral("HOME"), home);
    penv.insert(QStringLiteral("TMPDIR"), home);
    return penv;
}

// A program folder d/name with the program and the starter database.
bool makeCopy(const QDir &d, const QString &name)
{
    return d.mkpath(name + QStringLiteral("/database"))
           && QFile::copy(QStringLiteral(SALON_PROGRAM), d.filePath(name + QStringLiteral("/salon")))
           && QFile::copy(QStringLiteral(SALON_STARTER_FOLDER "/database/database.db"),
                          d.filePath(name + QStringLiteral("/database/database.db")));
}

// True while some process holds the lock on the file.
bool heldByAnother(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The copy in d/first runs (at its login, its database open), then between() runs, then the copy in
// d/second is started: it must end by itself, silently, the first one still running. Each copy
// has a runtime folder (and home) of its own, as a desktop session and a terminal would.
void secondCopyEndsAtOnce(const QDir &d, const QString &first, const QString &second, const QString &database,
                          const std::function<void()> &between = {})
{
    QProcess one;
    one.setProcessEnvironment(programEnvironment(d, QStringLiteral("desktop")));
    one.start(d.filePath(first + QStringLiteral("/salon")), {});
    QVERIFY(one.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(database + QStringLiteral("-shm")), 10000);
    if (between) {
        between();
        if (QTest::currentTestFailed())
            return;
    }
    QProcess two;
    two.setProcessEnvironment(programEnvironment(d, QStringLiteral("terminal")));
    two.start(d.filePath(second + QStringLiteral("/salon")), {});
    const bool ended = two.waitForFinished(10000);
    if (!ended)
        two.kill();
    two.waitForFinished();
    QCOMPARE(one.state(), QProcess::Running); // the first copy waits at its login
    one.kill();
    one.waitForFinished();
    QVERIFY(ended);
    QCOMPARE(two.exitStatus(), QProcess::NormalExit);
    QCOMPARE(two.exitCode(), 0);
    QCOMPARE(two.readAllStandardOutput(), QByteArray());
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void administratorGetsAllItems();
    void operatorGetsExactlyItsItems();
    void toolbarObeysTheGuard();
    void passwordCaseAndFailureLimit();
    void fifthWrongPasswordEnds();
    void earlierHashIsRewrittenAtLogin();
    void databaseErrorAtLoginIsShown();
    void unknownOperatorAndQuotes();
    void quotesReachTheLookUpsAsText();
    void passwordIsLookedUpAtTheClick();
    void passwordLookUpErrorIsShown();
    void typingMovesFocusAndRefusesUnknownText();
    void missingDatabaseEndsWithoutLogin();
    void secondInstanceEndsSilently();
    void hardLinkedCopyEndsSilently();
    void fileRenamedOverTheDatabaseEndsSecondCopy();
    void shopNameReminderAndCaption();
    void emptyShopNameGivesBareTitle();
    void backgroundPicture();
    void childWindowsAreFoundByCaption();
    void titleFollowsResize_data();
    void titleFollowsResize();
    void closingAsksFirst();
    void helpOpensOnlyAnExistingFile();
    void passwordForgottenIsAdministratorOnly();
};

void TestStartup::administratorGetsAllItems()
{
    TestEnv env;
    QVERIFY(env.start());
    QVERIFY(MAIN->isVisible());
    QCOMPARE(enabledGuardedItems().size(), 33);
    QCOMPARE(MAIN->operatorPane->text(), QStringLiteral("当前用户为:0001"));
    QCOMPARE(salon::currentOperatorNo(), QStringLiteral("0001"));
    QCOMPARE(salon::Session::instance().loginPassword(), QString());
    QCOMPARE(MAIN->windowTitle(), QStringLiteral("Quenmar美容美发店管理系统"));
    for (const char *always : {"N11", "N31", "N8", "N47", "N48"})
        QVERIFY(MAIN->menuItem(QLatin1String(always))->isEnabled());
}

void TestStartup::operatorGetsExactlyItsItems()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("abc"),
                    {QStringLiteral("积分兑换(兑换记录查询)"), QStringLiteral("前台营业")});
    // Captions are not permission names: these two rows grant nothing.
    env.addOperator(QStringLiteral("0003"), QStringLiteral("李四"), QStringLiteral("abc"),
                    {QStringLiteral("会员积分兑换历史记录"), QStringLiteral("全部挂失(换卡)历史记录")});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("abc")));
    QCOMPARE(enabledGuardedItems(), (QStringList{QStringLiteral("N5"), QStringLiteral("N17")}));
    QCOMPARE(MAIN->operatorPane->text(), QStringLiteral("当前用户为:0002"));
    for (const char *always : {"N11", "N31", "N8", "N47", "N48"})
        QVERIFY(MAIN->menuItem(QLatin1String(always))->isEnabled());
    env.stop();

    QVERIFY(env.start(QStringLiteral("0003"), QStringLiteral("abc")));
    QVERIFY(enabledGuardedItems().isEmpty());
}

void TestStartup::toolbarObeysTheGuard()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QString(), {QStringLiteral("会员充值")});
    QVERIFY(env.start(QStringLiteral("0002")));
    int checkout = 0, recharge = 0;
    connect(MAIN->checkoutItem, &QAction::triggered, [&] { ++checkout; });
    connect(MAIN->rechargeItem, &QAction::triggered, [&] { ++recharge; });
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton4"))->click();
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton7"))->click();
    QCOMPARE(checkout, 0);
    QCOMPARE(recharge, 1);
}

void TestStartup::passwordCaseAndFailureLimit()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("aB1"), {});
    whenModal([](QWidget *w) {
        tryPasswords(w, QStringLiteral("0002"),
                     {QStringLiteral("x"), QStringLiteral("aB2"), QStringLiteral(""), QStringLiteral("aB1 "),
                      QStringLiteral("Ab1")});
    });
    QVERIFY(startProgram());
    QCOMPARE(env.dlg.texts(), QStringList(4, QStringLiteral("密码错误，请重新输入！")));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QCOMPARE(salon::currentOperatorNo(), QStringLiteral("0002"));
    QCOMPARE(salon::Session::instance().loginPassword(), QStringLiteral("Ab1")); // as typed, for the screen lock
}

void TestStartup::fifthWrongPasswordEnds()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("pw"), {});
    // Failures count across operators.
    whenModal([](QWidget *w) {
        tryPasswords(w, QStringLiteral("0001"), {QStringLiteral("a"), QStringLiteral("b")});
        tryPasswords(w, QStringLiteral("0002"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                                 QStringLiteral("pw")});
    });
    QVERIFY(!startProgram());
    QStringList expected(4, QStringLiteral("密码错误，请重新输入！"));
    expected << QStringLiteral("密码错误超过五次，软件将被关闭！");
    QCOMPARE(env.dlg.texts(), expected);
    QVERIFY(!MAIN->isVisible());
    QVERIFY(salon::currentOperatorNo().isEmpty());
}

void TestStartup::earlierHashIsRewrittenAtLogin()
{
    TestEnv env;
    const QByteArray salt("0123456789abcdef");
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "OLD1", salt, 20000, 32);
    const QString legacy = QStringLiteral("pbkdf2-sha256$20000$%1$%2")
                               .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    env.exec(QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0002','张三',?)"), {legacy});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("old1")));
    const QString now = env.scalar(QStringLiteral("select 密码 from 操作员 where 操作员='0002'")).toString();
    QVERIFY2(now.startsWith(QStringLiteral("$argon2id$")), qPrintable(now));
    QVERIFY(salon::verifyPassword(QStringLiteral("Old1"), now));
}

void TestStartup::databaseErrorAtLoginIsShown()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    env.exec(QStringLiteral("drop table 权限清单"));
    // The permission look-up fails: its text is shown, nobody is logged in, no failure is counted.
    whenModal([](QWidget *w) {
        fillLogin(w, QStringLiteral("0002"), QStringLiteral("pw"));
        QVERIFY(w->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("button2"))->click();
    });
    QVERIFY(!startProgram());
    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("错误"));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QVERIFY(env.dlg.shown.first().text.contains(QStringLiteral("权限清单")));
    QVERIFY(salon::currentOperatorNo().isEmpty());
    QCOMPARE(loginform->LoginFailures(), 0);
}

void TestStartup::unknownOperatorAndQuotes()
{
    TestEnv env;
    const int operators = env.count(QStringLiteral("操作员"));
    whenModal([](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbusername"));
        combo->setEditText(QStringLiteral("0001' or '1'='1"));
        w->findChild<QPushButton *>(QStringLiteral("button1"))->click();
        // Stray text must not log in as the entry that was selected before.
        combo->setEditText(QStringLiteral("0001'--"));
        w->findChild<QLineEdit *>(QStringLiteral("edtpassword"))->setText(QString());
        w->findChild<QPushButton *>(QStringLiteral("button1"))->click();
        w->findChild<QPushButton *>(QStringLiteral("button2"))->click();
    });
    QVERIFY(!startProgram());
    QCOMPARE(env.dlg.texts(), QStringList(2, QStringLiteral("不存在的用户！")));
    QCOMPARE(env.count(QStringLiteral("操作员")), operators);
    QVERIFY(salon::currentOperatorNo().isEmpty());
}

void TestStartup::quotesReachTheLookUpsAsText()
{
    TestEnv env;
    // An operator number that, pasted into a statement, would select the administrator's row too.
    const QString crafted = QStringLiteral("0002' or 操作员='0001");
    env.addOperator(crafted, QStringLiteral("张三"), QStringLiteral("pw"), {});
    QString typedName, craftedName;
    bool refusedEmpty = false;
    whenModal([&](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbusername"));
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        // The name is looked up for the text as typed, quote and all.
        combo->setEditText(QStringLiteral("x' or 操作员='0001"));
        typedName = name->text();
        combo->setCurrentIndex(combo->findText(crafted));
        craftedName = name->text();
        // The administrator's empty password is not this operator's.
        fillLogin(w, crafted, QString());
        refusedEmpty = w->isVisible();
        fillLogin(w, crafted, QStringLiteral("pw"));
    });
    QVERIFY(startProgram());
    QCOMPARE(typedName, QString());
    QCOMPARE(craftedName, QStringLiteral("张三"));
    QVERIFY(refusedEmpty);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("密码错误，请重新输入！")});
    QCOMPARE(salon::currentOperatorNo(), crafted);
}

void TestStartup::passwordIsLookedUpAtTheClick()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QStringLiteral("old"), {});
    whenModal([&env](QWidget *w) {
        // Changed elsewhere while the dialog is open: the stored password counts, not the one at opening.
        env.exec(QStringLiteral("update 操作员 set 密码=? where 操作员='0002'"), {salon::hashPassword(QStringLiteral("new"))});
        fillLogin(w, QStringLiteral("0002"), QStringLiteral("old"));
        fillLogin(w, QStringLiteral("0002"), QStringLiteral("new"));
    });
    QVERIFY(startProgram());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("密码错误，请重新输入！")});
    QCOMPARE(salon::currentOperatorNo(), QStringLiteral("0002"));
}

void TestStartup::passwordLookUpErrorIsShown()
{
    TestEnv env;
    // The password look-up fails: its text is shown; it is no wrong password and logs nobody in.
    whenModal([&env](QWidget *w) {
        env.exec(QStringLiteral("alter table 操作员 rename to 旧操作员"));
        fillLogin(w, QStringLiteral("0001"), QString());
        QVERIFY(w->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("button2"))->click();
    });
    QVERIFY(!startProgram());
    QVERIFY(!env.dlg.shown.isEmpty());
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QVERIFY2(env.dlg.shown.last().text.contains(QStringLiteral("操作员")), qPrintable(env.dlg.shown.last().text));
    QVERIFY(!env.dlg.saw(QStringLiteral("密码错误，请重新输入！")));
    QCOMPARE(loginform->LoginFailures(), 0);
    QVERIFY(salon::currentOperatorNo().isEmpty());
}

void TestStartup::typingMovesFocusAndRefusesUnknownText()
{
    TestEnv env;
    env.addOperator(QStringLiteral("a01"), QStringLiteral("王五"), QString(), {});
    whenModal([&env](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbusername"));
        auto *pw = w->findChild<QLineEdit *>(QStringLiteral("edtpassword"));
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QCOMPARE(name->text(), QStringLiteral("系统管理员"));
        QApplication::setActiveWindow(w);
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        QTest::keyClick(combo->lineEdit(), Qt::Key_End);
        QTest::keyClick(combo->lineEdit(), Qt::Key_9);
        QTRY_VERIFY(env.dlg.saw(QStringLiteral("不存在的用户！")));
        QVERIFY(combo->hasFocus() || combo->lineEdit()->hasFocus());
        QCOMPARE(name->text(), QString());
        // Letter case aside, a typed text that names an entry selects it.
        combo->setEditText(QStringLiteral("A01"));
        pw->setFocus();
        QTRY_COMPARE(combo->currentText(), QStringLiteral("a01"));
        QTest::keyClick(pw, Qt::Key_Return);
    });
    QVERIFY(startProgram());
    QCOMPARE(salon::currentOperatorNo(), QStringLiteral("a01"));
}

void TestStartup::missingDatabaseEndsWithoutLogin()
{
    TestEnv env;
    QVERIFY(QFile::remove(env.path(QStringLiteral("database/database.db"))));
    bool loginShown = false;
    whenModal([&](QWidget *w) { loginShown = true; w->close(); });
    QVERIFY(!startProgram());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("无法连接到指定的数据库！请重试！")});
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("错误"));
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    QVERIFY(!loginShown);
    QVERIFY(!QFile::exists(env.path(QStringLiteral("database/database.db"))));
    clearModalQueue();

    // A file that is not a database is refused the same way.
    QFile junk(env.path(QStringLiteral("database/database.db")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a database at all, just text\n");
    junk.close();
    env.stop();
    env.dlg.clear();
    QVERIFY(!startProgram());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("无法连接到指定的数据库！请重试！")});
}

void TestStartup::secondInstanceEndsSilently()
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    QVERIFY(makeCopy(d, QStringLiteral("a")));
    const QString database = d.filePath(QStringLiteral("a/database/database.db"));
    secondCopyEndsAtOnce(d, QStringLiteral("a"), QStringLiteral("a"), database);
    if (QTest::currentTestFailed())
        return;

    // A lock left by a dead copy is taken over: the next copy holds the file, waiting at its login.
    QProcess third;
    third.setProcessEnvironment(programEnvironment(d, QStringLiteral("terminal")));
    third.start(d.filePath(QStringLiteral("a/salon")), {});
    QVERIFY(third.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(heldByAnother(database) || third.state() != QProcess::Running, 10000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished();
}

void TestStartup::hardLinkedCopyEndsSilently()
{
    // A program folder copied with its files hard-linked (cp -al): two paths, one database file.
    QTemporaryDir dir;
    const QDir d(dir.path());
    QVERIFY(makeCopy(d, QStringLiteral("a")));
    QVERIFY(d.mkpath(QStringLiteral("b/database")));
    QVERIFY(QFile::copy(QStringLiteral(SALON_PROGRAM), d.filePath(QStringLiteral("b/salon"))));
    const QString database = d.filePath(QStringLiteral("a/database/database.db"));
    QCOMPARE(::link(QFile::encodeName(database).constData(),
                    QFile::encodeName(d.filePath(QStringLiteral("b/database/database.db"))).constData()),
             0);
    secondCopyEndsAtOnce(d, QStringLiteral("a"), QStringLiteral("b"), database);
    // The second copy never opened the file: no log of its own beside its path.
    QVERIFY(!QFileInfo::exists(d.filePath(QStringLiteral("b/database/database.db-wal"))));
}

void TestStartup::fileRenamedOverTheDatabaseEndsSecondCopy()
{
    // Another file renamed under the database's name while a copy runs: nobody holds that file,
    // yet the log beside the name is the running copy's.
    QTemporaryDir dir;
    const QDir d(dir.path());
    QVERIFY(makeCopy(d, QStringLiteral("a")));
    const QString database = d.filePath(QStringLiteral("a/database/database.db"));
    secondCopyEndsAtOnce(d, QStringLiteral("a"), QStringLiteral("a"), database, [&] {
        const QString fresh = d.filePath(QStringLiteral("a/database/n.db"));
        QVERIFY(QFile::copy(QStringLiteral(SALON_STARTER_FOLDER "/database/database.db"), fresh));
        QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(database).constData()), 0);
    });
}

void TestStartup::shopNameReminderAndCaption()
{
    TestEnv env;
    env.keepStartReminder = true;
    QVERIFY(env.start());
    // Closes whatever the reminder opens (the settings dialog, once it exists).
    whenModal([](QWidget *w) { w->close(); });
    QCOMPARE(MAIN->titleLabel->text(), QStringLiteral("Quenmar美容美发店管理系统"));
    QTRY_VERIFY(env.dlg.saw(QStringLiteral("请设置您的店铺名称！")));
    const ShownMessage *m = env.dlg.find(QStringLiteral("请设置您的店铺名称！"));
    QCOMPARE(m->title, QStringLiteral("提示"));
    QCOMPARE(m->icon, salon::MsgIcon::Error);
    QVERIFY(!MAIN->reminderTimer->isActive());
    clearModalQueue();
}

void TestStartup::emptyShopNameGivesBareTitle()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QString());
    salon::writeSetting(QStringLiteral("广告语"), QStringLiteral("欢迎光临"));
    env.keepStartReminder = true;
    QVERIFY(env.start());
    QCOMPARE(MAIN->windowTitle(), QStringLiteral("管理系统"));
    QCOMPARE(MAIN->titleLabel->text(), QStringLiteral("管理系统"));
    // The reminder's timer has run out once it is no longer active.
    QTRY_VERIFY(!MAIN->reminderTimer->isActive());
    QVERIFY(!env.dlg.saw(QStringLiteral("请设置您的店铺名称！")));
}

void TestStartup::backgroundPicture()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    salon::writeSetting(QStringLiteral("背景"), QString());
    QVERIFY(env.start());
    QVERIFY(MAIN->backgroundPicture->isVisible()); // empty 背景: the default picture
    env.stop();

    salon::writeSetting(QStringLiteral("背景"), env.path(QStringLiteral("image/none.jpg")));
    QVERIFY(env.start());
    QVERIFY(!MAIN->backgroundPicture->isVisible());
    QVERIFY(env.dlg.texts().isEmpty());
    env.stop();

    // A FIFO named as the picture: the program starts without the picture. Nothing ever writes to
    // the FIFO, so a program that waited on it would hang until the test harness ends it.
    const QString fifo = env.path(QStringLiteral("image/fifo.jpg"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    salon::writeSetting(QStringLiteral("背景"), fifo);
    QVERIFY(env.start());
    QVERIFY(!MAIN->backgroundPicture->isVisible());
}

void TestStartup::childWindowsAreFoundByCaption()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    QVERIFY(env.start());
    QVERIFY(!MAIN->ActivateChildByCaption(QStringLiteral("前台营业")));
    QWidget *first = MAIN->openChild<QWidget>(QStringLiteral("前台营业"), 100);
    QVERIFY(first);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QCOMPARE(MAIN->mdiArea->subWindowList().first()->pos(), QPoint(100, 0));
    MAIN->mdiArea->subWindowList().first()->showMinimized();
    QVERIFY(!MAIN->openChild<QWidget>(QStringLiteral("前台营业"), 100));
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QVERIFY(!MAIN->mdiArea->subWindowList().first()->isMinimized());
    QVERIFY(!MAIN->ActivateChildByCaption(QStringLiteral("前台营业 ")));

    // Closed and opened again: a new window.
    QPointer<QWidget> old = first;
    MAIN->mdiArea->subWindowList().first()->close();
    QTRY_VERIFY(old.isNull());
    QWidget *again = MAIN->openChild<QWidget>(QStringLiteral("前台营业"), 100);
    QVERIFY(again);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);

    // A child closing itself leaves no empty frame behind.
    again->close();
    QTRY_COMPARE(MAIN->mdiArea->subWindowList().size(), 0);
}

void TestStartup::titleFollowsResize_data()
{
    QTest::addColumn<QSize>("window"); // outer size
    QTest::addColumn<QPoint>("title"); // where the 1009 × 65 title lies on the client area, whose
                                       // corner is under the menu bar where the toolbar starts
    QTest::newRow("wide") << QSize(1400, 900) << QPoint(195, 385);
    QTest::newRow("narrower than the title") << QSize(801, 601) << QPoint(-104, 235);
    QTest::newRow("odd overhang truncated toward zero") << QSize(800, 600) << QPoint(-104, 235);
}

void TestStartup::titleFollowsResize()
{
    QFETCH(QSize, window);
    QFETCH(QPoint, title);
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    QVERIFY(env.start());
    MAIN->showNormal();
    // window is the outer size, frame included.
    const QSize frameMargins = MAIN->frameGeometry().size() - MAIN->geometry().size();
    MAIN->resize(window - frameMargins);
    QTRY_COMPARE(MAIN->frameGeometry().size(), window);
    const QPoint clientCorner(0, MAIN->menuBar()->geometry().bottom() + 1);
    QTRY_COMPARE(MAIN->titleLabel->mapTo(MAIN, QPoint(0, 0)) - clientCorner, title);
    // On screen: centred across the window (the client area lies a frame's width inside it),
    // below the toolbar and within the window.
    const QRect onScreen(MAIN->titleLabel->mapToGlobal(QPoint(0, 0)), MAIN->titleLabel->size());
    const QRect frame = MAIN->frameGeometry();
    QVERIFY2(qAbs(onScreen.center().x() - frame.center().x()) <= 6,
             qPrintable(QStringLiteral("%1 vs %2").arg(onScreen.center().x()).arg(frame.center().x())));
    QVERIFY(onScreen.top() > MAIN->mdiArea->mapToGlobal(QPoint(0, 0)).y());
    QVERIFY(onScreen.bottom() < frame.bottom());
}

void TestStartup::closingAsksFirst()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    QVERIFY(env.start());
    MAIN->openChild<QWidget>(QStringLiteral("业务一览"), 0);
    env.dlg.answers << false;
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton3"))->click();
    QVERIFY(MAIN->isVisible());
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    const ShownMessage *q = env.dlg.find(QStringLiteral("确实要退出本系统吗？"));
    QVERIFY(q);
    QCOMPARE(q->title, QStringLiteral("系统提示"));
    QCOMPARE(q->kind, QStringLiteral("question"));
    env.dlg.answers << true << false; // leave; no manual backup
    MAIN->exitItem->trigger();
    QVERIFY(!MAIN->isVisible());
}

void TestStartup::helpOpensOnlyAnExistingFile()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    QVERIFY(env.start());
    MAIN->helpItem->trigger();
    QVERIFY(env.dlg.opened.isEmpty());
    QVERIFY(env.dlg.texts().isEmpty());
    QFile help(env.path(QStringLiteral("help.chm")));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton9"))->click();
    QCOMPARE(env.dlg.opened, QList<QUrl>{QUrl::fromLocalFile(env.path(QStringLiteral("help.chm")))});
}

void TestStartup::passwordForgottenIsAdministratorOnly()
{
    TestEnv env;
    salon::writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小美"));
    env.addOperator(QStringLiteral("0002"), QStringLiteral("张三"), QString(), {});
    QVERIFY(env.start(QStringLiteral("0002")));
    MAIN->cardPasswordLookUpItem->trigger();
    const ShownMessage *m = env.dlg.find(QStringLiteral("对不起！只有系统管理员有此权限！"));
    QVERIFY(m);
    QCOMPARE(m->title, QStringLiteral("错误"));
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 0);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
