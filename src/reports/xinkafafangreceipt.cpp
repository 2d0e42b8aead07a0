// 新增会员凭证: the card-issue voucher.
#include "reports/xinkafafangreceipt.h"

#include "reports/receiptparts.h"

namespace salon {

// Every field is copied text from the card-issue window. The charge and the paid amount come last,
// followed by a rule and then the centred tail text.
ReceiptDoc buildNewMemberVoucher(const NewMemberVoucher &v, ReceiptWidth w)
{
    ReceiptDoc d = parts::voucherHead(QStringLiteral("新增会员凭证"), v.shop, w);
    d.field(QStringLiteral("日期"), v.date)
        .field(QStringLiteral("卡号"), v.card)
        .field(QStringLiteral("姓名"), v.name)
        .field(QStringLiteral("电话"), v.phone)
        .field(QStringLiteral("会员类型"), v.memberType)
        .field(QStringLiteral("服务折扣"), v.serviceDiscount)
        .field(QStringLiteral("商品折扣"), v.goodsDiscount)
        .amount(QStringLiteral("充值"), v.charge)
        .amount(QStringLiteral("实收"), v.paid, true)
        .rule();
    return parts::tail(d, v.tail);
}

} // namespace salon
