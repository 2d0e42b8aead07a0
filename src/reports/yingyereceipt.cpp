// 营业单: the checkout bill's receipt.
#include "reports/yingyereceipt.h"

#include "common/dates.h"
#include "common/numbers.h"

namespace salon {

ReceiptDoc buildBillReceipt(const BillReceipt &b, ReceiptWidth w)
{
    ReceiptDoc d;
    d.name = QStringLiteral("营业单");
    d.paper = rollFor(w);
    d.printedAt = now();
    const bool wide = w == ReceiptWidth::W120;

    d.text(b.shop, TextStyle::Shop, Qt::AlignHCenter)
        .text(QStringLiteral("营业单"), TextStyle::Title, Qt::AlignHCenter)
        .text(b.payment, TextStyle::Normal, Qt::AlignHCenter)
        .field(QStringLiteral("顾客签字"), QString())
        .space(8);

    if (wide) {
        d.field(QStringLiteral("单号"), b.billNo)
            .fields({{QStringLiteral("日期"), b.date}, {QStringLiteral("时间"), b.time}})
            .fields({{QStringLiteral("卡号"), b.card}, {QStringLiteral("姓名"), b.name}, {QStringLiteral("电话"), b.phone}});
    } else {
        d.field(QStringLiteral("单号"), b.billNo)
            .field(QStringLiteral("日期"), b.date)
            .field(QStringLiteral("时间"), b.time)
            .field(QStringLiteral("卡号"), b.card)
            .field(QStringLiteral("姓名"), b.name)
            .field(QStringLiteral("电话"), b.phone);
    }
    d.rule();

    const Qt::Alignment num = Qt::AlignRight;
    QList<ReceiptColumn> cols;
    if (wide)
        cols = {{QStringLiteral("序号"), 0.8, Qt::AlignHCenter}, {QStringLiteral("服务项目"), 3},
                {QStringLiteral("价格"), 1.2, num}, {QStringLiteral("数量"), 1, num},
                {QStringLiteral("总金额"), 1.3, num}, {QStringLiteral("折扣"), 1, num},
                {QStringLiteral("折后金额"), 1.4, num}};
    else if (w == ReceiptWidth::W76)
        cols = {{QStringLiteral("序"), 0.6, Qt::AlignHCenter}, {QStringLiteral("项目"), 2.4},
                {QStringLiteral("价格"), 1.2, num}, {QStringLiteral("数量"), 1, num},
                {QStringLiteral("折扣"), 1, num}, {QStringLiteral("折后金额"), 1.6, num}};
    else
        cols = {{QStringLiteral("序"), 0.5, Qt::AlignHCenter}, {QStringLiteral("项目"), 2},
                {QStringLiteral("价"), 1.3, num}, {QStringLiteral("数量"), 1, num},
                {QStringLiteral("折扣"), 0.9, num}, {QStringLiteral("折后价"), 1.5, num}};

    QList<QStringList> rows;
    double sum = 0;
    int n = 0;
    for (const BillLine &l : b.lines) {
        QStringList r{QString::number(++n), l.item, formatNumber(l.price), formatNumber(l.quantity)};
        if (wide)
            r << formatNumber(l.amount);
        r << formatNumber(l.discount) << formatNumber(l.discounted);
        rows << r;
        sum += l.discounted;
    }
    d.table(cols, rows);

    if (wide) {
        d.fields({{QStringLiteral("经手人"), b.operatorNo}, {QStringLiteral("合计"), formatNumber(sum)},
                  {QStringLiteral("余额"), b.balance}});
    } else {
        d.field(QStringLiteral("经手人"), b.operatorNo)
            .field(QStringLiteral("合计"), formatNumber(sum))
            .field(QStringLiteral("余额"), b.balance)
            .rule();
    }
    d.text(b.tail, TextStyle::Normal, Qt::AlignHCenter);
    return d;
}

} // namespace salon
