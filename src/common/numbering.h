// Largest-plus-one numbers: bill numbers and line ids, and the ten-digit sale and consumption numbers.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// The largest value of an integer column plus one; 1 on an empty table.
// table and column are names fixed in the calling code, never typed text.
qint64 nextNumber(const QSqlDatabase &db, const QString &table, const QString &column);

// Ten-digit text with leading zeros: the first ten characters of the largest stored number plus one,
// "0000000001" on an empty table. Worked in 64 bits; past 9999999999, or on a stored number that is
// not digits, throws SqlError with a message for the operator instead of writing a wrong number.
QString nextSerial(const QSqlDatabase &db, const QString &table, const QString &column = QStringLiteral("编号"));

} // namespace salon
