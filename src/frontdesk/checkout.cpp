/*
 * Writes a front-desk bill and reads it back for its receipt. saveBill checks its rules inside one
 * transaction: the bill number must be unused, debts must be allowed for an unpaid bill, and a
 * member bill needs a card that is not lost, a points ratio and enough balance. Then it inserts
 * each line with its points, and writes the card debit or the cash row, before committing. Amounts
 * go through shownAmount, so they match what the operator sees. readBillReceipt gathers the lines
 * saved under a bill number, together with the 小票 texts and the card's current balance.
 */
#include "frontdesk/checkout.h"

#include "common/numbering.h"
#include "common/numbers.h"
#include "data/shoprow.h"
#include "members/cards.h"

#include <QSqlQuery>
#include <cmath>

namespace salon {

double shownAmount(double v)
{
    // Formats the value and parses it back. When parsing fails, the raw value is kept. For
    // example, 30.000000000000004 comes back as 30.
    return parseStoredNumber(formatNumber(v)).value_or(v);
}

double billTotal(const QList<CheckoutLine> &lines)
{
    double sum = 0;
    for (const CheckoutLine &l : lines)
        sum += l.discounted;
    // The sum is rounded once at the end, not line by line.
    return shownAmount(sum);
}

bool debtsAllowed(const QSqlDatabase &db)
{
    return scalarText(db, QStringLiteral("select 允许欠款 from 允许欠款 order by rowid limit 1")) != QStringLiteral("否");
}

void setDebtsAllowed(const QSqlDatabase &db, bool allowed)
{
    const QString value = allowed ? QStringLiteral("是") : QStringLiteral("否");
    // One row by design; a table left without it gets the row, so the choice is really kept.
    if (run(db, QStringLiteral("update 允许欠款 set 允许欠款=?"), {value}).numRowsAffected() == 0)
        run(db, QStringLiteral("insert into 允许欠款 (允许欠款) values (?)"), {value});
}

qint64 nextBillNo(const QSqlDatabase &db) { return nextNumber(db, QStringLiteral("营业记录"), QStringLiteral("营业单号")); }

namespace {

// Texts are stored as text, an empty one as '' and never as NULL.
QString stored(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

void expectOneRow(const QSqlQuery &q, const QString &card)
{
    // Zero rows means the card is gone, and several rows mean its number is not unique. Either
    // case throws, and the transaction keeps nothing.
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，本单未保存！").arg(card));
}

} // namespace

SavedBill saveBill(const QSqlDatabase &db, const CheckoutBill &bill)
{
    // The empty-bill test runs before the transaction is opened.
    if (bill.lines.isEmpty())
        throw BillRefused(kEmptyBill);

    SavedBill saved;
    // The total is fixed before any write. The same figure feeds the balance test, the card debit
    // and the journal rows.
    saved.total = billTotal(bill.lines);

    Transaction t(db);

    // The window shows the number it saves under; if lines already carry it, saving would merge
    // two customers' bills into one.
    if (scalar(db, QStringLiteral("select 1 from 营业记录 where 营业单号=? limit 1"), {bill.billNo}).isValid())
        throw BillRefused(QStringLiteral("营业单号%1已被别的单据使用，本单未保存！已换成新的营业单号，请再次保存。").arg(bill.billNo));
    // The setting may have changed since the window offered 未付款.
    if (!bill.paid && !debtsAllowed(db))
        throw BillRefused(kDebtsNotAllowed);

    // The ratio stays 0 for a walk-in bill, which never uses it.
    double ratio = 0;
    if (bill.member) {
        if (bill.card.isEmpty())
            throw BillRefused(QStringLiteral("会员消费请刷卡！"));
        // The lost-card test comes before the balance lookup. A lost card is refused even when its
        // row exists.
        if (isLostCard(db, bill.card))
            throw BillRefused(kLostCard);
        QSqlQuery q = run(db, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号=?"), {bill.card});
        if (!q.next())
            throw BillRefused(QStringLiteral("卡号不正确！"));
        const double balance = q.value(0).toDouble();
        const std::optional<double> r = readPointsRatio(db);
        if (!r)
            throw BillRefused(kBadPointsRatio);
        ratio = *r;
        // Equal passes; compared as shown, so a binary residue never refuses an exact payment.
        if (bill.paid && saved.total > shownAmount(balance))
            throw BillRefused(kBalanceTooLow);
    }

    const QString payment = bill.paid ? QStringLiteral("已付款") : QStringLiteral("未付款");
    const QString customerType = bill.member ? QStringLiteral("会员") : QStringLiteral("散客");
    // Each line asks for its id after the previous line was inserted in this same transaction.
    for (const CheckoutLine &l : bill.lines) {
        const qint64 id = nextNumber(db, QStringLiteral("营业记录"), QStringLiteral("id"));
        double points = 0;
        if (bill.member) {
            // Points are counted per line from its own 折后金额 and added to the card one line at a
            // time.
            points = pointsFor(l.discounted, ratio);
            expectOneRow(run(db, QStringLiteral("update 会员信息 set 积分=coalesce(积分,0)+? where 会员卡号=?"),
                             {points, bill.card}),
                         bill.card);
            saved.points += points;
        }
        // 标志 starts as 否, which deleteBusinessLine reads as paid at the checkout. A walk-in line
        // stores an empty card number.
        run(db,
            QStringLiteral("insert into 营业记录 (增加积分,标志,id,营业单号,会员卡号,顾客姓名,联系电话,服务项目,价格,数量,"
                           "折扣,总金额,折后金额,备注,日期,时间,经手人,付款情况,付款方式,业务员) "
                           "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {points, QStringLiteral("否"), id, bill.billNo, stored(bill.member ? bill.card : QString()),
             stored(bill.name), stored(bill.phone), stored(l.item), l.price, l.quantity, l.discount, l.amount,
             l.discounted, stored(l.note), bill.date, bill.time, stored(bill.operatorNo), payment, customerType,
             stored(l.salesperson)});
        saved.lineIds.append(id);
    }

    if (bill.paid && bill.member) {
        // The card is debited the whole total once, not line by line. An unpaid member bill debits
        // nothing.
        expectOneRow(run(db, QStringLiteral("update 会员信息 set 卡内金额=coalesce(卡内金额,0)-? where 会员卡号=?"),
                         {saved.total, bill.card}),
                     bill.card);
        run(db,
            QStringLiteral("insert into 会员刷卡记录 (营业单号,会员卡号,会员姓名,总金额,日期,时间,经手人) "
                           "values (?,?,?,?,?,?,?)"),
            {QString::number(bill.billNo), bill.card, stored(bill.name), saved.total, bill.date, bill.time,
             stored(bill.operatorNo)});
    } else if (bill.paid) {
        // An unpaid walk-in bill writes no cash row.
        run(db, QStringLiteral("insert into 收款记录 (金额,日期,时间,类别,经手人) values (?,?,?,?,?)"),
            {saved.total, bill.date, bill.time, QStringLiteral("散客现金"), stored(bill.operatorNo)});
    }
    t.commit();
    return saved;
}

BillReceipt readBillReceipt(const QSqlDatabase &db, qint64 billNo)
{
    BillReceipt b;
    const ShopRow shop = readShopRow(db);
    b.shop = shop.shop;
    b.tail = shop.tail;
    QSqlQuery q = run(db,
                      QStringLiteral("select 营业单号,日期,时间,会员卡号,顾客姓名,联系电话,付款情况,经手人,"
                                     "服务项目,价格,数量,总金额,折扣,折后金额 from 营业记录 where 营业单号=? order by id"),
                      {billNo});
    QString card;
    while (q.next()) {
        // The header fields come from the first row in id order. Later rows add only their lines.
        if (b.lines.isEmpty()) {
            b.billNo = q.value(0).toString();
            b.date = q.value(1).toString();
            b.time = q.value(2).toString();
            card = q.value(3).toString();
            b.card = card;
            b.name = q.value(4).toString();
            b.phone = q.value(5).toString();
            b.payment = q.value(6).toString();
            b.operatorNo = q.value(7).toString();
        }
        BillLine l;
        l.item = q.value(8).toString();
        l.price = q.value(9).toDouble();
        l.quantity = q.value(10).toDouble();
        l.amount = q.value(11).toDouble();
        l.discount = q.value(12).toDouble();
        l.discounted = q.value(13).toDouble();
        b.lines.append(l);
    }
    // The balance is read only when the first row carries a card. A missing row or a NULL balance
    // leaves b.balance empty.
    if (!card.isEmpty()) {
        const QVariant balance = scalar(db, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号=?"), {card});
        if (balance.isValid() && !balance.isNull())
            b.balance = formatNumber(balance.toDouble());
    }
    return b;
}

} // namespace salon
