/*
 * Describes the raw-material purchase history for the shared stock record list. settings() fills
 * one StockRecordListSettings with the table, dataset, captions, period choices, columns, footers,
 * delete texts and export name. The constructor hands it to StockRecordList, which does all the
 * listing, exporting and deleting.
 */
#include "stock/yuanliaojinhuojilufrm.h"

#include "stock/rawmaterials.h"

namespace {

StockRecordListSettings settings()
{
    StockRecordListSettings s;
    s.name = QStringLiteral("yuanliaojinhuojilu");
    s.caption = QStringLiteral("原料进货历史记录");
    s.dataset = Dataset::RawPurchases;
    s.table = QStringLiteral("原料进货记录");
    s.listTitle = QStringLiteral("原料进货明细");
    s.gridHint = QStringLiteral("点击表头可以排序");
    s.periodItems = {QStringLiteral("当天进货情况"), QStringLiteral("本月进货情况"), QStringLiteral("本年进货情况"),
                     QStringLiteral("区间内进货情况"), QStringLiteral("显示全部")};
    s.columns = {{QStringLiteral("原料名称"), {}, 100}, {QStringLiteral("单位"), {}, 40},
                 {QStringLiteral("数量"), {}, 70},     {QStringLiteral("进价"), {}, 70},
                 {QStringLiteral("总进价"), {}, 65},   {QStringLiteral("日期"), {}, 90},
                 {QStringLiteral("经手人"), {}, 80},   {QStringLiteral("备注"), {}, 100}};
    // 合计 sits under the name column, and both 数量 and 总进价 are summed. The consumption history sums
    // only 总进价.
    s.footerTexts = {{QStringLiteral("原料名称"), QStringLiteral("合计")}};
    s.footerSums = {QStringLiteral("数量"), QStringLiteral("总进价")};
    s.deleteCaption = QStringLiteral("删除进货记录");
    s.deleteQuestion = QStringLiteral("确实删除原料进货历史记录？该操作不可恢复！");
    // The list calls this function to delete the chosen record.
    s.deleteRecord = salon::deleteRawPurchaseRecord;
    s.exportName = QStringLiteral("原料进货历史记录");
    return s;
}

} // namespace

Tyuanliaojinhuojilu::Tyuanliaojinhuojilu(QWidget *parent) : StockRecordList(settings(), parent) {}
