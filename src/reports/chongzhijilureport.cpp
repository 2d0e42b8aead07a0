// 会员充值历史记录 on A4.
#include "reports/chongzhijilureport.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "reports/receiptparts.h"

namespace salon {

// Builds the recharge history on A4 with page footers, one numbered row per recharge record in the
// order given.
ReceiptDoc buildRechargeHistory(const QList<RechargeHistoryRow> &rows)
{
    ReceiptDoc d;
    d.name = QStringLiteral("会员充值历史记录");
    d.paper = Paper::A4;
    d.pageFooter = true;
    d.printedAt = now();
    d.text(QStringLiteral("会员充值历史记录"), TextStyle::Title, Qt::AlignHCenter);

    using namespace parts;
    const QList<ReceiptColumn> cols{centredColumn(QStringLiteral("序号")), {QStringLiteral("会员卡号")},
                                    {QStringLiteral("会员姓名")},          moneyColumn(QStringLiteral("充值金额")),
                                    moneyColumn(QStringLiteral("实收金额")), centredColumn(QStringLiteral("日期")),
                                    centredColumn(QStringLiteral("时间")),   {QStringLiteral("经手人")}};
    QList<QStringList> lines;
    // Two separate sums are kept, one for the charged amounts and one for the amounts paid.
    ExactSum charged, paid;
    int n = 0;
    for (const RechargeHistoryRow &r : rows) {
        lines << QStringList{QString::number(++n), r.card, r.name, formatNumber(r.charge), formatNumber(r.paid),
                             r.date, r.time, r.operatorNo};
        charged.add(r.charge);
        paid.add(r.paid);
    }
    // The totals go under columns 3 (充值金额) and 4 (实收金额). For example, rows of 100 charged, 90 paid
    // and 50 charged, 50 paid give totals of 150 and 140.
    d.table(cols, lines, true)
        .total(QStringLiteral("合计充值金额"), formatNumber(charged.value()), 3)
        .total(QStringLiteral("合计实收金额"), formatNumber(paid.value()), 4);
    return d;
}

} // namespace salon
