// 商品销售单: the goods-sale receipt at 58, 76 and 115 mm.
#pragma once
#include "common/receipt.h"

namespace salon {

struct GoodsSaleLine {
    QString name;          // 商品名称
    double price = 0;      // 售价
    double quantity = 0;   // 数量
};

struct GoodsSaleReceipt {
    QString shop, tail;    // 店铺 and 票尾 of table 小票
    QString saleNo, date, operatorNo;   // 编号, 日期, 经手人 of the sale's lines
    // Copied from the goods-sale window as shown.
    QString card, name, phone, total, discount, paid;
    QString balance;       // the member's 卡内金额 after the sale; empty for a walk-in
    QList<GoodsSaleLine> lines;
};

ReceiptDoc buildGoodsSaleReceipt(const GoodsSaleReceipt &sale, ReceiptWidth width);

} // namespace salon
