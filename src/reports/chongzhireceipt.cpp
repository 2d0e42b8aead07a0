// 旧卡充值凭证: the recharge voucher.
#include "reports/chongzhireceipt.h"

#include "reports/receiptparts.h"

namespace salon {

// Every amount is printed as the text copied from the window; nothing is recomputed. The rule
// separates the balance after the recharge from the lines above it, and the tail text comes last,
// centred.
ReceiptDoc buildRechargeVoucher(const RechargeVoucher &v, ReceiptWidth w)
{
    ReceiptDoc d = parts::voucherHead(QStringLiteral("旧卡充值凭证"), v.shop, w);
    d.field(QStringLiteral("日期"), v.date)
        .field(QStringLiteral("卡号"), v.card)
        .field(QStringLiteral("姓名"), v.name)
        .amount(QStringLiteral("原有金额"), v.balanceBefore)
        .amount(QStringLiteral("本次充值"), v.amount)
        .amount(QStringLiteral("实收金额"), v.paid, true)
        .rule()
        .amount(QStringLiteral("卡内余额"), v.balanceAfter, true);
    return parts::tail(d, v.tail);
}

} // namespace salon
