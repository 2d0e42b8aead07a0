#include "common/databasefile.h"

#include "common/databasecopy.h"
#include "common/filedigest.h"
#include "common/safefile.h"
#include "common/sql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QtEndian>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace salon {

namespace {

using Clock = std::chrono::steady_clock;

// A file as stat() finds it: which file it is, and its size and times. The change time too: anyone
// can set a file's modification time back, nobody its change time.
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
        return isSameFile(o) && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileState stateFrom(const struct stat &st)
{
    FileState s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

FileState stateOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? stateFrom(st) : FileState();
}

FileState stateOf(int fd)
{
    struct stat st;
    return fd >= 0 && ::fstat(fd, &st) == 0 ? stateFrom(st) : FileState();
}

// ---- SQLite's own descriptors ----

// The descriptor of the file SQLite has open for op (SQLITE_FCNTL_FILE_POINTER: the database,
// SQLITE_FCNTL_JOURNAL_POINTER: its log), from the head of the unix VFS's file object, which has
// been the same for every release that has logs; -1 for any other VFS.
int sqliteDescriptor(sqlite3 *h, int op)
{
    sqlite3_vfs *vfs = nullptr;
    sqlite3_file *file = nullptr;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs || !vfs->zName
        || std::strncmp(vfs->zName, "unix", 4) != 0 || sqlite3_file_control(h, "main", op, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return -1;
    struct UnixFileHead {
        const sqlite3_io_methods *methods;
        sqlite3_vfs *vfs;
        void *inode;
        int fd;
    };
    const auto *head = reinterpret_cast<const UnixFileHead *>(file);
    struct stat st;
    if (head->vfs != vfs || head->fd < 0 || ::fstat(head->fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return head->fd;
}

// The process's descriptor of the file at path (a -shm SQLite has open), found among its open
// descriptors; -1 when none is.
int openDescriptorOf(const QString &path)
{
    const FileState named = stateOf(path);
    if (!named.exists)
        return -1;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (const dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end || fd == ::dirfd(dir))
            continue;
        if (stateOf(int(fd)).isSameFile(named)) {
            found = int(fd);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A descriptor of the same open file as fd that the program holds to the end of the process: one
// for each file, never closed, since closing any descriptor of a file drops every POSIX lock the
// process holds on it, SQLite's among them.
int heldCopy(int fd)
{
    struct Held {
        dev_t device;
        ino_t inode;
        int fd;
    };
    static QMutex mutex;
    static std::vector<Held> held;
    const FileState file = stateOf(fd);
    if (!file.exists)
        return -1;
    QMutexLocker lock(&mutex);
    for (const Held &h : held)
        if (h.device == file.device && h.inode == file.inode)
            return h.fd;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy >= 0)
        held.push_back({file.device, file.inode, copy});
    return copy;
}

// ---- SQLite's record in -shm: the log index's header and the checkpoint's progress ----

struct Record {
    bool valid = false;
    quint32 lastFrame = 0;  // the last frame of the last commit in the log
    quint32 pages = 0;      // the database's size in pages after it
    quint64 salts = 0;      // the log these are of
    quint32 backfilled = 0; // frames copied into the file
    quint32 attempted = 0;  // frames a checkpoint began to copy (a crashed one may have copied part)
    bool operator==(const Record &o) const
    {
        return valid == o.valid && lastFrame == o.lastFrame && pages == o.pages && salts == o.salts
               && backfilled == o.backfilled && attempted == o.attempted;
    }
};

// Read as SQLite lays it out: two copies of the index header (48 bytes each, native byte order,
// its salts as in the log's header), then the checkpoint information. Invalid while a writer is
// between the two copies.
Record readRecord(int fd)
{
    Record r;
    uchar b[136];
    if (fd < 0 || ::pread(fd, b, sizeof b, 0) != qint64(sizeof b) || std::memcmp(b, b + 48, 48) != 0 || b[12] == 0)
        return r;
    auto native = [&b](int at) {
        quint32 v;
        std::memcpy(&v, b + at, 4);
        return v;
    };
    r.valid = true;
    r.lastFrame = native(16);
    r.pages = native(20);
    r.salts = qFromBigEndian<quint64>(b + 32);
    r.backfilled = native(96);
    r.attempted = native(128);
    return r;
}

quint32 firstSalt(quint64 salts) { return quint32(salts >> 32); }

// Checkpoints the program's own connections are running: a lock of this process's own shows to no
// F_GETLK, so they are counted here.
std::atomic<int> ownCheckpoints{0};
struct OwnCheckpoint {
    OwnCheckpoint() { ++ownCheckpoints; }
    ~OwnCheckpoint() { --ownCheckpoints; }
    OwnCheckpoint(const OwnCheckpoint &) = delete;
    OwnCheckpoint &operator=(const OwnCheckpoint &) = delete;
};

// Whether another process holds a lock on byte at of -shm (SQLite's locks sit from byte 120 on);
// this process's own do not show.
bool lockedElsewhere(int shmFd, off_t at)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return shmFd >= 0 && ::fcntl(shmFd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Whether a checkpoint is running: one of the program's own, or another process's, which holds
// SQLite's checkpoint lock, the byte after the index headers and the checkpoint information in -shm.
bool checkpointRunning(int shmFd) { return ownCheckpoints > 0 || lockedElsewhere(shmFd, 120 + 1); }

// ---- the watch of one file ----

enum class State { Own, Replaced, WrittenOver, LogNotFollowed, LogGone, LogWrittenOver };

// Whether reads stop too: a log or an index other programs changed or no longer share would give
// wrong values, or none.
bool readsStop(State s) { return s == State::LogGone || s == State::LogWrittenOver; }

struct Watch {
    Watch() = default;
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    // SQLite holds no lock on the log: a descriptor of it may be closed.
    ~Watch()
    {
        if (logFd >= 0)
            ::close(logFd);
    }

    QString path;
    sqlite3 *handle = nullptr; // the connection's, for its checkpoints
    int fd = -1;    // the database file (held)
    int logFd = -1; // its log, as SQLite has it open (this watch's own copy)
    int shmFd = -1; // its -shm, as SQLite has it open (held)
    FileState file; // identity
    FileState log, shm;
    qint64 pageSize = 0;

    // The log followed: the generation (salts) SQLite's index is on, its header once written, the
    // frames of its commits, and the running checksum after them.
    quint64 generation = 0;
    LogHeader header;
    std::vector<LogFrame> frames;
    quint32 checksum[2] = {0, 0};
    quint64 ownGeneration = 0; // the log the program's own saves went into last
    Record record;

    // What the file should hold: for each page the hash of the bytes it held before the current log
    // (a zero page where it had none), and for the pages of that log the frame a finished
    // checkpoint is known to have copied, up to the backfill mark provenTo.
    bool known = false;
    std::vector<size_t> base;
    QHash<quint32, quint32> copied; // page -> frame number (from 1)
    quint32 provenTo = 0;
    bool unproven = false; // a restart followed without proof that every frame was read
    FileState verified;    // the file when it last held what it should
    FileState differed;    // the file when the watch thread last found it different
    bool differedOnce = false;

    State state = State::Own;
    QString savedIn;
    QString logAside;
    bool settled = false;
    bool settleAsked = false; // of the connections' own thread, by the watch thread
    QSet<QString> noCheckpointSet; // connections told not to checkpoint at closing
};

QMutex watchMutex;                                  // the watches' state
std::mutex verifyMutex;                             // one reading of a file at a time
QHash<QString, std::shared_ptr<Watch>> watches;     // by connection name
std::condition_variable_any looked;                 // told after each pass of the watch thread
std::mutex lookedMutex;
quint64 passes = 0;

QString timeSuffix() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss")); }

size_t zeroPageHash(qint64 pageSize)
{
    const QByteArray zeros(int(pageSize), '\0');
    return hashOfPage(zeros.constData(), pageSize);
}

// The frames a finished checkpoint copied up to the backfill mark: SQLite copies, for each page, its
// latest frame of the whole log, and only when that frame is at or before the mark; so a page with
// no frame after the mark had its latest frame copied (a page beyond the database's size at the
// checkpoint had to be written again to come back, in a frame after it). A page with a later frame
// may hold any of its versions until a checkpoint passes that one too.
void proveCopies(Watch &w)
{
    const quint32 mark = std::min<quint32>(w.record.backfilled, quint32(w.frames.size()));
    if (mark <= w.provenTo)
        return;
    QHash<quint32, quint32> latest;
    for (quint32 i = 0; i < w.frames.size(); ++i)
        latest.insert(w.frames[i].page, i + 1);
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        if (it.value() <= mark)
            w.copied.insert(it.key(), it.value());
    w.provenTo = mark;
}

// The log's generation moved on (SQLite started it over, or emptied it): every frame of the old
// one was copied into the file first, which SQLite then cut to the old log's last size. Proven
// followed when the frames read are the old log's last: the slot after them, untouched by the new
// log, does not carry on its checksums.
void finishGeneration(Watch &w, const Record &now)
{
    // A log whose header was never seen had no frame when last looked at.
    bool proven = w.header.valid || w.record.lastFrame == 0;
    quint32 stop = quint32(w.frames.size()) + 1;
    if (w.header.valid) {
        const LogRun rest = readLogFrames(w.logFd, w.header, stop, w.checksum);
        w.frames.insert(w.frames.end(), rest.frames.begin(), rest.frames.end());
        stop += rest.validFrames;
    }
    const LogHeader newer = readLogHeader(w.logFd);
    LogRun fresh;
    if (newer.valid && newer.salts != w.generation && newer.pageSize == quint32(w.pageSize))
        fresh = readLogFrames(w.logFd, newer, 1, newer.checksum);
    const qint64 frameSize = 24 + w.pageSize;
    const qint64 kept = stateOf(w.logFd).size;
    if (w.header.valid) {
        // The slot that ends the old log must still be there as it was: not written by the new log
        // (a frame being written counts), and not cut off.
        // A transaction that spills rewrites its frames in place, so the new log's proven frames may
        // stop before the last slot it wrote: it reaches as far as a slot carries its salts.
        const bool untouched = newer.valid && newer.salts == w.generation;
        const quint32 overwritten =
            untouched ? 0 : std::max(fresh.validFrames, lastFrameWithSalts(w.logFd, w.pageSize, now.salts)) + 1;
        // A log that ends there proves nothing: another program's size limit cuts it at its first
        // commit after a restart, frames not yet read included.
        proven = stop > overwritten && kept >= 32 + qint64(stop) * frameSize;
    }
    // One restart raises the first salt by one; more than one since the last look left frames
    // unread. (A log that never held a frame gets new salts at its first frame. The header's
    // checkpoint sequence tells nothing here: each connection counts its own.)
    if (w.header.valid && firstSalt(now.salts) - firstSalt(w.generation) != 1)
        proven = false;
    // Every frame of the old log is in the file now, which was cut to the log's last size.
    const size_t zero = zeroPageHash(w.pageSize);
    for (const LogFrame &f : w.frames) {
        if (w.base.size() < f.page)
            w.base.resize(f.page, zero);
        w.base[f.page - 1] = f.hash;
    }
    for (auto it = w.frames.rbegin(); it != w.frames.rend(); ++it)
        if (it->commitPages != 0) {
            w.base.resize(it->commitPages, zero);
            break;
        }
    w.copied.clear();
    w.provenTo = 0;
    w.unproven = w.unproven || !proven;
    w.generation = now.salts;
    w.header = newer.valid && newer.salts == now.salts ? newer : LogHeader();
    w.frames = w.header.valid ? fresh.frames : std::vector<LogFrame>();
    w.checksum[0] = w.header.valid ? fresh.checksum[0] : 0;
    w.checksum[1] = w.header.valid ? fresh.checksum[1] : 0;
}

void decide(Watch &w, State state);

// Whether the log holds what SQLite's record r says it does: SQLite writes a log's header before
// any frame of it, and a commit's frames before the record that counts them, never cuts a log
// below the frames of its current generation, and never counts fewer frames in one generation than
// it did. Anything else is another program's bytes in the log or its index (the log cut to
// nothing, an older copy of either put back).
bool logHoldsRecord(const Watch &w, const Record &r)
{
    if (r.lastFrame == 0)
        return true;
    if (w.record.valid && w.record.salts == r.salts && r.lastFrame < w.record.lastFrame)
        return false;
    if (!w.header.valid || w.frames.size() < r.lastFrame)
        return false;
    const LogHeader now = readLogHeader(w.logFd);
    if (!now.valid || now.salts != w.header.salts || now.checksum[0] != w.header.checksum[0]
        || now.checksum[1] != w.header.checksum[1])
        return false;
    return stateOf(w.logFd).size >= 32 + qint64(w.frames.size()) * (24 + w.pageSize);
}

enum class Follow { Done, Changing, Broken };

// Reads what SQLite wrote since the last look: new frames of the log, a new generation of it, and
// how far its checkpoints went, and counts the frames they copied into the file's pages. Changing
// when SQLite's record was changing under the reading (it is read again at the next look); Broken
// when the log does not hold what the record says, which makes the file no longer the program's.
Follow follow(Watch &w)
{
    if (w.shmFd < 0 || w.logFd < 0)
        return Follow::Done;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const Record before = readRecord(w.shmFd);
        if (!before.valid)
            continue;
        if (before.salts != w.generation)
            finishGeneration(w, before);
        if (!w.header.valid) {
            const LogHeader h = readLogHeader(w.logFd);
            if (h.valid && h.salts == w.generation && h.pageSize == quint32(w.pageSize)) {
                w.header = h;
                w.checksum[0] = h.checksum[0];
                w.checksum[1] = h.checksum[1];
            }
        }
        if (w.header.valid) {
            const LogRun run = readLogFrames(w.logFd, w.header, quint32(w.frames.size()) + 1, w.checksum);
            w.frames.insert(w.frames.end(), run.frames.begin(), run.frames.end());
            w.checksum[0] = run.checksum[0];
            w.checksum[1] = run.checksum[1];
        }
        const bool sound = logHoldsRecord(w, before);
        const Record after = readRecord(w.shmFd);
        if (!(after == before))
            continue;
        if (!sound) {
            if (w.state == State::Own)
                decide(w, State::LogWrittenOver);
            return Follow::Broken;
        }
        w.record = after;
        if (w.known)
            proveCopies(w);
        return Follow::Done;
    }
    return Follow::Changing;
}

// Whether the file digested as d holds what SQLite can have put there. A checkpoint only ever copies
// a frame of the log into the file, and cuts or extends it to a commit's size: each page of the
// database holds its bytes from before the log, or those of one of its frames (a zero page where
// the file was extended for a frame not yet copied). An earlier version counts as other bytes only where a finished checkpoint copied
// a later one. Pages beyond the database's size are not the database's.
bool holdsWhatItShould(const Watch &w, const FileDigest &d)
{
    if (!d.isValid())
        return false;
    const size_t zero = zeroPageHash(w.pageSize);
    const quint32 last = std::min<quint32>(w.record.lastFrame, quint32(w.frames.size()));
    const size_t databasePages = last > 0 ? w.frames[last - 1].commitPages : w.base.size();
    // SQLite never writes the page holding the byte at 1 GiB its locks use.
    const size_t lockPage = size_t(0x40000000 / w.pageSize) + 1;
    QHash<quint32, std::vector<quint32>> framesOf;
    for (quint32 i = 0; i < w.frames.size(); ++i)
        framesOf[w.frames[i].page].push_back(i + 1);
    for (size_t p = 1; p <= databasePages; ++p) {
        if (p == lockPage)
            continue;
        const size_t held = p <= d.pages.size() ? d.pages[p - 1] : zero;
        const quint32 copiedFrame = w.copied.value(quint32(p), 0);
        const auto frames = framesOf.constFind(quint32(p));
        bool ok = copiedFrame == 0 && held == (p <= w.base.size() ? w.base[p - 1] : zero);
        if (!ok && frames != framesOf.cend()) {
            // A checkpoint extends the file before it copies: zeros until the page's latest frame
            // is copied, never after.
            ok = held == zero && frames->back() > copiedFrame;
            for (const quint32 f : *frames)
                ok = ok || (f >= copiedFrame && w.frames[f - 1].hash == held);
        }
        if (!ok)
            return false;
    }
    return true;
}

// What a look at the file's bytes needs to have stayed the same while it read them.
struct Snapshot {
    FileState file;
    Record record;
    quint64 generation = 0;
    size_t frames = 0;
    bool operator==(const Snapshot &o) const
    {
        return file.isSameWrite(o.file) && record == o.record && generation == o.generation && frames == o.frames;
    }
};

Snapshot snapshotOf(const Watch &w) { return {stateOf(w.fd), w.record, w.generation, w.frames.size()}; }

bool pathNamesFile(const Watch &w) { return stateOf(w.path).isSameFile(w.file); }

// Whether the log or its index SQLite has open is still the one at the path, where every other
// program finds it.
bool logAtPath(const Watch &w) { return !w.log.exists || stateOf(w.path + QStringLiteral("-wal")).isSameFile(w.log); }
bool indexAtPath(const Watch &w) { return !w.shm.exists || stateOf(w.path + QStringLiteral("-shm")).isSameFile(w.shm); }

// ---- taking the log out of the way ----

// The log at the path under a name of its own beside it, where neither SQLite nor anyone opening
// the file finds it, and no confirmed save in it is lost; the -shm goes, so the next program to
// open the path starts afresh. Only the program's own (the ones SQLite has open); the new name.
QString moveLogAside(Watch &w)
{
    if (!w.logAside.isEmpty())
        return w.logAside;
    const QString log = w.path + QStringLiteral("-wal");
    if (w.log.exists && stateOf(log).isSameFile(w.log)) {
        const QString aside = unusedName(log + QStringLiteral(".aside-") + timeSuffix());
        if (std::rename(QFile::encodeName(log).constData(), QFile::encodeName(aside).constData()) == 0)
            w.logAside = aside;
    }
    const QString shm = w.path + QStringLiteral("-shm");
    if (w.shm.exists && stateOf(shm).isSameFile(w.shm))
        ::unlink(QFile::encodeName(shm).constData());
    return w.logAside;
}

void decide(Watch &w, State state)
{
    w.state = state;
    if (state == State::Replaced) {
        moveLogAside(w);
    } else if (state == State::WrittenOver && w.ownGeneration != 0 && w.ownGeneration == w.generation) {
        // A log SQLite started again since had every save of the program's copied into the file
        // first: it belongs to whoever writes it now.
        w.savedIn = moveLogAside(w);
    }
}

// ---- looking ----

enum class Reading { Done, Interrupted };

// Reads the file once and holds it to SQLite's record (or, before the first reading, takes it as
// the program's own). Interrupted when the file or the record changed while it was read. Other bytes
// decide only when the program is about to act on the file: the watch thread may catch a file in the
// middle of being written (its own bytes copied back over it), which a moment later is as it was.
Reading readFile(Watch &w, bool decides)
{
    Snapshot before;
    {
        QMutexLocker lock(&watchMutex);
        if (w.state != State::Own)
            return Reading::Done;
        if (!pathNamesFile(w)) {
            decide(w, State::Replaced);
            return Reading::Done;
        }
        // Nothing is decided while a checkpoint writes the file.
        const Follow followed = follow(w);
        if (w.state != State::Own)
            return Reading::Done;
        if (followed != Follow::Done || checkpointRunning(w.shmFd))
            return Reading::Interrupted;
        before = snapshotOf(w);
    }
    const FileDigest digest = digestOf(w.fd, w.pageSize);
    QMutexLocker lock(&watchMutex);
    if (w.state != State::Own)
        return Reading::Done;
    const Follow followed = follow(w);
    if (w.state != State::Own)
        return Reading::Done;
    if (followed != Follow::Done || !(snapshotOf(w) == before) || !digest.isValid() || checkpointRunning(w.shmFd))
        return Reading::Interrupted;
    if (!w.known) {
        w.base = digest.pages;
        w.copied.clear();
        w.provenTo = 0;
        w.known = true;
        proveCopies(w);
    } else if (!holdsWhatItShould(w, digest)) {
        // A page written within the same tick of the file clock as the reading shows in no time
        // of the file: other bytes are read once more a moment later before they count.
        if (!w.differedOnce) {
            w.differedOnce = true;
            return Reading::Interrupted;
        }
        w.differedOnce = false;
        if (decides)
            decide(w, w.unproven ? State::LogNotFollowed : State::WrittenOver);
        else
            w.differed = before.file;
        return Reading::Done;
    }
    w.differedOnce = false;
    w.unproven = false;
    w.verified = before.file;
    return Reading::Done;
}

// Whether the file must be read to know it is the program's own; the watch thread does not read
// again a file it found different until it changes.
bool needsReading(const Watch &w, bool decides = true)
{
    if (w.state != State::Own || w.pageSize <= 0)
        return false;
    if (!w.known)
        return true;
    const FileState now = stateOf(w.fd);
    return (w.unproven || !now.isSameWrite(w.verified)) && (decides || !now.isSameWrite(w.differed));
}

// Looks at the file: cheaply (its name, its times, SQLite's record), and when that shows a change,
// by reading it, again while a reading is interrupted, until deadline. Only a look that decides
// takes other bytes for a write over the file.
void look(Watch &w, bool read, Clock::time_point deadline, bool decides = true, bool inTransaction = false)
{
    {
        QMutexLocker lock(&watchMutex);
        if (w.state != State::Own)
            return;
        if (!pathNamesFile(w)) {
            decide(w, State::Replaced);
            return;
        }
        if (!logAtPath(w) || !indexAtPath(w)) {
            decide(w, State::LogGone);
            return;
        }
        // Inside a transaction the log is the connection's to write: an unchanged file is enough.
        if (inTransaction && !needsReading(w))
            return;
        follow(w);
        if (!read || !needsReading(w, decides))
            return;
    }
    std::lock_guard one(verifyMutex);
    for (;;) {
        {
            QMutexLocker lock(&watchMutex);
            if (!needsReading(w, decides))
                return;
        }
        if (readFile(w, decides) == Reading::Done || Clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void checkFile(const QSqlDatabase &db, bool writing);

// A file the path no longer names is kept beside it at once, not at the program's next statement,
// so a crash soon after loses nothing: on the thread of its connections (the window's), the next
// time its events are handled.
void keepGoneFiles()
{
    QStringList gone;
    {
        QMutexLocker lock(&watchMutex);
        for (auto it = watches.cbegin(); it != watches.cend(); ++it)
            if ((it.value()->state == State::Replaced || readsStop(it.value()->state)) && !it.value()->settleAsked) {
                it.value()->settleAsked = true;
                gone << it.key();
            }
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (gone.isEmpty() || !app)
        return;
    QMetaObject::invokeMethod(
        app,
        [gone] {
            for (const QString &name : gone)
                if (QSqlDatabase::contains(name)) {
                    try {
                        checkFile(QSqlDatabase::database(name, false), false);
                    } catch (const SqlError &) { // told at the program's next statement
                    }
                }
        },
        Qt::QueuedConnection);
}

// ---- the watch thread: the folders, the logs as they grow, the files read after a change ----

class WatchThread {
public:
    WatchThread()
    {
        m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_thread = std::thread([this] { run(); });
    }
    ~WatchThread()
    {
        m_stop = true;
        wake();
        m_thread.join();
    }
    void watchFolder(const QString &folder)
    {
        std::lock_guard lock(m_mutex);
        if (m_notify < 0 || m_folders.contains(folder))
            return;
        const int wd = ::inotify_add_watch(m_notify, QFile::encodeName(folder).constData(),
                                           IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
                                               | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
        if (wd >= 0)
            m_folders.insert(folder);
    }
    void pause(bool paused)
    {
        m_paused = paused;
        wake();
    }
    void wake()
    {
        const quint64 one = 1;
        if (m_wake >= 0)
            [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

private:
    void run()
    {
        while (!m_stop) {
            pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_wake, POLLIN, 0}};
            ::poll(fds, 2, 250);
            char buffer[4096];
            while (m_notify >= 0 && ::read(m_notify, buffer, sizeof buffer) > 0) {
            }
            quint64 count;
            while (m_wake >= 0 && ::read(m_wake, &count, sizeof count) > 0) {
            }
            if (m_stop)
                break;
            if (m_paused)
                continue;
            std::vector<std::shared_ptr<Watch>> all;
            {
                QMutexLocker lock(&watchMutex);
                for (const auto &w : std::as_const(watches))
                    if (std::find(all.begin(), all.end(), w) == all.end())
                        all.push_back(w);
            }
            for (const auto &w : all)
                look(*w, true, Clock::now() + std::chrono::milliseconds(200), false);
            keepGoneFiles();
            {
                std::lock_guard lock(lookedMutex);
                ++passes;
            }
            looked.notify_all();
        }
    }

    int m_notify = -1;
    int m_wake = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;
    QSet<QString> m_folders;
    std::thread m_thread;
};

WatchThread &watchThread()
{
    static WatchThread thread;
    return thread;
}

// ---- putting the program's saves where they can be found ----

// Whether the file, its log and its index are the program's own as they are now, with nothing left
// to read: the only state in which SQLite may copy the log into the file. Reads nothing of the
// file. Under watchMutex.
bool provenOwn(Watch &w)
{
    if (w.state != State::Own || !w.known || w.pageSize <= 0 || !pathNamesFile(w) || !logAtPath(w) || !indexAtPath(w))
        return false;
    return follow(w) == Follow::Done && w.state == State::Own && !needsReading(w);
}

// SQLite's automatic checkpoint (as its own default hook runs it, at 1,000 frames), counted, and
// only into a file proven the program's own: until the watch has read a changed file again, the
// log grows instead.
int autoCheckpoint(void *, sqlite3 *db, const char *name, int frames)
{
    if (frames < 1000)
        return SQLITE_OK;
    bool proven = false;
    {
        QMutexLocker lock(&watchMutex);
        for (const auto &w : std::as_const(watches))
            if (w->handle == db) {
                proven = provenOwn(*w);
                break;
            }
    }
    if (!proven) {
        watchThread().wake();
        return SQLITE_OK;
    }
    OwnCheckpoint running;
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Whether the file, read now, holds what the watch knows it should (for copying into it, or from it).
bool fileHolds(Watch &w)
{
    const FileDigest d = digestOf(w.fd, w.pageSize);
    QMutexLocker lock(&watchMutex);
    return w.known && holdsWhatItShould(w, d);
}

// Whether another process has the database open through SQLite: each connection holds a read lock
// on the byte of -shm after SQLite's eight locks (its "dead man switch").
bool otherConnection(int shmFd) { return lockedElsewhere(shmFd, 120 + 8); }

// The page of frame slot (from 1) of the log open at logFd written into out at its place, when its
// bytes are still those of f.
bool copyFrame(int logFd, quint32 slot, const LogFrame &f, qint64 pageSize, int out)
{
    std::vector<char> frame(size_t(24 + pageSize));
    const off_t at = off_t(32 + qint64(slot - 1) * (24 + pageSize));
    if (::pread(logFd, frame.data(), frame.size(), at) != qint64(frame.size())
        || hashOfPage(frame.data() + 24, pageSize) != f.hash)
        return false;
    return ::pwrite(out, frame.data() + 24, size_t(pageSize), off_t(qint64(f.page - 1) * pageSize)) == pageSize;
}

// The database as the file and the log SQLite has open make it, read through no index (another
// program may have changed the one at the path): the file's bytes, held to what the watch knows,
// with every committed frame of that log on top in order, then those another program went on
// writing after them into the log now at the path; written beside the path for the owner alone.
// Only for a file that holds what it should (fileHolds). Empty when the log no longer holds what
// it did.
QString keepFromOwnLog(Watch &w)
{
    if (w.logFd < 0 || w.pageSize <= 0)
        return {};
    const LogHeader header = readLogHeader(w.logFd);
    LogRun own;
    size_t known = 0;
    {
        QMutexLocker lock(&watchMutex);
        known = w.frames.size();
        if (header.valid && header.salts == w.generation) {
            own = readLogFrames(w.logFd, header, 1, header.checksum);
            // Every frame the watch read must still be there as it was.
            for (size_t i = 0; i < known && i < own.frames.size(); ++i)
                if (own.frames[i].hash != w.frames[i].hash || own.frames[i].page != w.frames[i].page)
                    return {};
        }
    }
    if (own.frames.size() < known)
        return {};
    // Frames another program added after the last commit, into a log of its own at the path.
    const QString pathLog = w.path + QStringLiteral("-wal");
    const int other = header.valid && !stateOf(pathLog).isSameFile(stateOf(w.logFd))
                          ? ::open(QFile::encodeName(pathLog).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY)
                          : -1;
    const LogRun more = other >= 0 ? readLogFrames(other, header, quint32(own.frames.size()) + 1, own.checksum) : LogRun();

    const QString kept = unusedName(w.path + QStringLiteral(".kept-") + timeSuffix());
    const int out = ::open(QFile::encodeName(kept).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool whole = out >= 0;
    const qint64 size = stateOf(w.fd).size;
    std::vector<char> buffer(size_t(1) << 20);
    for (qint64 at = 0; whole && at < size; at += qint64(buffer.size())) {
        const size_t length = size_t(std::min<qint64>(qint64(buffer.size()), size - at));
        whole = ::pread(w.fd, buffer.data(), length, off_t(at)) == qint64(length)
                && ::write(out, buffer.data(), length) == qint64(length);
    }
    quint32 pages = 0;
    for (size_t i = 0; whole && i < own.frames.size(); ++i) {
        whole = copyFrame(w.logFd, quint32(i + 1), own.frames[i], w.pageSize, out);
        pages = own.frames[i].commitPages ? own.frames[i].commitPages : pages;
    }
    for (size_t i = 0; whole && i < more.frames.size(); ++i) {
        whole = copyFrame(other, quint32(own.frames.size() + i + 1), more.frames[i], w.pageSize, out);
        pages = more.frames[i].commitPages ? more.frames[i].commitPages : pages;
    }
    if (other >= 0)
        ::close(other);
    if (whole && pages > 0)
        whole = ::ftruncate(out, off_t(qint64(pages) * w.pageSize)) == 0;
    if (whole)
        whole = ::fsync(out) == 0;
    if (out >= 0)
        ::close(out);
    whole = whole && syncPath(QFileInfo(kept).absolutePath());
    if (!whole) {
        QFile::remove(kept);
        return {};
    }
    return kept;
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
    OwnCheckpoint running;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) || !q.next() || q.value(0).toInt() != 0)
        return false;
    q.finish();
    noCheckpointAtClose(db);
    return true;
}

// The name the open file fd has now, when that name still names it; empty when none can be told
// (deleted, or its name removed while it has another).
QString currentName(int fd)
{
    const QFileInfo link(QStringLiteral("/proc/self/fd/%1").arg(fd));
    const QString name = link.isSymLink() ? link.symLinkTarget() : QString();
    return !name.isEmpty() && stateOf(name).isSameFile(stateOf(fd)) ? name : QString();
}

// The database db reads, its file and its log, written beside path under a name of its own, for
// the owner alone as the database is; empty when it cannot be written whole.
QString keepCopy(const QSqlDatabase &db, const QString &path)
{
    const QString kept = unusedName(path + QStringLiteral(".kept-") + timeSuffix());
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

// A file the path no longer names: its log goes into it when it still has a name of its own and
// holds what it should; otherwise it is first kept whole beside the path. False when that has to
// wait (a transaction, a half-read list).
bool settleReplaced(const QSqlDatabase &db, Watch &w)
{
    if (inTransaction(db)) // a copy read now would hold the transaction's unconfirmed rows too
        return false;
    const QString name = currentName(w.fd);
    const bool intoName = !name.isEmpty() && fileHolds(w);
    const QString kept = intoName ? QString() : keepCopy(db, w.path);
    // Without a name nobody reads the file any more: emptying the log into it harms nothing.
    if ((intoName || (name.isEmpty() && !kept.isEmpty())) && checkpointAll(db)) {
        w.savedIn = intoName ? name : kept;
        // Emptied into the file, the log set aside holds nothing any more.
        if (!w.logAside.isEmpty() && QFileInfo(w.logAside).size() == 0 && QFile::remove(w.logAside))
            w.logAside.clear();
        return true;
    }
    if (intoName)
        return false;
    noCheckpointAtClose(db);
    w.savedIn = kept.isEmpty() ? w.logAside : kept;
    return true;
}

// The log or its index gone from the path under the program: its saves must reach the file, and
// its connection may write no more (another program opening the file now shares neither).
// - Only the index gone: the log at the path holds every save; whoever opens the file next reads
//   it, so nothing is copied, and this connection's index, no longer shared, must copy nothing.
// - The log gone, the index shared still: the log's frames are copied into the file through the
//   connection, as long as the shared index is still about this log alone and the file holds
//   what it should.
// - Otherwise, or when that checkpoint stops short at a reader: the database is kept whole beside
//   the path, from the file and the log the program has open.
bool settleLogGone(const QSqlDatabase &db, Watch &w)
{
    if (inTransaction(db))
        return false;
    if (logAtPath(w)) {
        w.savedIn = w.path;
        return true;
    }
    bool ours = false;
    {
        // A frame another program wrote since, into a log of its own, could not be read here.
        QMutexLocker lock(&watchMutex);
        ours = indexAtPath(w) && follow(w) == Follow::Done;
    }
    const bool holds = fileHolds(w);
    if (ours && holds) {
        OwnCheckpoint running;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA wal_checkpoint")) && q.next() && q.value(0).toInt() == 0
            && q.value(1).toInt() == q.value(2).toInt()) {
            w.savedIn = w.path;
            return true;
        }
    }
    w.savedIn = holds ? keepFromOwnLog(w) : QString();
    return true;
}

// Other bytes in the log or its index: the saves are kept from the file and the log the program
// has open while both still hold them; the file at the path names them when every frame of the
// log was copied into it. Nothing at the path is touched.
bool settleLogWrittenOver(Watch &w)
{
    if (!fileHolds(w))
        return true;
    w.savedIn = keepFromOwnLog(w);
    QMutexLocker lock(&watchMutex);
    if (w.savedIn.isEmpty() && w.provenTo >= w.frames.size())
        w.savedIn = w.path;
    return true;
}

DatabaseFileChange changeOf(State s)
{
    switch (s) {
    case State::LogGone:
        return DatabaseFileChange::LogRemoved;
    case State::WrittenOver:
        return DatabaseFileChange::WrittenOver;
    case State::LogNotFollowed:
        return DatabaseFileChange::LogNotFollowed;
    case State::LogWrittenOver:
        return DatabaseFileChange::LogWrittenOver;
    default:
        return DatabaseFileChange::Replaced;
    }
}

std::shared_ptr<Watch> watchOf(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchMutex);
    return watches.value(db.connectionName());
}

// Looks before a statement, dealing with a file that is no longer the program's on the connection's
// own thread; throws for a write, and for a read through a log or an index that cannot be trusted.
void checkFile(const QSqlDatabase &db, bool writing)
{
    const std::shared_ptr<Watch> w = watchOf(db);
    if (!w)
        return;
    look(*w, writing, Clock::now() + std::chrono::milliseconds(1500), true, inTransaction(db));
    State state;
    {
        QMutexLocker lock(&watchMutex);
        state = w->state;
        if (state == State::Own) {
            if (needsReading(*w))
                watchThread().wake();
            return;
        }
        if (state != State::Replaced && !w->noCheckpointSet.contains(db.connectionName())) {
            // Nor any checkpoint before: the log is not for the file that is there now.
            if (sqlite3 *h = sqliteHandle(db))
                sqlite3_wal_autocheckpoint(h, 0);
            noCheckpointAtClose(db);
            w->noCheckpointSet.insert(db.connectionName());
        }
    }
    if (state == State::Replaced || state == State::LogGone || state == State::LogWrittenOver) {
        // Outside the lock: a checkpoint may wait for readers on other threads.
        std::lock_guard one(verifyMutex);
        if (!w->settled)
            w->settled = state == State::Replaced ? settleReplaced(db, *w)
                         : state == State::LogGone ? settleLogGone(db, *w)
                                                   : settleLogWrittenOver(*w);
    }
    if (writing || readsStop(state)) {
        QString savedIn;
        {
            QMutexLocker lock(&watchMutex);
            savedIn = w->savedIn;
        }
        throw SqlError(databaseFileMessage(changeOf(state), w->path, savedIn));
    }
}

// After the program's own write (a commit may end in a checkpoint into the file): the log holds
// its saves, and what SQLite copied is followed. A save whose log cannot be read back is refused:
// it would not be there after a crash.
void noteOwnWrite(const QSqlDatabase &db)
{
    const std::shared_ptr<Watch> w = watchOf(db);
    if (!w)
        return;
    {
        QMutexLocker lock(&watchMutex);
        // The statement ran only while reads were allowed: a log found unreadable since (by this
        // look, or by the automatic checkpoint's at the commit) refuses it.
        if (w->state == State::Own)
            follow(*w);
        if (w->state == State::Own) {
            w->ownGeneration = w->generation;
            // Without a log (a file system SQLite keeps no shared memory on) the program's own
            // commit writes the file itself: what it holds now is read again as the program's own.
            if (w->logFd < 0 || w->shmFd < 0)
                w->known = false;
            if (needsReading(*w))
                watchThread().wake();
            return;
        }
        if (!readsStop(w->state))
            return;
    }
    checkFile(db, true);
}

} // namespace

void watchDatabaseFile(const QSqlDatabase &db)
{
    setStatementHooks({&checkFile, &noteOwnWrite});
    auto w = std::make_shared<Watch>();
    w->path = QFileInfo(db.databaseName()).absoluteFilePath();
    sqlite3 *h = sqliteHandle(db);
    {
        // A read, so that SQLite has its log and its -shm open.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            w->pageSize = q.value(0).toLongLong();
        q.exec(QStringLiteral("select count(*) from sqlite_master"));
    }
    w->handle = h;
    if (h) {
        sqlite3_wal_hook(h, &autoCheckpoint, nullptr);
        // SQLite's checkpoint at the closing waits for a look that proves the file (releaseDatabaseFile).
        sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // The file SQLite opened, not whatever the path names now.
    int own = sqliteDescriptor(h, SQLITE_FCNTL_FILE_POINTER);
    w->fd = own >= 0 ? heldCopy(own) : -1;
    if (w->fd < 0) // another VFS: the file by its path, held open as well (never closed)
        w->fd = ::open(QFile::encodeName(w->path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    w->file = stateOf(w->fd);
    const int log = sqliteDescriptor(h, SQLITE_FCNTL_JOURNAL_POINTER);
    w->logFd = log >= 0 ? ::fcntl(log, F_DUPFD_CLOEXEC, 3) : -1;
    w->log = stateOf(w->logFd);
    const int shm = openDescriptorOf(w->path + QStringLiteral("-shm"));
    w->shmFd = shm >= 0 ? heldCopy(shm) : -1;
    w->shm = stateOf(w->shmFd);
    // The log at the opening holds the program's saves of an earlier run that ended without closing.
    w->generation = w->ownGeneration = readRecord(w->shmFd).salts;
    if (w->file.exists) {
        QMutexLocker lock(&watchMutex);
        follow(*w);
    }

    {
        QMutexLocker lock(&watchMutex);
        // Connections that are gone need no watching.
        for (auto it = watches.begin(); it != watches.end();)
            it = QSqlDatabase::contains(it.key()) ? std::next(it) : watches.erase(it);
        if (w->file.exists) {
            watches.insert(db.connectionName(), w);
        } else {
            watches.remove(db.connectionName());
        }
    }
    if (w->file.exists) {
        // The file as it is at the opening is the program's own: read now, so a write over it
        // right after is told from it.
        look(*w, true, Clock::now() + std::chrono::seconds(5));
        watchThread().watchFolder(QFileInfo(w->path).absolutePath());
        watchThread().wake();
    }
}

void stopWatchingDatabaseFile(const QSqlDatabase &db)
{
    QMutexLocker lock(&watchMutex);
    watches.remove(db.connectionName());
}

void checkDatabaseFile(const QSqlDatabase &db) { checkFile(db, true); }

void releaseDatabaseFile(const QSqlDatabase &db)
{
    const std::shared_ptr<Watch> w = watchOf(db);
    if (!w)
        return;
    try {
        checkFile(db, true);
    } catch (const SqlError &) {
    }
    {
        QMutexLocker lock(&watchMutex);
        if (provenOwn(*w)) {
            if (sqlite3 *h = sqliteHandle(db))
                sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        } else if (w->state == State::Own && !otherConnection(w->shmFd) && stateOf(w->logFd).size > 0) {
            // Not proven, perhaps in the middle of being written over: the file is left as the
            // other program leaves it, the saves in the log beside it. (With another SQLite
            // program on the file the log is its too, and stays.)
            moveLogAside(*w);
        }
    }
    stopWatchingDatabaseFile(db);
}

void pauseWatchThread(bool paused) { watchThread().pause(paused); }

void waitForFileDigest(const QSqlDatabase &db)
{
    const std::shared_ptr<Watch> w = watchOf(db);
    if (!w)
        return;
    look(*w, true, Clock::now() + std::chrono::seconds(10));
    // And one whole pass of the watch thread after it, so nothing it was doing is left half done.
    std::unique_lock lock(lookedMutex);
    const quint64 start = passes;
    watchThread().wake();
    looked.wait_for(lock, std::chrono::seconds(10), [start] { return passes >= start + 2; });
}

QString databaseFileMessage(DatabaseFileChange change, const QString &path, const QString &savedIn)
{
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    switch (change) {
    case DatabaseFileChange::Replaced:
        text = QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有保存！\n").arg(file);
        break;
    case DatabaseFileChange::WrittenOver:
        text = QStringLiteral("数据库文件“%1”已被其他程序改写，本次操作没有保存！\n").arg(file);
        break;
    case DatabaseFileChange::LogWrittenOver:
        text = QStringLiteral("数据库文件“%1”的日志或其索引文件已被其他程序改写，本次操作没有保存！\n").arg(file);
        break;
    case DatabaseFileChange::LogRemoved:
        text = QStringLiteral("数据库文件“%1”的日志或其索引文件已被删除或移动，本次操作没有保存！\n").arg(file);
        break;
    case DatabaseFileChange::LogNotFollowed:
        text = QStringLiteral("数据库文件“%1”的日志已被其他程序清空或重新开始，本程序无法确认文件中的数据，本次操作没有保存！\n")
                   .arg(file);
        break;
    }
    // Only a file that is there is named.
    if (!savedIn.isEmpty() && QFileInfo(savedIn).isFile())
        text += QStringLiteral("此前保存的数据保留在文件“%1”中。\n").arg(QDir::toNativeSeparators(savedIn));
    return text + QStringLiteral("请退出本程序，再重新运行。");
}

} // namespace salon
