/*
 * Builds the layout of each of the six entry-grid windows. entryGridLayout starts from
 * EntryGridLayout's defaults and overrides only what differs for the given kind, and
 * entryGridKinds lists every kind. Column lists are built from heading/width pairs, so each case
 * reads as one table of headings.
 */
#include "common/entrygrids.h"

namespace salon {

namespace {

// Turns UTF-8 heading/width pairs into EntryColumns in the order given, so the first pair becomes
// column 0 (序号).
QList<EntryColumn> columns(std::initializer_list<std::pair<const char *, int>> list)
{
    QList<EntryColumn> out;
    for (const auto &[heading, width] : list)
        out.append({QString::fromUtf8(heading), width});
    return out;
}

} // namespace

EntryGridLayout entryGridLayout(EntryGridKind kind)
{
    // Fields a case leaves unset keep the struct's defaults: no title band (one heading row), 1000
    // data rows, 20-pixel rows, and required columns starting at 1.
    EntryGridLayout s;
    switch (kind) {
    case EntryGridKind::Checkout:
        s.window = QStringLiteral("前台营业");
        s.title = QStringLiteral("营    业    单");
        s.titleHeight = 30;
        s.columns = columns({{"序号", 38}, {"服务项目", 250}, {"价格", 80}, {"数量", 80}, {"总金额", 100},
                             {"折扣", 80}, {"折后金额", 90}, {"业务员", 100}, {"备注", 160}});
        s.rowHeight = 0;
        // Required columns 1..6 run from 服务项目 to 折后金额. A save clears 1..8, which includes 业务员 and
        // 备注.
        s.lastRequired = 6;
        s.emptyDepth = 11;
        s.lastCleared = 8;
        s.clearBeforeCommit = true;
        s.numericColumns = {5};
        break;
    case EntryGridKind::PriceList:
        s.window = QStringLiteral("服务项目/价格设置");
        s.columns = columns({{"序号", 35}, {"服务项目", 250}, {"价格", 70}});
        s.lastRequired = 2;
        s.emptyDepth = 13;
        s.emptyMessage = QStringLiteral("至少要输入一个服务项目和价格！");
        s.focusAfterEmptyMessage = true;
        s.lastCleared = 2;
        s.clearBeforeCommit = true;
        s.centred = false;
        // Enter in 服务项目 moves right to 价格. Enter in 价格 or in 序号 goes to column 1 of the next row.
        s.enterMovesUpTo = 1;
        break;
    case EntryGridKind::StockIn:
        s.window = QStringLiteral("商品入库");
        s.columns = columns({{"序号", 35}, {"条形码", 120}, {"商品名称", 120}, {"单位", 60}, {"进价", 70},
                             {"售价", 70}, {"数量", 70}, {"备注", 100}});
        s.lastRequired = 6;
        s.emptyDepth = 12;
        s.lastCleared = 7;
        // The empty third member means each list shows the first column of its query's result.
        s.editors = {{2, QStringLiteral("select distinct 商品名称 from 商品管理"), {}},
                     {3, QStringLiteral("select distinct 单位 from 商品管理"), {}}};
        s.enterMovesUpTo = 6;
        s.clickColumn = 2;
        break;
    case EntryGridKind::GoodsSale:
        s.window = QStringLiteral("商品销售");
        s.columns = columns({{"序号", 35}, {"条形码(回车)", 140}, {"商品名称(鼠标单击)", 140}, {"单位", 60},
                             {"库存数量", 70}, {"售价", 70}, {"销售数量", 70}, {"金额", 70}, {"业务员", 70}});
        s.lastRequired = 7;
        s.emptyDepth = 12;
        s.lastCleared = 8;
        // The query selects every column, so the field names the one to list.
        s.editors = {{8, QStringLiteral("select * from 业务员 order by rowid"), QStringLiteral("业务员")}};
        s.clickColumn = 2; // Enter in column 1 is the window's barcode look-up
        break;
    case EntryGridKind::Purchase:
        s.window = QStringLiteral("原料进货");
        s.columns = columns({{"序号", 35}, {"原料名称", 120}, {"单位", 60}, {"进价", 70}, {"数量", 70}, {"备注", 100}});
        s.lastRequired = 4;
        s.emptyDepth = 12;
        s.lastCleared = 5;
        s.editors = {{1, QStringLiteral("select distinct 原料名称 from 原料管理"), {}},
                     {2, QStringLiteral("select distinct 单位 from 原料管理"), {}},
                     {5, QStringLiteral("select distinct 备注 from 原料进货记录"), {}}};
        s.enterMovesUpTo = 4;
        // A click in 进价 (column 3) raises columnClicked.
        s.clickColumn = 3;
        break;
    case EntryGridKind::Consumption:
        s.window = QStringLiteral("原料支出");
        s.columns = columns({{"序号", 35}, {"原料名称(鼠标单击)", 200}, {"单位", 60}, {"库存数量", 70},
                             {"支出数量", 70}, {"备注", 100}});
        s.lastRequired = 4;
        s.emptyDepth = 12;
        s.lastCleared = 5;
        s.enterMovesUpTo = 4;
        s.clickColumn = 1;
        break;
    }
    return s;
}

QList<EntryGridKind> entryGridKinds()
{
    // The kinds are listed in the enum's declaration order, each of the six once.
    return {EntryGridKind::Checkout, EntryGridKind::PriceList, EntryGridKind::StockIn,
            EntryGridKind::GoodsSale, EntryGridKind::Purchase, EntryGridKind::Consumption};
}

} // namespace salon
