#include "common/databasecopy.h"

#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>

namespace salon {
namespace {

// The state the copy reads, held from its first page to its last: another connection's commit
// between two steps then changes nothing the copy sees, where without it SQLite starts the
// backup over. A transaction the caller has open already is that state and is left to it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(sqlite3 *db) : m_db(db)
    {
        if (!sqlite3_get_autocommit(db))
            return;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
        m_began = true;
        // BEGIN alone reads nothing; the snapshot is taken by the first read.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            end();
            throw SqlError(why);
        }
    }
    ~ReadSnapshot() { end(); }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    void end()
    {
        if (m_began && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_began = false;
    }
    sqlite3 *m_db;
    bool m_began = false;
};

int pageSizeOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int size = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        size = std::max(512, sqlite3_column_int(stmt, 0));
    sqlite3_finalize(stmt);
    return size;
}

} // namespace

void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress)
{
    using Clock = std::chrono::steady_clock;
    sqlite3 *source = sqliteHandle(db);
    if (!source)
        throw SqlError(QStringLiteral("数据库连接不可用"));
    const ReadSnapshot snapshot(source);
    // A megabyte a batch (a few milliseconds, whatever the page size); progress once the batches
    // have run this long, so the window repaints often and the copy is not slowed by it.
    const int pagesPerBatch = std::max(1, (1 << 20) / pageSizeOf(source));
    constexpr auto kStep = std::chrono::milliseconds(50);
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool stopped = false;
    // Not synced here but by the caller once whole: SQLite's own sync at the last step would hold
    // the window while the whole file went to the disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(target, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *b = sqlite3_backup_init(target, "main", source, "main")) {
            // A moment's lock held by another program on the copy is waited out. Progress comes
            // first after one batch, so a copy of more than one has its dialog from the start.
            int step = SQLITE_OK, busy = 0;
            bool told = false;
            Clock::time_point since = Clock::now();
            for (;;) {
                step = sqlite3_backup_step(b, pagesPerBatch);
                if (step == SQLITE_OK)
                    busy = 0;
                else if ((step == SQLITE_BUSY || step == SQLITE_LOCKED) && ++busy < 500)
                    sqlite3_sleep(10);
                else
                    break;
                // A wait on a lock is told too once the copy has begun, so the window repaints.
                if (progress && (step == SQLITE_OK || told) && (!told || Clock::now() - since >= kStep)) {
                    told = true;
                    if (!progress(sqlite3_backup_pagecount(b) - sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b))) {
                        stopped = true;
                        break;
                    }
                    since = Clock::now();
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

} // namespace salon
