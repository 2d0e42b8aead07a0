/*
 * Builds drop-down texts by running a fixed query and collecting each row's first column as text,
 * in the query's order.
 */
#include "common/choicelists.h"

#include "common/sql.h"

#include <QSqlQuery>

namespace salon {

namespace {

QStringList firstColumn(const QSqlDatabase &db, const QString &sql)
{
    QStringList texts;
    QSqlQuery q = run(db, sql);
    // An empty table gives an empty list. A failing query throws from run before any text is
    // collected.
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

} // namespace

QStringList salespersonNames(const QSqlDatabase &db)
{
    return firstColumn(db, QStringLiteral("select 业务员 from 业务员 order by 业务员"));
}

QStringList memberTypeNames(const QSqlDatabase &db)
{
    return firstColumn(db, QStringLiteral("select 会员类型 from 会员类型 order by rowid"));
}

QStringList memberAddresses(const QSqlDatabase &db)
{
    return firstColumn(db, QStringLiteral("select distinct 地址 from 会员信息 order by 地址"));
}

} // namespace salon
