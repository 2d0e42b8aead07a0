// 会员充值历史记录 on A4.
#include "reports/chongzhijilureport.h"

#include "common/dates.h"
#include "common/numbers.h"

namespace salon {

ReceiptDoc buildRechargeHistory(const QList<RechargeHistoryRow> &rows)
{
    ReceiptDoc d;
    d.name = QStringLiteral("会员充值历史记录");
    d.paper = Paper::A4;
    d.pageFooter = true;
    d.printedAt = now();
    d.text(QStringLiteral("会员充值历史记录"), TextStyle::Title, Qt::AlignHCenter);

    const Qt::Alignment num = Qt::AlignRight;
    const QList<ReceiptColumn> cols{{QStringLiteral("序号"), 0.7, Qt::AlignHCenter}, {QStringLiteral("会员卡号"), 1.4},
                                    {QStringLiteral("会员姓名"), 1.2},  {QStringLiteral("充值金额"), 1.1, num},
                                    {QStringLiteral("实收金额"), 1.1, num}, {QStringLiteral("日期"), 1.2, Qt::AlignHCenter},
                                    {QStringLiteral("时间"), 1, Qt::AlignHCenter}, {QStringLiteral("经手人"), 1}};
    QList<QStringList> lines;
    double charged = 0, paid = 0;
    int n = 0;
    for (const RechargeHistoryRow &r : rows) {
        lines << QStringList{QString::number(++n), r.card, r.name, formatNumber(r.charge), formatNumber(r.paid),
                             r.date, r.time, r.operatorNo};
        charged += r.charge;
        paid += r.paid;
    }
    d.table(cols, lines, true)
        .fields({{QStringLiteral("合计充值金额"), formatNumber(charged)}, {QStringLiteral("合计实收金额"), formatNumber(paid)}});
    return d;
}

} // namespace salon
