#include "common/databasecopy.h"

#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace salon {

void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress)
{
    sqlite3 *source = sqliteHandle(db);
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

} // namespace salon
