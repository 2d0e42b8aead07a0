// 补收款凭证: the debt-settlement voucher at 58, 76 and 115 mm.
#pragma once
#include "common/receipt.h"

namespace salon {

// Copied from the debt-settlement window as shown; the member fields are empty for cash.
struct DebtVoucher {
    QString shop;             // 店铺名称 of the settings file
    QString date;             // the settlement date
    QString card, name, phone;
    QString balance;          // 卡内金额 before the settlement
    QString settled;          // 补收金额
    QString balanceAfter;     // 卡内余额 ("0" for cash)
    QString tail;             // 小票尾 of the settings file
};

ReceiptDoc buildDebtVoucher(const DebtVoucher &v, ReceiptWidth width);

} // namespace salon
