/*
 * Reads a member's points and takes exchanged points from them. exchangePoints re-reads the holder
 * through readPointsHolder inside its transaction, writes the new 积分 and journals the exchange in
 * 流水记录 before committing.
 */
#include "members/pointsexchange.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QSqlQuery>
#include <cmath>

namespace salon {

std::optional<PointsHolder> readPointsHolder(const QSqlDatabase &db, const QString &card)
{
    QSqlQuery q = run(db, QStringLiteral("select 会员卡号, 会员姓名, 联系电话, 积分 from 会员信息 where 会员卡号=?"),
                      {card});
    if (!q.next())
        return std::nullopt;
    return PointsHolder{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble()};
}

Exchange exchangePoints(const QSqlDatabase &db, const QString &card, double points, const QString &note,
                        const QString &operatorNo)
{
    // Points are kept to two decimals, the amount exchanged too.
    if (!std::isfinite(points) || Round2(points) <= 0)
        return Exchange::NotPositive;
    points = Round2(points);
    Transaction t(db);
    // Read inside the transaction, so the check and the update see the same stored points.
    const std::optional<PointsHolder> holder = readPointsHolder(db, card);
    if (!holder)
        return Exchange::NoMember;
    // Stored points are sums of two-decimal values; compare and subtract on two decimals.
    const double held = Round2(holder->points);
    // With 50 held, 50 is allowed and leaves 0, while 50.01 is refused.
    if (points > held)
        return Exchange::OverPoints;
    double left = Round2(held - points);
    if (left == 0)
        left = 0; // no "-0" in the table
    const QSqlQuery q = run(db, QStringLiteral("update 会员信息 set 积分=? where 会员卡号=?"), {left, card});
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，积分未兑换！").arg(card));
    run(db,
        QStringLiteral("insert into 流水记录(备注, 会员卡号, 会员姓名, 电话, 增减积分, 增减原因, 日期, 时间, 经手人) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {note.trimmed(), card, holder->name.trimmed(), holder->phone.trimmed(), -points,
         QStringLiteral("积分兑换"), todayText(), nowTimeText(), operatorNo});
    t.commit();
    return Exchange::Exchanged;
}

} // namespace salon
