/*
 * Sets up the columns and footer row of three record grids, each function filling in a DataGrid
 * the caller passes and later gives a model. Columns are listed by field name, width and an
 * optional header title. Every footer follows the same pattern: a caption under the first column,
 * a row count under the second, another caption, and then sums of the amount columns.
 */
#include "frontdesk/recordgrids.h"

#include "common/datagrid.h"

namespace salon {

namespace {
// Builds one column as field, title, width. A null title becomes an empty QString, the same form
// other grids write out directly for columns without a title.
GridColumn col(const char *field, int width, const char *title = nullptr)
{
    return {QString::fromUtf8(field), title ? QString::fromUtf8(title) : QString(), width};
}
} // namespace

void showBusinessLineColumns(DataGrid *grid)
{
    // This is the only one of the three that does not turn on setFitColumns; the 22 columns keep
    // the widths listed here.
    grid->setColumns({col("营业单号", 70),      col("会员卡号", 90),       col("顾客姓名", 80),
                      col("联系电话", 100),     col("服务项目", 100),      col("价格", 60),
                      col("数量", 50),          col("折扣", 50),           col("总金额", 70),
                      col("折后金额", 70),      col("付款情况", 70),       col("付款方式", 70),
                      col("业务员", 70),        col("日期", 85),           col("时间", 70),
                      col("经手人", 60),        col("备注", 100),          col("补收款日期", 85),
                      col("补收款时间", 80),    col("补收款付款方式", 100), col("补收款付款卡号", 100),
                      col("补收款付款姓名", 100)});
    grid->setFooterText(QStringLiteral("营业单号"), QStringLiteral("合计笔数"));
    grid->setFooterCount(QStringLiteral("会员卡号"));
    grid->setFooterText(QStringLiteral("价格"), QStringLiteral("合计"));
    // The loop takes UTF-8 literals, so each field name is converted with fromUtf8 before it is
    // passed to setFooterSum.
    for (const char *f : {"数量", "总金额", "折后金额"})
        grid->setFooterSum(QString::fromUtf8(f));
}

void showGoodsSaleColumns(DataGrid *grid)
{
    // The field 会员姓名 is shown under the header 顾客姓名. The footer still refers to it by its field
    // name.
    grid->setColumns({col("会员卡号", 90), col("会员姓名", 80, "顾客姓名"), col("商品名称", 140), col("单位", 45),
                      col("进价", 55),     col("售价", 55),                 col("数量", 50),       col("总进价", 65),
                      col("总售价", 65),   col("折扣", 45),                 col("折后金额", 70),   col("日期", 85),
                      col("时间", 70),     col("经手人", 60)});
    grid->setFitColumns(true);
    grid->setFooterText(QStringLiteral("会员卡号"), QStringLiteral("合计笔数"));
    grid->setFooterCount(QStringLiteral("会员姓名"));
    grid->setFooterText(QStringLiteral("数量"), QStringLiteral("合计"));
    for (const char *f : {"总进价", "总售价", "折后金额"})
        grid->setFooterSum(QString::fromUtf8(f));
}

void showRechargeColumns(DataGrid *grid)
{
    grid->setColumns({col("会员卡号", 100), col("姓名", 80), col("日期", 85), col("时间", 70), col("充值金额", 80),
                      col("实收金额", 80), col("经手人", 60), col("备注", 100)});
    grid->setFitColumns(true);
    grid->setFooterText(QStringLiteral("会员卡号"), QStringLiteral("合计次数"));
    grid->setFooterCount(QStringLiteral("姓名"));
    grid->setFooterText(QStringLiteral("时间"), QStringLiteral("合计金额"));
    grid->setFooterSum(QStringLiteral("充值金额"));
    grid->setFooterSum(QStringLiteral("实收金额"));
}

} // namespace salon
