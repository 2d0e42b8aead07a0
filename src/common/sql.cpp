#include "common/sql.h"

#include "common/filedigest.h"
#include "common/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {

namespace {

// Atomic, so a statement run on another thread (a list read in the background) is no data race.
std::atomic<int> failAt{0}; // statements left until the injected failure; 0: none armed
std::atomic<int> counted{0};

// Counts one statement; throws the injected failure when it is the one armed.
void countStatement()
{
    ++counted;
    int left = failAt.load();
    while (left > 0 && !failAt.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        throw SqlError(kInjectedFailure);
}

// A file as stat() finds it: which file it is, and its size and time as its last writer left them.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool isSameFile(const FileState &o) const { return exists && o.exists && device == o.device && inode == o.inode; }
    bool isSameWrite(const FileState &o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileState stateOf(const QString &path)
{
    FileState s;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
}

// The file at path is still file as the program's own last write left it (times and size too).
bool isStill(const QString &path, const FileState &file)
{
    const FileState now = stateOf(path);
    return now.isSameFile(file) && now.isSameWrite(file);
}

// The file each watched connection opened, by connection name, as it was after the program's own
// last write to it, with the digest of its bytes then (taken in the background).
struct OpenedFile {
    QString path;
    FileState file;
    std::shared_ptr<BackgroundDigest> content;
    bool replaced = false; // the path names another file, or someone else wrote this one
    bool inPlace = false;  // this very file written over by someone else
    bool settled = false;  // the log of the connection can no longer reach a file not its own
};
QMutex watchedMutex;
QHash<QString, OpenedFile> watched;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

std::shared_ptr<BackgroundDigest> digestNow(const QString &path, const FileState &file)
{
    return std::make_shared<BackgroundDigest>(path, [path, file] { return isStill(path, file); });
}

// Whether the file at f.path, found with other times or another size than the program's own last
// write left (now), still holds the bytes of that write: touched, or the same bytes copied back.
bool holdsOwnBytes(const OpenedFile &f, const FileState &now)
{
    if (!f.content)
        return false;
    // A write just before may still be being digested: that digest is the one to compare with.
    return holdsDigested(f.path, f.content->wait()) && isStill(f.path, now);
}

// The log under a name of its own beside it, where neither SQLite nor anyone opening the file
// finds it, and no confirmed save in it is lost. False when there was none or it cannot be moved.
bool setLogAside(const QString &path)
{
    const QString log = path + QStringLiteral("-wal");
    if (!QFileInfo::exists(log))
        return false;
    const QString aside = unusedName(
        log + QStringLiteral(".aside-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss")));
    return std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside).constData()) == 0;
}

// Once the log may hold pages of a file other than the one at the path, closing must not copy it
// anywhere: SQLite's checkpoint at close would write it into whatever file is there then.
void noCheckpointAtClose(const QSqlDatabase &db)
{
    if (sqlite3 *h = handleOf(db))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// Keeps the connection's log (named by the path, not by the file) from ever being read with another
// file. A file moved or replaced by a rename still is the connection's own: the log goes into it
// and is emptied, so the file now at the path finds none. A file written over in place is no
// longer the one the log was written for: the log is set aside unapplied (never deleted: it holds
// saves already confirmed), and its index, which holds none, goes.
// False when the checkpoint has to wait (a transaction or a half-read list on the connection).
bool settle(const QSqlDatabase &db, const OpenedFile &f)
{
    if (f.inPlace) {
        noCheckpointAtClose(db);
        setLogAside(f.path);
        ::unlink(QFile::encodeName(f.path + QStringLiteral("-shm")).constData());
        return true;
    }
    if (inTransaction(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next() || q.value(0).toInt() != 0)
        return false;
    q.finish();
    noCheckpointAtClose(db);
    return true;
}

// Finds whether db is watched and its file was replaced (see OpenedFile), dealing with its log the
// first time; throws for a write. The open file keeps its inode alive, so a new file under the
// name can never carry the same one.
void checkDatabaseFile(const QSqlDatabase &db, bool writing)
{
    OpenedFile f;
    {
        QMutexLocker lock(&watchedMutex);
        const auto it = watched.constFind(db.connectionName());
        if (it == watched.cend())
            return;
        f = *it;
    }
    if (!f.replaced) {
        const FileState now = stateOf(f.path);
        if (!now.isSameFile(f.file)) {
            f.replaced = true;
        } else if (!now.isSameWrite(f.file)) {
            // Times change without a byte changing (touch, the same bytes copied back): only other
            // bytes make the file someone else's.
            if (holdsOwnBytes(f, now)) {
                QMutexLocker lock(&watchedMutex);
                const auto it = watched.find(db.connectionName());
                if (it != watched.end() && !it->replaced && it->file.isSameFile(now))
                    it->file = now;
                return;
            }
            f.replaced = f.inPlace = true;
        }
    }
    if (f.replaced && !f.settled) {
        // Outside the lock: a checkpoint may wait for readers on other threads.
        f.settled = settle(db, f);
        QMutexLocker lock(&watchedMutex);
        const auto it = watched.find(db.connectionName());
        if (it != watched.end() && it->file.isSameFile(f.file))
            *it = f;
    }
    if (f.replaced && writing)
        throw SqlError(databaseFileMovedMessage(f.path));
}

// After the program's own write (a commit may end in a checkpoint into the file): what the file
// looks like now is its own doing.
void noteOwnWrite(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchedMutex);
    const auto it = watched.find(db.connectionName());
    if (it == watched.end() || it->replaced)
        return;
    const FileState now = stateOf(it->path);
    if (now.isSameFile(it->file) && !now.isSameWrite(it->file)) {
        it->file = now;
        it->content = digestNow(it->path, now);
    }
}

bool isWrite(const QString &sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|replace|create|drop|alter)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

bool isRead(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

} // namespace

void watchDatabaseFile(const QSqlDatabase &db)
{
    OpenedFile opened;
    opened.path = QFileInfo(db.databaseName()).absoluteFilePath();
    opened.file = stateOf(opened.path);
    if (opened.file.exists)
        opened.content = digestNow(opened.path, opened.file);
    QMutexLocker lock(&watchedMutex);
    // Connections that are gone need no watching.
    for (auto it = watched.begin(); it != watched.end();)
        it = QSqlDatabase::contains(it.key()) ? std::next(it) : watched.erase(it);
    if (opened.file.exists)
        watched.insert(db.connectionName(), opened);
    else
        watched.remove(db.connectionName());
}

void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress)
{
    sqlite3 *source = handleOf(db);
    if (!source)
        throw SqlError(QStringLiteral("数据库连接不可用"));
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool stopped = false;
    // Not synced here but by the caller once whole: SQLite's own sync at the last step would hold
    // the window while the whole file went to the disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main")) {
            // A few milliseconds a step; a moment's lock held by another program is waited out.
            constexpr int kPagesPerStep = 1024;
            int step = SQLITE_OK, busy = 0;
            while (step == SQLITE_OK || ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && ++busy < 500)) {
                if (step != SQLITE_OK)
                    sqlite3_sleep(10);
                step = sqlite3_backup_step(b, kPagesPerStep);
                if (step == SQLITE_OK && progress
                    && !progress(sqlite3_backup_pagecount(b) - sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b))) {
                    stopped = true;
                    break;
                }
            }
            const int finish = sqlite3_backup_finish(b);
            rc = stopped ? SQLITE_OK : step == SQLITE_DONE ? finish : step;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    // The pages come with the source's mark of a logged file; a copy is a file on its own, as
    // VACUUM INTO leaves one.
    if (rc == SQLITE_OK && !stopped)
        rc = sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QString why = QString::fromUtf8(target && sqlite3_errcode(target) == rc ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
    if (sqlite3_close(target) != SQLITE_OK && rc == SQLITE_OK)
        throw SqlError(QStringLiteral("无法关闭“%1”").arg(QDir::toNativeSeparators(file)));
    if (stopped)
        throw SqlError(kCopyStopped);
    if (rc != SQLITE_OK)
        throw SqlError(why);
}

QString databaseFileMovedMessage(const QString &path)
{
    return QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有保存！\n请退出本程序，再重新运行。")
        .arg(QDir::toNativeSeparators(path));
}

void failStatement(int n)
{
    failAt = n > 0 ? n : 0;
    counted = 0;
}

bool injectedFailurePending() { return failAt > 0; }

int statementsCounted() { return counted; }

void checkDatabaseFile(const QSqlDatabase &db) { checkDatabaseFile(db, true); }

void waitForFileDigest(const QSqlDatabase &db)
{
    std::shared_ptr<BackgroundDigest> content;
    {
        QMutexLocker lock(&watchedMutex);
        const auto it = watched.constFind(db.connectionName());
        if (it != watched.cend())
            content = it->content;
    }
    if (content)
        content->wait();
}

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    // Every statement looks, so a replaced file is found (and its log settled) at once; only
    // writes are refused.
    checkDatabaseFile(db, isWrite(sql));
    countStatement();
    for (const QVariant &a : args)
        if (a.typeId() == QMetaType::QString && !static_cast<const QString *>(a.constData())->isValidUtf16())
            throw SqlError(kUnstorableText);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlError(q.lastError().text());
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw SqlError(q.lastError().text());
    if (!isRead(sql) && !inTransaction(db))
        noteOwnWrite(db);
    return q;
}

QString exactSumSql(const QString &expression)
{
    // Scaled, an amount of up to four decimals is a whole number or within a hair of one
    // (0.07 * 10000 = 700.0000000000001); whole numbers add in a double without loss, so the scaled
    // sum is within a hair of the exact one, and rounding it once gives that. (Rounding every term
    // instead costs the footers half as much again as the bare sum.)
    return QStringLiteral("(round(sum((%1)*10000))/10000.0)").arg(expression);
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = run(db, sql, args);
    return q.next() ? q.value(0) : QVariant();
}

QString scalarText(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    const QVariant v = scalar(db, sql, args);
    return v.isNull() ? QString() : v.toString();
}

namespace {
// Open transactions by connection name; connections are used on one thread each.
QHash<QString, int> &openTransactions()
{
    static thread_local QHash<QString, int> open;
    return open;
}
} // namespace

bool inTransaction(const QSqlDatabase &db) { return openTransactions().value(db.connectionName()) > 0; }

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    checkDatabaseFile(m_db, true);
    countStatement();
    if (!m_db.transaction())
        throw SqlError(m_db.lastError().text());
    m_open = true;
    ++openTransactions()[m_db.connectionName()];
}

Transaction::~Transaction()
{
    if (m_open) {
        m_db.rollback();
        --openTransactions()[m_db.connectionName()];
        // A file found replaced inside the transaction gets its log settled now.
        checkDatabaseFile(m_db, false);
    }
}

void Transaction::commit()
{
    // A commit that fails leaves m_open set: the destructor rolls back.
    countStatement();
    if (!m_db.commit())
        throw SqlError(m_db.lastError().text());
    m_open = false;
    --openTransactions()[m_db.connectionName()];
    noteOwnWrite(m_db);
}

} // namespace salon
