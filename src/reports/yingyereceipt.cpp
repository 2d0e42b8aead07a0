// 营业单: the checkout bill's receipt.
#include "reports/yingyereceipt.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "reports/receiptparts.h"

namespace salon {

// The bill receipt is printed on the roll for the width. Only W120 counts as wide, and there
// several fields share one line.
ReceiptDoc buildBillReceipt(const BillReceipt &b, ReceiptWidth w)
{
    ReceiptDoc d;
    d.name = QStringLiteral("营业单");
    d.paper = rollFor(w);
    d.printedAt = now();
    const bool wide = w == ReceiptWidth::W120;

    // Under the title come the payment text and a space 12 units high for the customer's
    // signature.
    d.text(b.shop, TextStyle::Shop, Qt::AlignHCenter)
        .text(QStringLiteral("营业单"), TextStyle::Title, Qt::AlignHCenter)
        .text(b.payment, TextStyle::Normal, Qt::AlignHCenter)
        .signature(QStringLiteral("顾客签字"), 12);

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

    using namespace parts;
    QList<ReceiptColumn> cols;
    // The widest roll has seven columns, including the pre-discount 总金额. The 76 mm roll has six
    // columns, and 58 mm uses the same six with shorter headings.
    if (wide)
        cols = {centredColumn(QStringLiteral("序号")), nameColumn(QStringLiteral("服务项目"), w),
                moneyColumn(QStringLiteral("价格")), numberColumn(QStringLiteral("数量")),
                moneyColumn(QStringLiteral("总金额")), numberColumn(QStringLiteral("折扣")),
                moneyColumn(QStringLiteral("折后金额"))};
    else if (w == ReceiptWidth::W76)
        cols = {centredColumn(QStringLiteral("序")), nameColumn(QStringLiteral("项目"), w),
                moneyColumn(QStringLiteral("价格")), numberColumn(QStringLiteral("数量")),
                numberColumn(QStringLiteral("折扣")), moneyColumn(QStringLiteral("折后金额"))};
    else
        cols = {centredColumn(QStringLiteral("序")), nameColumn(QStringLiteral("项目"), w),
                moneyColumn(QStringLiteral("价")), numberColumn(QStringLiteral("数量")),
                numberColumn(QStringLiteral("折扣")), moneyColumn(QStringLiteral("折后价"))};

    QList<QStringList> rows;
    ExactSum sum;
    int n = 0;
    for (const BillLine &l : b.lines) {
        QStringList r{QString::number(++n), l.item, formatNumber(l.price), formatNumber(l.quantity)};
        // The pre-discount amount is added only when wide, so each row has exactly as many cells
        // as there are columns: seven wide, six otherwise.
        if (wide)
            r << formatNumber(l.amount);
        r << formatNumber(l.discount) << formatNumber(l.discounted);
        rows << r;
        // 合计 is summed from the discounted amounts of the lines. For example, lines of 36 and 45
        // give 81. The balance, by contrast, is printed as given.
        sum.add(l.discounted);
    }
    d.table(cols, rows);

    // On the widest roll the operator, 合计 and balance share one line. On narrower rolls each takes
    // its own line, followed by a rule.
    if (wide) {
        d.fields({{QStringLiteral("经手人"), b.operatorNo}, moneyField(QStringLiteral("合计"), formatNumber(sum.value()), true),
                  moneyField(QStringLiteral("余额"), b.balance, true)});
    } else {
        d.field(QStringLiteral("经手人"), b.operatorNo)
            .amount(QStringLiteral("合计"), formatNumber(sum.value()), true)
            .amount(QStringLiteral("余额"), b.balance, true)
            .rule();
    }
    // The tail text closes every width, centred.
    d.text(b.tail, TextStyle::Normal, Qt::AlignHCenter);
    return d;
}

} // namespace salon
