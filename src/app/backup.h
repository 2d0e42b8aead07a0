// Backup, restore and initialisation of the database as a whole.
#pragma once
#include "common/databasecopy.h"
#include "common/databasefile.h"
#include "common/sql.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace salon {

// Whether path names db's database file, its log or its shared memory (by that path or any other
// name: a hard or symbolic link), or another file the program has open. Told by device and inode
// from stat, so nothing of the file is opened: closing any descriptor of it would drop the locks
// SQLite holds on it, and another program closing the file would then take itself for its last
// user, copy the log into the file and delete it under the program.
bool isOwnDatabaseFile(const QSqlDatabase &db, const QString &path);
inline const QString kBackupOntoOwnFile = QStringLiteral("所选文件就是本程序正在使用的数据库文件，不能备份到这个文件！");
inline const QString kRestoreFromOwnFile = QStringLiteral("所选文件就是本程序正在使用的数据库文件，不能用它来恢复数据！");
// A restore stopped before the old file goes: another program's read keeps SQLite from emptying
// the log, which holds saves the file does not have yet.
inline const QString kDatabaseInUseElsewhere =
    QStringLiteral("其他程序正在读取数据库，无法恢复数据！请关闭其他使用数据库的程序后重试。");

// Writes a consistent copy of the committed state of db's database to target (copyDatabase, on
// db itself) through a temporary file that is then renamed over it, so an earlier file of that
// name is replaced whole or not at all. Refused with the message of checkDatabaseFile when db's
// file was moved, replaced or written over, before or during the copy.
// The target's folder must exist. Stale temporaries left there by a killed backup go first.
// Refused with kBackupOntoOwnFile, before anything is written, when target is one of the program's
// own files (isOwnDatabaseFile).
// False with a reason on failure, and no temporary file or journal left behind; progress is told
// between the steps of a big copy (copyDatabase), and then, all pages done, while the copy is
// synced and put in place off this thread. Stopped by it before the copy is synced, the backup
// fails with kCopyStopped, target untouched; a copy that does not go in place is removed off this
// thread while progress, when it was told, goes on being told.
bool backupDatabase(const QSqlDatabase &db, const QString &target, QString *error = nullptr,
                    const CopyProgress &progress = {});

// Removes what a backup or restore of this program killed part-way left in folder: its hidden
// temporary copies and their journals, when untouched for idleSeconds (0: all of them; only
// for the program's own folders, whose database this copy holds the lock of).
void removeStaleTemporaries(const QString &folder, int idleSeconds = 0);

// Keeps a copy of db's database beside it as "database.db.before-<what>-<yyyy-MM-dd-hhmmss>",
// followed by "-2", "-3"... when a copy of that name exists already, so no copy is replaced.
// False with a reason; progress as for backupDatabase (stopped: kCopyStopped, no copy left).
bool keepCopyOf(const QSqlDatabase &db, const QString &what, QString *kept, QString *error = nullptr,
                const CopyProgress &progress = {});

// Stopped: progress asked to stop before the point of no return; everything is as it was.
// OwnFile: source is one of the program's own files (kRestoreFromOwnFile); nothing of it was opened.
enum class RestoreResult { Restored, NotADatabase, Failed, Stopped, OwnFile };

// Replaces the database file of the open connection db by the database in source.
// Nothing is written beside source (its folder may be read-only): a file on its own (rollback
// mode, no log or journal beside it) is read where it is, read-only; any other is first copied,
// with the log or journal SQLite would read with it, into a hidden file of its own beside db's
// database, so the committed pages of its log count. Refuses (NotADatabase, the reason in
// error), without touching anything, a file that does not open as a sound SQLite database
// (integrity check) whose schema is the program's own:
// the same tables, columns and constraints, no trigger or view under any name, no table or index
// the program does not make (SQLite's own sqlite_sequence, sqlite_stat tables and indexes of
// UNIQUE constraints aside), or whose rows would break the program: a money, quantity or number
// column holding a text or an infinity, a REAL one a value of more than 12 integer digits, or no administrator "0001" to log in as. Its rows are copied into a fresh database made from the program's
// schema, so nothing of the file's schema comes along, and indexes an older backup lacks are there.
// The replaced database is first kept beside it (keepCopyOf "restore", its path in keptCopy).
// Then SQLite copies the log into the file and empties it; when it cannot (another program is
// reading the database), or another program writes before the connection is closed, the restore
// fails (kDatabaseInUseElsewhere) with everything as it was, the kept copy removed and the
// connection opened again (by reopen, as below). Otherwise the connection is closed before the file is replaced; it stays
// closed after Restored. After a later failure the old file is in place, the message names the
// kept copy, and the connection is opened again by reopen (the data module's own, so its checks,
// settings and lists come back), or by opening db itself when no reopen is given.
// Refused with OwnFile, before anything is opened, when source or the log or journal read with it
// is one of the program's own files (isOwnDatabaseFile).
// The check and the copy of the rows run on a thread of their own. Given progress, they are told
// to it every 20 ms with the kept copy's steps after them, so the caller's window repaints; false
// from it stops the restore (Stopped) until the kept copy is made, after which the file goes in
// place without asking it again. What a restore that does not go through leaves is removed off
// this thread while progress, when it was told, goes on being told, so the window answers.
RestoreResult restoreDatabase(QSqlDatabase db, const QString &source, QString *keptCopy = nullptr,
                              QString *error = nullptr, const std::function<bool()> &reopen = {},
                              const CopyProgress &progress = {});

// Keeps a copy of the database (keepCopyOf "init", its path in keptCopy), then empties every
// business table but the cash journal, resets the settings tables (writing their one row where
// it is missing) and re-creates the administrator with the empty password, in one transaction.
// Throws SqlError; nothing is changed when the copy cannot be made.
// The transaction runs on a connection of its own on a thread of its own (the deletes of a big
// database take seconds); given progress, it is told every 20 ms meanwhile. False when progress
// stopped it before the commit: nothing changed and no copy kept.
bool initialiseData(const QSqlDatabase &db, QString *keptCopy = nullptr, const CopyProgress &progress = {});

} // namespace salon
