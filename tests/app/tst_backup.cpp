// Backup at exit, manual backup, restore and the data initialisation, driven through the main window.
#include "app/backup.h"
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/sql.h"
#include "members/members.h"
#include "datafixture.h"
#include "otherprocess.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <cstring>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Renames onto one chosen name fail, as on a full or read-only disk. This definition stands in
// for the C library's in this test program, the program's code included.
namespace {
QByteArray failRenameOnto;
}

extern "C" int rename(const char *from, const char *to)
{
    if (!failRenameOnto.isEmpty() && failRenameOnto == to) {
        errno = EACCES;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

// Fails renames onto path while it lives.
struct RenameFails {
    explicit RenameFails(const QString &path) { failRenameOnto = QFile::encodeName(path); }
    ~RenameFails() { failRenameOnto.clear(); }
};

// Rows of 服务项目 in a database file.
QStringList itemsIn(const QString &file)
{
    return rowsIn(file, QStringLiteral("select 服务项目 from 服务项目 order by 服务项目"));
}

// Every member, whole, in the order kept.
const QString kAllMembers = QStringLiteral("select 会员卡号 || '|' || 会员姓名 || '|' || 地址 from 会员信息 order by rowid");

QStringList rowsOf(const TestEnv &env, const QString &sql)
{
    QStringList rows;
    QSqlQuery q = salon::run(env.db(), sql);
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

// The open database grown to a size copied in several steps (a few megabytes each): members with
// long addresses, the last one saved on its own just before.
void growPastSeveralSteps(TestEnv &env)
{
    const QString address = QStringLiteral("幸福路%1号，").repeated(300);
    {
        salon::Transaction t(env.db());
        for (int i = 0; i < 3000; ++i)
            env.exec(QStringLiteral("insert into 会员信息(会员卡号,会员姓名,地址) values(?,?,?)"),
                     {QString::number(10000000 + i), QStringLiteral("会员%1").arg(i), address.arg(i)});
        t.commit();
    }
    env.exec(QStringLiteral("insert into 会员信息(会员卡号,会员姓名,地址) values('99999999','最后一位','刚刚保存')"));
    const qint64 bytes = env.scalar(QStringLiteral("select page_count * page_size from pragma_page_count, pragma_page_size"))
                             .toLongLong();
    QVERIFY2(bytes > 12 * 1024 * 1024, qPrintable(QString::number(bytes)));
}

// What the program showed, by kind ("save", "question", "progress", "message"...).
QStringList kindsShown(const ScriptedDialogs &dlg)
{
    QStringList kinds;
    for (const ShownMessage &m : dlg.shown)
        kinds << m.kind;
    return kinds;
}

// A database file that is sound and holds the live database's members.
void checkWholeCopy(const TestEnv &env, const QString &file)
{
    QCOMPARE(rowsIn(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    const QStringList members = rowsIn(file, kAllMembers);
    QVERIFY(members.contains(QStringLiteral("99999999|最后一位|刚刚保存")));
    QCOMPARE(members, rowsOf(env, kAllMembers));
}

void fixDate(const QDate &d)
{
    salon::setClock([d] { return QDateTime(d, QTime(18, 30, 0)); });
}

const QString kExitQuestion = QStringLiteral("确实要退出本系统吗？");

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void exitBackupReplacesTheSameDay();
    void exitBackupWithoutFolder();
    void exitBackupOffersManualBackup_data();
    void exitBackupOffersManualBackup();
    void manualBackupAlwaysAppendsBak();
    void manualBackupAsksBeforeReplacing();
    void bigManualBackupShowsProgressAndCopiesWhole();
    void cancelledManualBackupLeavesTheOldFile();
    void bigExitBackupShowsProgress_data();
    void bigExitBackupShowsProgress();
    void staleTemporariesGo();
    void restoreBringsRowsBackAfterRestart();
    void restoreRefusesWhatIsNotOurDatabase_data();
    void restoreRefusesWhatIsNotOurDatabase();
    void restoreTakesAnOlderBackupLackingAnIndex();
    void openingAnOlderDatabaseAddsItsMissingIndexes();
    void restoreTakesRowsNotTheFilesSchema();
    void backupThatCannotBeMovedInPlaceLeavesTheOldFile();
    void backupBesideAnotherWriterCopiesOneState();
    void cancelledProgressStaysHiddenWhileTheCopyIsSynced();
    void failedRestoreReopensTheOldDatabaseAndItsLists();
    void restoreFromACopyLeavesNothingBesideIt_data();
    void restoreFromACopyLeavesNothingBesideIt();
    void bigRestoreShowsProgress_data();
    void bigRestoreShowsProgress();
    void initialisationEmptiesTablesKeepsCash();
    void initialisationWritesMissingSettingsRows();
    void initialisationFailureChangesNothing();
    void bigInitialisationShowsProgress_data();
    void bigInitialisationShowsProgress();
    void keptCopiesOfOneSecondAreAllKept();
    void restoreRefusesTheProgramsOwnFile_data();
    void restoreRefusesTheProgramsOwnFile();
    void restoreStopsWhileAnotherProgramReads();
    void backupRefusesTheProgramsOwnFile_data();
    void backupRefusesTheProgramsOwnFile();
};

void TestBackup::exitBackupReplacesTheSameDay()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    const QString file = env.path(QStringLiteral("backup/2024-05-01.bak"));
    writeFile(file, "an earlier file of that name");

    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    // A long list left half read by some window does not stop the backup.
    for (int i = 0; i < 600; ++i)
        env.exec(QStringLiteral("insert into 业务员(业务员) values(?)"), {QString::number(i)});
    auto *list = DM1->dataset(Dataset::Salespersons);
    const int atOnce = salon::ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(list, DM1->db(),
                       {.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("业务员"), .order = QStringLiteral("rowid")});
    salon::ListDataset::setKeysReadAtOnce(atOnce);
    QVERIFY(list->isReading());
    env.dlg.answers << true << false; // exit: OK; second backup: Cancel
    QVERIFY(MAIN->close());
    QCOMPARE(itemsIn(file), QStringList{QStringLiteral("剪发")});
    const ShownMessage *offer = env.dlg.find(env.dlg.texts().last());
    QCOMPARE(offer->kind, QStringLiteral("question"));
    QCOMPARE(offer->title, QStringLiteral("提示"));
    QVERIFY(offer->text.startsWith(QStringLiteral("退出系统前软件已经自动进行数据备份！")));
    env.stop();

    // A later exit the same day replaces the file with the later state.
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    env.dlg.answers << true << false;
    QVERIFY(MAIN->close());
    QCOMPARE(itemsIn(file), (QStringList{QStringLiteral("剪发"), QStringLiteral("烫发")}));
    // Nothing but the day's file is left in the folder.
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("2024-05-01.bak")});
}

void TestBackup::exitBackupWithoutFolder()
{
    TestEnv env;
    QVERIFY(QDir(env.path(QStringLiteral("backup"))).removeRecursively());
    QVERIFY(env.start());
    env.dlg.answers << true;
    QVERIFY(MAIN->close());
    // The failure's own text, then why.
    QCOMPARE(env.dlg.texts(), (QStringList{kExitQuestion, QStringLiteral("备份数据失败，请重试！\n文件夹“%1”不存在")
                                                             .arg(env.path(QStringLiteral("backup")))}));
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QVERIFY(!MAIN->isVisible());
    QVERIFY(!env.dlg.unexpected);
}

void TestBackup::exitBackupOffersManualBackup_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("mayBackUp");
    QTest::newRow("administrator") << QStringLiteral("0001") << true;
    QTest::newRow("without 数据备份") << QStringLiteral("0002") << false;
}

void TestBackup::exitBackupOffersManualBackup()
{
    QFETCH(QString, op);
    QFETCH(bool, mayBackUp);
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(env.start(op, op == QLatin1String("0001") ? QString() : QStringLiteral("pw")));
    const QString chosen = env.path(QStringLiteral("副本"));
    env.dlg.answers << true << true << chosen;
    QVERIFY(MAIN->close());
    QCOMPARE(QFile::exists(chosen + QStringLiteral(".bak")), mayBackUp);
    QCOMPARE(env.dlg.saw(QStringLiteral("备份数据成功！")), mayBackUp);
    QVERIFY(!MAIN->isVisible());
}

void TestBackup::manualBackupAlwaysAppendsBak()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString chosen = env.path(QStringLiteral("backup/2024-05-01.bak"));
    env.dlg.answers << chosen;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.lastDefaultName, env.path(QStringLiteral("backup/2024-05-01")));
    QVERIFY(!QFile::exists(chosen));
    QCOMPARE(itemsIn(chosen + QStringLiteral(".bak")), QStringList{QStringLiteral("剪发")});
    // A small database is copied in one step: no progress dialog.
    QCOMPARE(kindsShown(env.dlg), (QStringList{QStringLiteral("save"), QStringLiteral("message")}));
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据成功！"));

    // Failures show the manual backup's own text, then why.
    env.dlg.answers << env.path(QStringLiteral("nowhere/x"));
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据失败，请重试！!\n文件夹“%1”不存在")
                                            .arg(env.path(QStringLiteral("nowhere"))));
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QVERIFY(QDir(env.dir()).mkpath(QStringLiteral("taken.bak")));
    env.dlg.answers << env.path(QStringLiteral("taken")) << true;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据失败，请重试！!\n无法替换“%1”：%2")
                                            .arg(env.path(QStringLiteral("taken.bak")),
                                                 QString::fromLocal8Bit(std::strerror(EISDIR))));
}

void TestBackup::manualBackupAsksBeforeReplacing()
{
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString chosen = env.path(QStringLiteral("副本"));
    const QString written = chosen + QStringLiteral(".bak");
    writeFile(written, "an earlier copy");

    env.dlg.answers << chosen << false;
    MAIN->backupItem->trigger();
    const ShownMessage *q = env.dlg.find(QStringLiteral("%1 已存在。\n要替换它吗？").arg(written));
    QVERIFY(q);
    QCOMPARE(q->kind, QStringLiteral("question"));
    QCOMPARE(q->title, QStringLiteral("确认另存为"));
    QVERIFY(!env.dlg.saw(QStringLiteral("备份数据成功！")));
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("an earlier copy"));
    f.close();

    env.dlg.answers << chosen << true;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据成功！"));
    QCOMPARE(itemsIn(written), QStringList{QStringLiteral("剪发")});
    QVERIFY(!env.dlg.unexpected);
}

const QString kBackupProgress = QStringLiteral("正在备份数据，请稍候……");

void TestBackup::bigManualBackupShowsProgressAndCopiesWhole()
{
    TestEnv env;
    QVERIFY(env.start());
    growPastSeveralSteps(env);
    QVERIFY(!QTest::currentTestFailed());
    const QString chosen = env.path(QStringLiteral("backup/大的"));
    env.dlg.answers << chosen;
    // The window goes on answering meanwhile; a close asked then would start another backup.
    bool closed = true;
    env.dlg.onShown = [&closed](const ShownMessage &m) {
        if (m.kind == QLatin1String("progress"))
            closed = MAIN->close();
    };
    MAIN->backupItem->trigger();
    env.dlg.onShown = {};
    QVERIFY(!closed);
    QVERIFY(MAIN->isVisible());
    QCOMPARE(kindsShown(env.dlg), (QStringList{QStringLiteral("save"), QStringLiteral("progress"), QStringLiteral("message")}));
    QCOMPARE(env.dlg.shown[1].title, QStringLiteral("数据备份"));
    QCOMPARE(env.dlg.shown[1].text, kBackupProgress);
    QCOMPARE(env.dlg.shown[2].text, QStringLiteral("备份数据成功！"));
    QVERIFY(env.dlg.progressDone > 0);
    checkWholeCopy(env, chosen + QStringLiteral(".bak"));
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("大的.bak")});
}

void TestBackup::cancelledManualBackupLeavesTheOldFile()
{
    TestEnv env;
    QVERIFY(env.start());
    growPastSeveralSteps(env);
    QVERIFY(!QTest::currentTestFailed());
    const QString chosen = env.path(QStringLiteral("backup/副本"));
    const QString written = chosen + QStringLiteral(".bak");
    writeFile(written, "an earlier copy");
    env.dlg.cancelProgressAt = 1;
    env.dlg.answers << chosen << true; // replace it: yes
    MAIN->backupItem->trigger();
    // 取消 is the operator's own choice: nothing more is said.
    QCOMPARE(kindsShown(env.dlg), (QStringList{QStringLiteral("save"), QStringLiteral("question"), QStringLiteral("progress")}));
    QVERIFY(!env.dlg.unexpected);
    QCOMPARE(fileBytes(written), QByteArray("an earlier copy"));
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("副本.bak")});

    // The next backup, waited for, is whole.
    env.dlg.cancelProgressAt = -1;
    env.dlg.answers << chosen << true;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据成功！"));
    checkWholeCopy(env, written);
}

void TestBackup::bigExitBackupShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("waited for") << false;
    QTest::newRow("取消") << true;
}

void TestBackup::bigExitBackupShowsProgress()
{
    QFETCH(bool, cancel);
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    const QString file = env.path(QStringLiteral("backup/2024-05-01.bak"));
    writeFile(file, "an earlier file of that name");
    QVERIFY(env.start());
    growPastSeveralSteps(env);
    QVERIFY(!QTest::currentTestFailed());
    env.dlg.answers << true; // exit: OK
    if (cancel)
        env.dlg.cancelProgressAt = 1;
    else
        env.dlg.answers << false; // second backup: Cancel
    QVERIFY(MAIN->close());
    QVERIFY(!MAIN->isVisible());
    QVERIFY(!env.dlg.unexpected);
    QCOMPARE(env.dlg.texts().mid(0, 2), (QStringList{kExitQuestion, kBackupProgress}));
    QCOMPARE(env.dlg.shown[1].kind, QStringLiteral("progress"));
    if (cancel) {
        // No backup and nothing said: the operator chose not to wait.
        QCOMPARE(env.dlg.shown.size(), 2);
        QCOMPARE(fileBytes(file), QByteArray("an earlier file of that name"));
    } else {
        QCOMPARE(env.dlg.shown.size(), 3);
        QVERIFY(env.dlg.shown.last().text.startsWith(QStringLiteral("退出系统前软件已经自动进行数据备份！")));
        checkWholeCopy(env, file);
        QVERIFY(!QTest::currentTestFailed());
    }
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("2024-05-01.bak")});
}

void TestBackup::staleTemporariesGo()
{
    TestEnv env;
    const QStringList stale = {QStringLiteral("database/.restore-Ab12Cd"), QStringLiteral("database/.restore-Ab12Cd-journal"),
                               QStringLiteral("database/.backup-Zz99Yy"), QStringLiteral("backup/.backup-Qq11Ww"),
                               QStringLiteral("backup/.backup-Qq11Ww-journal"), QStringLiteral(".myini-Kk22Jj.tmp"),
                               QStringLiteral(".export-Mm33Nn.tmp")};
    const QStringList others = {QStringLiteral("database/.backup-notours"), QStringLiteral("database/.hidden"),
                                QStringLiteral(".export-notours.tmp"),
                                QStringLiteral("backup/2024-01-01.bak")};
    for (const QString &f : stale + others)
        writeFile(env.path(f), "x");
    QVERIFY(env.start());
    for (const QString &f : stale)
        QVERIFY2(!QFile::exists(env.path(f)), qPrintable(f));
    for (const QString &f : others)
        QVERIFY2(QFile::exists(env.path(f)), qPrintable(f));

    // In a folder of the operator's choice only copies nobody has written to for a while go: another
    // copy of the program may be writing the fresh one.
    QVERIFY(QDir(env.dir()).mkpath(QStringLiteral("elsewhere/taken.bak")));
    const QString old = env.path(QStringLiteral("elsewhere/.backup-Old111"));
    const QString fresh = env.path(QStringLiteral("elsewhere/.backup-New111"));
    writeFile(old, "x");
    writeFile(fresh, "x");
    {
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    env.dlg.answers << env.path(QStringLiteral("elsewhere/copy"));
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据成功！"));
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(fresh));

    // A backup that fails leaves no temporary copy behind.
    env.dlg.answers << env.path(QStringLiteral("elsewhere/taken")) << true;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QCOMPARE(QDir(env.path(QStringLiteral("elsewhere"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral(".backup-New111"), QStringLiteral("copy.bak")}));
}

void TestBackup::restoreBringsRowsBackAfterRestart()
{
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    // The largest figure a restore takes: twelve integer digits.
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('年卡',999999999999.99)"));
    const QString saved = env.path(QStringLiteral("saved"));
    env.dlg.answers << saved;
    MAIN->backupItem->trigger();
    // A file on its own, without a log, as it may be carried elsewhere (read-only too).
    QCOMPARE(fileBytes(saved + QStringLiteral(".bak")).mid(18, 2), QByteArray("\x01\x01"));
    QVERIFY(!QFile::exists(saved + QStringLiteral(".bak-wal")));
    env.exec(QStringLiteral("delete from 服务项目"));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('染发',120)"));
    env.dlg.clear();

    env.dlg.answers << true << saved + QStringLiteral(".bak");
    MAIN->restoreItem->trigger();
    // The replaced database was kept beside it, and the message says where.
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-restore-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = env.path(QStringLiteral("database/")) + kept.first();
    QCOMPARE(itemsIn(keptPath), QStringList{QStringLiteral("染发")});
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                                           env.path(QStringLiteral("backup")),
                                           QStringLiteral("恢复数据成功！请您重新运行软件！\n恢复前的数据已保存为：") +
                                               keptPath}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("数据恢复"));
    // The program ended by request: no exit question, no backup at exit.
    QVERIFY(!MAIN->isVisible());
    QVERIFY(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files).isEmpty());
    env.stop();

    QVERIFY(env.start());
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目 || ':' || 价格) from 服务项目")).toString(),
             QStringLiteral("剪发:30.0,年卡:999999999999.99"));
}

void TestBackup::restoreRefusesWhatIsNotOurDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("change"); // statements run on a backup of the live database
    QTest::addColumn<QString>("reason");     // a piece of the reason shown
    QTest::newRow("text file") << QStringLiteral("text") << QStringList() << QStringLiteral("not a database");
    QTest::newRow("empty file") << QStringLiteral("empty") << QStringList() << QStringLiteral("缺少表");
    QTest::newRow("another database") << QStringLiteral("foreign") << QStringList() << QStringLiteral("缺少表");
    QTest::newRow("damaged backup") << QStringLiteral("damaged") << QStringList() << QString();
    QTest::newRow("missing column")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("drop table 业务员"), QStringLiteral("create table 业务员(名字 TEXT)")}
        << QStringLiteral("表“业务员”缺少列“业务员”");
    QTest::newRow("trigger that deletes operators")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("create trigger t after insert on 营业记录 begin delete from 操作员; end")}
        << QStringLiteral("触发器“t”");
    QTest::newRow("view") << QStringLiteral("backup") << QStringList{QStringLiteral("create view v as select 1")}
                          << QStringLiteral("视图“v”");
    // Written straight into the schema table, under the names SQLite keeps for itself.
    QTest::newRow("trigger under an index's name")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("PRAGMA writable_schema=ON"),
                       QStringLiteral("insert into sqlite_master(type,name,tbl_name,rootpage,sql) values('trigger',"
                                      "'sqlite_autoindex_x','营业记录',0,'CREATE TRIGGER sqlite_autoindex_x AFTER INSERT "
                                      "ON 营业记录 BEGIN update 会员信息 set 卡内金额=卡内金额+1000; END')")}
        << QStringLiteral("触发器“sqlite_autoindex_x”");
    QTest::newRow("view under SQLite's prefix")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("PRAGMA writable_schema=ON"),
                       QStringLiteral("insert into sqlite_master(type,name,tbl_name,rootpage,sql) values('view',"
                                      "'sqlite_v','sqlite_v',0,'CREATE VIEW sqlite_v AS select * from 会员信息')")}
        << QStringLiteral("视图“sqlite_v”");
    QTest::newRow("table without its UNIQUE")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("drop table 操作员"),
                       QStringLiteral("create table 操作员 (操作员 TEXT NOT NULL, 姓名 TEXT, 密码 TEXT)")}
        << QStringLiteral("表“操作员”的结构与本系统的不同");
    QTest::newRow("table of its own") << QStringLiteral("backup") << QStringList{QStringLiteral("create table 多余(x)")}
                                      << QStringLiteral("多出表“多余”");
    QTest::newRow("index of its own")
        << QStringLiteral("backup") << QStringList{QStringLiteral("create unique index 价格唯一 on 服务项目(价格)")}
        << QStringLiteral("索引“价格唯一”");
    // A balance no bill can exceed, and texts that compare above every amount.
    QTest::newRow("infinite balance")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("insert into 会员信息(会员卡号,会员姓名,卡内金额) values('8001','张三',9e999)")}
        << QStringLiteral("表“会员信息”的“卡内金额”中有不是有效数字的值");
    // Beyond what the footers' sums carry; integer columns keep only the check above.
    QTest::newRow("balance of 1e308")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("insert into 会员信息(会员卡号,会员姓名,卡内金额) values('8001','张三',1e308)")}
        << QStringLiteral("表“会员信息”的“卡内金额”中有整数部分超过12位的数值");
    QTest::newRow("13-digit quantity")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("insert into 原料管理(原料名称,单位,进价,数量) values('染膏','支',1,-1000000000000)")}
        << QStringLiteral("表“原料管理”的“数量”中有整数部分超过12位的数值");
    QTest::newRow("text for a price")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("update 服务项目 set 价格='abc'")}
        << QStringLiteral("表“服务项目”的“价格”中有不是有效数字的值");
    QTest::newRow("no administrator")
        << QStringLiteral("backup") << QStringList{QStringLiteral("delete from 操作员 where 操作员='0001'")}
        << QStringLiteral("没有系统管理员“0001”");
    QTest::newRow("index changed")
        << QStringLiteral("backup")
        << QStringList{QStringLiteral("drop index 营业记录_欠款"),
                       QStringLiteral("create unique index 营业记录_欠款 on 营业记录(日期)")}
        << QStringLiteral("索引“营业记录_欠款”");
}

void TestBackup::restoreRefusesWhatIsNotOurDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, change);
    QFETCH(QString, reason);
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QStringList before = QDir(env.path(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden);
    const QString file = env.path(QStringLiteral("chosen.bak"));
    if (kind == QLatin1String("text")) {
        writeFile(file, "这不是数据库，只是一段足够长的文字，长得足以让 SQLite 读它的文件头。\n");
    } else if (kind == QLatin1String("empty")) {
        writeFile(file, QByteArray());
    } else {
        if (kind == QLatin1String("foreign")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("create table t(x)"));
            db.close();
        } else {
            QVERIFY(salon::backupDatabase(DM1->db(), file));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            for (const QString &sql : change) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(sql), qPrintable(sql));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        if (kind == QLatin1String("damaged")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            f.seek(size / 2);
            f.write(QByteArray(int(size / 2), '\x5a'));
        }
    }
    env.dlg.answers << true << file;
    MAIN->restoreItem->trigger();
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    // The refusal, and on a line of its own why.
    const QStringList lines = env.dlg.shown.last().text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("所选文件不是本系统的数据库备份文件，不能恢复！数据库未作任何改动。"));
    QVERIFY2(!lines[1].isEmpty() && lines[1].contains(reason), qPrintable(lines[1]));
    // The program goes on with its database as it was; nothing is left beside it.
    QVERIFY(MAIN->isVisible());
    QVERIFY(DM1->isConnected());
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目) from 服务项目")).toString(),
             QStringLiteral("剪发"));
    env.exec(QStringLiteral("insert into 营业记录(id,营业单号,服务项目) values(1,1,'剪发')"));
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
    QCOMPARE(QDir(env.path(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden), before);
}

void TestBackup::restoreTakesAnOlderBackupLackingAnIndex()
{
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString file = env.path(QStringLiteral("older.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("drop index 营业记录_欠款")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    const QString index = env.scalar(QStringLiteral("select sql from sqlite_master where name='营业记录_欠款'")).toString();
    QVERIFY(!index.isEmpty());

    env.dlg.answers << true << file;
    MAIN->restoreItem->trigger();
    QVERIFY(env.dlg.shown.last().text.startsWith(QStringLiteral("恢复数据成功！")));
    env.stop();
    QVERIFY(env.start());
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目) from 服务项目")).toString(), QStringLiteral("剪发"));
    QCOMPARE(env.scalar(QStringLiteral("select sql from sqlite_master where name='营业记录_欠款'")).toString(), index);
}

// A database made before an index was added gets it when the program opens it, written as the
// schema writes it, so its backups are still taken.
void TestBackup::openingAnOlderDatabaseAddsItsMissingIndexes()
{
    TestEnv env;
    QVERIFY(env.start());
    const QString sql = QStringLiteral("select sql from sqlite_master where name='收款记录_经手人'");
    const QString index = env.scalar(sql).toString();
    QVERIFY(index.startsWith(QStringLiteral("CREATE INDEX 收款记录_经手人")));
    env.exec(QStringLiteral("drop index 收款记录_经手人"));
    env.stop();
    QVERIFY(env.start());
    QCOMPARE(env.scalar(sql).toString(), index);

    const QString file = env.path(QStringLiteral("reopened.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), file));
    env.dlg.answers << true << file;
    MAIN->restoreItem->trigger();
    QVERIFY(env.dlg.shown.last().text.startsWith(QStringLiteral("恢复数据成功！")));
}

void TestBackup::restoreTakesRowsNotTheFilesSchema()
{
    TestEnv env;
    QVERIFY(env.start());
    for (const char *item : {"剪发", "烫发", "染发"})
        env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values(?,30)"), {QString::fromUtf8(item)});
    env.exec(QStringLiteral("delete from 服务项目 where 服务项目='烫发'"));
    // A name with what a URI would read otherwise.
    const QString file = env.path(QStringLiteral("备份 #1?%20&mode=rw.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=77")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA application_id=99")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    const QString rows = QStringLiteral("select group_concat(rowid || ':' || 服务项目) from 服务项目");
    const QString before = env.scalar(rows).toString();
    QCOMPARE(before, QStringLiteral("1:剪发,3:染发"));

    env.dlg.answers << true << file;
    MAIN->restoreItem->trigger();
    QVERIFY(env.dlg.shown.last().text.startsWith(QStringLiteral("恢复数据成功！")));
    env.stop();
    QVERIFY(env.start());
    // The rows with their rowids (the lists' order); the header of the program's own schema.
    QCOMPARE(env.scalar(rows).toString(), before);
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA application_id")).toInt(), 0);
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(env.scalar(QStringLiteral("select 操作员 || '/' || 姓名 from 操作员")).toString(),
             QStringLiteral("0001/系统管理员"));
}

void TestBackup::backupThatCannotBeMovedInPlaceLeavesTheOldFile()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    const QString file = env.path(QStringLiteral("backup/2024-05-01.bak"));
    writeFile(file, "an earlier file of that name");
    QVERIFY(env.start());
    {
        RenameFails fails(file);
        env.dlg.answers << true;
        QVERIFY(MAIN->close());
    }
    QCOMPARE(env.dlg.texts().last(),
             QStringLiteral("备份数据失败，请重试！\n无法替换“%1”：%2").arg(file, QString::fromLocal8Bit(std::strerror(EACCES))));
    // The copy is written beside the file and moved over it: the old file stands whole.
    QCOMPARE(fileBytes(file), QByteArray("an earlier file of that name"));
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("2024-05-01.bak")});
}

void TestBackup::backupBesideAnotherWriterCopiesOneState()
{
    TestEnv env;
    const QString live = env.path(QStringLiteral("database/database.db"));
    // Big enough to be copied in several steps of its progress.
    QVERIFY(otherProgram(live, {QStringLiteral("create table ballast(b blob)"),
                                QStringLiteral("with recursive c(i) as (select 1 union all select i + 1 from c where i < 192) "
                                               "insert into ballast select zeroblob(1048576) from c")}));
    QVERIFY(env.start());
    QString why;
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(salon::backupDatabase(env.db(), env.path(QStringLiteral("backup/alone.bak")), &why), qPrintable(why));
    const qint64 alone = clock.elapsed();

    PeerProcess writer;
    QVERIFY(writer.start({QStringLiteral("commits"), live, QStringLiteral("100")}));
    // A copy started over at every commit would run until the writer stops: it is stopped instead.
    const qint64 bound = 3 * alone + 1000;
    qint64 last = -1;
    QList<qint64> backwards;
    int told = 0;
    const QString copy = env.path(QStringLiteral("backup/beside.bak"));
    clock.restart();
    const bool written = salon::backupDatabase(env.db(), copy, &why, [&](qint64 done, qint64) {
        if (done < last)
            backwards << last << done;
        last = done;
        ++told;
        return clock.elapsed() < bound;
    });
    const qint64 beside = clock.elapsed();
    const QString counted = writer.end();
    QVERIFY(counted != QLatin1String("failed"));
    const long commits = counted.toLong();
    QVERIFY2(written, qPrintable(why));
    QVERIFY2(beside <= bound, qPrintable(QStringLiteral("%1 ms beside the writer, %2 ms alone").arg(beside).arg(alone)));
    QVERIFY2(backwards.isEmpty(), qPrintable(QStringLiteral("progress went from %1 back to %2").arg(backwards.value(0)).arg(backwards.value(1))));
    QVERIFY2(told >= 3, qPrintable(QString::number(told)));
    QVERIFY(commits > 1);

    // One state, whole: every row the writer counted, no row it had not.
    QCOMPARE(rowsIn(copy, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(rowsIn(copy, QStringLiteral("select (select count(*) from peer_rows) = n and n > 0 from peer_count")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(rowsIn(copy, QStringLiteral("select count(*) from ballast")), QStringList{QStringLiteral("192")});
    QCOMPARE(rowsIn(copy, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    // The snapshot was let go: the program's own saves go on.
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    QCOMPARE(itemsIn(live), QStringList{QStringLiteral("剪发")});
}

void TestBackup::cancelledProgressStaysHiddenWhileTheCopyIsSynced()
{
    TestEnv env;
    env.dlg.qtProgress = true;
    QWidget window;
    int paints = 0;
    struct PaintCount : QObject {
        int *paints;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } count;
    count.paints = &paints;
    window.installEventFilter(&count);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::unique_ptr<salon::Progress> progress =
        salon::dialogs().progress(&window, QStringLiteral("数据备份"), kBackupProgress);
    // The copy's steps until its dialog is up.
    QProgressDialog *dialog = nullptr;
    QElapsedTimer clock;
    clock.start();
    for (qint64 done = 1; !(dialog && dialog->isVisible()) && clock.elapsed() < 5000; ++done) {
        QThread::msleep(10);
        QVERIFY(progress->advance(done, 100000));
        dialog = window.findChild<QProgressDialog *>();
    }
    QVERIFY(dialog && dialog->isVisible());
    QPushButton *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The copy is synced meanwhile, all its pages told done every 20 ms: the dialog stays away and
    // the window under it repaints.
    const int paintsBefore = paints;
    for (int i = 0; i < 15; ++i) {
        window.update();
        QThread::msleep(20);
        QVERIFY(!progress->advance(100000, 100000));
        QVERIFY2(!dialog->isVisible(), qPrintable(QStringLiteral("shown again after %1 ms").arg(20 * (i + 1))));
    }
    QVERIFY(paints > paintsBefore);
}

void TestBackup::failedRestoreReopensTheOldDatabaseAndItsLists()
{
    TestEnv env;
    QVERIFY(env.start());
    const QString saved = env.path(QStringLiteral("saved.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), saved));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    // A list open in a window while the restore runs.
    MAIN->priceListItem->trigger();
    auto *list = MAIN->findChild<salon::DataGrid *>(QStringLiteral("DBGridEh1"));
    QVERIFY(list);
    QCOMPARE(list->rowCount(), 1);
    for (int i = 0; i < 600; ++i)
        env.exec(QStringLiteral("insert into 业务员(业务员) values(?)"), {QString::number(i)});
    auto *longList = DM1->dataset(Dataset::Salespersons);
    salon::openDataset(longList, DM1->db(),
                       {.columns = QStringLiteral("rowid, 业务员"), .from = QStringLiteral("业务员"), .order = QStringLiteral("rowid")});

    const QString database = env.path(QStringLiteral("database/database.db"));
    {
        RenameFails fails(database);
        env.dlg.answers << true << saved;
        MAIN->restoreItem->trigger();
    }
    // The message names the copy kept before the file was to go, which holds every save.
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-restore-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = env.path(QStringLiteral("database/")) + kept.first();
    QCOMPARE(env.dlg.shown.last().text,
             QStringLiteral("恢复数据失败，请重试！!\n无法替换“%1”：%2\n恢复前的数据已保存为：%3")
                 .arg(database, QString::fromLocal8Bit(std::strerror(EACCES)), keptPath));
    QCOMPARE(itemsIn(keptPath), QStringList{QStringLiteral("剪发")});
    // The program goes on with its old database, open again as at start-up, and its list reads it.
    QVERIFY(MAIN->isVisible());
    QVERIFY(DM1->isConnected());
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->value(0, QStringLiteral("服务项目")).toString(), QStringLiteral("剪发"));
    // A long list reads its far rows from the reopened connection, not the closed one.
    QCOMPARE(longList->rowCount(), 600);
    QCOMPARE(longList->data(longList->index(599, longList->fieldIndex(QStringLiteral("业务员")))).toString(),
             QStringLiteral("599"));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    QCOMPARE(env.count(QStringLiteral("服务项目")), 2);
    QVERIFY(QDir(env.path(QStringLiteral("database"))).entryList({QStringLiteral(".restore-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// A folder nobody may write while this lives: its mode, and for root (whom modes do not stop) the
// file system's immutable flag where it has one.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(QFile::encodeName(path))
    {
        ::chmod(m_path.constData(), 0555);
        if (::geteuid() != 0) {
            m_binds = true;
            return;
        }
        m_fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            m_binds = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_fd >= 0) {
            int flags = 0;
            if (m_binds && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(m_fd);
        }
        ::chmod(m_path.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    // False as root on a file system without the flag: the folder can still be written.
    bool binds() const { return m_binds; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_binds = false;
};

// A folder's entries, hidden ones too.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// One row in every table the initialisation names, and changed settings.
void fillEveryTable(TestEnv &env)
{
    const char *inserts[] = {
        "update 积分比例 set 积分比例=5",
        "update 允许欠款 set 允许欠款='否'",
        "update 小票 set 店铺='小店',票尾='再见'",
        "insert into 流水记录(会员卡号,增减积分) values('1',5)",
        "insert into 会员类型(会员类型,服务折扣,商品折扣) values('金卡',8,9)",
        "insert into 业务员(业务员) values('阿强')",
        "insert into 商品管理(条形码,商品名称,单位,数量) values('1','洗发水','瓶',3)",
        "insert into 商品入库记录(商品名称,数量) values('洗发水',3)",
        "insert into 商品销售记录(编号,商品名称) values('0000000001','洗发水')",
        "insert into 原料管理(原料名称,单位,数量) values('染膏','支',2)",
        "insert into 原料进货记录(原料名称,数量) values('染膏',2)",
        "insert into 原料支出记录(编号,原料名称) values('0000000001','染膏')",
        "insert into 充值记录(会员卡号,充值金额) values('1',100)",
        "insert into 挂失记录(旧卡号,新卡号) values('0','1')",
        "insert into 服务项目(服务项目,价格) values('剪发',30)",
        "insert into 会员信息(会员卡号,卡内金额) values('1',100)",
        "insert into 会员刷卡记录(会员卡号,总金额) values('1',30)",
        "insert into 营业记录(id,营业单号,服务项目) values(1,1,'剪发')",
        "insert into 收款记录(金额,类别) values(30,'散客现金')",
        "insert into 收款记录(金额,类别) values(50,'商品销售')",
    };
    for (const char *s : inserts)
        env.exec(QString::fromUtf8(s));
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"),
                    {QStringLiteral("前台营业"), QStringLiteral("数据初始化")});
}

// What the initialisation keeps: the cash journal, and the settings and operator tables it resets.
const QStringList kKept = {QStringLiteral("收款记录"), QStringLiteral("积分比例"), QStringLiteral("允许欠款"),
                           QStringLiteral("小票"), QStringLiteral("操作员")};

QStringList tablesOf(TestEnv &env)
{
    QStringList tables;
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    while (q.next())
        tables << q.value(0).toString();
    return tables;
}

} // namespace

void TestBackup::restoreFromACopyLeavesNothingBesideIt_data()
{
    QTest::addColumn<bool>("walMode");  // as the program's own file is; else a file on its own
    QTest::addColumn<bool>("withLog");  // the copy's -wal beside it, holding the last save
    QTest::addColumn<bool>("readOnly"); // in a folder that cannot be written
    QTest::newRow("WAL-mode copy with its log") << true << true << false;
    QTest::newRow("WAL-mode copy without its log") << true << false << false;
    QTest::newRow("WAL-mode copy with its log, read-only folder") << true << true << true;
    QTest::newRow("WAL-mode copy without its log, read-only folder") << true << false << true;
    QTest::newRow("file on its own, read-only folder") << false << false << true;
}

// A plain copy of a database file in WAL mode, as the program's own file is, taken while the
// program that had it open was running: its last save may be in its log only.
void TestBackup::restoreFromACopyLeavesNothingBesideIt()
{
    QFETCH(bool, walMode);
    QFETCH(bool, withLog);
    QFETCH(bool, readOnly);
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString made = env.path(QStringLiteral("made.db"));
    QVERIFY(salon::backupDatabase(DM1->db(), made));
    QVERIFY(QDir(env.dir()).mkpath(QStringLiteral("stick")));
    const QString folder = env.path(QStringLiteral("stick"));
    const QString chosen = folder + QStringLiteral("/copy.bak");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(made);
        QVERIFY(db.open());
        QSqlQuery q(db);
        if (walMode) {
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        }
        QVERIFY(q.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)")));
        // Copied while that connection still has it open.
        QVERIFY(QFile::copy(made, chosen));
        if (withLog) {
            QVERIFY(QFileInfo(made + QStringLiteral("-wal")).size() > 0);
            QVERIFY(QFile::copy(made + QStringLiteral("-wal"), chosen + QStringLiteral("-wal")));
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    QCOMPARE(fileBytes(chosen).mid(18, 2), walMode ? QByteArray("\x02\x02") : QByteArray("\x01\x01"));
    env.exec(QStringLiteral("delete from 服务项目"));
    const QStringList beside = entriesOf(folder);
    const QByteArray bytes = fileBytes(chosen), log = fileBytes(chosen + QStringLiteral("-wal"));

    std::unique_ptr<ReadOnlyFolder> locked;
    if (readOnly) {
        locked = std::make_unique<ReadOnlyFolder>(folder);
        if (!locked->binds())
            QSKIP("run as root on a file system without the immutable flag: the folder can still be written");
    }
    env.dlg.answers << true << chosen;
    MAIN->restoreItem->trigger();
    QVERIFY2(env.dlg.shown.last().text.startsWith(QStringLiteral("恢复数据成功！")), qPrintable(env.dlg.shown.last().text));
    // The chosen file, and its log, as they were, and nothing beside them.
    QCOMPARE(entriesOf(folder), beside);
    QCOMPARE(fileBytes(chosen), bytes);
    QCOMPARE(fileBytes(chosen + QStringLiteral("-wal")), log);
    locked.reset();
    // Nor anything of the restore's own beside the program's database.
    QVERIFY(QDir(env.path(QStringLiteral("database"))).entryList({QStringLiteral(".restore-*")}, QDir::Files | QDir::Hidden).isEmpty());
    env.stop();

    QVERIFY(env.start());
    // The save in the log is part of the database copied with it.
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目) from (select 服务项目 from 服务项目 order by rowid)")).toString(),
             withLog || !walMode ? QStringLiteral("剪发,烫发") : QStringLiteral("剪发"));
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

void TestBackup::bigRestoreShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("waited for") << false;
    QTest::newRow("取消") << true;
}

void TestBackup::bigRestoreShowsProgress()
{
    QFETCH(bool, cancel);
    TestEnv env;
    QVERIFY(env.start());
    growPastSeveralSteps(env);
    QVERIFY(!QTest::currentTestFailed());
    const QString saved = env.path(QStringLiteral("big.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), saved));
    const QStringList members = rowsOf(env, kAllMembers);
    env.exec(QStringLiteral("delete from 会员信息 where 会员卡号 >= '10001000'"));
    const QStringList left = rowsOf(env, kAllMembers);
    const QStringList before = entriesOf(env.path(QStringLiteral("database")));

    if (cancel)
        env.dlg.cancelProgressAt = 1;
    // The window goes on answering meanwhile; a close asked then would cut the restore short.
    bool closed = true;
    env.dlg.onShown = [&closed](const ShownMessage &m) {
        if (m.kind == QLatin1String("progress"))
            closed = MAIN->close();
    };
    env.dlg.answers << true << saved;
    MAIN->restoreItem->trigger();
    env.dlg.onShown = {};
    const QStringList kinds = kindsShown(env.dlg);
    QCOMPARE(kinds.mid(0, 3), (QStringList{QStringLiteral("question"), QStringLiteral("open"), QStringLiteral("progress")}));
    QVERIFY(!closed);
    QVERIFY(!env.dlg.unexpected);
    QCOMPARE(env.dlg.shown[2].title, QStringLiteral("数据恢复"));
    QCOMPARE(env.dlg.shown[2].text, QStringLiteral("正在恢复数据，请稍候……"));
    if (cancel) {
        // Nothing said, nothing changed, nothing left: the operator chose not to wait.
        QCOMPARE(kinds.size(), 3);
        QVERIFY(MAIN->isVisible());
        QVERIFY(DM1->isConnected());
        QCOMPARE(rowsOf(env, kAllMembers), left);
        QCOMPARE(entriesOf(env.path(QStringLiteral("database"))), before);
        env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
        return;
    }
    QCOMPARE(kinds.size(), 4);
    QVERIFY(env.dlg.shown[3].text.startsWith(QStringLiteral("恢复数据成功！")));
    QVERIFY(env.dlg.progressDone > 0);
    QVERIFY(!MAIN->isVisible());
    env.stop();
    QVERIFY(env.start());
    QCOMPARE(rowsOf(env, kAllMembers), members);
}

void TestBackup::initialisationEmptiesTablesKeepsCash()
{
    TestEnv env;
    QVERIFY(env.start());
    fillEveryTable(env);
    const QStringList tables = tablesOf(env);
    QVERIFY(tables.size() > kKept.size());
    for (const QString &t : tables)
        QVERIFY2(env.count(t) > 0, qPrintable(t + QStringLiteral(" has no row to empty")));
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();

    // The database as it was is kept beside it, readable, and the message names it.
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-init-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = env.path(QStringLiteral("database/")) + kept.first();
    QCOMPARE(itemsIn(keptPath), QStringList{QStringLiteral("剪发")});
    QCOMPARE(env.dlg.texts(),
             (QStringList{QStringLiteral("确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！"),
                          QStringLiteral("初始化成功！\n初始化前的数据已保存为：") + keptPath}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("数据初始化"));

    // Every table of the schema is empty but the kept ones.
    for (const QString &t : tables)
        if (!kKept.contains(t))
            QVERIFY2(env.count(t) == 0, qPrintable(t));
    QCOMPARE(env.count(QStringLiteral("收款记录")), 2);
    QCOMPARE(env.scalar(QStringLiteral("select 积分比例 from 积分比例")).toDouble(), 1.0);
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("是"));
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 || '/' || 票尾 from 小票")).toString(),
             QStringLiteral("Quenmar美容美发店/谢谢惠顾！"));
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 操作员 || '/' || 姓名 from 操作员")).toString(),
             QStringLiteral("0001/系统管理员"));
    const QString hash = env.scalar(QStringLiteral("select 密码 from 操作员")).toString();
    QVERIFY(!hash.isEmpty());
    QVERIFY(salon::verifyPassword(QString(), hash));
    // Cancel does nothing.
    env.exec(QStringLiteral("insert into 业务员(业务员) values('阿强')"));
    env.dlg.answers << false;
    MAIN->initialiseItem->trigger();
    QCOMPARE(env.count(QStringLiteral("业务员")), 1);
}

void TestBackup::initialisationWritesMissingSettingsRows()
{
    TestEnv env;
    QVERIFY(env.start());
    for (const char *table : {"积分比例", "允许欠款", "小票"})
        env.exec(QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();
    QVERIFY(env.dlg.texts().last().startsWith(QStringLiteral("初始化成功！")));
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(积分比例) from 积分比例")).toDouble(), 1.0);
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(允许欠款) from 允许欠款")).toString(), QStringLiteral("是"));
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(店铺 || '/' || 票尾) from 小票")).toString(),
             QStringLiteral("Quenmar美容美发店/谢谢惠顾！"));
}

void TestBackup::initialisationFailureChangesNothing()
{
    TestEnv env;
    QVERIFY(env.start());
    fillEveryTable(env);
    // A statement late in the sequence fails.
    env.exec(QStringLiteral("create trigger stop_it before delete on 权限清单 begin select raise(abort, '权限清单被锁定'); end"));
    QMap<QString, int> before;
    for (const QString &t : tablesOf(env))
        before[t] = env.count(t);
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();
    QVERIFY(env.dlg.shown.last().text.contains(QStringLiteral("权限清单被锁定")));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QVERIFY(!env.dlg.saw(QStringLiteral("初始化成功！")));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(env.count(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(env.scalar(QStringLiteral("select 积分比例 from 积分比例")).toDouble(), 5.0);
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("否"));
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("小店"));
}

void TestBackup::bigInitialisationShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("waited for") << false;
    QTest::newRow("取消") << true;
}

void TestBackup::bigInitialisationShowsProgress()
{
    QFETCH(bool, cancel);
    TestEnv env;
    QVERIFY(env.start());
    growPastSeveralSteps(env);
    QVERIFY(!QTest::currentTestFailed());
    fillEveryTable(env);
    const QStringList members = rowsOf(env, kAllMembers);
    const QStringList before = entriesOf(env.path(QStringLiteral("database")));
    if (cancel)
        env.dlg.cancelProgressAt = 1;
    bool closed = true;
    env.dlg.onShown = [&closed](const ShownMessage &m) {
        if (m.kind == QLatin1String("progress"))
            closed = MAIN->close();
    };
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();
    env.dlg.onShown = {};
    const QStringList kinds = kindsShown(env.dlg);
    QCOMPARE(kinds.mid(0, 2), (QStringList{QStringLiteral("question"), QStringLiteral("progress")}));
    QVERIFY(!closed);
    QVERIFY(!env.dlg.unexpected);
    QCOMPARE(env.dlg.shown[1].title, QStringLiteral("数据初始化"));
    QCOMPARE(env.dlg.shown[1].text, QStringLiteral("正在初始化数据，请稍候……"));
    QVERIFY(env.dlg.progressDone > 0);
    if (cancel) {
        // Nothing said, nothing changed, no copy kept.
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(rowsOf(env, kAllMembers), members);
        QCOMPARE(env.count(QStringLiteral("业务员")), 1);
        QCOMPARE(entriesOf(env.path(QStringLiteral("database"))), before);
        return;
    }
    QCOMPARE(kinds.size(), 3);
    QVERIFY(env.dlg.shown[2].text.startsWith(QStringLiteral("初始化成功！")));
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-init-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(rowsIn(env.path(QStringLiteral("database/")) + kept.first(), kAllMembers), members);
    for (const QString &t : tablesOf(env))
        if (!kKept.contains(t))
            QVERIFY2(env.count(t) == 0, qPrintable(t));
    QCOMPARE(env.scalar(QStringLiteral("select 操作员 || '/' || 姓名 from 操作员")).toString(),
             QStringLiteral("0001/系统管理员"));
    // The program saves on, its own file and log as they are.
    env.exec(QStringLiteral("insert into 业务员(业务员) values('阿强')"));
    QCOMPARE(env.count(QStringLiteral("业务员")), 1);
    env.stop();
    QVERIFY(env.start());
    QCOMPARE(env.count(QStringLiteral("会员信息")), 0);
    QCOMPARE(env.count(QStringLiteral("业务员")), 1);
}

void TestBackup::keptCopiesOfOneSecondAreAllKept()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1)); // every copy is made in the same second
    QVERIFY(env.connect());
    const QString saved = env.path(QStringLiteral("saved.bak"));
    QVERIFY(salon::backupDatabase(env.db(), saved));
    QStringList expected;
    for (const char *item : {"剪发", "烫发"}) {
        env.exec(QStringLiteral("delete from 服务项目"));
        env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values(?,30)"), {QString::fromUtf8(item)});
        QString kept;
        QCOMPARE(salon::restoreDatabase(DM1->db(), saved, &kept), salon::RestoreResult::Restored);
        QCOMPARE(itemsIn(kept), QStringList{QString::fromUtf8(item)});
        expected << QFileInfo(kept).fileName();
        QVERIFY(env.connect());
    }
    QCOMPARE(QDir(env.path(QStringLiteral("database")))
                 .entryList({QStringLiteral("database.db.before-restore-*")}, QDir::Files, QDir::Name),
             expected);
    QCOMPARE(expected.size(), 2);
    QCOMPARE(expected[0], QStringLiteral("database.db.before-restore-2024-05-01-183000"));
    QCOMPARE(itemsIn(env.path(QStringLiteral("database/")) + expected[0]), QStringList{QStringLiteral("剪发")});
}

namespace {

// Whether SQLite's locks of this process on file are there for another process to see: while the
// program has the file open, another program closing it is not its last user and leaves its log.
bool locksHeldOn(const QString &file)
{
    return sharedLockHolder(file) == QCoreApplication::applicationPid();
}

// The first column of what sql reads in the database file and its log as a crash would leave
// them: copied elsewhere by another process (a descriptor of the file opened and closed here would
// drop the program's locks) and opened there.
QStringList rowsAfterCrash(const QString &file, const QString &sql)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("database.db"));
    if (!copyWithLog(file, file + QStringLiteral("-wal"), copy))
        return {};
    return rowsIn(copy, sql);
}

// Another name for the database file, as a snapshot leaves one.
bool hardLink(const QString &file, const QString &link)
{
    return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0;
}

QStringList keptCopies(const TestEnv &env)
{
    return QDir(env.path(QStringLiteral("database")))
        .entryList({QStringLiteral("database.db.before-*"), QStringLiteral(".restore-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

void TestBackup::restoreRefusesTheProgramsOwnFile_data()
{
    QTest::addColumn<QString>("chosen"); // in the program's folder; "snapshot.bak" is a hard link
    QTest::newRow("the database file") << QStringLiteral("database/database.db");
    QTest::newRow("a hard link of it") << QStringLiteral("snapshot.bak");
    QTest::newRow("its log") << QStringLiteral("database/database.db-wal");
    QTest::newRow("its shared memory") << QStringLiteral("database/database.db-shm");
}

// Read and closed, the program's own file would lose SQLite's locks: another program closing the
// file would then take itself for its last user, empty the log into the file and delete it, and
// the saves after it would go to a log nobody finds after a crash.
void TestBackup::restoreRefusesTheProgramsOwnFile()
{
    QFETCH(QString, chosen);
    TestEnv env;
    QVERIFY(env.start());
    const QString live = env.path(QStringLiteral("database/database.db"));
    if (chosen == QLatin1String("snapshot.bak"))
        QVERIFY(hardLink(live, env.path(chosen)));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    QVERIFY(locksHeldOn(live));

    // A restore that got as far as reading the file would fail at its first statement, as on a
    // full disk: refused, it runs none.
    env.dlg.answers << true << env.path(chosen);
    salon::failStatement(1);
    MAIN->restoreItem->trigger();
    const bool runNone = salon::injectedFailurePending();
    salon::failStatement(0);
    QVERIFY(locksHeldOn(live));
    QVERIFY(otherProgram(live, {QStringLiteral("select count(*) from 服务项目")}));
    QVERIFY(QFileInfo::exists(live + QStringLiteral("-wal")));
    QCOMPARE(env.dlg.shown.last().text, salon::kRestoreFromOwnFile);
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QVERIFY(runNone);
    QVERIFY(MAIN->isVisible());
    QVERIFY(DM1->isConnected());
    QVERIFY(keptCopies(env).isEmpty());

    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    QCOMPARE(rowsAfterCrash(live, QStringLiteral("select 服务项目 from 服务项目 order by rowid")),
             (QStringList{QStringLiteral("剪发"), QStringLiteral("烫发")}));
}

// Another program's read keeps SQLite from copying the saves after it into the file and from
// emptying the log: the log must not go, nor the file, and the restore stops before either, soon
// (the window waits for it), not after the connection's whole busy timeout.
void TestBackup::restoreStopsWhileAnotherProgramReads()
{
    TestEnv env;
    QVERIFY(env.start());
    const QString live = env.path(QStringLiteral("database/database.db"));
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    const QString saved = env.path(QStringLiteral("saved.bak"));
    QVERIFY(salon::backupDatabase(DM1->db(), saved));

    PeerProcess reader;
    QVERIFY(reader.start({QStringLiteral("reads"), live}));
    auto recharge = [] {
        salon::Recharge r;
        r.card = QStringLiteral("9001");
        r.amount = r.paid = 100;
        r.date = salon::todayText();
        r.operatorNo = QStringLiteral("0001");
        return salon::rechargeCard(DM1->db(), r).balanceAfter;
    };
    QCOMPARE(recharge(), 300.0); // confirmed after the other program's read began

    qint64 stalled = 0;
    {
        // Were the file put in place, it would fail there all the same.
        RenameFails fails(live);
        env.dlg.answers << true << saved;
        QElapsedTimer clock;
        clock.start();
        MAIN->restoreItem->trigger();
        stalled = clock.elapsed();
    }
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("恢复数据失败，请重试！!\n") + salon::kDatabaseInUseElsewhere);
    // A small file throughout, its restore never hands the window back to the event loop.
    QVERIFY2(stalled < 1500, qPrintable(QStringLiteral("the window waited %1 ms").arg(stalled)));
    QVERIFY(MAIN->isVisible());
    QVERIFY(DM1->isConnected());
    QCOMPARE(env.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 5000);
    QVERIFY(keptCopies(env).isEmpty());
    const QString balance = QStringLiteral("select 卡内金额 || '/' || (select count(*) from 充值记录) from 会员信息");
    QCOMPARE(env.scalar(balance).toString(), QStringLiteral("300.0/1"));
    QCOMPARE(recharge(), 400.0);
    QCOMPARE(rowsAfterCrash(live, balance), QStringList{QStringLiteral("400.0/2")});

    // Once the other program is done, the restore goes through.
    QCOMPARE(reader.end(), QString());
    env.dlg.answers << true << saved;
    MAIN->restoreItem->trigger();
    QVERIFY2(env.dlg.shown.last().text.startsWith(QStringLiteral("恢复数据成功！")), qPrintable(env.dlg.shown.last().text));
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-restore-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(rowsIn(env.path(QStringLiteral("database/")) + kept.first(), balance), QStringList{QStringLiteral("400.0/2")});
}

void TestBackup::backupRefusesTheProgramsOwnFile_data()
{
    QTest::addColumn<QString>("target"); // in the program's folder; "snapshot.bak" is a hard link
    QTest::addColumn<bool>("byHand");    // through 数据备份 (which appends ".bak"), else backupDatabase
    QTest::newRow("the database file") << QStringLiteral("database/database.db") << false;
    QTest::newRow("through another path") << QStringLiteral("database/../database/./database.db") << false;
    QTest::newRow("its log") << QStringLiteral("database/database.db-wal") << false;
    QTest::newRow("its shared memory") << QStringLiteral("database/database.db-shm") << false;
    QTest::newRow("a hard link of it") << QStringLiteral("snapshot.bak") << false;
    QTest::newRow("a hard link of it, by hand") << QStringLiteral("snapshot.bak") << true;
}

// Renamed over the program's file, a backup would take its place under the running program.
void TestBackup::backupRefusesTheProgramsOwnFile()
{
    QFETCH(QString, target);
    QFETCH(bool, byHand);
    TestEnv env;
    QVERIFY(env.start());
    const QString live = env.path(QStringLiteral("database/database.db"));
    if (target == QLatin1String("snapshot.bak"))
        QVERIFY(hardLink(live, env.path(target)));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(live).constData(), &before), 0);
    const QStringList entries = QDir(env.path(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden);

    if (byHand) {
        env.dlg.answers << env.path(target).chopped(4);
        MAIN->backupItem->trigger();
        // Refused before the program asks to replace it.
        QCOMPARE(kindsShown(env.dlg), (QStringList{QStringLiteral("save"), QStringLiteral("message")}));
        QCOMPARE(env.dlg.shown.last().text, salon::kBackupOntoOwnFile);
        QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    } else {
        QString why;
        QVERIFY(!salon::backupDatabase(DM1->db(), env.path(target), &why));
        QCOMPARE(why, salon::kBackupOntoOwnFile);
    }
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(live).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(QDir(env.path(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden), entries);
    if (target == QLatin1String("snapshot.bak")) {
        struct stat link {};
        QCOMPARE(::stat(QFile::encodeName(env.path(target)).constData(), &link), 0);
        QCOMPARE(link.st_ino, before.st_ino);
    }
    // The program saves on, into its own file.
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    QCOMPARE(rowsAfterCrash(live, QStringLiteral("select 服务项目 from 服务项目 order by rowid")),
             (QStringList{QStringLiteral("剪发"), QStringLiteral("烫发")}));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
