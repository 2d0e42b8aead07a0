// The record grids that several report windows show alike (service lines, goods sale lines,
// recharges).
#pragma once
namespace salon {

class DataGrid;

// 营业记录 lines: all 22 columns, footer 合计笔数 / count / 合计 / sums of 数量, 总金额, 折后金额.
void showBusinessLineColumns(DataGrid *grid);
// 商品销售记录 lines, fitted to the width: footer 合计笔数 / count / 合计 / sums of 总进价, 总售价, 折后金额.
void showGoodsSaleColumns(DataGrid *grid);
// 充值记录 rows, fitted to the width: footer 合计次数 / count / 合计金额 / sums of 充值金额 and 实收金额.
void showRechargeColumns(DataGrid *grid);

} // namespace salon
