/*
 * Describes the raw-material consumption history for the shared stock record list. settings()
 * builds one StockRecordListSettings naming the 原料支出记录 table, its dataset, columns, period
 * choices, footers, delete texts and export name. The constructor passes it to StockRecordList,
 * which does the listing, exporting and deleting.
 */
#include "stock/yuanliaozhichujilufrm.h"

#include "stock/rawmaterials.h"

namespace {

StockRecordListSettings settings()
{
    StockRecordListSettings s;
    s.name = QStringLiteral("yuanliaozhichujilu");
    s.caption = QStringLiteral("原料支出历史记录");
    s.dataset = Dataset::RawConsumption;
    s.table = QStringLiteral("原料支出记录");
    s.listTitle = QStringLiteral("原料支出明细");
    s.gridHint = QStringLiteral("点击表头可以排序");
    s.periodItems = {QStringLiteral("当天支出情况"), QStringLiteral("本月支出情况"), QStringLiteral("本年支出情况"),
                     QStringLiteral("区间内支出情况"), QStringLiteral("显示全部")};
    // The consumption number stays out of the list.
    s.columns = {{QStringLiteral("原料名称"), {}, 100}, {QStringLiteral("单位"), {}, 40},
                 {QStringLiteral("进价"), {}, 70},     {QStringLiteral("数量"), {}, 70},
                 {QStringLiteral("总进价"), {}, 70},   {QStringLiteral("日期"), {}, 90},
                 {QStringLiteral("经手人"), {}, 80},   {QStringLiteral("备注"), {}, 80}};
    // The 合计 label sits under 数量, and only 总进价 is summed, so quantities get no total here.
    s.footerTexts = {{QStringLiteral("数量"), QStringLiteral("合计")}};
    s.footerSums = {QStringLiteral("总进价")};
    s.deleteCaption = QStringLiteral("删除支出记录");
    s.deleteQuestion = QStringLiteral("确实删除原料支出历史记录？该操作不可恢复！");
    // The list calls this function to delete the chosen record.
    s.deleteRecord = salon::deleteRawConsumptionRecord;
    s.exportName = QStringLiteral("原料支出历史记录");
    return s;
}

} // namespace

Tyuanliaozhichujilu::Tyuanliaozhichujilu(QWidget *parent) : StockRecordList(settings(), parent) {}
