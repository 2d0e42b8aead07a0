// 旧卡充值凭证: the recharge voucher at 58, 76 and 115 mm.
#pragma once
#include "common/receipt.h"

namespace salon {

// Copied from the recharge window as shown.
struct RechargeVoucher {
    QString shop;             // 店铺名称 of the settings file
    QString date, card, name;
    QString balanceBefore;    // 原有金额
    QString amount;           // 本次充值
    QString paid;             // 实收金额
    QString balanceAfter;     // 卡内余额
    QString tail;             // 小票尾 of the settings file
};

ReceiptDoc buildRechargeVoucher(const RechargeVoucher &v, ReceiptWidth width);

} // namespace salon
