// The one row of table 小票: the shop name and receipt tail the bills and sales print.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

struct ShopRow {
    QString shop; // 店铺
    QString tail; // 票尾
};

// The first row of 小票; empty texts when the table has none. Throws SqlError.
ShopRow readShopRow(const QSqlDatabase &db);

} // namespace salon
