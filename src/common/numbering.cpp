/*
 * Computes the next number for a column as its stored maximum plus one, either as an integer or as
 * zero-padded ten-digit text.
 */
#include "common/numbering.h"

#include "common/sql.h"

namespace salon {

qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column)
{
    const QVariant v = scalar(db, QStringLiteral("select max(%1) from %2").arg(column, table));
    // A null maximum means the table has no rows.
    return v.isNull() ? 1 : v.toLongLong() + 1;
}

QString nextSerial(const QSqlDatabase &db, const QString &table, const QString &column)
{
    // Only the first ten characters are read, so a stored 12345678901 yields 1234567890 and the
    // next number 1234567891.
    const QString largest = scalarText(db, QStringLiteral("select max(%1) from %2").arg(column, table)).left(10);
    qint64 next = 1;
    if (!largest.isEmpty()) {
        bool ok = false;
        const qint64 n = largest.toLongLong(&ok);
        if (!ok || n < 0)
            throw SqlError(QStringLiteral("已有编号“%1”不是数字，无法生成新编号！").arg(largest));
        next = n + 1;
    }
    if (next > 9999999999LL)
        throw SqlError(QStringLiteral("编号已超过9999999999，无法生成新编号！"));
    return QStringLiteral("%1").arg(next, 10, 10, QLatin1Char('0'));
}

} // namespace salon
