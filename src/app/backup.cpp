#include "app/backup.h"

#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/safefile.h"
#include "common/sql.h"
#include "data/schema.h"
#include "data/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {
namespace {

// A temporary copy and whatever SQLite may have made beside it while writing it.
void removeTemp(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A copy that has not been written to for this long belongs to no running backup.
constexpr int kStaleAfterSeconds = 600;

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// A file's device and inode, to tell whether a path still names it, or names a file under another
// name; by stat, so nothing of the file is opened.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists() const { return device != 0 || inode != 0; }
    bool operator==(const FileId &) const = default;
};

FileId idOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

// Whether this process has the file open: each descriptor's fstat, none opened or closed. The
// program's database file renamed away is still the one SQLite holds its locks on.
bool openHere(const FileId &file)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        struct stat st {};
        if (end != e->d_name && *end == '\0' && fd != ::dirfd(dir) && ::fstat(int(fd), &st) == 0
            && FileId{st.st_dev, st.st_ino} == file) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether two paths name the same entry of the same folder, the file there or not: the folder's
// path cleaned, and the folder itself through any symbolic link.
bool samePlace(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    if (QDir::cleanPath(x.absoluteFilePath()) == QDir::cleanPath(y.absoluteFilePath()))
        return true;
    if (x.fileName() != y.fileName())
        return false;
    const QString folder = QFileInfo(x.absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && folder == QFileInfo(y.absolutePath()).canonicalFilePath();
}

// Runs work on a thread of its own while progress, told that all pages are done, keeps the window
// repainting; false when progress asked to stop meanwhile. Where no progress was told (a small
// copy, no dialog), work runs here.
bool whileTelling(const CopyProgress &progress, qint64 pages, const std::function<void()> &work)
{
    if (!progress || pages < 0) {
        work();
        return true;
    }
    std::future<void> running = std::async(std::launch::async, work);
    bool goOn = true;
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        goOn = progress(pages, pages) && goOn;
    running.get();
    return goOn;
}

// Removes a temporary copy, and whatever SQLite may have made beside it, on a thread of its own
// while progress is told that all pages are done, so the window answers: a big file's blocks take
// the disk a while to free. Where no progress was told, here.
void removeTempsAside(const CopyProgress &progress, qint64 pages, const QStringList &paths)
{
    whileTelling(progress, pages, [paths] {
        for (const QString &path : paths)
            removeTemp(path);
    });
}

// Work done on a thread of its own, on a connection of its own: how far it has got, in units of
// total, and the operator's 取消, which also interrupts the statement running.
class AsideWork {
public:
    std::atomic<qint64> done{0};
    qint64 total = 1;

    bool stopped() const { return m_stop.load(); }
    // While a long statement runs, each thousand steps of SQLite's machine count units of done, up
    // to cap; 0 units: none.
    void countTicks(qint64 units, qint64 cap)
    {
        m_tickCap = cap;
        m_tickUnits = units;
    }
    void stop()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        if (m_handle)
            sqlite3_interrupt(m_handle);
    }
    // The connection the work runs its statements on, until release.
    void hold(const QSqlDatabase &db)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_handle = sqliteHandle(db);
        if (m_handle)
            sqlite3_progress_handler(m_handle, 1000, &tick, this);
    }
    void release()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
        m_handle = nullptr;
    }
    // Between steps: stops the work once asked to.
    void goOnOrThrow() const
    {
        if (stopped())
            throw SqlError(kCopyStopped);
    }

private:
    static int tick(void *work)
    {
        auto *w = static_cast<AsideWork *>(work);
        if (const qint64 units = w->m_tickUnits)
            w->done = std::min(w->done + units, w->m_tickCap.load());
        return w->stopped() ? 1 : 0;
    }
    std::atomic<qint64> m_tickUnits{0}, m_tickCap{0};
    std::mutex m_mutex;
    sqlite3 *m_handle = nullptr;
    std::atomic<bool> m_stop{false};
};

// Runs work on a thread of its own while this thread tells progress how far it has got every
// 20 ms, so the window repaints; 取消 asks it to stop. Without progress it runs here.
void runAside(AsideWork &w, const CopyProgress &progress, const std::function<void()> &work)
{
    if (!progress) {
        work();
        return;
    }
    std::future<void> running = std::async(std::launch::async, work);
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (!progress(std::min(w.done.load(), w.total), w.total) && !w.stopped())
            w.stop();
    running.get();
}

qint64 sizeOf(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

// An empty file beside target under a name of its own; VACUUM INTO accepts an empty file.
// Empty, with the reason in *error, when the folder takes no file.
QString makeTempBeside(const QString &target, const QString &prefix, QString *error)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("文件夹“%1”不存在").arg(native(dir));
        return QString();
    }
    QTemporaryFile tmp(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        if (error)
            *error = QStringLiteral("无法在文件夹“%1”中写入：%2").arg(native(dir), tmp.errorString());
        return QString();
    }
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

// The schema objects of one schema of a connection ("main" or "backup") by kind: name -> its CREATE
// statement with the blanks folded. Left out are only what SQLite makes by itself: its
// sqlite_sequence and sqlite_stat tables, and the indexes of UNIQUE constraints, which have no
// statement. Anything else counts under its kind whatever its name, sqlite_ or not.
struct Schema {
    QMap<QString, QString> tables, indexes, triggers, views, others;
};

Schema schemaOf(const QSqlDatabase &db, const QString &schema)
{
    static const QRegularExpression statTable(QStringLiteral("^sqlite_stat[0-9]$"));
    Schema s;
    QSqlQuery q = run(db, QStringLiteral("select type, name, sql from %1.sqlite_master").arg(schema));
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString sql = q.value(2).toString().simplified();
        if (type == QLatin1String("table")) {
            if (name != QLatin1String("sqlite_sequence") && !statTable.match(name).hasMatch())
                s.tables.insert(name, sql);
        } else if (type == QLatin1String("index")) {
            if (!q.value(2).isNull() || !name.startsWith(QLatin1String("sqlite_autoindex_")))
                s.indexes.insert(name, sql);
        } else if (type == QLatin1String("trigger")) {
            s.triggers.insert(name, sql);
        } else if (type == QLatin1String("view")) {
            s.views.insert(name, sql);
        } else {
            s.others.insert(name, type);
        }
    }
    return s;
}

// A table's columns.
QStringList columnsOf(const QSqlDatabase &db, const QString &table, const QString &schema)
{
    QStringList cols;
    QSqlQuery q = run(db, QStringLiteral("select name from pragma_table_info(?, ?)"), {table, schema});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Why a money, quantity or number column of the backup's table cannot be taken, or empty. Refused
// are a text or an infinity, which is greater than any amount and so would pass every balance test
// (the program itself only writes numbers or nothing there), and in a REAL column (money, points,
// quantities, discounts) a value of more than 12 integer digits, which no salon's figure reaches
// and the footers' sums cannot carry. One pass over the table.
QString badNumberIn(const QSqlDatabase &db, const QString &table)
{
    QStringList cases, any, reasons;
    QSqlQuery q = run(db, QStringLiteral("select name, type from pragma_table_info(?, 'main') where type in ('REAL', 'INTEGER')"),
                      {table});
    while (q.next()) {
        const QString name = q.value(0).toString(), column = quoted(name);
        auto add = [&](const QString &bad, const QString &why) {
            cases << QStringLiteral("when %1 then %2").arg(bad).arg(reasons.size());
            any << bad;
            reasons << QStringLiteral("表“%1”的“%2”中%3").arg(table, name, why);
        };
        add(QStringLiteral("(typeof(%1) in ('text', 'blob') or (typeof(%1) = 'real' and abs(%1) >= 9e999))").arg(column),
            QStringLiteral("有不是有效数字的值"));
        if (q.value(1).toString() == QLatin1String("REAL"))
            add(QStringLiteral("(typeof(%1) in ('integer', 'real') and abs(%1) >= 1e12)").arg(column),
                QStringLiteral("有整数部分超过12位的数值"));
    }
    if (any.isEmpty())
        return {};
    const QVariant found = scalar(db, QStringLiteral("select case %1 end from backup.%2 where %3 limit 1")
                                          .arg(cases.join(QLatin1Char(' ')), quoted(table), any.join(QStringLiteral(" or "))));
    return found.isValid() ? reasons.value(found.toInt()) : QString();
}

// A backup is taken only when its schema is the program's own: the same tables with the same
// statements (columns, types, defaults, constraints), no trigger, no view, and no index that the
// program does not make. A backup made before an index was added lacks it and is still taken.
// The backup is attached to db as "backup"; the program's schema is db's own.
bool checkCandidate(const QSqlDatabase &db, QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A damaged file fails on its way through the check: that is a refusal too.
    try {
        {
            QSqlQuery q = run(db, QStringLiteral("PRAGMA backup.integrity_check"));
            if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                return refuse(QStringLiteral("完整性检查未通过：%1")
                                  .arg(q.value(0).toString().section(QLatin1Char('\n'), 0, 0).left(200)));
        }
        const QString main = QStringLiteral("main"), backup = QStringLiteral("backup");
        const Schema ours = schemaOf(db, main);
        const Schema theirs = schemaOf(db, backup);
        if (!theirs.triggers.isEmpty())
            return refuse(QStringLiteral("含有触发器“%1”").arg(theirs.triggers.firstKey()));
        if (!theirs.views.isEmpty())
            return refuse(QStringLiteral("含有视图“%1”").arg(theirs.views.firstKey()));
        if (!theirs.others.isEmpty())
            return refuse(QStringLiteral("含有“%1”").arg(theirs.others.firstKey()));
        for (auto it = ours.tables.cbegin(); it != ours.tables.cend(); ++it) {
            if (!theirs.tables.contains(it.key()))
                return refuse(QStringLiteral("缺少表“%1”").arg(it.key()));
            if (theirs.tables.value(it.key()) == it.value())
                continue;
            const QStringList cols = columnsOf(db, it.key(), backup);
            for (const QString &c : columnsOf(db, it.key(), main))
                if (!cols.contains(c))
                    return refuse(QStringLiteral("表“%1”缺少列“%2”").arg(it.key(), c));
            return refuse(QStringLiteral("表“%1”的结构与本系统的不同").arg(it.key()));
        }
        for (auto it = theirs.tables.cbegin(); it != theirs.tables.cend(); ++it)
            if (!ours.tables.contains(it.key()))
                return refuse(QStringLiteral("多出表“%1”").arg(it.key()));
        for (auto it = theirs.indexes.cbegin(); it != theirs.indexes.cend(); ++it)
            if (ours.indexes.value(it.key()) != it.value())
                return refuse(QStringLiteral("索引“%1”与本系统的不同").arg(it.key()));
        for (const QString &table : ours.tables.keys()) {
            const QString why = badNumberIn(db, table);
            if (!why.isEmpty())
                return refuse(why);
        }
        // Without the administrator nobody could log in after the restart.
        if (scalar(db, QStringLiteral("select count(*) from backup.操作员 where 操作员 = ?"), {kAdministrator}).toInt() == 0)
            return refuse(QStringLiteral("其中没有系统管理员“0001”，恢复后将无人能够登录"));
    } catch (const SqlError &e) {
        return refuse(e.text());
    }
    return true;
}

// Connections made off the window's thread get names of their own.
std::atomic<int> connectionCounter{0};

// The shares of the whole in a restore's or an initialisation's progress, per byte of the file
// they go through, about as long as each takes: the chosen file copied, checked and its rows
// copied; the program's database kept, and emptied.
constexpr qint64 kCopyShare = 1, kCheckShare = 20, kRowsShare = 20, kKeepShare = 2, kEmptyShare = 4;
// Below this much, work is done before a dialog would show, so none is asked for (the kept
// copy's own steps are of this size too).
constexpr qint64 kStepBytes = 4 * 1024 * 1024;

// The files SQLite reads as the database at a path: the file, and its log or journal if any.
const char *const kReadAsOne[] = {"", "-wal", "-journal"};

enum class Staged { Made, Refused, Failed };

// Copies source, with its log or journal, to copy and the same names beside it, telling w of each
// step. Nothing is written beside source. A file that cannot be read is refused.
Staged copySource(const QString &source, const QString &copy, AsideWork &w, QString *why)
{
    QByteArray buffer(kStepBytes, Qt::Uninitialized);
    for (const char *suffix : kReadAsOne) {
        const QString from = source + QLatin1String(suffix);
        if (*suffix && !QFileInfo(from).isFile())
            continue;
        QFile in(from), out(copy + QLatin1String(suffix));
        if (!in.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("无法读取“%1”：%2").arg(native(from), in.errorString());
            return Staged::Refused;
        }
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *why = QStringLiteral("无法写入“%1”：%2").arg(native(out.fileName()), out.errorString());
            return Staged::Failed;
        }
        for (;;) {
            if (w.stopped())
                return Staged::Failed;
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0) {
                *why = QStringLiteral("无法读取“%1”：%2").arg(native(from), in.errorString());
                return Staged::Refused;
            }
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n) {
                *why = QStringLiteral("无法写入“%1”：%2").arg(native(out.fileName()), out.errorString());
                return Staged::Failed;
            }
            w.done += n * kCopyShare;
        }
        if (!out.flush()) {
            *why = QStringLiteral("无法写入“%1”：%2").arg(native(out.fileName()), out.errorString());
            return Staged::Failed;
        }
    }
    return Staged::Made;
}

// Whether SQLite reads source on its own, read-only, with nothing written beside it: a file in
// rollback mode with no log or journal beside it (the program's own backups), or no database at all
// (refused as it reads). A file in WAL mode would have its log's index made beside it, and its
// log, or a journal, read with it.
bool readsOnItsOwn(const QString &source)
{
    for (const char *suffix : kReadAsOne)
        if (*suffix && QFileInfo::exists(source + QLatin1String(suffix)))
            return false;
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray header = f.read(20);
    return header.size() < 20 || !header.startsWith("SQLite format 3") || (header[18] == 1 && header[19] == 1);
}

// Attaches the chosen file, or its copy, to db and, when it is a sound database of this program's,
// copies the rows of every table of db's schema from it, a number of rows a step so w can tell how
// far it got and stop it. The chosen file itself is attached read-only; a copy is ours: SQLite
// may build its log's index beside it, or roll back a journal that came along.
Staged copyRows(const QSqlDatabase &db, const QString &file, bool ours, AsideWork &w, qint64 sourceBytes, QString *why)
{
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded)
                        + (ours ? QString() : QStringLiteral("?mode=ro"));
    try {
        run(db, QStringLiteral("ATTACH DATABASE ? AS backup"), {uri});
    } catch (const SqlError &e) {
        if (why)
            *why = e.text();
        return Staged::Refused;
    }
    Staged result = Staged::Refused;
    {
        // One read of the chosen file: the rows copied are those of the schema checked.
        Transaction t(db);
        // The check goes through every page about once, a tick of progress each.
        const qint64 checkFrom = w.done, checkUnits = sourceBytes * kCheckShare;
        w.countTicks(checkUnits / std::max<qint64>(1, sourceBytes / 4096), checkFrom + checkUnits);
        const bool sound = checkCandidate(db, why);
        w.countTicks(0, 0);
        w.goOnOrThrow();
        w.done = checkFrom + checkUnits;
        if (sound) {
            const QString main = QStringLiteral("main");
            const QStringList tables = schemaOf(db, main).tables.keys();
            qint64 rows = 0, rowsDone = 0;
            for (const QString &table : tables)
                rows += scalar(db, QStringLiteral("select count(*) from backup.%1").arg(quoted(table))).toLongLong();
            const qint64 rowsFrom = w.done, rowsUnits = sourceBytes * kRowsShare;
            constexpr int kRowsPerStep = 50000;
            for (const QString &table : tables) {
                QStringList cols;
                for (const QString &c : columnsOf(db, table, main))
                    cols << quoted(c);
                // The starter rows of the schema (settings, administrator) give way to the file's.
                run(db, QStringLiteral("delete from main.%1").arg(quoted(table)));
                // Rowids too: lists keep their order by them. In rowid order, each step from where
                // the last one ended (main's last rowid, as main was emptied), read apart: a select
                // that reads the table it fills is written to a temporary table first.
                const QString list = QStringLiteral("rowid, ") + cols.join(QStringLiteral(", "));
                const QString insert = QStringLiteral("insert into main.%1(%2) select %2 from backup.%1 %3 order by rowid limit %4")
                                           .arg(quoted(table), list);
                const QString first = insert.arg(QString()).arg(kRowsPerStep);
                const QString next = insert.arg(QStringLiteral("where rowid > ?")).arg(kRowsPerStep);
                const QString last = QStringLiteral("select max(rowid) from main.%1").arg(quoted(table));
                for (int copied = run(db, first).numRowsAffected(); copied > 0;
                     copied = run(db, next, {scalar(db, last)}).numRowsAffected()) {
                    rowsDone += copied;
                    w.done = rowsFrom + (rows > 0 ? rowsUnits * std::min(rowsDone, rows) / rows : 0);
                    w.goOnOrThrow();
                    if (copied < kRowsPerStep)
                        break;
                }
            }
            w.goOnOrThrow();
            t.commit();
            result = Staged::Made;
        }
    }
    run(db, QStringLiteral("DETACH DATABASE backup"));
    return result;
}

// Makes at path (an empty file) a fresh database of the program's schema and copies into it the
// rows of the database in source, so nothing of source's own schema comes along, and syncs it.
// source is read where it is when it reads on its own, else through a copy beside path, removed
// after. Refused, the reason in why, when source is not a sound database of this program's. Runs
// on the thread that calls it (the connection is made and dropped there); w tells how far it got
// and stops it (Failed then).
Staged stageRestore(const QString &path, const QString &source, bool viaCopy, AsideWork &w, qint64 sourceBytes,
                    QString *why)
{
    QString copy;
    Staged result = Staged::Made;
    if (viaCopy) {
        copy = makeTempBeside(path, QStringLiteral(".restore-"), why);
        if (copy.isEmpty())
            return Staged::Failed;
        result = copySource(source, copy, w, why);
    }
    if (result == Staged::Made) {
        const QString name = QStringLiteral("restore_stage_%1").arg(++connectionCounter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            // URI names, for the read-only attachment of the chosen file.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            try {
                if (!db.open())
                    throw SqlError(db.lastError().text());
                w.hold(db);
                // A file of our own making, synced whole before it goes in place.
                run(db, QStringLiteral("PRAGMA journal_mode=MEMORY"));
                run(db, QStringLiteral("PRAGMA synchronous=OFF"));
                run(db, QStringLiteral("PRAGMA trusted_schema=OFF"));
                const QStringList schema = schemaStatements();
                if (schema.isEmpty())
                    throw SqlError(QStringLiteral("无法读取本系统的数据库结构"));
                {
                    Transaction t(db);
                    for (const QString &sql : schema)
                        run(db, sql);
                    t.commit();
                }
                result = viaCopy ? copyRows(db, copy, true, w, sourceBytes, why)
                                 : copyRows(db, source, false, w, sourceBytes, why);
                // Stored in WAL mode, as the starter database is.
                if (result == Staged::Made)
                    run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            } catch (const SqlError &e) {
                result = Staged::Failed;
                if (why)
                    *why = e.text();
            }
            w.release();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    if (viaCopy)
        removeTemp(copy);
    if (result == Staged::Made && !syncPath(path)) {
        *why = QStringLiteral("无法写入“%1”：%2").arg(native(path), systemError(errno));
        result = Staged::Failed;
    }
    return result;
}

// Opens db again with the settings of the program's connection, for callers without a data module.
void reopenDirectly(QSqlDatabase &db)
{
    if (db.isOpen() || !db.open())
        return;
    try {
        run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const SqlError &) {
    }
}

} // namespace

bool isOwnDatabaseFile(const QSqlDatabase &db, const QString &path)
{
    const QString dbPath = QFileInfo(db.databaseName()).absoluteFilePath();
    const FileId chosen = idOf(path);
    for (const char *side : {"", "-wal", "-shm"}) {
        const QString own = dbPath + QLatin1String(side);
        if (samePlace(path, own) || (chosen.exists() && chosen == idOf(own)))
            return true;
    }
    return chosen.exists() && openHere(chosen);
}

void removeStaleTemporaries(const QString &folder, int idleSeconds)
{
    static const QRegularExpression ours(QStringLiteral(
        "^\\.(backup|restore)-[A-Za-z0-9]{6}(-journal|-wal|-shm)?$|^\\.(export|myini)-[A-Za-z0-9]{6}\\.tmp$"));
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral(".backup-*"), QStringLiteral(".restore-*"), QStringLiteral(".export-*"), QStringLiteral(".myini-*")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        if (!ours.match(fi.fileName()).hasMatch())
            continue;
        if (idleSeconds > 0 && fi.lastModified().secsTo(now) < idleSeconds)
            continue;
        QFile::remove(fi.absoluteFilePath());
    }
}

bool backupDatabase(const QSqlDatabase &db, const QString &target, QString *error, const CopyProgress &progress)
{
    // Renamed over the program's file, the copy would take its place under the running program.
    if (isOwnDatabaseFile(db, target)) {
        if (error)
            *error = kBackupOntoOwnFile;
        return false;
    }
    removeStaleTemporaries(QFileInfo(target).absolutePath(), kStaleAfterSeconds);
    const QString tmp = makeTempBeside(target, QStringLiteral(".backup-"), error);
    if (tmp.isEmpty())
        return false;
    // A copy that told its progress goes on telling it while the disk finishes: syncing a big
    // file, and renaming it over an earlier big one (whose space is freed then), take a while.
    qint64 pages = -1;
    CopyProgress noted;
    if (progress)
        noted = [&](qint64 done, qint64 total) {
            pages = total;
            return progress(done, total);
        };
    // Through the program's own connection, which reads its own file and its own log (another
    // one, opening the path, could read another file with this log on top). A file moved, replaced
    // or written over, before or while it is copied, is refused as a save is.
    try {
        checkDatabaseFile(db);
        copyDatabase(db, tmp, noted);
        checkDatabaseFile(db);
    } catch (const SqlError &e) {
        removeTempsAside(progress, pages, {tmp});
        if (error)
            *error = e.text();
        return false;
    }
    // A copy that did not reach the disk whole is no backup.
    bool synced = false;
    QString why;
    const bool goOn = whileTelling(progress, pages, [&] {
        synced = syncPath(tmp);
        if (!synced)
            why = systemError(errno);
    });
    if (!goOn || !synced) {
        removeTempsAside(progress, pages, {tmp});
        if (error)
            *error = !synced ? QStringLiteral("无法写入“%1”：%2").arg(native(tmp), why) : kCopyStopped;
        return false;
    }
    // Once synced the copy goes in place, stopped or not.
    bool renamed = false;
    whileTelling(progress, pages, [&] {
        renamed = renameOver(tmp, target);
        if (renamed)
            syncPath(QFileInfo(target).absolutePath());
        else
            why = systemError(errno);
    });
    if (!renamed) {
        removeTempsAside(progress, pages, {tmp});
        if (error)
            *error = QStringLiteral("无法替换“%1”：%2").arg(native(target), why);
        return false;
    }
    return true;
}

bool keepCopyOf(const QSqlDatabase &db, const QString &what, QString *kept, QString *error, const CopyProgress &progress)
{
    const QString base = QFileInfo(db.databaseName()).absoluteFilePath() + QStringLiteral(".before-") + what +
                         QLatin1Char('-') + now().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    const QString name = unusedName(base);
    if (!backupDatabase(db, name, error, progress))
        return false;
    if (kept)
        *kept = name;
    return true;
}

namespace {

// All a restore's checkpoint waits on the window's thread for another program's read to end.
constexpr int kCheckpointWaitMs = 100;

// The connection's busy timeout set to ms while this lives, then put back as it was.
class ShortBusyTimeout {
public:
    ShortBusyTimeout(const QSqlDatabase &db, int ms) : m_handle(sqliteHandle(db))
    {
        if (!m_handle)
            return;
        sqlite3_stmt *s = nullptr;
        // Read on the handle itself: not one of the statements run() counts and watches.
        if (sqlite3_prepare_v2(m_handle, "PRAGMA busy_timeout", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            m_before = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        if (m_before >= 0)
            sqlite3_busy_timeout(m_handle, ms);
    }
    ~ShortBusyTimeout()
    {
        if (m_handle && m_before >= 0)
            sqlite3_busy_timeout(m_handle, m_before);
    }
    ShortBusyTimeout(const ShortBusyTimeout &) = delete;
    ShortBusyTimeout &operator=(const ShortBusyTimeout &) = delete;

private:
    sqlite3 *m_handle;
    int m_before = -1;
};

} // namespace

RestoreResult restoreDatabase(QSqlDatabase db, const QString &source, QString *keptCopy, QString *error,
                              const std::function<bool()> &reopen, const CopyProgress &progress)
{
    auto reopenAfterFailure = [&db, &reopen] {
        if (reopen)
            reopen();
        else
            reopenDirectly(db);
    };
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return RestoreResult::Failed;
    };
    const QString dbPath = QFileInfo(db.databaseName()).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        if (error)
            *error = QStringLiteral("“%1”不是文件").arg(QDir::toNativeSeparators(source));
        return RestoreResult::NotADatabase;
    }
    // Nothing of the program's own files is opened, not even to be refused: closing a descriptor
    // of one drops SQLite's locks on it.
    for (const char *suffix : kReadAsOne) {
        const QString read = source + QLatin1String(suffix);
        if ((!*suffix || QFileInfo::exists(read)) && isOwnDatabaseFile(db, read)) {
            if (error)
                *error = kRestoreFromOwnFile;
            return RestoreResult::OwnFile;
        }
    }

    removeStaleTemporaries(QFileInfo(dbPath).absolutePath(), kStaleAfterSeconds);
    // Check the chosen file and copy its rows into a fresh database beside ours, so the file that
    // goes in place holds the program's schema and the rows that were checked. That runs on a
    // thread of its own; the kept copy's steps come after it in the progress told.
    const bool viaCopy = !readsOnItsOwn(source);
    qint64 sourceBytes = 0;
    for (const char *suffix : kReadAsOne)
        sourceBytes += sizeOf(source + QLatin1String(suffix));
    const qint64 ownBytes = sizeOf(dbPath) + sizeOf(dbPath + QStringLiteral("-wal"));
    AsideWork work;
    const qint64 keepUnits = ownBytes * kKeepShare;
    work.total = std::max<qint64>(1, sourceBytes * ((viaCopy ? kCopyShare : 0) + kCheckShare + kRowsShare) + keepUnits);
    QString why;
    const QString staged = makeTempBeside(dbPath, QStringLiteral(".restore-"), &why);
    if (staged.isEmpty())
        return fail(why);
    bool told = false;
    const CopyProgress telling = [&](qint64 done, qint64 total) {
        told = true;
        return progress(done, total);
    };
    // What a restore that does not go through leaves goes off this thread: the staged file and the
    // kept copy may be as big as the database.
    auto removeAside = [&](const QStringList &paths) {
        removeTempsAside(told ? telling : CopyProgress(), work.total, paths);
    };
    Staged stage = Staged::Failed;
    runAside(work, progress && sourceBytes > kStepBytes ? telling : CopyProgress(),
             [&] { stage = stageRestore(staged, source, viaCopy, work, sourceBytes, &why); });
    if (work.stopped()) {
        removeAside({staged});
        return RestoreResult::Stopped;
    }
    switch (stage) {
    case Staged::Made:
        break;
    case Staged::Refused:
        removeAside({staged});
        if (error)
            *error = why;
        return RestoreResult::NotADatabase;
    case Staged::Failed:
        removeAside({staged});
        return fail(why);
    }

    // Keep the database that is about to be replaced.
    CopyProgress keeping;
    if (progress)
        keeping = [&](qint64 done, qint64 total) {
            const qint64 from = work.total - keepUnits;
            return telling(from + (total > 0 ? keepUnits * done / total : 0), work.total);
        };
    QString kept;
    if (!keepCopyOf(db, QStringLiteral("restore"), &kept, &why, keeping)) {
        removeAside({staged});
        if (why == kCopyStopped)
            return RestoreResult::Stopped;
        return fail(why);
    }
    // A stop asked while the kept copy was put in place still stops the restore.
    if (told && !progress(work.total, work.total)) {
        removeAside({kept, staged});
        return RestoreResult::Stopped;
    }
    // Every failure from here on names the kept copy, which holds every save confirmed until now.
    auto failKept = [&](const QString &why) {
        return fail(why + QStringLiteral("\n恢复前的数据已保存为：%1").arg(native(kept)));
    };

    // Every save goes into the file and the log is emptied before anything goes: the log is then
    // left to nobody. A read transaction of another program's keeps SQLite from copying the saves
    // after it, or from starting the log over; the restore then stops here, nothing changed but
    // the connection opened again. The checkpoint is the restore's own, the last look at the file
    // made just before it: the watch ends there, as the connection does.
    try {
        checkDatabaseFile(db);
    } catch (const SqlError &e) {
        // The file is not the program's any more: the connection stays as it is, refusing saves.
        removeAside({staged});
        if (keptCopy)
            *keptCopy = kept;
        return failKept(e.text());
    }
    stopWatchingDatabaseFile(db);
    QString busy;
    try {
        // The checkpoint waits out the busy timeout while the other program reads, and the window
        // waits with it: a read of a moment is waited for, a longer one stops the restore.
        const ShortBusyTimeout brief(db, kCheckpointWaitMs);
        QSqlQuery q = run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const bool emptied = q.next() && q.value(0).toInt() == 0 && q.value(1).toLongLong() == q.value(2).toLongLong()
                             && sizeOf(dbPath + QStringLiteral("-wal")) == 0;
        if (!emptied)
            busy = kDatabaseInUseElsewhere;
    } catch (const SqlError &e) {
        busy = e.text();
    }
    // Closed so that no write-ahead log of the old file is left to be replayed onto the new one.
    // Another program's commit since the checkpoint is in the log only: then the log stays, and so
    // does the old file.
    db.close();
    if (busy.isEmpty() && sizeOf(dbPath + QStringLiteral("-wal")) > 0)
        busy = kDatabaseInUseElsewhere;
    if (!busy.isEmpty()) {
        reopenAfterFailure();
        removeAside({kept, staged});
        return fail(busy);
    }
    if (keptCopy)
        *keptCopy = kept;

    // The point of no return: from here on the file goes in place without asking progress again.
    for (const char *side : {"-wal", "-shm"}) {
        const QString f = dbPath + QLatin1String(side);
        if (QFileInfo::exists(f) && std::remove(QFile::encodeName(f).constData()) != 0) {
            why = QStringLiteral("无法删除“%1”：%2").arg(native(f), systemError(errno));
            reopenAfterFailure();
            removeAside({staged});
            return failKept(why);
        }
    }
    if (!renameOver(staged, dbPath)) {
        why = QStringLiteral("无法替换“%1”：%2").arg(native(dbPath), systemError(errno));
        reopenAfterFailure();
        removeAside({staged});
        return failKept(why);
    }
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    syncPath(QFileInfo(dbPath).absolutePath());
    return RestoreResult::Restored;
}

namespace {

const char *const kEmptied[] = {
    "流水记录", "会员类型", "业务员",   "商品管理", "商品入库记录", "商品销售记录",
    "原料管理", "原料进货记录", "原料支出记录", "充值记录", "挂失记录", "服务项目",
    "会员信息", "会员刷卡记录", "营业记录", "操作员",   "权限清单",
};

// The initialisation's transaction, on a connection of its own to path made and dropped on the
// thread that runs it, which must open the file program (the file the program's connection has
// open). Each table's share of the progress is its last rowid's share, about its rows'.
void emptyTables(const QString &path, const FileId &program, AsideWork &w, qint64 units)
{
    const QString name = QStringLiteral("initialise_%1").arg(++connectionCounter);
    const auto dropped = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Opened, never made: no empty database is left at a path that names no file by now.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        const auto closing = qScopeGuard([&] {
            w.release();
            db.close();
        });
        if (!db.open())
            throw SqlError(db.lastError().text());
        // The path may name another file by now: nothing is written there.
        if (idOf(path) != program)
            throw SqlError(databaseFileMovedMessage(path));
        w.hold(db);
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
        // The program's own connection copies the log into the file, as after its own saves.
        run(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        QList<qint64> shares;
        qint64 all = 0;
        for (const char *table : kEmptied) {
            shares << std::max<qint64>(1, scalar(db, QStringLiteral("select max(rowid) from %1").arg(QString::fromUtf8(table)))
                                              .toLongLong());
            all += shares.last();
        }
        const QString password = hashPassword(QString());
        const qint64 from = w.done;
        // A settings table that lost its one row gets it back.
        auto setOrInsert = [&db](const char *update, const char *insert, const QVariantList &args) {
            if (run(db, QString::fromUtf8(update), args).numRowsAffected() == 0)
                run(db, QString::fromUtf8(insert), args);
        };
        Transaction t(db);
        setOrInsert("update 积分比例 set 积分比例=?", "insert into 积分比例(积分比例) values(?)", {1});
        qint64 emptied = 0;
        for (size_t i = 0; i < std::size(kEmptied); ++i) {
            w.goOnOrThrow();
            run(db, QStringLiteral("delete from %1").arg(QString::fromUtf8(kEmptied[i])));
            emptied += shares[int(i)];
            w.done = from + units * emptied / all;
        }
        run(db, QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0001','系统管理员',?)"), {password});
        setOrInsert("update 小票 set 店铺=?,票尾=?", "insert into 小票(店铺,票尾) values(?,?)",
                    {QStringLiteral("Quenmar美容美发店"), QStringLiteral("谢谢惠顾！")});
        setOrInsert("update 允许欠款 set 允许欠款=?", "insert into 允许欠款(允许欠款) values(?)", {QStringLiteral("是")});
        w.goOnOrThrow();
        // The commit is the point of no return: 取消 no longer interrupts it.
        w.release();
        t.commit();
    }
}

} // namespace

bool initialiseData(const QSqlDatabase &db, QString *keptCopy, const CopyProgress &progress)
{
    const QString dbPath = QFileInfo(db.databaseName()).absoluteFilePath();
    const qint64 ownBytes = sizeOf(dbPath) + sizeOf(dbPath + QStringLiteral("-wal"));
    AsideWork work;
    const qint64 keepUnits = ownBytes * kKeepShare;
    work.total = std::max<qint64>(1, keepUnits + ownBytes * kEmptyShare);
    CopyProgress keeping;
    if (progress)
        keeping = [&](qint64 done, qint64 total) {
            return progress(total > 0 ? keepUnits * done / total : 0, work.total);
        };
    QString kept, why;
    if (!keepCopyOf(db, QStringLiteral("init"), &kept, &why, keeping)) {
        if (why == kCopyStopped)
            return false;
        throw SqlError(QStringLiteral("无法保留初始化前的数据库副本，数据未作任何改动。\n") + why);
    }
    if (keptCopy)
        *keptCopy = kept;
    work.done = keepUnits;

    // Refused as a save is when the program's file was moved, replaced or written over.
    checkDatabaseFile(db);
    const FileId program = idOf(dbPath);
    try {
        runAside(work, ownBytes > kStepBytes ? progress : CopyProgress(),
                 [&] { emptyTables(dbPath, program, work, ownBytes * kEmptyShare); });
    } catch (const SqlError &) {
        if (!work.stopped())
            throw;
        // Stopped before the commit: nothing changed, and the copy kept for it goes.
        QFile::remove(kept);
        if (keptCopy)
            keptCopy->clear();
        return false;
    }
    return true;
}

} // namespace salon
