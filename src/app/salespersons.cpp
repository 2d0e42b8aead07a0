/*
 * Writes to table 业务员. The add first counts rows of the same name and inserts only when there are
 * none; the delete works by rowid.
 */
#include "app/salespersons.h"

#include "common/sql.h"

namespace salon {

bool addSalesperson(const QSqlDatabase &db, const QString &name)
{
    if (scalar(db, QStringLiteral("select count(*) from 业务员 where 业务员 = ?"), {name}).toInt() > 0)
        return false;
    Transaction t(db);
    run(db, QStringLiteral("insert into 业务员(业务员) values (?)"), {name});
    t.commit();
    return true;
}

void deleteSalesperson(const QSqlDatabase &db, const QVariant &rowid)
{
    run(db, QStringLiteral("delete from 业务员 where rowid = ?"), {rowid});
}

} // namespace salon
