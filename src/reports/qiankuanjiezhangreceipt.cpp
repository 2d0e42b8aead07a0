// 补收款凭证: the debt-settlement voucher.
#include "reports/qiankuanjiezhangreceipt.h"

#include "reports/receiptparts.h"

namespace salon {

// The balance before the settlement, the settled amount and the balance after are all copied as
// text; no amount is computed here. For cash payment the member fields are empty.
ReceiptDoc buildDebtVoucher(const DebtVoucher &v, ReceiptWidth w)
{
    ReceiptDoc d = parts::voucherHead(QStringLiteral("补收款凭证"), v.shop, w);
    d.field(QStringLiteral("日期"), v.date)
        .field(QStringLiteral("卡号"), v.card)
        .field(QStringLiteral("姓名"), v.name)
        .field(QStringLiteral("电话"), v.phone)
        .amount(QStringLiteral("卡内金额"), v.balance)
        .amount(QStringLiteral("补收金额"), v.settled, true)
        .rule()
        .amount(QStringLiteral("卡内余额"), v.balanceAfter, true);
    return parts::tail(d, v.tail);
}

} // namespace salon
