// Prepared statements with bound values, and a transaction guard.
#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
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

// Prepares sql, binds args in order to its "?" marks, runs it; throws SqlError on failure.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});
// The first column of the first row read as text; empty when there is no row.
QString scalarText(const QSqlDatabase &db, const QString &sql, const QVariantList &args = {});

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

} // namespace salon
