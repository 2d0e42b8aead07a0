// A process of its own on a program folder's database, for the tests of what other processes do to
// the file while the program runs: SQLite's locks belong to a process, so one test process cannot
// show them.
//
//   salon_peer sql FILE STATEMENT...
//     Another SQLite program, as the sqlite3 shell is: plain SQLite on FILE, each statement run in
//     turn, each result row printed with its columns joined by '|'. Exit 1 with the error on stderr.
//     With SALON_PEER_SLOW_SYNC_MS set, on a slow disk: each sync of the database file (not of its
//     log) says "syncing" on stdout, then takes that long.
//
//   salon_peer commits FILE MS
//     Another SQLite program writing all the while: plain SQLite on FILE, a commit every MS
//     milliseconds until stdin ends, each one a row added to peer_rows and peer_count.n raised by
//     one (the tables made first when missing), so a state read whole has n rows. "ready" once
//     the first commit is in, the number of commits when it ends. Exit 1 with the error on stderr.
//
//   salon_peer program DIR
//     The program itself on the folder DIR, its data module open on DIR's database, answering
//     one line on stdout for each command line on stdin ("ok ..." or "error <text>"):
//       recharge CARD AMOUNT   a recharge by operator 0001 today, all of it paid; ok <balance after>
//       checkpoint             the program's own PRAGMA wal_checkpoint; ok <its row>
//       touch                  the file's modification time a second back, then a statement run,
//                              so the program looks at the file; ok
//       backup FILE            a backup of the database to FILE; ok
//       select ...             the line run as a statement of the program's; ok <first value>
//       update ...             the line run as a write of the program's outside any transaction;
//                              ok <rows changed>
//     "ready" once open. Every answer is given once the program has no digest of the file left to
//     take, so whatever the test then finds is what the program did.
//
//   salon_peer hold FILE
//     Another SQLite program in the middle of a write: plain SQLite on FILE, its write lock taken
//     (BEGIN IMMEDIATE) and held until stdin ends, then rolled back. "ready" once it holds the lock.
//     Exit 1 with the error on stderr.
//
//   salon_peer reads FILE
//     Another SQLite program in the middle of a read: plain SQLite on FILE, a read transaction
//     begun with a select and held until stdin ends; "ready" once it holds. Exit 1 with the error.
//
//   salon_peer lockholder FILE
//     The process whose lock on SQLite's shared-lock bytes of FILE keeps a writer out, as another
//     process sees it (F_GETLK); 0: none.
//
//   salon_peer slowcopy FROM TO MS
//     cp on a slow disk: TO emptied and written with FROM's bytes in place, 4,096 at a time, MS
//     milliseconds after each; "copying" once the first are written, "copied" at the end.
#include "app/backup.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/databasefile.h"
#include "common/sql.h"
#include "data/dm1frm.h"
#include "members/members.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// ---- a slow disk: syncs of the database file wait, the rest is the default VFS's ----

sqlite3_vfs *realVfs = nullptr;
int slowSyncMs = 0;

struct SlowFile {
    sqlite3_file head;
    sqlite3_file *real;
    bool database;
};

sqlite3_file *realOf(sqlite3_file *f) { return reinterpret_cast<SlowFile *>(f)->real; }

template <auto Method, typename... Args>
int forward(sqlite3_file *f, Args... args)
{
    return (realOf(f)->pMethods->*Method)(realOf(f), args...);
}

int slowSync(sqlite3_file *f, int flags)
{
    if (reinterpret_cast<SlowFile *>(f)->database) {
        std::cout << "syncing" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(slowSyncMs));
    }
    return forward<&sqlite3_io_methods::xSync>(f, flags);
}

void slowShmBarrier(sqlite3_file *f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }

const sqlite3_io_methods slowMethods = {
    3,
    forward<&sqlite3_io_methods::xClose>,
    forward<&sqlite3_io_methods::xRead, void *, int, sqlite3_int64>,
    forward<&sqlite3_io_methods::xWrite, const void *, int, sqlite3_int64>,
    forward<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    slowSync,
    forward<&sqlite3_io_methods::xFileSize, sqlite3_int64 *>,
    forward<&sqlite3_io_methods::xLock, int>,
    forward<&sqlite3_io_methods::xUnlock, int>,
    forward<&sqlite3_io_methods::xCheckReservedLock, int *>,
    forward<&sqlite3_io_methods::xFileControl, int, void *>,
    forward<&sqlite3_io_methods::xSectorSize>,
    forward<&sqlite3_io_methods::xDeviceCharacteristics>,
    forward<&sqlite3_io_methods::xShmMap, int, int, int, void volatile **>,
    forward<&sqlite3_io_methods::xShmLock, int, int, int>,
    slowShmBarrier,
    forward<&sqlite3_io_methods::xShmUnmap, int>,
    forward<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void **>,
    forward<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void *>,
};

int slowOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<SlowFile *>(f);
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    file->database = flags & SQLITE_OPEN_MAIN_DB;
    const int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
    f->pMethods = file->real->pMethods ? &slowMethods : nullptr;
    return rc;
}

// The VFS to open files with: the slow disk when SALON_PEER_SLOW_SYNC_MS asks for one.
const char *vfsName()
{
    static sqlite3_vfs slow;
    slowSyncMs = std::atoi(qgetenv("SALON_PEER_SLOW_SYNC_MS").constData());
    if (slowSyncMs <= 0)
        return nullptr;
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        slow = *realVfs;
        slow.zName = "salon_peer_slow";
        slow.szOsFile = int(sizeof(SlowFile)) + realVfs->szOsFile;
        slow.xOpen = slowOpen;
        sqlite3_vfs_register(&slow, 0);
    }
    return slow.zName;
}

// The database file opened as another SQLite program opens it, waiting out a moment's lock; null,
// the reason on stderr, when it cannot be.
sqlite3 *openFile(const char *file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, vfsName()) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

int runStatements(const char *file, char **statements, int count)
{
    sqlite3 *db = openFile(file);
    if (!db)
        return 1;
    int result = 0;
    for (int i = 0; i < count && result == 0; ++i) {
        const char *sql = statements[i];
        while (result == 0 && sql && *sql) {
            sqlite3_stmt *stmt = nullptr;
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, &tail) != SQLITE_OK) {
                result = 1;
                break;
            }
            sql = tail;
            if (!stmt) // only blanks or a comment left
                continue;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    if (c > 0)
                        row += '|';
                    if (const unsigned char *text = sqlite3_column_text(stmt, c))
                        row += reinterpret_cast<const char *>(text);
                }
                std::printf("%s\n", row.c_str());
            }
            if (rc != SQLITE_DONE)
                result = 1;
            sqlite3_finalize(stmt);
        }
    }
    if (result != 0)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    if (sqlite3_close(db) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        result = 1;
    }
    return result;
}

int commitEvery(const char *file, int ms)
{
    sqlite3 *db = openFile(file);
    if (!db)
        return 1;
    auto exec = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = exec("create table if not exists peer_rows(n integer primary key, at text);"
                   "create table if not exists peer_count(n integer);"
                   "insert into peer_count select 0 where not exists (select 1 from peer_count)");
    // stdin is watched by a thread of its own, so the commits keep their pace.
    std::atomic<bool> ended = false;
    std::cin.tie(nullptr); // reading stdin there flushes nothing written here
    std::thread watch([&ended] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        ended = true;
    });
    long commits = 0;
    while (ok && !ended) {
        ok = exec("BEGIN IMMEDIATE;"
                  "insert into peer_rows(at) values(strftime('%H:%M:%f', 'now'));"
                  "update peer_count set n = n + 1;"
                  "COMMIT");
        if (!ok)
            break;
        if (++commits == 1)
            std::cout << "ready" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (!ok)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    else
        std::cout << commits << std::endl;
    sqlite3_close(db);
    // A writer that failed leaves its watch of stdin running: the process ends around it.
    if (!ok)
        std::_Exit(1);
    watch.join();
    return 0;
}

// One answer is one line: a message's own line breaks are written as "\n".
void answer(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::cout << line.toStdString() << std::endl;
}

QString rowText(QSqlQuery q)
{
    QStringList columns;
    if (q.next())
        for (int c = 0; c < q.record().count(); ++c)
            columns << q.value(c).toString();
    return columns.join(QLatin1Char('|'));
}

QString command(const QString &line)
{
    const QSqlDatabase db = DM1->db();
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    if (verb == QLatin1String("recharge") && words.size() == 3) {
        salon::Recharge r;
        r.card = words[1];
        r.amount = r.paid = words[2].toDouble();
        r.date = salon::todayText();
        r.operatorNo = QStringLiteral("0001");
        return QStringLiteral("ok ") + QString::number(salon::rechargeCard(db, r).balanceAfter);
    }
    if (verb == QLatin1String("checkpoint") && words.size() == 1)
        return QStringLiteral("ok ") + rowText(salon::run(db, QStringLiteral("PRAGMA wal_checkpoint")));
    if (verb == QLatin1String("touch") && words.size() == 1) {
        const QByteArray path = QFile::encodeName(salon::databasePath());
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            return QStringLiteral("error cannot stat the database file");
        const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec - 1, st.st_mtim.tv_nsec}};
        if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
            return QStringLiteral("error cannot set the database file's time");
        salon::run(db, QStringLiteral("select count(*) from 操作员"));
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("backup") && words.size() >= 2) {
        QString why;
        if (!salon::backupDatabase(db, line.section(QLatin1Char(' '), 1).trimmed(), &why))
            return QStringLiteral("error ") + why;
        return QStringLiteral("ok");
    }
    if (verb == QLatin1String("select"))
        return QStringLiteral("ok ") + salon::scalarText(db, line);
    if (verb == QLatin1String("update"))
        return QStringLiteral("ok ") + QString::number(salon::run(db, line).numRowsAffected());
    return QStringLiteral("error unknown command: ") + line;
}

int runProgram(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    salon::setAppDir(QString::fromLocal8Bit(argv[2]));
    DM1 = new TDM1();
    if (!DM1->connectTo(salon::databasePath())) {
        answer(QStringLiteral("error cannot open ") + salon::databasePath());
        return 1;
    }
    salon::waitForFileDigest(DM1->db());
    answer(QStringLiteral("ready"));
    std::string line;
    while (std::getline(std::cin, line)) {
        QString reply;
        try {
            reply = command(QString::fromStdString(line).trimmed());
        } catch (const salon::SqlError &e) {
            reply = QStringLiteral("error ") + e.text();
        } catch (const std::exception &e) {
            reply = QStringLiteral("error ") + QString::fromUtf8(e.what());
        }
        salon::waitForFileDigest(DM1->db());
        answer(reply);
    }
    delete DM1;
    DM1 = nullptr;
    return 0;
}

// Another SQLite program in the middle of a transaction: begun with begin, held until stdin ends,
// then ended with end.
int holdTransaction(const char *file, const char *begin, const char *end)
{
    sqlite3 *db = openFile(file);
    if (!db)
        return 1;
    const bool ok = sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        sqlite3_exec(db, end, nullptr, nullptr, nullptr);
    } else {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return ok ? 0 : 1;
}

int lockHolder(const char *file)
{
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(file);
        return 1;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000002;
    lock.l_len = 510;
    const int rc = ::fcntl(fd, F_GETLK, &lock);
    ::close(fd);
    if (rc != 0) {
        std::perror(file);
        return 1;
    }
    std::printf("%ld\n", lock.l_type != F_UNLCK ? long(lock.l_pid) : 0L);
    return 0;
}

int slowCopy(const char *from, const char *to, int ms)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in < 0 || out < 0) {
        std::perror(in < 0 ? from : to);
        return 1;
    }
    char block[4096];
    bool first = true;
    for (ssize_t n; (n = ::read(in, block, sizeof block)) > 0;) {
        if (::write(out, block, size_t(n)) != n) {
            std::perror(to);
            return 1;
        }
        if (first)
            std::cout << "copying" << std::endl;
        first = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    ::close(in);
    ::close(out);
    std::cout << "copied" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "sql")
        return runStatements(argv[2], argv + 3, argc - 3);
    if (argc == 4 && std::string(argv[1]) == "commits")
        return commitEvery(argv[2], std::atoi(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "program")
        return runProgram(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "hold")
        return holdTransaction(argv[2], "BEGIN IMMEDIATE", "ROLLBACK");
    if (argc == 3 && std::string(argv[1]) == "reads")
        return holdTransaction(argv[2], "BEGIN; select count(*) from sqlite_master", "COMMIT");
    if (argc == 3 && std::string(argv[1]) == "lockholder")
        return lockHolder(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "slowcopy")
        return slowCopy(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: salon_peer sql FILE STATEMENT... | salon_peer commits FILE MS | salon_peer program DIR"
                         " | salon_peer hold FILE | salon_peer reads FILE | salon_peer lockholder FILE"
                         " | salon_peer slowcopy FROM TO MS\n");
    return 2;
}
