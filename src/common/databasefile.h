// The watch over the database file under the running program. Its rules:
// - The file is the one SQLite opened, told by SQLite's own descriptor, and the path must go on
//   naming it. A file the path no longer names (deleted, renamed, replaced by a rename) is noticed
//   at once by a watch on its folder: the program's log and shared memory leave the path, so a file
//   put there is read as it is; the program's file then gets its log when it still has a name of
//   its own, or is written whole, log and all, beside the path ("database.db.kept-<time>").
// - What the file may hold is known from SQLite's own record. SQLite only ever copies bytes of its
//   log into the file: each page holds its bytes from before the log (read at the opening, then
//   carried over each restart of the log) or those of one of its frames. An earlier version counts
//   as other bytes only where a finished checkpoint (the backfill mark in -shm) copied a later one.
//   The log is followed as it grows and across SQLite's restarts of it (its first salt up by one,
//   the old log's last frames proven by what is left of it past the last slot the new log wrote).
// - Only proof decides, and nothing is decided while a checkpoint runs (the program's own, or
//   another process's holding SQLite's checkpoint lock). A file whose times changed is read again
//   and held to that; a reading that something interrupted is taken again, never taken for a write.
//   Other bytes make the file written over: a log holding the program's saves is then set aside
//   ("-wal.aside-<time>"), never deleted and never copied into that file. A log restarted in a way
//   that could not be followed, with a file that differs from what is known, stops saves and sets
//   nothing aside.
// - Once the file is not the program's own, every write, Transaction and backup is refused with a
//   message saying what happened and naming the file that holds the confirmed saves, before
//   anything is written.
// - The log and its index (-wal, -shm) must stay at the path, where every program sharing the file
//   finds them. One that leaves it stops saves and reads; the log's saves are copied into the file
//   through the program's connection when its index is still shared and the file proven, or the
//   database is kept beside it, made from the file and the log the program has open.
// - The log must hold what SQLite's record in the index says it does (its header, every frame the
//   record counts, never fewer in one generation): other bytes in either (a log cut to nothing, an
//   older copy put back) stop saves and reads, and a save whose log cannot be read back after its
//   commit is refused. Nothing at the path is touched then.
// - SQLite copies the log into the file (its automatic checkpoint, the one at the closing) only
//   after a look that proved the file, the log and the index the program's own.
// - No descriptor of the file or of its -shm is ever closed: closing one drops SQLite's locks.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// What made the file stop being the program's own.
enum class DatabaseFileChange {
    Replaced,      // the path no longer names it
    WrittenOver,   // bytes SQLite did not copy are in it
    LogNotFollowed, // its log was started over by another program in a way that could not be followed
    LogRemoved,     // its log or the log's index (-wal, -shm) was deleted or moved under the program
    LogWrittenOver  // bytes SQLite did not write are in its log or the log's index
};

// Starts watching the file db opened (right after the opening, in WAL mode); statements run with
// run() and every Transaction then look first (see common/sql.h).
void watchDatabaseFile(const QSqlDatabase &db);
// Stops watching db's file: for a connection about to be closed on purpose (a restore puts another
// file in its place).
void stopWatchingDatabaseFile(const QSqlDatabase &db);
// The look on its own: throws SqlError with the message below once db's file is not the program's.
void checkDatabaseFile(const QSqlDatabase &db);
// Ends the watch of db's file before the connection is closed. SQLite's checkpoint at the closing
// runs only when this last look proved the file, its log and its index the program's own; a file
// it could not prove (another program still writing it) is left as it is, its log set aside.
void releaseDatabaseFile(const QSqlDatabase &db);
// Waits until the watch has looked at db's file as it is now (for tests, which look at the file
// from outside once the program has nothing more to do with it).
void waitForFileDigest(const QSqlDatabase &db);
// Holds the watch thread (for tests that stage what other programs do before the program looks):
// while paused only the program's own statements look at the file.
void pauseWatchThread(bool paused);

// The refusal of a save once the file at path is not the program's; savedIn, when given, is where
// the saves it confirmed are (the file where it went, a copy kept beside it, or its log set aside).
QString databaseFileMessage(DatabaseFileChange change, const QString &path, const QString &savedIn = QString());
inline QString databaseFileMovedMessage(const QString &path, const QString &savedIn = QString())
{
    return databaseFileMessage(DatabaseFileChange::Replaced, path, savedIn);
}

} // namespace salon
