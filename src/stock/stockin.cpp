#include "stock/stockin.h"

#include "common/sql.h"

#include <QSqlQuery>

namespace salon {

void deleteGoodsStockIn(const QSqlDatabase &db, const QVariant &rowid)
{
    Transaction t(db);
    QSqlQuery record = run(db, QStringLiteral("select 商品名称, 单位, 数量 from 商品入库记录 where rowid=?"), {rowid});
    if (!record.next())
        throw SqlError(QStringLiteral("该入库记录已不存在，请刷新列表！"));
    const QVariant name = record.value(0);
    const QVariant unit = record.value(1);
    const QVariant quantity = record.value(2);
    record.finish();
    if (quantity.isNull())
        throw SqlError(QStringLiteral("该入库记录没有数量，不能更正库存！"));
    // The record keeps no barcode: every stock row of that name and unit gives the quantity back.
    run(db, QStringLiteral("update 商品管理 set 数量=coalesce(数量,0)-? where 商品名称=? and 单位=?"), {quantity, name, unit});
    QSqlQuery del = run(db, QStringLiteral("delete from 商品入库记录 where rowid=?"), {rowid});
    if (del.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("该入库记录已不存在，请刷新列表！"));
    t.commit();
}

} // namespace salon
