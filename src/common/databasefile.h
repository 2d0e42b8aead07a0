// The watch over the database file under the running program.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// The database file of a connection must stay the file it opened, and only SQLite may write it:
// one deleted, moved or replaced while the program runs would take saves that nobody finds again,
// and its log (which belongs to the path, not to the file) would damage a file copied in under
// that name. watchDatabaseFile remembers the file (device and inode) its path names now, right
// after the opening, and its size and times, again after each of the connection's own commits and
// writes; each time the file itself changed, a digest of its pages is taken in the background,
// read through a descriptor that stays open for the run (closing one would drop SQLite's locks).
// From then on every statement run() runs first looks:
// - Once the same file has other times or another size, its pages are compared with the digest:
//   the same bytes (touched, copied back), or pages that SQLite's checkpoint copied from the log
//   (another program's on the same file), leave it the program's own; other bytes (or no digest to
//   tell) make it written over: a log of the program's saves is set aside unapplied under a name
//   of its own ("-wal.aside-<time>"), never deleted and never copied into the file, not even at
//   closing.
// - Once the path names another file, the connection's log goes into its own file and is emptied;
//   a file left with no name (replaced by a rename, or deleted) is first copied, log and all,
//   beside the path as "database.db.kept-<time>".
// A Transaction and every statement that writes then throw SqlError with databaseFileMovedMessage,
// naming where the saves are, before anything is written.
void watchDatabaseFile(const QSqlDatabase &db);
// The same look on its own: throws that SqlError when db's file was replaced.
void checkDatabaseFile(const QSqlDatabase &db);
// Waits for the digest of db's file that is being taken in the background, if any (for tests,
// which look at the file from outside once the program has nothing more to do with it).
void waitForFileDigest(const QSqlDatabase &db);
// The refusal of a save once the file at path is not the program's; savedIn, when given, is where
// the saves it confirmed are (the file where it went, a copy kept beside it, or its log set aside).
QString databaseFileMovedMessage(const QString &path, const QString &savedIn = QString());

// Stops watching db's file: for a connection about to be closed on purpose (a restore puts another
// file in its place).
void stopWatchingDatabaseFile(const QSqlDatabase &db);


} // namespace salon
