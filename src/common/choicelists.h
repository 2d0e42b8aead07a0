// The texts the drop-down lists of several windows offer, read afresh each time they are asked
// for. Each throws SqlError.
#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace salon {

// Every salesperson, by name.
QStringList salespersonNames(const QSqlDatabase &db);
// Every member type, in the order they were set up.
QStringList memberTypeNames(const QSqlDatabase &db);
// Every address members already have, once each, sorted.
QStringList memberAddresses(const QSqlDatabase &db);

} // namespace salon
