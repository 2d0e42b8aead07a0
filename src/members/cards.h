// Member cards as every window meets them: lost numbers, the card a replaced one became,
// the points ratio, points and refunds. The writing functions run inside the caller's transaction.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace salon {

// A card number as typed or swiped, trimmed once; the same text goes to every table.
inline QString cardText(const QString &typed) { return typed.trimmed(); }

// The number is listed as a lost card (旧卡号 of 挂失记录).
bool isLostCard(const QSqlDatabase &db, const QString &card);

// The card that holds the member now: the card itself when 会员信息 has it, otherwise the card it was
// replaced by, following 挂失记录 from old to new numbers. Empty when no card is left.
QString currentCard(const QSqlDatabase &db, const QString &card);

// The money spent per point (积分比例). nullopt when the row is missing, or the value is zero,
// not a number or not finite: a save then refuses with kBadPointsRatio.
std::optional<double> readPointsRatio(const QSqlDatabase &db);
inline const QString kBadPointsRatio = QStringLiteral("积分比例为0或无效，请先在会员档案管理中设置积分比例！");

// Points a discounted amount earns: amount ÷ ratio with Round2.
double pointsFor(double amount, double ratio);

// Adds points (negative: takes them back) to the member's current card. Throws SqlError when no
// card is left or the update touches other than one row.
void addPoints(const QSqlDatabase &db, const QString &card, double points);

// Gives money back to the member's current card: 卡内金额 raised, a 充值记录 row with the amount as
// 充值金额 and 实收金额, 业务员 "无" and the remark, named by name (the current member's name when
// none is given). Returns the card credited. Throws SqlError when no card is left (nothing may
// then move) or the update touches other than one row.
QString refundToCard(const QSqlDatabase &db, const QString &card, double amount, const QString &remark,
                     const QString &operatorNo, const std::optional<QString> &name = std::nullopt);

} // namespace salon
