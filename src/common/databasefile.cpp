#include "common/databasefile.h"

#include "common/databasecopy.h"
#include "common/filedigest.h"
#include "common/safefile.h"
#include "common/sql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {

namespace {

// A file as stat() finds it: which file it is, and its size and times as its last writer left them.
// The change time too: anyone can set a file's modification time back, nobody its change time.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool isSameFile(const FileState &o) const { return exists && o.exists && device == o.device && inode == o.inode; }
    bool isSameWrite(const FileState &o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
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
    s.changed = st.st_ctim;
    return s;
}

// The file at path is still file as the program's own last write left it (times and size too).
bool isStill(const QString &path, const FileState &file)
{
    const FileState now = stateOf(path);
    return now.isSameFile(file) && now.isSameWrite(file);
}

// A descriptor of the database file at path, to read it for its digest: opened once for each file
// and never closed. Closing any descriptor of a file drops every POSIX lock the process holds on it,
// SQLite's among them, which tell other programs that the file's log is in use. -1 when it cannot
// be opened.
int heldDescriptor(const QString &path)
{
    struct Held {
        dev_t device;
        ino_t inode;
        int fd;
    };
    static QMutex mutex;
    static std::vector<Held> held;
    const FileState named = stateOf(path);
    QMutexLocker lock(&mutex);
    for (const Held &h : held)
        if (named.exists && h.device == named.device && h.inode == named.inode)
            return h.fd;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    ::fstat(fd, &st);
    held.push_back({st.st_dev, st.st_ino, fd});
    return fd;
}

// The file each watched connection opened, by connection name, as it was after the program's own
// last write to it, with the digest of its bytes then (taken in the background).
struct OpenedFile {
    QString path;
    int fd = -1; // held open for the run (heldDescriptor)
    FileState file;
    qint64 pageSize = 0;
    std::shared_ptr<BackgroundDigest> content;
    quint64 logGeneration = 0; // the log the program's own saves went into last
    bool replaced = false;     // the path names another file, or someone else wrote this one
    bool inPlace = false;      // this very file written over by someone else
    bool settled = false;      // the log of the connection can no longer reach a file not its own
    QString savedIn;           // where the saves confirmed are, once the file is not the program's
};
QMutex watchedMutex;
QHash<QString, OpenedFile> watched;

QString logOf(const QString &path) { return path + QStringLiteral("-wal"); }

std::shared_ptr<BackgroundDigest> digestNow(const OpenedFile &f)
{
    return std::make_shared<BackgroundDigest>(f.fd, f.pageSize,
                                              [path = f.path, file = f.file] { return isStill(path, file); });
}

enum class Look { Own, WrittenOver, Replaced };

// What the file at f.path is, found with other times or another size than the program's own last
// write left: still the program's own when it holds the bytes of that write (touched, the same
// bytes copied back), or what SQLite's checkpoint of the file's log made of them (another program's
// checkpoint, of its saves and the program's). Then *state and *digest get the file as it is.
Look lookAtBytes(const OpenedFile &f, FileState *state, FileDigest *digest)
{
    // A write just before may still be being digested: that digest is the one to compare with.
    const FileDigest before = f.content ? f.content->wait() : FileDigest();
    if (!before.isValid())
        return Look::WrittenOver;
    // A checkpoint still copying pages changes the file under the reading (within one tick of the
    // clock its times may not show it): a file that does not pass is looked at again a moment later.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            QThread::msleep(20);
        const FileState from = stateOf(f.path);
        if (!from.isSameFile(f.file))
            return Look::Replaced;
        const FileDigest now = digestOf(f.fd, f.pageSize);
        const bool own = isCheckpointOf(before, now, {}) || isCheckpointOf(before, now, loggedPages(logOf(f.path), f.pageSize));
        const FileState to = stateOf(f.path);
        if (own && to.isSameFile(from) && to.isSameWrite(from)) {
            *state = to;
            *digest = now;
            return Look::Own;
        }
    }
    return Look::WrittenOver;
}

// The log under a name of its own beside it, where neither SQLite nor anyone opening the file
// finds it, and no confirmed save in it is lost; its index, which holds none, goes, so the next
// program to open the file starts a log of its own. The log's new name; empty when there was none
// or it cannot be moved.
QString setLogAside(const QString &path)
{
    const QString log = logOf(path);
    if (!QFileInfo::exists(log))
        return {};
    const QString aside = unusedName(
        log + QStringLiteral(".aside-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss")));
    if (std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    ::unlink(QFile::encodeName(path + QStringLiteral("-shm")).constData());
    return aside;
}

// Once the log may hold pages of a file other than the one at the path, closing must not copy it
// anywhere: SQLite's checkpoint at close would write it into whatever file is there then.
void noCheckpointAtClose(const QSqlDatabase &db)
{
    if (sqlite3 *h = sqliteHandle(db))
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// The log copied into the connection's own file and emptied. False when the checkpoint has to wait
// (a reader on this connection or another).
bool checkpointAll(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next() || q.value(0).toInt() != 0)
        return false;
    q.finish();
    noCheckpointAtClose(db);
    return true;
}

// The name the open file fd has now; empty when it has none.
QString currentName(int fd)
{
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0)
        return {};
    const QFileInfo link(QStringLiteral("/proc/self/fd/%1").arg(fd));
    return link.isSymLink() ? link.symLinkTarget() : QString();
}

// The database db reads, its file and its log, written beside path under a name of its own, for
// the owner alone as the database is; empty when it cannot be written whole.
QString keepCopy(const QSqlDatabase &db, const QString &path)
{
    const QString kept =
        unusedName(path + QStringLiteral(".kept-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss")));
    // Made first, never over another file, so SQLite opens it as it is.
    const int made = ::open(QFile::encodeName(kept).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return {};
    ::close(made);
    bool whole = false;
    try {
        copyDatabase(db, kept);
        whole = syncPath(kept) && syncPath(QFileInfo(kept).absolutePath());
    } catch (const SqlError &) {
    }
    if (!whole)
        QFile::remove(kept);
    return whole ? kept : QString();
}

// Keeps the connection's log (named by the path, not by the file) from ever being read with another
// file, and every save it confirmed where it can be found (f.savedIn names it).
// - A file written over in place is no longer the one the log was written for: a log of the
//   program's own saves is set aside unapplied (never deleted); one SQLite started again since (all
//   the program's saves copied into the file first) is left to whoever writes it.
// - A file moved by a rename still is the connection's own: the log goes into it and is emptied,
//   so the file now at the path finds none.
// - A file left without a name (replaced by a rename, or deleted) is gone once the program ends:
//   it is first copied, with its log, beside the path under a name of its own.
// False when that has to wait (a transaction, a half-read list).
bool settle(const QSqlDatabase &db, OpenedFile &f)
{
    if (f.inPlace) {
        noCheckpointAtClose(db);
        if (f.logGeneration != 0 && logGeneration(logOf(f.path)) == f.logGeneration)
            f.savedIn = setLogAside(f.path);
        return true;
    }
    if (inTransaction(db)) // what a copy read now would hold the transaction's unconfirmed rows too
        return false;
    const QString name = currentName(f.fd);
    if (name.isEmpty())
        f.savedIn = keepCopy(db, f.path);
    // A file left without a name takes the log only once it is kept whole elsewhere.
    if ((!name.isEmpty() || !f.savedIn.isEmpty()) && checkpointAll(db)) {
        if (!name.isEmpty())
            f.savedIn = name;
        return true;
    }
    if (!name.isEmpty())
        return false;
    // Set aside, the log need not wait for its readers; with no copy, it holds at least the saves
    // since the last checkpoint.
    noCheckpointAtClose(db);
    const QString aside = setLogAside(f.path);
    if (f.savedIn.isEmpty())
        f.savedIn = aside;
    return true;
}

// Finds whether db is watched and its file was replaced (see OpenedFile), dealing with its log the
// first time; throws for a write. The open file keeps its inode alive, so a new file under the
// name can never carry the same one.
void checkFile(const QSqlDatabase &db, bool writing)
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
        FileState now = stateOf(f.path);
        if (!now.isSameFile(f.file)) {
            f.replaced = true;
        } else if (!now.isSameWrite(f.file)) {
            // Times change without a byte changing, and SQLite's checkpoints change bytes without
            // anyone writing over the file: only other bytes make the file someone else's.
            FileDigest digest;
            switch (lookAtBytes(f, &now, &digest)) {
            case Look::Own: {
                QMutexLocker lock(&watchedMutex);
                const auto it = watched.find(db.connectionName());
                if (it != watched.end() && !it->replaced && it->file.isSameFile(now)) {
                    it->file = now;
                    it->content = std::make_shared<BackgroundDigest>(std::move(digest));
                }
                return;
            }
            case Look::WrittenOver:
                f.replaced = f.inPlace = true;
                break;
            case Look::Replaced:
                f.replaced = true;
                break;
            }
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
        throw SqlError(databaseFileMovedMessage(f.path, f.savedIn));
}

// After the program's own write (a commit may end in a checkpoint into the file): what the file
// looks like now is its own doing, and the log holds its saves.
void noteOwnWrite(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchedMutex);
    const auto it = watched.find(db.connectionName());
    if (it == watched.end() || it->replaced)
        return;
    it->logGeneration = logGeneration(logOf(it->path));
    const FileState now = stateOf(it->path);
    if (now.isSameFile(it->file) && !now.isSameWrite(it->file)) {
        it->file = now;
        it->content = digestNow(*it);
    }
}

} // namespace

void watchDatabaseFile(const QSqlDatabase &db)
{
    setStatementHooks({&checkFile, &noteOwnWrite});
    OpenedFile opened;
    opened.path = QFileInfo(db.databaseName()).absoluteFilePath();
    opened.file = stateOf(opened.path);
    if (opened.file.exists) {
        opened.fd = heldDescriptor(opened.path);
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            opened.pageSize = q.value(0).toLongLong();
        opened.content = digestNow(opened);
        opened.logGeneration = logGeneration(logOf(opened.path));
    }
    QMutexLocker lock(&watchedMutex);
    // Connections that are gone need no watching.
    for (auto it = watched.begin(); it != watched.end();)
        it = QSqlDatabase::contains(it.key()) ? std::next(it) : watched.erase(it);
    if (opened.file.exists)
        watched.insert(db.connectionName(), opened);
    else
        watched.remove(db.connectionName());
}

QString databaseFileMovedMessage(const QString &path, const QString &savedIn)
{
    QString text = QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有保存！\n").arg(QDir::toNativeSeparators(path));
    if (!savedIn.isEmpty())
        text += QStringLiteral("此前保存的数据保留在文件“%1”中。\n").arg(QDir::toNativeSeparators(savedIn));
    return text + QStringLiteral("请退出本程序，再重新运行。");
}

void checkDatabaseFile(const QSqlDatabase &db) { checkFile(db, true); }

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

void stopWatchingDatabaseFile(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchedMutex);
    watched.remove(db.connectionName());
}

} // namespace salon
