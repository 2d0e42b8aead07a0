// 商品销售单: the goods-sale receipt.
#include "reports/peijianxiaoshoureceipt.h"

#include "common/numbers.h"
#include "reports/receiptparts.h"

namespace salon {

// The header fields come before a rule. The line table follows, and on 58 and 76 mm each goods
// name sits on its own line above its numbers.
ReceiptDoc buildGoodsSaleReceipt(const GoodsSaleReceipt &s, ReceiptWidth w)
{
    ReceiptDoc d = parts::voucherHead(QStringLiteral("商品销售单"), s.shop, w);
    d.field(QStringLiteral("单号"), s.saleNo)
        .field(QStringLiteral("日期"), s.date)
        .field(QStringLiteral("卡号"), s.card)
        .field(QStringLiteral("姓名"), s.name)
        .field(QStringLiteral("电话"), s.phone)
        .rule();

    const QList<ReceiptColumn> cols{
        parts::centredColumn(QStringLiteral("序号")),
        parts::nameColumn(QStringLiteral("商品名称"), w), parts::moneyColumn(QStringLiteral("单价")),
        parts::numberColumn(QStringLiteral("数量"))};
    QList<QStringList> rows;
    int n = 0;
    for (const GoodsSaleLine &l : s.lines)
        rows << QStringList{QString::number(++n), l.name, formatNumber(l.price), formatNumber(l.quantity)};
    d.table(cols, rows);

    // The total, discount, paid amount and balance are the texts copied from the window, not sums
    // of the lines. The balance is empty for a walk-in customer.
    d.field(QStringLiteral("经手人"), s.operatorNo)
        .amount(QStringLiteral("合计"), s.total, true)
        .field(QStringLiteral("折扣"), s.discount)
        .amount(QStringLiteral("实收"), s.paid, true)
        .amount(QStringLiteral("余额"), s.balance, true);
    return parts::tail(d, s.tail);
}

} // namespace salon
