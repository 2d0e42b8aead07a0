// The database file deleted, moved or replaced under the running program: every save and backup is
// refused with a message asking for a restart, nothing is written to any file, and no confirmed
// save is lost. A file whose times alone changed stays the program's own.
#include "data/dm1frm.h"
#include "app/backup.h"
#include "app/mainfrm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/filedigest.h"
#include "common/printreceipt.h"
#include "common/databasefile.h"
#include "common/sql.h"
#include "members/chongzhifrm.h"
#include "datafixture.h"
#include "otherprocess.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace salon;

namespace {

// What a database file holds: its integrity check, the members with their balances, and the rows
// of 充值记录 and 收款记录.
QString stateOf(const QString &file)
{
    return valueIn(file, QStringLiteral("PRAGMA integrity_check")) + QLatin1Char(' ')
           + valueIn(file, QStringLiteral("select (select group_concat(会员姓名 || ':' || 卡内金额) from 会员信息)"
                                          " || '/' || (select count(*) from 充值记录) || '/' || (select count(*) from 收款记录)"));
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another database of the program's at other, with the same card under another name (its bytes in
// otherBytes), and the program started with its own member for that card still in its log.
bool startBesideAnother(TestEnv &env, const QString &other, QByteArray *otherBytes)
{
    const QString database = databasePath();
    if (!QFile::copy(database, other))
        return false;
    runOn(other, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '王五', 500, 'pw')"));
    *otherBytes = bytesOf(other);
    if (!env.start())
        return false;
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    return QFileInfo(database + QStringLiteral("-wal")).size() > 0;
}

// As cp does: the same file, its bytes written over.
bool writeOver(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The logs set aside beside the database.
QStringList logsSetAside()
{
    return QDir(QFileInfo(databasePath()).absolutePath())
        .entryList({QFileInfo(databasePath()).fileName() + QStringLiteral("-wal.aside-*")}, QDir::Files);
}

// A file's path beside the database.
QString beside(const QString &name) { return QFileInfo(databasePath()).absoluteDir().filePath(name); }

// The copies of a database file left without a name, kept beside the path (paths).
QStringList keptCopies()
{
    QStringList kept;
    for (const QString &name : QDir(QFileInfo(databasePath()).absolutePath())
                                   .entryList({QFileInfo(databasePath()).fileName() + QStringLiteral(".kept-*")}, QDir::Files))
        kept << beside(name);
    return kept;
}

Tchongzhi *openRecharge()
{
    return openChildWindow<Tchongzhi>(MAIN->rechargeItem, QStringLiteral("会员充值"));
}

// Recharges card by amount in the window, answering no to the printing; the messages shown.
QStringList recharge(TestEnv &env, Tchongzhi *w, const QString &card, const QString &amount)
{
    env.dlg.clear();
    w->cardEdit->setText(card);
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->amountEdit->setText(amount);
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    env.dlg.answers << false;
    w->saveRecharge();
    return env.dlg.texts();
}

// The program started with member 9001 (李四, 200) and n recharges of 100 confirmed in its
// recharge window, which it returns (null when something failed).
Tchongzhi *startWithRecharges(TestEnv &env, int n)
{
    if (!env.start())
        return nullptr;
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    auto *w = openRecharge();
    for (int i = 0; w && i < n; ++i)
        if (recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")) != QStringList{kAskPrintRecharge})
            return nullptr;
    return w;
}

// Sets the file's times to now, again and again on a thread of its own while it lives, as a
// backup tool or a careless script might: every reading the program makes meanwhile is interrupted.
class Toucher {
public:
    explicit Toucher(const QString &file, std::chrono::microseconds pause = std::chrono::milliseconds(1))
        : m_file(QFile::encodeName(file))
    {
        m_thread = std::thread([this, pause] {
            while (!m_stop) {
                ::utimensat(AT_FDCWD, m_file.constData(), nullptr, 0);
                std::this_thread::sleep_for(pause);
            }
        });
    }
    ~Toucher()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    QByteArray m_file;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool sameBytesOutside(const QString &a, const QString &b)
{
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

// What a set-aside log and the file it was written for hold together: both copied into dir as a
// database and its log, and opened there.
QString stateWithLog(const QString &file, const QString &log, const QString &dir)
{
    const QString copy = dir + QStringLiteral("/together.db");
    if (!QFileInfo::exists(log) || !copyWithLog(file, log, copy))
        return QStringLiteral("cannot copy");
    return stateOf(copy);
}

// What the database at the path holds after a crash: the file and the log at the path, copied into
// dir by another process (a descriptor of this one's, closed, would drop the program's locks) and
// opened there as the next start would open them.
QString stateAfterCrash(const QString &dir)
{
    const QString database = databasePath();
    const QString copy = dir + QStringLiteral("/crashed.db");
    if (!copyWithLog(database, database + QStringLiteral("-wal"), copy))
        return QStringLiteral("cannot copy");
    return stateOf(copy);
}

// Statements that grow the database by 200 pages of blobs another program writes.
const QStringList kBlobs = {QStringLiteral("create table if not exists peer_blob(x)"),
                            QStringLiteral("insert into peer_blob select randomblob(4000) from (with recursive n(i) as"
                                           " (select 1 union all select i + 1 from n where i < 200) select i from n)")};

// The program started with one recharge, then another program's blobs checkpointed into the file,
// then a second recharge, the file looked at since; null when something failed.
Tchongzhi *startBesideBlobs(TestEnv &env)
{
    Tchongzhi *w = startWithRecharges(env, 1);
    if (!w || !otherProgram(databasePath(), kBlobs + QStringList{QStringLiteral("PRAGMA wal_checkpoint")})
        || recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")) != QStringList{kAskPrintRecharge})
        return nullptr;
    waitForFileDigest(DM1->db());
    return w;
}

// The first line of the refusal, the one that names the database file and what happened to it.
QString refusalFirstLine(const QString &database, DatabaseFileChange change = DatabaseFileChange::Replaced)
{
    return databaseFileMessage(change, database).section(QLatin1Char('\n'), 0, 0);
}

// The program started on a file that holds member 9001 (李四, 200) itself, with n recharges of 100
// confirmed in its recharge window (so the log holds the recharges alone); null when one failed.
Tchongzhi *startWithMemberInFile(TestEnv &env, int n)
{
    runOn(databasePath(), QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    if (!env.start())
        return nullptr;
    auto *w = openRecharge();
    for (int i = 0; w && i < n; ++i)
        if (recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")) != QStringList{kAskPrintRecharge})
            return nullptr;
    return w;
}

// What a recharge shows once reads stop too: the card's look-up refused with the save's refusal,
// and then the save, which has no card to save for.
QStringList lookUpRefused(const QString &refusal) { return {refusal, QStringLiteral("信息不完整!")}; }

// A command another program runs, as a person would type it; false when it failed.
bool outside(const QString &program, const QStringList &args) { return QProcess::execute(program, args) == 0; }

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
private slots:
    void savesRefusedOnceTheFileIsGone_data();
    void savesRefusedOnceTheFileIsGone();
    void closingAfterAnOverwriteLeavesTheFile();
    void fileWithItsOwnBytesStaysTheProgramsOwn_data();
    void fileWithItsOwnBytesStaysTheProgramsOwn();
    void digestTellsOtherBytesAnywhere();
    void checkpointBeforeAnotherWriteIsTheProgramsOwn();
    void backupOfAReplacedFileRefused_data();
    void backupOfAReplacedFileRefused();
    void otherProgramsReadLeavesTheLog_data();
    void otherProgramsReadLeavesTheLog();
    void otherProgramsCheckpointLeavesTheProgramSaving_data();
    void otherProgramsCheckpointLeavesTheProgramSaving();
    void otherBytesWithTheSameSizeAndTimeRefused();
    void openingAgainLeavesTheChangeTimeAlone();
    void renamedFileKeptBesideTheDatabase_data();
    void renamedFileKeptBesideTheDatabase();
    void fileRemovedWithASecondNameKeptAndNamed();
    void interruptedReadingsTakeNothingAway();
    void otherProgramsRestartsAndScriptsStopNoSave();
    void logEmptiedByAnotherProgramLosesNothing();
    void olderCopyPutBackRefused_data();
    void olderCopyPutBackRefused();
    void fileMovedInLeftToItself_data();
    void fileMovedInLeftToItself();
    void ownCheckpointStoppedAtAReaderStopsNoSave();
    void checkpointOnASlowDiskStopsNoSave();
    void vacuumBeforeTheProgramLooksStopsNoSave();
    void restartOverASpilledTransactionNotTakenForFollowed();
    void logOrIndexRemovedLosesNothing_data();
    void logOrIndexRemovedLosesNothing();
    void logOrIndexWrittenInPlaceStopsSaves_data();
    void logOrIndexWrittenInPlaceStopsSaves();
    void checkpointedPageZeroedOrCutRefused_data();
    void checkpointedPageZeroedOrCutRefused();
    void logCutBySizeLimitNeverWrittenOver();
    void logRemovedThenWrittenKeepsEverySave();
    void closingWhileAnotherProgramCopiesLeavesItsCopy();
};

void TestDatabaseFile::savesRefusedOnceTheFileIsGone_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("deleted") << QStringLiteral("deleted");
    QTest::newRow("moved") << QStringLiteral("moved");
    QTest::newRow("replaced") << QStringLiteral("replaced");
    QTest::newRow("written over") << QStringLiteral("written over");
}

void TestDatabaseFile::savesRefusedOnceTheFileIsGone()
{
    QFETCH(QString, what);
    TestEnv env;
    const QString database = databasePath();
    const QString moved = env.path(QStringLiteral("database/moved.db"));
    const QString other = env.path(QStringLiteral("database/other.db"));
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, other, &otherBytes));
    auto *w = openRecharge();
    QVERIFY(w);
    w->cardEdit->setText(QStringLiteral("9001"));
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->amountEdit->setText(QStringLiteral("100"));
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    QVERIFY(w->saveButton->isEnabled());

    const bool inPlace = what == QLatin1String("written over");
    if (what == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(database));
    } else if (what == QLatin1String("moved")) {
        QVERIFY(QFile::rename(database, moved));
    } else if (what == QLatin1String("replaced")) {
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);
    } else {
        QVERIFY(writeOver(database, otherBytes));
    }

    env.dlg.answers << true;
    w->saveRecharge();
    // One message, the refusal, naming where the saves are; no success, no question, no voucher.
    const bool nameless = what == QLatin1String("deleted") || what == QLatin1String("replaced");
    const QStringList kept = keptCopies();
    QCOMPARE(kept.size(), nameless ? 1 : 0);
    const QString savedIn = nameless  ? kept.first()
                            : inPlace ? beside(logsSetAside().value(0))
                                      : moved;
    const auto change = inPlace ? DatabaseFileChange::WrittenOver : DatabaseFileChange::Replaced;
    QCOMPARE(env.dlg.texts(), QStringList{databaseFileMessage(change, database, savedIn)});
    QVERIFY(env.dlg.texts().first().contains(QDir::toNativeSeparators(savedIn)));
    QVERIFY(env.dlg.texts().first().contains(QStringLiteral("重新运行")));
    QVERIFY(env.dlg.previews.isEmpty());
    // Nothing reached the file the program still has open, wherever it now is (a file written
    // over is not the program's any more: what it reads there is no longer its own).
    if (!inPlace) {
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 充值记录")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='9001'")).toDouble(), 200.0);
    }
    // No page of the program's log is left under the name for a file there now or later; a log
    // kept from the file written over is set aside whole, never deleted.
    QCOMPARE(QFileInfo(database + QStringLiteral("-wal")).size(), 0);
    const QStringList aside = logsSetAside();
    QCOMPARE(aside.size(), inPlace ? 1 : 0);
    if (inPlace)
        QVERIFY(QFileInfo(QFileInfo(database).absolutePath() + QLatin1Char('/') + aside.first()).size() > 0);

    // A statement that writes on its own, outside a transaction, is refused the same way.
    QVERIFY_THROWS_EXCEPTION(SqlError, run(DM1->db(), QStringLiteral("delete from 会员信息")));
    if (!inPlace)
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 会员信息")).toInt(), 1);

    // Not even the closing writes into the file now under the name: it is sound and its own.
    env.stop();
    if (inPlace)
        QVERIFY(bytesOf(database) == otherBytes);
    if (what == QLatin1String("replaced") || inPlace)
        QCOMPARE(stateOf(database), QStringLiteral("ok 王五:500.0/0/0"));
    // The program's own rows went into its own file, or one kept beside the path when it has no
    // name left.
    if (what == QLatin1String("moved") || nameless)
        QCOMPARE(stateOf(savedIn), QStringLiteral("ok 李四:200.0/0/0"));
}

// Written over while the program only shows it, then the program closed: its log, written for the
// file as it was, never goes into the file as it is now.
void TestDatabaseFile::closingAfterAnOverwriteLeavesTheFile()
{
    TestEnv env;
    const QString database = databasePath();
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, env.path(QStringLiteral("database/other.db")), &otherBytes));
    QVERIFY(writeOver(database, otherBytes));
    env.stop();
    QVERIFY(bytesOf(database) == otherBytes);
    QCOMPARE(stateOf(database), QStringLiteral("ok 王五:500.0/0/0"));
}

void TestDatabaseFile::fileWithItsOwnBytesStaysTheProgramsOwn_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("touched") << QStringLiteral("touched");
    QTest::newRow("truncated to its own size") << QStringLiteral("truncated");
    QTest::newRow("its own bytes copied back") << QStringLiteral("copied back");
}

// Saves confirmed before the file's times changed are kept, and saves go on after it.
void TestDatabaseFile::fileWithItsOwnBytesStaysTheProgramsOwn()
{
    QFETCH(QString, what);
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    QVERIFY(QFileInfo(database + QStringLiteral("-wal")).size() > 0);

    // Another modification time, a second back, whatever else is done to the file.
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(database).constData(), &before), 0);
    if (what == QLatin1String("truncated")) {
        QVERIFY(::truncate(QFile::encodeName(database).constData(), before.st_size) == 0);
    } else if (what == QLatin1String("copied back")) {
        QVERIFY(writeOver(database, bytesOf(database)));
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec - 1, before.st_mtim.tv_nsec}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(database).constData(), times, 0), 0);

    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='9001'")).toDouble(), 500.0);
    QVERIFY(logsSetAside().isEmpty());
    // And the backups go on.
    const QString backup = env.path(QStringLiteral("backup/after.bak"));
    QString why;
    QVERIFY2(backupDatabase(DM1->db(), backup, &why), qPrintable(why));
    QCOMPARE(stateOf(backup), QStringLiteral("ok 李四:500.0/3/3"));
    env.stop();
    QCOMPARE(stateOf(database), QStringLiteral("ok 李四:500.0/3/3"));
}

// A file written over with bytes that differ only deep inside it, of the same size, is told from
// one that holds the digested bytes, down to the page; so is a file that grew.
void TestDatabaseFile::digestTellsOtherBytesAnywhere()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    auto digest = [&file] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        const FileDigest d = digestOf(fd, 4096);
        ::close(fd);
        return d;
    };
    QByteArray bytes(3 * (1 << 20) + 12345, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4096);
    writeFile(file, bytes);
    const FileDigest before = digest();
    QVERIFY(before.isValid());
    QCOMPARE(before.pages.size(), size_t(bytes.size() / 4096 + 1));
    QVERIFY(changedPages(before, digest()).empty());
    const qint64 last = bytes.size() / 4096;
    QByteArray changed = bytes;
    changed[changed.size() - 10] = char(changed[changed.size() - 10] + 1);
    writeFile(file, changed);
    QCOMPARE(changedPages(before, digest()), std::vector<qint64>{last});
    changed = bytes;
    changed[5000] = char(changed[5000] + 1);
    writeFile(file, changed);
    QCOMPARE(changedPages(before, digest()), std::vector<qint64>{1});
    writeFile(file, bytes + QByteArray(5000, '\0'));
    QCOMPARE(changedPages(before, digest()), (std::vector<qint64>{last, last + 1}));
    writeFile(file, bytes);
    QVERIFY(changedPages(before, digest()).empty());
}

// Another connection's checkpoint, then its write of a row, which goes on in the same log (a reader
// keeps SQLite from starting it over): the file holds the checkpointed pages, older than their
// latest frames in the log. The program's own bytes all the same; a page changed besides is not.
void TestDatabaseFile::checkpointBeforeAnotherWriteIsTheProgramsOwn()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 1);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(database);
        QVERIFY(reader.open());
        QVERIFY(reader.transaction());
        QCOMPARE(scalar(reader, QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 300.0);
        const QByteArray before = bytesOf(database);
        runOn(database, QStringLiteral("PRAGMA wal_checkpoint"));
        QVERIFY(bytesOf(database) != before);
        runOn(database, QStringLiteral("update 会员信息 set 联系电话 = '13900000000'"));
        reader.rollback();
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(logsSetAside().isEmpty());

    // The same checkpoint once more, with one byte of a page it did not write changed as well.
    waitForFileDigest(DM1->db());
    runOn(database, QStringLiteral("PRAGMA wal_checkpoint"));
    QByteArray bytes = bytesOf(database);
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    QVERIFY(writeOver(database, bytes));
    const QStringList shown = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().startsWith(refusalFirstLine(database, DatabaseFileChange::WrittenOver)));
    env.stop();
    QCOMPARE(bytesOf(database), bytes);
}

void TestDatabaseFile::backupOfAReplacedFileRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("noticed"); // a statement ran between the change and the backup
    QTest::newRow("replaced, right after") << QStringLiteral("replaced") << false;
    QTest::newRow("replaced, noticed") << QStringLiteral("replaced") << true;
    QTest::newRow("written over, right after") << QStringLiteral("written over") << false;
    QTest::newRow("written over, noticed") << QStringLiteral("written over") << true;
}

// The manual backup and the one at exit, of a file not the program's any more: refused, and an
// existing backup of that name is left as it was.
void TestDatabaseFile::backupOfAReplacedFileRefused()
{
    QFETCH(QString, what);
    QFETCH(bool, noticed);
    TestEnv env;
    const QString database = databasePath();
    const QString other = env.path(QStringLiteral("database/other.db"));
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, other, &otherBytes));
    const QString manual = env.path(QStringLiteral("backup/manual"));
    const QString atExit = env.path(QStringLiteral("backup/") + todayText() + QStringLiteral(".bak"));
    for (const QString &f : {QString(manual + QStringLiteral(".bak")), atExit})
        writeFile(f, "the day's good backup");

    if (what == QLatin1String("replaced"))
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);
    else
        QVERIFY(writeOver(database, otherBytes));
    if (noticed)
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 会员信息")).toInt(), 1);

    env.dlg.answers << manual << true;
    MAIN->backupItem->trigger();
    // The saves are in a copy kept beside the path, or in the log set aside.
    const bool replaced = what == QLatin1String("replaced");
    const QString savedIn = replaced ? keptCopies().value(0) : beside(logsSetAside().value(0));
    const QString refusal =
        databaseFileMessage(replaced ? DatabaseFileChange::Replaced : DatabaseFileChange::WrittenOver, database, savedIn);
    QVERIFY(QFileInfo(savedIn).isFile());
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("备份数据失败，请重试！!\n") + refusal);
    env.dlg.clear();
    env.dlg.answers << true;
    QVERIFY(MAIN->close());
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("备份数据失败，请重试！\n") + refusal);
    QVERIFY(!env.dlg.saw(QStringLiteral("退出系统前软件已经自动进行数据备份")));
    for (const QString &f : {QString(manual + QStringLiteral(".bak")), atExit})
        QCOMPARE(fileBytes(f), QByteArray("the day's good backup"));
    QVERIFY(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden).size() == 2);
}

void TestDatabaseFile::otherProgramsReadLeavesTheLog_data()
{
    QTest::addColumn<QStringList>("moment");
    QTest::newRow("opened") << QStringList{};
    // A save first, so the checkpoint has something to copy into the file.
    QTest::newRow("after its own checkpoint") << QStringList{QStringLiteral("recharge 9001 100"), QStringLiteral("checkpoint")};
    QTest::newRow("after its file was touched") << QStringList{QStringLiteral("touch")};
    QTest::newRow("after a backup") << QStringList{QStringLiteral("backup <folder>/backup/moment.bak")};
}

// The program holds its lock on the file whatever it did: another program that opens and closes
// the file then knows it is not the last one, and leaves the program's log alone. Without the lock
// it checkpoints the log and deletes it, and the program goes on writing a deleted file: confirmed
// saves are gone once the program is killed.
void TestDatabaseFile::otherProgramsReadLeavesTheLog()
{
    QFETCH(QStringList, moment);
    TestEnv env;
    const QString database = databasePath();
    runOn(database, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '张三', 200, 'pw')"));
    PeerProcess program;
    QVERIFY(program.start({QStringLiteral("program"), env.dir()}));
    int recharges = 0;
    for (QString command : moment) {
        command.replace(QLatin1String("<folder>"), env.dir());
        QVERIFY2(program.ask(command).startsWith(QLatin1String("ok")), qPrintable(command));
        recharges += command.startsWith(QLatin1String("recharge"));
    }

    QCOMPARE(sharedLockHolder(database), program.pid());
    QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));
    QString members;
    QVERIFY(otherProgram(database, {QStringLiteral("select count(*) from 会员信息")}, &members));
    QCOMPARE(members, QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(database + QStringLiteral("-wal")));

    for (int i = 0; i < 2; ++i)
        QCOMPARE(program.ask(QStringLiteral("recharge 9001 100")),
                 QStringLiteral("ok %1").arg(200 + 100 * ++recharges));
    program.kill();
    QCOMPARE(stateOf(database), QStringLiteral("ok 张三:%1.0/%2/%2").arg(200 + 100 * recharges).arg(recharges));
}

void TestDatabaseFile::otherProgramsCheckpointLeavesTheProgramSaving_data()
{
    const QString phone = QStringLiteral("update 会员信息 set 联系电话='13800000001' where 会员卡号='9001'");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("its checkpoint") << QStringList{phone, QStringLiteral("PRAGMA wal_checkpoint")};
    // One commit of some thousands of pages: SQLite checkpoints after a commit past a thousand.
    QTest::newRow("its commit past the auto-checkpoint")
        << QStringList{phone,
                       QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 地址, 密码)"
                                      " with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000)"
                                      " select 'P' || i, '访客', replace(hex(zeroblob(1000)), '00', '长'), 'pw' from n")};
}

// Another program writing the database and copying the shared log into the file (its checkpoint,
// by hand or by SQLite after a big commit) changes the file's bytes: that is no file written over,
// the program saves on, and what both confirmed is in the file once both have ended.
void TestDatabaseFile::otherProgramsCheckpointLeavesTheProgramSaving()
{
    QFETCH(QStringList, statements);
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    waitForFileDigest(DM1->db());

    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(database).constData(), &before), 0);
    QVERIFY(otherProgram(database, statements));
    // The other program's checkpoint did reach the file.
    QCOMPARE(::stat(QFile::encodeName(database).constData(), &after), 0);
    QVERIFY(after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec);

    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(logsSetAside().isEmpty());
    QVERIFY(otherProgram(database, {QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')")}));
    env.stop();
    QVERIFY(logsSetAside().isEmpty());
    QCOMPARE(valueIn(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(valueIn(database, QStringLiteral("select (select 联系电话 || ':' || 卡内金额 from 会员信息 where 会员卡号='9001')"
                                              " || '/' || (select count(*) from 充值记录) || '/' || (select count(*) from 收款记录)"
                                              " || '/' || (select 会员姓名 from 会员信息 where 会员卡号='9002')")),
             QStringLiteral("13800000001:500.0/3/3/赵六"));
}

// Other bytes of the same size written over the file, its modification time then set back to the
// nanosecond (as a copy keeping times does): still another file, the time of its change tells.
void TestDatabaseFile::otherBytesWithTheSameSizeAndTimeRefused()
{
    TestEnv env;
    const QString database = databasePath();
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, env.path(QStringLiteral("database/other.db")), &otherBytes));
    auto *w = openRecharge();
    QVERIFY(w);
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    waitForFileDigest(DM1->db());

    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(database).constData(), &before), 0);
    QCOMPARE(qint64(otherBytes.size()), qint64(before.st_size));
    QVERIFY(writeOver(database, otherBytes));
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(database).constData(), times, 0), 0);
    QCOMPARE(::stat(QFile::encodeName(database).constData(), &after), 0);
    QVERIFY(after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec);

    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(refusalFirstLine(database, DatabaseFileChange::WrittenOver)), qPrintable(texts.first()));
    QVERIFY(texts.first().contains(QStringLiteral("重新运行")));
    // The log, with the recharge confirmed before, set aside and named to the operator.
    const QStringList aside = logsSetAside();
    QCOMPARE(aside.size(), 1);
    QVERIFY(texts.first().contains(QDir::toNativeSeparators(QFileInfo(database).absolutePath() + QLatin1Char('/') + aside.first())));
    env.stop();
    QVERIFY(bytesOf(database) == otherBytes);
}

// Opening the database file whose mode is already the owner's alone leaves its change time as it
// is: a copy running on the file would have to look into its bytes, and one whose digest was being
// taken just then would count the file as written over.
void TestDatabaseFile::openingAgainLeavesTheChangeTimeAlone()
{
    TestEnv env;
    QVERIFY(env.start());
    struct stat before, after;
    QCOMPARE(::stat(QFile::encodeName(databasePath()).constData(), &before), 0);
    QCOMPARE(before.st_mode & 0777, mode_t(0600));
    {
        TDM1 other;
        QVERIFY(other.connectTo(databasePath()));
    }
    QCOMPARE(::stat(QFile::encodeName(databasePath()).constData(), &after), 0);
    QVERIFY(after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
}

void TestDatabaseFile::renamedFileKeptBesideTheDatabase_data()
{
    QTest::addColumn<bool>("renamedOver"); // false: deleted
    QTest::newRow("another file renamed over it") << true;
    QTest::newRow("deleted") << false;
}

// The program's file, which the path no longer names, is written whole with its log under a name of
// its own beside the database, so the saves confirmed in it are found again; the file now at the
// path is left as it is.
void TestDatabaseFile::renamedFileKeptBesideTheDatabase()
{
    QFETCH(bool, renamedOver);
    TestEnv env;
    const QString database = databasePath();
    const QString other = env.path(QStringLiteral("database/other.db"));
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, other, &otherBytes));
    auto *w = openRecharge();
    QVERIFY(w);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});

    if (renamedOver)
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);
    else
        QVERIFY(QFile::remove(database));
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(refusalFirstLine(database)), qPrintable(texts.first()));

    const QDir folder = QFileInfo(database).absoluteDir();
    const QStringList kept = folder.entryList(QDir::Files).filter(
        QRegularExpression(QStringLiteral("^database\\.db\\.kept-\\d{4}-\\d\\d-\\d\\d-\\d{6}(-\\d+)?$")));
    QCOMPARE(kept.size(), 1);
    const QString keptFile = folder.filePath(kept.first());
    QVERIFY2(texts.first().contains(QDir::toNativeSeparators(keptFile)), qPrintable(texts.first()));
    // For the owner alone, as the database is.
    QCOMPARE(QFileInfo(keptFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    env.stop();
    QCOMPARE(stateOf(keptFile), QStringLiteral("ok 李四:400.0/2/2"));
    if (renamedOver)
        QVERIFY(bytesOf(database) == otherBytes);
    else
        QVERIFY(!QFileInfo::exists(database));
}

// A snapshot's second name, then the first removed: the file is gone from the path though it still
// has a name. It is kept beside the path at once, and the message names only a file that is there.
void TestDatabaseFile::fileRemovedWithASecondNameKeptAndNamed()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    const QString snapshot = beside(QStringLiteral("snap.db"));
    QCOMPARE(::link(QFile::encodeName(database).constData(), QFile::encodeName(snapshot).constData()), 0);
    QVERIFY(QFile::remove(database));
    // Kept at once, with no statement of the program's: a crash now would lose nothing.
    QTRY_COMPARE_WITH_TIMEOUT(keptCopies().size(), 1, 5000);

    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(refusalFirstLine(database)), qPrintable(texts.first()));
    QVERIFY2(!texts.first().contains(QStringLiteral("(deleted)")), qPrintable(texts.first()));
    const QStringList kept = keptCopies();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(texts.first(), databaseFileMovedMessage(database, kept.first()));
    env.stop();
    QCOMPARE(stateOf(kept.first()), QStringLiteral("ok 李四:400.0/2/2"));
    QVERIFY(!QFileInfo::exists(database));
}

// The file touched without pause while the program reads it: when it opens after a crash (the
// confirmed saves still in the log), and after its own checkpoint. Every reading is interrupted;
// none counts as a write over the file: saves go on, none leaves the live database.
void TestDatabaseFile::interruptedReadingsTakeNothingAway()
{
    TestEnv env;
    const QString database = databasePath();
    runOn(database, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '张三', 200, 'pw')"));
    {
        PeerProcess crashed;
        QVERIFY(crashed.start({QStringLiteral("program"), env.dir()}));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(crashed.ask(QStringLiteral("recharge 9001 100")), QStringLiteral("ok %1").arg(200 + 100 * i));
        crashed.kill();
    }
    QVERIFY(QFileInfo(database + QStringLiteral("-wal")).size() > 0);

    PeerProcess program;
    {
        Toucher touching(database);
        QVERIFY(program.start({QStringLiteral("program"), env.dir()}));
        QCOMPARE(program.ask(QStringLiteral("recharge 9001 100")), QStringLiteral("ok 600"));
    }
    {
        Toucher touching(database);
        QCOMPARE(program.ask(QStringLiteral("checkpoint")).left(2), QStringLiteral("ok"));
        QCOMPARE(program.ask(QStringLiteral("recharge 9001 100")), QStringLiteral("ok 700"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    QCOMPARE(program.ask(QStringLiteral("recharge 9001 100")), QStringLiteral("ok 800"));
    QVERIFY(logsSetAside().isEmpty());
    program.kill();
    QCOMPARE(stateOf(database), QStringLiteral("ok 张三:800.0/6/6"));
}

// Another program checkpoints and writes again, so SQLite starts the log over; then a script of
// single-row inserts, SQLite checkpointing and starting the log over on its own as it goes. The
// program follows every frame and saves on; at the end every row of both is in the file.
void TestDatabaseFile::otherProgramsRestartsAndScriptsStopNoSave()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint"),
                                    QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')")}));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});

    QStringList script;
    for (int i = 0; i < 1500; ++i)
        script << QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 密码) values ('S%1', '访客', 'pw')").arg(i);
    QVERIFY(otherProgram(database, script));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(valueIn(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(valueIn(database, QStringLiteral("select (select 卡内金额 from 会员信息 where 会员卡号='9001') || '/' ||"
                                              " (select count(*) from 充值记录) || '/' || (select count(*) from 会员信息)")),
             QStringLiteral("600.0/4/1502"));
}

// Another program writes and empties the log at once (wal_checkpoint(TRUNCATE)): whether the
// program read those frames first is a matter of moments. Either it saves on, or it refuses saying
// the log was emptied, not that the file was replaced or written over, and sets nothing aside:
// SQLite copied every save into the file first.
void TestDatabaseFile::logEmptiedByAnotherProgramLosesNothing()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    QVERIFY(otherProgram(database, {QStringLiteral("update 会员信息 set 联系电话='13800000001' where 会员卡号='9001'"),
                                    QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")}));
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    const bool saved = texts == QStringList{kAskPrintRecharge};
    if (!saved)
        QCOMPARE(texts, QStringList{databaseFileMessage(DatabaseFileChange::LogNotFollowed, database)});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(valueIn(database, QStringLiteral("select (select 联系电话 || ':' || 卡内金额 from 会员信息 where 会员卡号='9001')"
                                              " || '/' || (select count(*) from 充值记录)")),
             saved ? QStringLiteral("13800000001:500.0/3") : QStringLiteral("13800000001:400.0/2"));
}

void TestDatabaseFile::olderCopyPutBackRefused_data()
{
    QTest::addColumn<bool>("acceptedFirst");
    // Copied after one save; two more; another program's checkpoint; the copy put back before the
    // program looks.
    QTest::newRow("after another program's checkpoint") << false;
    // The checkpoint stopped short at a reader, the copy made, the rest copied once the reader
    // ended, and the program looked at the file and took it before the copy came back.
    QTest::newRow("after a checkpoint the program took") << true;
}

// An older copy of the file put back over it holds less than SQLite copied into it: refused as a
// write over the file, whatever checkpoint came before, and every confirmed save is in the log set
// aside, which the message names.
void TestDatabaseFile::olderCopyPutBackRefused()
{
    QFETCH(bool, acceptedFirst);
    TestEnv env;
    const QString database = databasePath();
    const QString older = beside(QStringLiteral("older.db"));
    Tchongzhi *w = startWithRecharges(env, 1);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    // Copied by another process, as a person would: this one's own descriptor of the file, once
    // closed, would drop the locks the program's connection holds on it.
    if (!acceptedFirst)
        QVERIFY(copyOutside(database, older));
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(database);
        QVERIFY(reader.open());
        if (acceptedFirst) {
            QVERIFY(reader.transaction());
            QCOMPARE(scalar(reader, QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 300.0);
        }
        for (int i = 0; i < 2; ++i)
            QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
        QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint")}));
        if (acceptedFirst) {
            // Copied between the checkpoint that stopped at the reader and the one after it.
            QVERIFY(copyOutside(database, older));
            reader.rollback();
            QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint")}));
            QVERIFY(!sameBytesOutside(database, older));
            waitForFileDigest(DM1->db());
            QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 500.0);
        }
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QVERIFY(copyOutside(older, database));

    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts.first().startsWith(refusalFirstLine(database, DatabaseFileChange::WrittenOver)), qPrintable(texts.first()));
    const QStringList aside = logsSetAside();
    QCOMPARE(aside.size(), 1);
    QVERIFY(texts.first().contains(QDir::toNativeSeparators(beside(aside.first()))));
    env.stop();
    QVERIFY(bytesOf(database) == bytesOf(older));
    // The file put back and the log set aside hold every save confirmed.
    QCOMPARE(stateWithLog(database, beside(aside.first()), env.path(QStringLiteral("backup"))), QStringLiteral("ok 李四:500.0/3/3"));
}

void TestDatabaseFile::fileMovedInLeftToItself_data()
{
    QTest::addColumn<bool>("deletedFirst");
    QTest::newRow("moved over it") << false;
    QTest::newRow("deleted, then another put in its place") << true;
}

// Another database (in WAL mode, as the program's own) put at the path while the program is idle:
// the program's log leaves the path at once, so another program reading the path reads the new
// file alone and leaves it byte for byte. The program's own saves are kept beside the path.
void TestDatabaseFile::fileMovedInLeftToItself()
{
    QFETCH(bool, deletedFirst);
    TestEnv env;
    const QString database = databasePath();
    const QString other = env.path(QStringLiteral("database/other.db"));
    QVERIFY(QFile::copy(database, other));
    runOn(other, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '王五', 500, 'pw')"));
    QVERIFY(otherProgram(other, {QStringLiteral("PRAGMA journal_mode=WAL")}));
    const QByteArray otherBytes = bytesOf(other);
    runOn(database, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '张三', 200, 'pw')"));

    PeerProcess program;
    QVERIFY(program.start({QStringLiteral("program"), env.dir()}));
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(program.ask(QStringLiteral("recharge 9001 100")), QStringLiteral("ok %1").arg(200 + 100 * i));
    QVERIFY(QFileInfo(database + QStringLiteral("-wal")).size() > 0);
    if (deletedFirst)
        QVERIFY(QFile::remove(database));
    QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    QString names;
    QVERIFY(otherProgram(database, {QStringLiteral("select group_concat(会员姓名) from 会员信息")}, &names));
    QCOMPARE(names, QStringLiteral("王五"));
    QVERIFY(bytesOf(database) == otherBytes);

    const QString refused = program.ask(QStringLiteral("recharge 9001 100"));
    QVERIFY2(refused.startsWith(QStringLiteral("error ") + refusalFirstLine(database)), qPrintable(refused));
    program.kill();
    QVERIFY(bytesOf(database) == otherBytes);
    const QStringList kept = keptCopies();
    QCOMPARE(kept.size(), 1);
    QVERIFY2(refused.contains(QDir::toNativeSeparators(kept.first())), qPrintable(refused));
    QCOMPARE(stateOf(kept.first()), QStringLiteral("ok 张三:400.0/2/2"));
}

// The program's own checkpoint stops at the mark of another program's reader (a database browser
// showing a table): the pages it left for later hold their earlier versions, which SQLite put
// there. Saves go on, nothing is set aside, and the file at the path opens with every save.
void TestDatabaseFile::ownCheckpointStoppedAtAReaderStopsNoSave()
{
    TestEnv env;
    const QString database = databasePath();
    runOn(database, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '张三', 200, 'pw')"));
    PeerProcess program;
    QVERIFY(program.start({QStringLiteral("program"), env.dir()}));
    int balance = 200;
    auto recharged = [&] {
        balance += 100;
        return program.ask(QStringLiteral("recharge 9001 100")) == QStringLiteral("ok %1").arg(balance);
    };
    QVERIFY(recharged() && recharged());
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(database);
        QVERIFY(reader.open());
        QVERIFY(reader.transaction());
        QCOMPARE(scalar(reader, QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 400.0);
        QVERIFY(recharged() && recharged());
        // busy|frames in the log|frames copied: stopped short of the end.
        const QStringList row = program.ask(QStringLiteral("checkpoint")).mid(3).split(QLatin1Char('|'));
        QCOMPARE(row.size(), 3);
        QVERIFY2(row[2].toInt() > 0 && row[2].toInt() < row[1].toInt(), qPrintable(row.join(QLatin1Char('|'))));
        // Touched too, so the program reads the file as the checkpoint left it.
        QCOMPARE(program.ask(QStringLiteral("touch")), QStringLiteral("ok"));
        QVERIFY(recharged() && recharged());
        reader.rollback();
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    QVERIFY(recharged());
    QVERIFY(logsSetAside().isEmpty());
    program.kill();
    QCOMPARE(stateOf(database), QStringLiteral("ok 张三:900.0/7/7"));
}

// Another program's VACUUM and checkpoint on a slow disk: its sync of the file takes seconds after
// the checkpoint cut the file and before it records how far it got. Nothing is decided meanwhile:
// the save waits for the checkpoint and goes on, and every row of both is in the file.
void TestDatabaseFile::checkpointOnASlowDiskStopsNoSave()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startBesideBlobs(env);
    QVERIFY(w);

    QProcess slow;
    QProcessEnvironment slowDisk = QProcessEnvironment::systemEnvironment();
    slowDisk.insert(QStringLiteral("SALON_PEER_SLOW_SYNC_MS"), QStringLiteral("3000"));
    slow.setProcessEnvironment(slowDisk);
    slow.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    slow.start(QStringLiteral(SALON_PEER), {QStringLiteral("sql"), database, QStringLiteral("delete from peer_blob"),
                                            QStringLiteral("VACUUM"), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")});
    while (!slow.canReadLine())
        QVERIFY(slow.waitForReadyRead(30000));
    QCOMPARE(slow.readLine().trimmed(), QByteArray("syncing"));
    QVERIFY(QFileInfo(database).size() < 100 * 4096);
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(slow.waitForFinished(30000));
    QCOMPARE(slow.exitCode(), 0);
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(stateOf(database), QStringLiteral("ok 李四:600.0/4/4"));
    QCOMPARE(valueIn(database, QStringLiteral("select count(*) from peer_blob")), QStringLiteral("0"));
}

// Another program's checkpoint copies pages while the database is large, then its VACUUM shrinks
// it, all before the program looks: the pages beyond the new size are not the database's any more,
// whatever they hold. Saves go on, nothing is set aside.
void TestDatabaseFile::vacuumBeforeTheProgramLooksStopsNoSave()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startBesideBlobs(env);
    QVERIFY(w);
    pauseWatchThread(true);
    const bool staged = otherProgram(database, {QStringLiteral("update peer_blob set x = randomblob(4000)"),
                                                QStringLiteral("PRAGMA wal_checkpoint"), QStringLiteral("delete from peer_blob"),
                                                QStringLiteral("VACUUM")});
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    pauseWatchThread(false);
    QVERIFY(staged);
    QCOMPARE(texts, QStringList{kAskPrintRecharge});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(stateOf(database), QStringLiteral("ok 李四:500.0/3/3"));
    QCOMPARE(valueIn(database, QStringLiteral("select count(*) from peer_blob")), QStringLiteral("0"));
}

// Another program writes frames the program never read, checkpoints, and starts the log over with
// a transaction big enough to spill, which rewrites its frames in place: the new log's proven
// frames stop early, but its salts reach past the old log's last frame read. The restart cannot be
// proven followed, so the refusal says the log could not be followed, and sets nothing aside.
void TestDatabaseFile::restartOverASpilledTransactionNotTakenForFollowed()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 2);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    pauseWatchThread(true);
    const bool staged = otherProgram(
        database, {QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')"),
                   QStringLiteral("PRAGMA wal_checkpoint(RESTART)"), QStringLiteral("PRAGMA cache_size=10"),
                   QStringLiteral("BEGIN"), kBlobs[0], kBlobs[1], QStringLiteral("update peer_blob set x = randomblob(4000)")});
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    pauseWatchThread(false);
    QVERIFY(staged);
    QCOMPARE(texts, QStringList{databaseFileMessage(DatabaseFileChange::LogNotFollowed, database)});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(valueIn(database, QStringLiteral("select group_concat(会员姓名 || ':' || 卡内金额) from 会员信息")),
             QStringLiteral("李四:400.0,赵六:50.0"));
}

void TestDatabaseFile::logOrIndexRemovedLosesNothing_data()
{
    QTest::addColumn<QString>("gone");
    QTest::addColumn<bool>("moved");
    QTest::newRow("log removed") << QStringLiteral("-wal") << false;
    QTest::newRow("log moved away") << QStringLiteral("-wal") << true;
    QTest::newRow("index removed, then another program writes") << QStringLiteral("-shm") << false;
}

// The log or its index removed or moved from under the idle program: the saves already confirmed
// reach the file (or stay in the log at the path, where the next program to open it reads them),
// and saves stop before one writes into a log or an index nobody else finds. Another program's row
// written meanwhile stays too, also after a crash.
void TestDatabaseFile::logOrIndexRemovedLosesNothing()
{
    QFETCH(QString, gone);
    QFETCH(bool, moved);
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithRecharges(env, 1);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    const QString file = database + gone;
    if (moved)
        QVERIFY(std::rename(QFile::encodeName(file).constData(), QFile::encodeName(env.path(QStringLiteral("moved"))).constData()) == 0);
    else
        QVERIFY(QFile::remove(file));
    const bool otherWrites = gone == QLatin1String("-shm");
    if (otherWrites)
        QVERIFY(otherProgram(database, {QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')")}));
    else // the saves reach the file at once, without waiting for the next one
        QTRY_COMPARE_WITH_TIMEOUT(stateAfterCrash(env.path(QStringLiteral("backup"))), QStringLiteral("ok 李四:300.0/1/1"), 5000);

    // The card's look-up is refused as the save is: no value is read through such a log or index.
    const QString refusal = databaseFileMessage(DatabaseFileChange::LogRemoved, database, database);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), lookUpRefused(refusal));
        QVERIFY_THROWS_EXCEPTION(SqlError, env.exec(QStringLiteral("update 会员信息 set 卡内金额 = 卡内金额 + 100")));
    }
    QCOMPARE(stateAfterCrash(env.path(QStringLiteral("backup"))), otherWrites ? QStringLiteral("ok 李四:300.0,赵六:50.0/1/1")
                                                                              : QStringLiteral("ok 李四:300.0/1/1"));
    QVERIFY(logsSetAside().isEmpty());
}

void TestDatabaseFile::logOrIndexWrittenInPlaceStopsSaves_data()
{
    QTest::addColumn<QStringList>("putBack"); // what of an older copy goes back (none: the log cut)
    QTest::addColumn<QString>("after");       // the database at the path, after a crash as after the exit
    QTest::newRow("log cut to nothing") << QStringList() << QStringLiteral("ok 李四:200.0/0/0");
    QTest::newRow("older file and log put back") << QStringList{QString(), QStringLiteral("-wal")}
                                                 << QStringLiteral("ok 李四:300.0/1/1");
    QTest::newRow("older file, log and index put back")
        << QStringList{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")} << QStringLiteral("ok 李四:300.0/1/1");
    QTest::newRow("older index put back") << QStringList{QStringLiteral("-shm")} << QStringLiteral("ok 李四:500.0/3/3");
}

// Bytes written in place into the log or its index by a program that is not SQLite (the log cut to
// nothing, a copy of the folder put back with cp): reads and saves stop before one goes into a log
// that cannot be read back, so no save is confirmed that a crash would lose, the file at the path
// opens after the exit as the other program left it, and the saves still in the program's own log
// are kept beside it.
void TestDatabaseFile::logOrIndexWrittenInPlaceStopsSaves()
{
    QFETCH(QStringList, putBack);
    QFETCH(QString, after);
    TestEnv env;
    const QString database = databasePath();
    const QString older = env.path(QStringLiteral("older.db"));
    Tchongzhi *w = startWithMemberInFile(env, 1);
    QVERIFY(w);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QVERIFY(copyOutside(database + suffix, older + suffix));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    waitForFileDigest(DM1->db());

    pauseWatchThread(true);
    if (putBack.isEmpty())
        QVERIFY(outside(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("0"), database + QStringLiteral("-wal")}));
    for (const QString &suffix : putBack)
        QVERIFY(copyOutside(older + suffix, database + suffix));
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    pauseWatchThread(false);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts, lookUpRefused(texts[0]));
    QVERIFY2(texts[0].startsWith(refusalFirstLine(database, DatabaseFileChange::LogWrittenOver)), qPrintable(texts[0]));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), texts);
    QVERIFY_THROWS_EXCEPTION(SqlError, env.exec(QStringLiteral("update 会员信息 set 卡内金额 = 卡内金额 + 100")));
    QCOMPARE(stateAfterCrash(env.path(QStringLiteral("backup"))), after);
    if (putBack == QStringList{QStringLiteral("-shm")}) {
        // The log is whole: every save is kept from it, and named.
        const QStringList kept = keptCopies();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(texts[0], databaseFileMessage(DatabaseFileChange::LogWrittenOver, database, kept.first()));
        QCOMPARE(stateOf(kept.first()), after);
    }
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(stateOf(database), after);
}

void TestDatabaseFile::checkpointedPageZeroedOrCutRefused_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("page zeroed") << false;
    QTest::newRow("file cut at the page") << true;
}

// After another program's checkpoint copied the program's save into the file, a program that is
// not SQLite zeroes the page or cuts the file there: SQLite leaves a zero page only until it
// copies the page's latest frame, so this is a write over the file. Saves stop, and the log set
// aside holds the save together with the file as the checkpoint left it.
void TestDatabaseFile::checkpointedPageZeroedOrCutRefused()
{
    QFETCH(bool, cut);
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithMemberInFile(env, 1);
    QVERIFY(w);
    // A member whose address takes pages the file did not have: the save ends the file.
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码, 地址) values ('9002', '王五', 0, 'pw', ?)"),
             {QString(6000, QLatin1Char('x'))});
    const QString before = env.path(QStringLiteral("before.db"));
    const QString checkpointed = env.path(QStringLiteral("checkpointed.db"));
    QVERIFY(copyOutside(database, before));
    QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint")}));
    QVERIFY(copyOutside(database, checkpointed));
    waitForFileDigest(DM1->db());
    FileDigest was, is;
    was.pageSize = is.pageSize = 4096;
    {
        const QByteArray a = bytesOf(before), b = bytesOf(checkpointed);
        for (qint64 at = 0; at < b.size(); at += 4096) {
            was.pages.push_back(qHashBits(a.constData() + at, size_t(std::min<qint64>(4096, std::max<qint64>(0, a.size() - at)))));
            is.pages.push_back(qHashBits(b.constData() + at, 4096));
        }
    }
    const std::vector<qint64> changed = changedPages(was, is);
    QVERIFY(!changed.empty());
    const QString page = QString::number(changed.back());
    // Cut by its last page alone, which the save wrote.
    QCOMPARE(changed.back(), qint64(is.pages.size()) - 1);
    if (cut)
        QVERIFY(outside(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(changed.back() * 4096), database}));
    else
        QVERIFY(outside(QStringLiteral("dd"), {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + database, QStringLiteral("bs=4096"),
                                               QStringLiteral("seek=") + page, QStringLiteral("count=1"), QStringLiteral("conv=notrunc"),
                                               QStringLiteral("status=none")}));

    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    QCOMPARE(texts.size(), 1);
    QVERIFY2(texts[0].startsWith(refusalFirstLine(database, DatabaseFileChange::WrittenOver)), qPrintable(texts[0]));
    const QStringList aside = logsSetAside();
    QCOMPARE(aside.size(), 1);
    QVERIFY(texts[0].contains(QDir::toNativeSeparators(beside(aside.first()))));
    env.stop();
    QCOMPARE(stateWithLog(checkpointed, beside(aside.first()), env.path(QStringLiteral("backup"))), QStringLiteral("ok 李四:300.0,王五:0.0/1/1"));
}

// Another program that keeps its log short (journal_size_limit) writes, checkpoints and writes
// again while the program looks away: SQLite starts the log over and cuts it at that commit,
// exactly where the program's reading of the old log ended. That end proves nothing (frames were
// cut with it): the file, which only SQLite wrote, is never taken for one written over, and
// nothing is set aside; every row of both is in the file at the end.
void TestDatabaseFile::logCutBySizeLimitNeverWrittenOver()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithMemberInFile(env, 2);
    QVERIFY(w);
    waitForFileDigest(DM1->db());
    const qint64 read = QFileInfo(database + QStringLiteral("-wal")).size();
    QVERIFY(read > 32);
    pauseWatchThread(true);
    const bool staged = otherProgram(
        database, {QStringLiteral("PRAGMA journal_size_limit=%1").arg(read),
                   QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')"),
                   QStringLiteral("PRAGMA wal_checkpoint"),
                   QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9003', '钱七', 70, 'pw')")});
    const qint64 cutTo = QFileInfo(database + QStringLiteral("-wal")).size();
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    pauseWatchThread(false);
    QVERIFY(staged);
    QCOMPARE(cutTo, read);
    const bool saved = texts == QStringList{kAskPrintRecharge};
    if (!saved)
        QCOMPARE(texts, QStringList{databaseFileMessage(DatabaseFileChange::LogNotFollowed, database)});
    QVERIFY(logsSetAside().isEmpty());
    env.stop();
    QCOMPARE(valueIn(database, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(valueIn(database, QStringLiteral("select group_concat(会员姓名 || ':' || 卡内金额) from 会员信息")),
             saved ? QStringLiteral("李四:500.0,赵六:50.0,钱七:70.0") : QStringLiteral("李四:400.0,赵六:50.0,钱七:70.0"));
}

// The log removed while the program is busy, its saves copied into the file by another program's
// checkpoint, and another program writes before the program looks: SQLite starts a log of its own
// at the path, which the shared index now counts. Nothing is read through that index: the program
// keeps the database beside the path from the file and the log it has open, reads stop with the
// same message as saves, and the file and the other program's log at the path hold every save and
// the other program's row, also after a crash.
void TestDatabaseFile::logRemovedThenWrittenKeepsEverySave()
{
    TestEnv env;
    const QString database = databasePath();
    Tchongzhi *w = startWithMemberInFile(env, 10);
    QVERIFY(w);
    QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint")}));
    waitForFileDigest(DM1->db());
    pauseWatchThread(true);
    QVERIFY(QFile::remove(database + QStringLiteral("-wal")));
    const bool wrote = otherProgram(database, {QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9002', '赵六', 50, 'pw')")});
    const QStringList texts = recharge(env, w, QStringLiteral("9001"), QStringLiteral("100"));
    pauseWatchThread(false);
    QVERIFY(wrote);
    const QStringList kept = keptCopies();
    QCOMPARE(kept.size(), 1);
    const QString refusal = databaseFileMessage(DatabaseFileChange::LogRemoved, database, kept.first());
    QCOMPARE(texts, lookUpRefused(refusal));
    QVERIFY_THROWS_EXCEPTION(SqlError, env.scalar(QStringLiteral("select 卡内金额 from 会员信息")));
    QCOMPARE(stateOf(kept.first()), QStringLiteral("ok 李四:1200.0/10/10"));
    const QString all = QStringLiteral("ok 李四:1200.0,赵六:50.0/10/10");
    QCOMPARE(stateAfterCrash(env.path(QStringLiteral("backup"))), all);
    env.stop();
    QCOMPARE(stateOf(database), all);
}

// The program closed while another program still copies an older copy over the file, slowly, and
// something touches the file without pause all the while: no reading at the closing is whole, so nothing proves
// the file the program's own and SQLite copies nothing into it. The copy is left whole, and the log
// set aside holds every confirmed save together with that copy.
void TestDatabaseFile::closingWhileAnotherProgramCopiesLeavesItsCopy()
{
    TestEnv env;
    const QString database = databasePath();
    const QString older = env.path(QStringLiteral("older.db"));
    Tchongzhi *w = startWithMemberInFile(env, 0);
    QVERIFY(w);
    QVERIFY(copyOutside(database, older));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    QVERIFY(otherProgram(database, {QStringLiteral("PRAGMA wal_checkpoint")}));
    QCOMPARE(recharge(env, w, QStringLiteral("9001"), QStringLiteral("100")), QStringList{kAskPrintRecharge});
    waitForFileDigest(DM1->db());

    QProcess copying;
    copying.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copying.start(QStringLiteral(SALON_PEER), {QStringLiteral("slowcopy"), older, database, QStringLiteral("50")});
    while (!copying.canReadLine())
        QVERIFY(copying.waitForReadyRead(30000));
    QCOMPARE(copying.readLine().trimmed(), QByteArray("copying"));
    {
        Toucher touching(database, std::chrono::microseconds(0));
        env.stop();
    }
    QVERIFY(copying.waitForFinished(30000));
    QCOMPARE(copying.readAllStandardOutput().trimmed(), QByteArray("copied"));
    QVERIFY(bytesOf(database) == bytesOf(older));
    const QStringList aside = logsSetAside();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(stateWithLog(older, beside(aside.first()), env.path(QStringLiteral("backup"))), QStringLiteral("ok 李四:400.0/2/2"));
}

QTEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
