// Goods stock-in records: the deletion that takes a record's quantity back out of the goods stock.
#pragma once
#include <QSqlDatabase>
#include <QVariant>

namespace salon {

// Deletes the 商品入库记录 row with this rowid and lowers 数量 of every 商品管理 row of its name and
// unit (whatever their barcodes) by the record's quantity. One transaction; exactly that record
// goes, also when an identical twin exists. Throws SqlError, also when the record is gone.
void deleteGoodsStockIn(const QSqlDatabase &db, const QVariant &rowid);

} // namespace salon
