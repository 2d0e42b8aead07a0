// Salespersons (table 业务员, the name is the key): the writes of the salesperson windows.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace salon {

// Adds name, kept exactly as typed, in one transaction; false (nothing written) when a
// salesperson of that name exists. Throws SqlError.
bool addSalesperson(const QSqlDatabase &db, const QString &name);

// Deletes the salesperson row with this rowid; past records keep the name. Throws SqlError.
void deleteSalesperson(const QSqlDatabase &db, const QVariant &rowid);

} // namespace salon
