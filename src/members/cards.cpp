/*
 * Card-number helpers for the member code: whether a number was lost, which number a lost card now
 * lives under, the points ratio, and credits of balance and points. addPoints and refundToCard
 * both resolve the given number through currentCard first, so a credit aimed at a replaced card
 * lands on its successor.
 */
#include "members/cards.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QSet>
#include <cmath>

namespace salon {

bool isLostCard(const QSqlDatabase &db, const QString &card)
{
    return scalar(db, QStringLiteral("select 1 from 挂失记录 where 旧卡号=?"), {card}).isValid();
}

QString currentCard(const QSqlDatabase &db, const QString &card)
{
    QString c = card;
    QSet<QString> seen;
    // Follows 旧卡号 to 新卡号 links until a member holds the number. The seen set stops a cycle, and an
    // empty next number ends the chain. For example, if A was replaced by B, and B by C, which a
    // member holds, then A gives C.
    while (!c.isEmpty() && !seen.contains(c)) {
        if (scalar(db, QStringLiteral("select 1 from 会员信息 where 会员卡号=?"), {c}).isValid())
            return c;
        seen.insert(c);
        c = scalarText(db, QStringLiteral("select 新卡号 from 挂失记录 where 旧卡号=?"), {c}).trimmed();
    }
    return QString();
}

std::optional<double> readPointsRatio(const QSqlDatabase &db)
{
    const QVariant v = scalar(db, QStringLiteral("select 积分比例 from 积分比例"));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const std::optional<double> ratio = parseStoredNumber(v.toString());
    // A zero, infinite or unreadable ratio gives no ratio, so a divisor taken from here is never
    // zero.
    if (!ratio || *ratio == 0 || !std::isfinite(*ratio))
        return std::nullopt;
    return ratio;
}

// With ratio 10, an amount of 155 gives 15.5 points.
double pointsFor(double amount, double ratio) { return Round2(amount / ratio); }

namespace {
QString requireCard(const QSqlDatabase &db, const QString &card)
{
    const QString current = currentCard(db, card);
    if (current.isEmpty())
        throw SqlError(QStringLiteral("会员卡“%1”已不存在，不能退还！").arg(card));
    return current;
}

void expectOneMember(const QSqlQuery &q, const QString &card)
{
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，操作已取消！").arg(card));
}
} // namespace

void addPoints(const QSqlDatabase &db, const QString &card, double points)
{
    const QString current = requireCard(db, card);
    const QSqlQuery q =
        run(db, QStringLiteral("update 会员信息 set 积分=coalesce(积分,0)+? where 会员卡号=?"), {points, current});
    expectOneMember(q, current);
}

QString refundToCard(const QSqlDatabase &db, const QString &card, double amount, const QString &remark,
                     const QString &operatorNo, const std::optional<QString> &name)
{
    const QString current = requireCard(db, card);
    const QSqlQuery q =
        run(db, QStringLiteral("update 会员信息 set 卡内金额=coalesce(卡内金额,0)+? where 会员卡号=?"), {amount, current});
    expectOneMember(q, current);
    // A name that is passed in, even an empty one, is used instead of the member's stored name.
    QString named = name ? *name
                         : scalarText(db, QStringLiteral("select 会员姓名 from 会员信息 where 会员卡号=?"), {current});
    if (named.isNull())
        named = QStringLiteral(""); // text, never NULL
    // The amount is written as both 充值金额 and 实收金额.
    run(db,
        QStringLiteral("insert into 充值记录(会员卡号,姓名,日期,时间,充值金额,经手人,业务员,实收金额,备注) "
                       "values(?,?,?,?,?,?,?,?,?)"),
        {current, named, todayText(), nowTimeText(), amount, operatorNo, QStringLiteral("无"), amount, remark});
    return current;
}

} // namespace salon
