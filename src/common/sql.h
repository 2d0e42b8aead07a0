// Prepared statements with bound values, and a transaction guard.
#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>

namespace salon {

// A failed statement; what() carries the database's own text (UTF-8).
class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The refusal of a text that cannot be stored as UTF-8 (a lone surrogate pasted into a field):
// stored, it would be bytes no look-up ever finds again.
inline const QString kUnstorableText = QStringLiteral("输入的内容含有无法保存的字符，请删除后重新输入！");

// Prepares sql, binds args in order to its "?" marks, runs it; throws SqlError on failure, and
// SqlError(kUnstorableText) before running when a text argument is not valid UTF-16.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
// The first column of the first row read as text; empty when there is no row.
QString scalarText(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});

// SQL for the sum of a money (or quantity) column or expression added up exactly: each value taken
// in whole ten-thousandths, so that a sum over a long list of cents shows no binary residue
// ("282996793.49998"). NULL when no row has a value, as sum() gives.
QString exactSumSql(const QString &expression);

// True while a Transaction is open on the connection (what it wrote is not yet for others to read).
bool inTransaction(const QSqlDatabase &db);

// Begins on construction, rolls back on destruction unless commit() was called.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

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

// Told between the steps of a long copy the pages done and the pages in all; false stops the copy.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
// The text of the SqlError of a copy stopped by its progress.
inline const QString kCopyStopped = QStringLiteral("已取消");

// Writes what db reads, its own file with its own log on top, to file (missing or empty) as a
// database on its own, through SQLite's online backup; a list half read on db does not stop it.
// A big database is copied a few megabytes a step, progress told after each step, so the caller
// can repaint; db's own writes between steps reach the copy too, another program's start it again.
// The file is not synced: the caller syncs it before relying on it.
// Throws SqlError (kCopyStopped when progress stopped it).
void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress = {});

// A fault injector for tests, so every move can be shown to be all or nothing. Statements are
// counted where they run: each run() (and so each scalar()), and a Transaction's begin and commit.
// failStatement(n) makes the n-th statement from now (1 = the next) fail with kInjectedFailure
// instead of running, as a full disk or a held lock would make it fail; a failing commit leaves the
// transaction to be rolled back. The failure fires once; failStatement(0) disarms it.
inline const QString kInjectedFailure = QStringLiteral("database or disk is full (injected)");
void failStatement(int n);
// Whether an armed failure is still waiting for its statement.
bool injectedFailurePending();
// Statements counted since the last failStatement() call.
int statementsCounted();

} // namespace salon
