/*
 * Settles unpaid business lines in one transaction. It adds up their current 折后金额, writes the
 * payment as a cash receipt or as a card deduction with a swipe record, and then marks each line
 * paid. Any refusal throws SqlError before commit. lineGoneMessage gives a single text for a line
 * that is gone or already paid, used both while reading and while marking.
 */
#include "frontdesk/debts.h"

#include "common/numbers.h"
#include "common/sql.h"
#include "members/cards.h"

#include <QSqlQuery>

namespace salon {

namespace {

QString lineGoneMessage(qint64 id)
{
    // The line's id goes into the message, so the operator can tell which ticked line failed.
    return QStringLiteral("编号为%1的欠款已经结账或已被删除，不能再次结账！请重新检索欠款信息。").arg(id);
}

} // namespace

SettledDebt settleDebts(const QSqlDatabase &db, const DebtSettlement &s)
{
    // An empty selection is refused before any transaction is opened.
    if (s.lineIds.isEmpty())
        throw SqlError(QStringLiteral("无欠款需要补收！"));

    // Every write below runs inside t; a throw leaves the function before t.commit.
    Transaction t(db);
    SettledDebt done;
    ExactSum amount;

    // The amount comes from the lines as stored now, never from what a window once showed.
    for (qint64 id : s.lineIds) {
        // A line counts only if it still exists and its 付款情况 is exactly 未付款.
        QSqlQuery q = run(db, QStringLiteral("select 折后金额, 付款情况 from 营业记录 where id=?"), {id});
        if (!q.next() || q.value(1).toString() != QStringLiteral("未付款"))
            throw SqlError(lineGoneMessage(id));
        amount.add(q.value(0).toDouble());
    }
    done.amount = amount.value();
    // The check runs only when an amount was shown. Both amounts are compared as formatted text,
    // so only a difference that formatNumber shows counts.
    if (s.expectedAmount && formatNumber(*s.expectedAmount) != formatNumber(done.amount))
        throw SqlError(QStringLiteral("所选欠款的金额已经改变（现为%1），请重新检索欠款信息！").arg(formatNumber(done.amount)));

    // A cash settlement writes empty text, never NULL, as card and name: a filter on '' finds it.
    QString kind, card = QStringLiteral(""), name = QStringLiteral("");
    if (s.by == SettleBy::Cash) {
        kind = QStringLiteral("散客");
        run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values(?,?,?,?,?)"),
            {done.amount, s.date, s.time, QStringLiteral("补收现金"), s.operatorNo});
    } else {
        kind = QStringLiteral("会员");
        card = s.card;
        if (card.isEmpty())
            throw SqlError(QStringLiteral("会员卡支付请刷卡！"));
        // A lost card is refused before the member row is read.
        if (isLostCard(db, card))
            throw SqlError(kCardLost);
        QSqlQuery m = run(db, QStringLiteral("select 会员姓名, 联系电话, 卡内金额 from 会员信息 where 会员卡号=?"), {card});
        if (!m.next())
            throw SqlError(kCardUnknown);
        done.name = m.value(0).toString();
        // A NULL member name keeps the empty text for the swipe record and the lines.
        if (!done.name.isNull())
            name = done.name;
        done.phone = m.value(1).toString();
        done.balanceBefore = m.value(2).toDouble();
        // The amount may equal the balance, which leaves 0 on the card; only a larger amount is
        // refused.
        if (done.amount > done.balanceBefore)
            throw SqlError(kSettleBalanceTooLow);
        // coalesce counts a NULL balance as 0. Any row count other than 1 means the card number is
        // not unique or has gone, and the whole save is cancelled.
        const QSqlQuery u = run(db, QStringLiteral("update 会员信息 set 卡内金额=coalesce(卡内金额,0)-? where 会员卡号=?"),
                                {done.amount, card});
        if (u.numRowsAffected() != 1)
            throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，操作已取消！").arg(card));
        // The new balance is worked out from the balance read above, not read again.
        done.balanceAfter = done.balanceBefore - done.amount;
        run(db,
            QStringLiteral("insert into 会员刷卡记录(营业单号,会员卡号,会员姓名,总金额,日期,时间,经手人) "
                           "values(?,?,?,?,?,?,?)"),
            {s.billNo, card, name, done.amount, s.date, s.time, s.operatorNo});
    }

    // Marks each line paid with the settlement's date, time, kind, card, name and operator, and
    // sets 标志 to 是.
    for (qint64 id : s.lineIds) {
        const QSqlQuery u =
            run(db,
                QStringLiteral("update 营业记录 set 付款情况='已付款', 补收款日期=?, 补收款时间=?, 补收款付款方式=?, "
                               "补收款付款卡号=?, 补收款付款姓名=?, 补收款经手人=?, 标志='是' "
                               "where id=? and 付款情况='未付款'"),
                {s.date, s.time, kind, card, name, s.operatorNo, id});
        // The same line ticked twice would be charged twice: the second update finds it paid.
        if (u.numRowsAffected() != 1)
            throw SqlError(lineGoneMessage(id));
    }
    // Only now do the payment and the marked lines become visible together.
    t.commit();
    return done;
}

} // namespace salon
