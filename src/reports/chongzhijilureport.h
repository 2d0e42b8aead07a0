// 会员充值历史记录: the recharge history printed on A4.
#pragma once
#include "common/receipt.h"

namespace salon {

// One row of 充值记录 as the history lists it.
struct RechargeHistoryRow {
    QString card, name;
    double charge = 0;     // 充值金额
    double paid = 0;       // 实收金额
    QString date, time, operatorNo;
};

ReceiptDoc buildRechargeHistory(const QList<RechargeHistoryRow> &rows);

} // namespace salon
