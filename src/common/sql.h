// Prepared statements with bound values, and a transaction guard.
#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>

struct sqlite3;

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
// The refusal of a save that waited in vain for another program to finish writing the database
// (SQLite's busy timeout ran out): nothing of it was written.
inline const QString kDatabaseBusyText = QStringLiteral("其他程序正在写入数据库，请稍后再试！");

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

// Run around every statement of run() and every Transaction: before(db, writing) first (it throws
// SqlError to refuse a write, or a read that cannot be trusted), afterOwnWrite(db) after a write
// outside a transaction or a commit (it throws SqlError when what was written cannot be read back:
// the save is then not confirmed).
// The watch over the database file sets them.
struct StatementHooks {
    void (*before)(const QSqlDatabase &db, bool writing) = nullptr;
    void (*afterOwnWrite)(const QSqlDatabase &db) = nullptr;
};
void setStatementHooks(StatementHooks hooks);

// SQLite's own handle of a connection of the QSQLITE driver; null for any other.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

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
