// Deleting one business line (营业记录) and giving back what it moved, as one move.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

struct DeletedLine {
    enum class Refund { None, Card, Cash };
    Refund refund = Refund::None;
    double amount = 0;          // 折后金额 given back (card or cash)
    QString refundCard;         // the card credited: the paying card or the one it became
    double points = 0;          // 增加积分 taken back
    QString pointsCard;         // the card the points came off
};

// In one transaction, on the line as stored now (by its rowid): a member line's points are taken back
// from its card; a paid line's 折后金额 goes back the way it was paid (a debt settled later, the way it
// was settled): to the paying card, or to the card that replaced it, with a 充值记录 row "营业记录删除";
// in cash as a negative 收款记录 row "营业记录删除". An unpaid line moves no money. Then the line
// is removed. Throws SqlError with a message for the operator (line gone, no card left to credit);
// nothing moves then.
DeletedLine deleteBusinessLine(const QSqlDatabase &db, qint64 rowid, const QString &operatorNo);

} // namespace salon
