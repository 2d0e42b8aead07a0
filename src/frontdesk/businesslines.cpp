/*
 * Deletes one 营业记录 line and undoes what it moved, all inside a single transaction. It reads the
 * line's payment fields by rowid and takes back any points from the member card. A paid line's
 * 折后金额 is refunded to a card through refundToCard, or as a negative 收款记录 cash row. Then the line
 * is deleted and the transaction is committed. The DeletedLine it returns tells the caller what
 * was taken back and refunded, and to which cards. An unpaid line refunds nothing. Its points, if
 * any, are still taken back.
 */
#include "frontdesk/businesslines.h"

#include "common/dates.h"
#include "common/sql.h"
#include "members/cards.h"

#include <QSqlQuery>

namespace salon {

DeletedLine deleteBusinessLine(const QSqlDatabase &db, qint64 rowid, const QString &operatorNo)
{
    // Everything up to commit belongs to this transaction, so a throw anywhere below leaves
    // points, refunds and the line as they were.
    Transaction t(db);
    QSqlQuery q = run(db,
                      QStringLiteral("select 付款方式, 付款情况, 标志, 会员卡号, 增加积分, 折后金额, "
                                     "补收款付款方式, 补收款付款卡号, 顾客姓名, 补收款付款姓名 from 营业记录 "
                                     "where rowid=?"),
                      {rowid});
    if (!q.next())
        throw SqlError(QStringLiteral("该营业记录已经不存在，可能已被删除！请重新查询。"));
    const QString payer = q.value(0).toString();
    const QString state = q.value(1).toString();
    const QString flag = q.value(2).toString();
    const QString card = q.value(3).toString();
    const double points = q.value(4).toDouble();
    const double amount = q.value(5).toDouble();
    const QString settledBy = q.value(6).toString();
    const QString settledCard = q.value(7).toString();
    const QString customer = q.value(8).toString();
    const QString settledName = q.value(9).toString();
    // The select is finished before any write runs on the same connection.
    q.finish();

    DeletedLine done;
    // Points are touched only for member lines with nonzero points. They are taken off with a
    // negative addPoints.
    if (payer == QStringLiteral("会员") && points != 0) {
        addPoints(db, card, -points);
        done.points = points;
        done.pointsCard = currentCard(db, card);
    }

    if (state == QStringLiteral("已付款")) {
        // A debt settled later goes back the way it was settled; a line paid at the checkout the way it was paid.
        const bool settledLater = flag != QStringLiteral("否");
        const bool toCard = settledLater ? settledBy == QStringLiteral("会员") : payer == QStringLiteral("会员");
        done.amount = amount;
        if (toCard) {
            // The refund row names whoever paid the line, also when the money goes on to a replacement card.
            done.refund = DeletedLine::Refund::Card;
            done.refundCard = refundToCard(db, settledLater ? settledCard : card, amount,
                                           QStringLiteral("营业记录删除"), operatorNo,
                                           settledLater ? settledName : customer);
        } else {
            done.refund = DeletedLine::Refund::Cash;
            // The cash row carries the negative amount. A zero amount is written as 0.0 rather
            // than the negative zero that -amount would give.
            run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values(?,?,?,?,?)"),
                {amount == 0 ? 0.0 : -amount, todayText(), nowTimeText(), QStringLiteral("营业记录删除"), operatorNo});
        }
    }

    const QSqlQuery d = run(db, QStringLiteral("delete from 营业记录 where rowid=?"), {rowid});
    // Anything other than exactly one deleted row throws before commit, so the refunds above are
    // not kept.
    if (d.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("该营业记录已经不存在，可能已被删除！请重新查询。"));
    t.commit();
    return done;
}

} // namespace salon
