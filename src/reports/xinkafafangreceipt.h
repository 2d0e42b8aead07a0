// 新增会员凭证: the card-issue voucher at 58, 76 and 115 mm.
#pragma once
#include "common/receipt.h"

namespace salon {

// Copied from the card-issue window as shown.
struct NewMemberVoucher {
    QString shop;             // 店铺名称 of the settings file
    QString date;             // the window's date
    QString card, name, phone, memberType, serviceDiscount, goodsDiscount;
    QString charge;           // 首次充值
    QString paid;             // 实收金额
    QString tail;             // 小票尾 of the settings file
};

ReceiptDoc buildNewMemberVoucher(const NewMemberVoucher &v, ReceiptWidth width);

} // namespace salon
