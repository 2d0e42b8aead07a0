// Points exchange: a member spends points, journalled in 流水记录 as "积分兑换".
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace salon {

// What the exchange dialog shows of a member.
struct PointsHolder {
    QString card;
    QString name;
    QString phone;
    double points = 0;
};

// The member of a card, read afresh; nullopt when no member holds it.
std::optional<PointsHolder> readPointsHolder(const QSqlDatabase &db, const QString &card);

enum class Exchange { Exchanged, NotPositive, OverPoints, NoMember };

// Takes points from the member of card in one transaction. The amount is taken to two decimals
// (Round2); a zero, negative or non-finite amount is refused. The stored points are re-read inside the
// transaction and an amount over them is refused; 积分 becomes the stored points less the amount
// (Round2, so exchanging all leaves 0) on exactly one row, and one 流水记录 row journals minus the
// amount with reason "积分兑换", the note trimmed, the member's name and phone, today's date, the time
// and the operator. Throws SqlError when the database refuses.
Exchange exchangePoints(const QSqlDatabase &db, const QString &card, double points, const QString &note,
                        const QString &operatorNo);

} // namespace salon
