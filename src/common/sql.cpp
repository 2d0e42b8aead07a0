#include "common/sql.h"


#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>
#include <sqlite3.h>

namespace salon {

namespace {

// Atomic, so a statement run on another thread (a list read in the background) is no data race.
std::atomic<int> failAt{0}; // statements left until the injected failure; 0: none armed
std::atomic<int> counted{0};

// What the watch over the database file asks to run around statements (none until it watches).
std::atomic<decltype(StatementHooks::before)> beforeHook{nullptr};
std::atomic<decltype(StatementHooks::afterOwnWrite)> afterHook{nullptr};

void beforeStatement(const QSqlDatabase &db, bool writing)
{
    if (const auto before = beforeHook.load())
        before(db, writing);
}

void afterOwnWrite(const QSqlDatabase &db)
{
    if (const auto after = afterHook.load())
        after(db);
}

// Counts one statement; throws the injected failure when it is the one armed.
void countStatement()
{
    ++counted;
    int left = failAt.load();
    while (left > 0 && !failAt.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        throw SqlError(kInjectedFailure);
}

bool isWrite(const QString &sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|replace|create|drop|alter)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

// SQLite's "database is locked" in any of its forms (the driver gives SQLite's code): another
// program kept the write lock through the whole busy timeout.
bool isBusy(const QSqlError &e)
{
    bool known = false;
    const int code = e.nativeErrorCode().toInt(&known);
    return known && (code & 0xff) == SQLITE_BUSY;
}

// A write of the connection's own not run to its end: SQLite refuses the commit with the same
// code as another program's lock, though no other program is to blame.
bool ownWriteInProgress(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    for (sqlite3_stmt *s = handle ? sqlite3_next_stmt(handle, nullptr) : nullptr; s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return true;
    return false;
}

SqlError failure(const QSqlDatabase &db, const QSqlError &e)
{
    return SqlError(isBusy(e) && !ownWriteInProgress(db) ? kDatabaseBusyText : e.text());
}

bool isRead(const QString &sql)
{
    static const QRegularExpression read(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

} // namespace

void setStatementHooks(StatementHooks h)
{
    beforeHook = h.before;
    afterHook = h.afterOwnWrite;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

void failStatement(int n)
{
    failAt = n > 0 ? n : 0;
    counted = 0;
}

bool injectedFailurePending() { return failAt > 0; }

int statementsCounted() { return counted; }

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    // Every statement looks, so a replaced file is found (and its log settled) at once; only
    // writes are refused.
    beforeStatement(db, isWrite(sql));
    countStatement();
    for (const QVariant &a : args)
        if (a.typeId() == QMetaType::QString && !static_cast<const QString *>(a.constData())->isValidUtf16())
            throw SqlError(kUnstorableText);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(db, q.lastError());
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw failure(db, q.lastError());
    if (!isRead(sql) && !inTransaction(db))
        afterOwnWrite(db);
    return q;
}

QString exactSumSql(const QString &expression)
{
    // Scaled, an amount of up to four decimals is a whole number or within a hair of one
    // (0.07 * 10000 = 700.0000000000001); whole numbers add in a double without loss, so the scaled
    // sum is within a hair of the exact one, and rounding it once gives that. (Rounding every term
    // instead costs the footers half as much again as the bare sum.)
    return QStringLiteral("(round(sum((%1)*10000))/10000.0)").arg(expression);
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = run(db, sql, args);
    return q.next() ? q.value(0) : QVariant();
}

QString scalarText(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    const QVariant v = scalar(db, sql, args);
    return v.isNull() ? QString() : v.toString();
}

namespace {
// Open transactions by connection name; connections are used on one thread each.
QHash<QString, int> &openTransactions()
{
    static thread_local QHash<QString, int> open;
    return open;
}
} // namespace

bool inTransaction(const QSqlDatabase &db) { return openTransactions().value(db.connectionName()) > 0; }

namespace {
// BEGIN, COMMIT and ROLLBACK all run alike, each a statement of its own that is done with before
// this returns; the error, if any.
QSqlError control(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) ? QSqlError() : q.lastError();
}
} // namespace

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    beforeStatement(m_db, true);
    countStatement();
    // The write lock taken first, where the busy timeout waits for another program's commit. A
    // deferred BEGIN reads first and cannot wait once another program committed after that read.
    // One that fails leaves the connection as it was: SQLite takes the lock before it opens the
    // transaction, so there is nothing to roll back (and an outer one is not ours to end).
    if (const QSqlError e = control(m_db, QStringLiteral("BEGIN IMMEDIATE")); e.isValid())
        throw failure(m_db, e);
    m_open = true;
    ++openTransactions()[m_db.connectionName()];
}

Transaction::~Transaction()
{
    if (m_open) {
        control(m_db, QStringLiteral("ROLLBACK"));
        --openTransactions()[m_db.connectionName()];
        // A file found replaced inside the transaction gets its log settled now (a refusal of
        // reads is told at the next statement).
        try {
            beforeStatement(m_db, false);
        } catch (const SqlError &) {
        }
    }
}

void Transaction::commit()
{
    // A commit that fails leaves m_open set: the destructor rolls back.
    countStatement();
    if (const QSqlError e = control(m_db, QStringLiteral("COMMIT")); e.isValid())
        throw failure(m_db, e);
    m_open = false;
    --openTransactions()[m_db.connectionName()];
    afterOwnWrite(m_db);
}

} // namespace salon
