// The cash report's prints: the 收款报表 receipt (58, 76, 120 mm) and the A4 操作人员收款报表.
#pragma once
#include "common/receipt.h"

namespace salon {

// One operator's cash over the period (经手人, 总金额).
struct CashTotal {
    QString operatorNo;
    double amount = 0;
};

struct CashReceipt {
    QString shop;          // 店铺 of table 小票 (its 票尾 is not printed)
    QString from, to;      // the period texts: "当天", "本月", "本年" or the two dates
    QList<CashTotal> totals;
};

// 收款报表: one line per operator with a cell to sign, the sum and the print time.
ReceiptDoc buildCashReceipt(const CashReceipt &r, ReceiptWidth width);

// One row of the cash journal 收款记录.
struct CashJournalRow {
    double amount = 0;     // 金额
    QString operatorNo;    // 经手人
    QString kind;          // 类别
    QString date, time;
};

struct CashReport {
    QList<CashTotal> totals;        // 汇总报表
    QString periodTotal;            // the period's total as shown (合计金额)
    QList<CashJournalRow> rows;     // 明细报表
};

// 操作人员收款报表 on A4: the totals per operator, then the journal rows.
ReceiptDoc buildCashReport(const CashReport &r);

} // namespace salon
