#include "common/sql.h"

#include <QSqlError>

namespace salon {

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlError(q.lastError().text());
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw SqlError(q.lastError().text());
    return q;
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

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw SqlError(m_db.lastError().text());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_db.rollback();
}

void Transaction::commit()
{
    if (!m_db.commit())
        throw SqlError(m_db.lastError().text());
    m_open = false;
}

} // namespace salon
