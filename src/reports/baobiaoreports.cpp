// The cash report's receipt and its A4 detail report.
#include "reports/baobiaoreports.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "reports/receiptparts.h"

namespace salon {

// The 收款报表 receipt is built on the roll that matches the width. Only W120 counts as wide, and
// there paired fields share one line.
ReceiptDoc buildCashReceipt(const CashReceipt &r, ReceiptWidth w)
{
    ReceiptDoc d;
    d.name = QStringLiteral("收款报表");
    d.paper = rollFor(w);
    // The print time is taken once, when the receipt is built, and is the time printed at the
    // bottom.
    d.printedAt = now();
    const bool wide = w == ReceiptWidth::W120;

    d.text(r.shop, TextStyle::Shop, Qt::AlignHCenter).text(QStringLiteral("收款报表"), TextStyle::Title, Qt::AlignHCenter);
    if (wide)
        d.fields({{QStringLiteral("开始日期"), r.from}, {QStringLiteral("结束日期"), r.to}});
    else
        d.field(QStringLiteral("开始日期"), r.from).field(QStringLiteral("结束日期"), r.to);

    // The signature column takes the room the others leave, its cells tall enough to sign in.
    ReceiptColumn sign{QStringLiteral("签字")};
    sign.fill = true;
    const QList<ReceiptColumn> cols{parts::centredColumn(QStringLiteral("序")), {QStringLiteral("收款员")},
                                    parts::moneyColumn(QStringLiteral("收款金额")), sign};
    QList<QStringList> rows;
    ExactSum sum;
    int n = 0;
    for (const CashTotal &t : r.totals) {
        // The cells are the running number from 1, the operator, the amount and an empty cell left
        // for the signature.
        rows << QStringList{QString::number(++n), t.operatorNo, formatNumber(t.amount), QString()};
        // The total is summed from the raw amounts, not from their formatted text.
        sum.add(t.amount);
    }
    // Column 2 is 收款金额, so the 合计 sits under the amounts. For example, totals of 12.5 and 7.5 give
    // a 合计 of 20.
    d.table(cols, rows, true).rowHeight(10).total(QStringLiteral("合计"), formatNumber(sum.value()), 2);
    if (wide)
        d.field(QStringLiteral("打印日期时间"), dateText(d.printedAt.date()) + QLatin1Char(' ') + timeText(d.printedAt.time()));
    else
        d.field(QStringLiteral("打印日期"), dateText(d.printedAt.date()))
            .field(QStringLiteral("打印时间"), timeText(d.printedAt.time()));
    return d;
}

// Unlike the receipt, this report takes its total as the text r.periodTotal and does not sum the
// rows itself.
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
    // The 合计金额 goes under column 1, the 金额 column of the operator totals, and four units of space
    // separate this table from the detail table.
    d.table({{QStringLiteral("操作人员")}, parts::moneyColumn(QStringLiteral("金额"))}, totals, true)
        .total(QStringLiteral("合计金额"), r.periodTotal, 1)
        .space(4);

    d.text(QStringLiteral("明细报表"), TextStyle::Heading);
    QList<QStringList> rows;
    for (const CashJournalRow &j : r.rows)
        rows << QStringList{formatNumber(j.amount), j.operatorNo, j.kind, j.date, j.time};
    // The period's total is the sum of these rows too: the last page ends with it under 金额.
    d.table({parts::moneyColumn(QStringLiteral("金额")), {QStringLiteral("操作人员")}, {QStringLiteral("类别")},
             parts::centredColumn(QStringLiteral("日期")), parts::centredColumn(QStringLiteral("时间"))},
            rows, true)
        .total(QStringLiteral("合计金额"), r.periodTotal, 0);
    return d;
}

} // namespace salon
