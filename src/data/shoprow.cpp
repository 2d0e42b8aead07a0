/*
 * Reads the shop name and receipt tail from the first row of 小票 by rowid, leaving both empty when
 * no row exists.
 */
#include "data/shoprow.h"

#include "common/sql.h"

#include <QSqlQuery>

namespace salon {

ShopRow readShopRow(const QSqlDatabase &db)
{
    ShopRow row;
    QSqlQuery q = run(db, QStringLiteral("select 店铺, 票尾 from 小票 order by rowid limit 1"));
    if (q.next()) {
        row.shop = q.value(0).toString();
        row.tail = q.value(1).toString();
    }
    return row;
}

} // namespace salon
