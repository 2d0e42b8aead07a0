// The cash report's receipt and its A4 detail report.
#include "reports/baobiaoreports.h"

#include "common/dates.h"
#include "common/numbers.h"

namespace salon {

ReceiptDoc buildCashReceipt(const CashReceipt &r, ReceiptWidth w)
{
    ReceiptDoc d;
    d.name = QStringLiteral("收款报表");
    d.paper = rollFor(w);
    d.printedAt = now();
    const bool wide = w == ReceiptWidth::W120;

    d.text(r.shop, TextStyle::Shop, Qt::AlignHCenter).text(QStringLiteral("收款报表"), TextStyle::Title, Qt::AlignHCenter);
    if (wide)
        d.fields({{QStringLiteral("开始日期"), r.from}, {QStringLiteral("结束日期"), r.to}});
    else
        d.field(QStringLiteral("开始日期"), r.from).field(QStringLiteral("结束日期"), r.to);

    const QList<ReceiptColumn> cols{{QStringLiteral("序"), 0.6, Qt::AlignHCenter},
                                    {QStringLiteral("收款员"), 1.6},
                                    {QStringLiteral("收款金额"), 1.7, Qt::AlignRight},
                                    {QStringLiteral("签字"), 1.7}};
    QList<QStringList> rows;
    double sum = 0;
    int n = 0;
    for (const CashTotal &t : r.totals) {
        rows << QStringList{QString::number(++n), t.operatorNo, formatNumber(t.amount), QString()};
        sum += t.amount;
    }
    d.table(cols, rows, true);

    d.field(QStringLiteral("合计"), formatNumber(sum));
    if (wide)
        d.field(QStringLiteral("打印日期时间"), dateText(d.printedAt.date()) + QLatin1Char(' ') + timeText(d.printedAt.time()));
    else
        d.field(QStringLiteral("打印日期"), dateText(d.printedAt.date()))
            .field(QStringLiteral("打印时间"), timeText(d.printedAt.time()));
    return d;
}

ReceiptDoc buildCashReport(const CashReport &r)
{
    ReceiptDoc d;
    d.name = QStringLiteral("操作人员收款报表");
    d.paper = Paper::A4;
    d.pageFooter = true;
    d.printedAt = now();
    d.text(QStringLiteral("操作人员收款报表"), TextStyle::Title, Qt::AlignHCenter);

    d.text(QStringLiteral("汇总报表"), TextStyle::Heading);
    QList<QStringList> totals;
    for (const CashTotal &t : r.totals)
        totals << QStringList{t.operatorNo, formatNumber(t.amount)};
    d.table({{QStringLiteral("操作人员"), 1}, {QStringLiteral("金额"), 1, Qt::AlignRight}}, totals, true)
        .field(QStringLiteral("合计金额"), r.periodTotal)
        .space(4);

    d.text(QStringLiteral("明细报表"), TextStyle::Heading);
    QList<QStringList> rows;
    for (const CashJournalRow &j : r.rows)
        rows << QStringList{formatNumber(j.amount), j.operatorNo, j.kind, j.date, j.time};
    d.table({{QStringLiteral("金额"), 1, Qt::AlignRight}, {QStringLiteral("操作人员"), 1}, {QStringLiteral("类别"), 1},
             {QStringLiteral("日期"), 1, Qt::AlignHCenter}, {QStringLiteral("时间"), 1, Qt::AlignHCenter}},
            rows, true);
    return d;
}

} // namespace salon
