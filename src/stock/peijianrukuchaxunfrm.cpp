/*
 * Configures the shared StockRecordList for goods stock-in records. It names the 商品入库记录 table and
 * the GoodsStockIn dataset, the period choices, columns, footer sums, delete texts and export
 * names, and passes them all to the base constructor.
 */
#include "stock/peijianrukuchaxunfrm.h"

#include "stock/stockin.h"

namespace {

StockRecordListSettings settings()
{
    StockRecordListSettings s;
    s.name = QStringLiteral("peijianrukuchaxun");
    s.caption = QStringLiteral("商品入库明细查询");
    s.dataset = Dataset::GoodsStockIn;
    s.table = QStringLiteral("商品入库记录");
    s.listTitle = QStringLiteral("商品入库明细");
    s.gridHint = QStringLiteral("双击表格可导出到EXCEL");
    s.periodItems = {QStringLiteral("当天入库情况"), QStringLiteral("本月入库情况"), QStringLiteral("本年入库情况"),
                     QStringLiteral("区间内入库情况"), QStringLiteral("显示全部")};
    s.columns = {{QStringLiteral("商品名称"), {}, 100}, {QStringLiteral("单位"), {}, 40},
                 {QStringLiteral("数量"), {}, 70},     {QStringLiteral("进价"), {}, 70},
                 {QStringLiteral("总进价"), {}, 65},   {QStringLiteral("售价"), {}, 70},
                 {QStringLiteral("总售价"), {}, 65},   {QStringLiteral("日期"), {}, 90},
                 {QStringLiteral("经手人"), {}, 80},   {QStringLiteral("备注"), {}, 100}};
    s.footerTexts = {{QStringLiteral("商品名称"), QStringLiteral("合计")}};
    s.footerSums = {QStringLiteral("数量"), QStringLiteral("总进价"), QStringLiteral("总售价")};
    s.deleteCaption = QStringLiteral("删除入库记录");
    s.deleteQuestion = QStringLiteral("确实删除入库历史记录？该操作不可恢复！");
    // Deletion goes through deleteGoodsStockIn, chosen here rather than in the base list.
    s.deleteRecord = salon::deleteGoodsStockIn;
    s.exportName = QStringLiteral("商品入库历史记录");
    // A double click exports under this name, different from the export button's name above.
    s.doubleClickExportName = QStringLiteral("file1");
    return s;
}

} // namespace

// settings() builds a fresh set for each window before the base constructor runs.
Tpeijianrukuchaxun::Tpeijianrukuchaxun(QWidget *parent) : StockRecordList(settings(), parent) {}
