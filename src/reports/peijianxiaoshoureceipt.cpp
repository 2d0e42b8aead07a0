// 商品销售单: the goods-sale receipt.
#include "reports/peijianxiaoshoureceipt.h"

#include "common/numbers.h"
#include "reports/receiptparts.h"

namespace salon {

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
        {w == ReceiptWidth::W120 ? QStringLiteral("序号") : QStringLiteral("序"), 0.7, Qt::AlignHCenter},
        {QStringLiteral("商品名称"), 3},
        {QStringLiteral("单价"), 1.3, Qt::AlignRight},
        {QStringLiteral("数量"), 1.1, Qt::AlignRight}};
    QList<QStringList> rows;
    int n = 0;
    for (const GoodsSaleLine &l : s.lines)
        rows << QStringList{QString::number(++n), l.name, formatNumber(l.price), formatNumber(l.quantity)};
    d.table(cols, rows);

    d.field(QStringLiteral("经手人"), s.operatorNo)
        .field(QStringLiteral("合计"), s.total)
        .field(QStringLiteral("折扣"), s.discount)
        .field(QStringLiteral("实收"), s.paid)
        .field(QStringLiteral("余额"), s.balance);
    return parts::tail(d, s.tail);
}

} // namespace salon
