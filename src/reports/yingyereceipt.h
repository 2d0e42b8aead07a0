// 营业单: the checkout bill's receipt at 58, 76 and 120 mm.
#pragma once
#include "common/receipt.h"

namespace salon {

struct BillLine {
    QString item;          // 服务项目
    double price = 0;      // 价格
    double quantity = 0;   // 数量
    double amount = 0;     // 总金额 (printed at 120 mm only)
    double discount = 0;   // 折扣
    double discounted = 0; // 折后金额
};

struct BillReceipt {
    QString shop, tail;    // 店铺 and 票尾 of table 小票
    // From the bill's first line: 营业单号, 日期, 时间, 会员卡号, 顾客姓名, 联系电话, 付款情况, 经手人.
    QString billNo, date, time, card, name, phone, payment, operatorNo;
    QString balance;       // the member's 卡内金额 after the bill; empty for a walk-in
    QList<BillLine> lines;
};

ReceiptDoc buildBillReceipt(const BillReceipt &bill, ReceiptWidth width);

} // namespace salon
