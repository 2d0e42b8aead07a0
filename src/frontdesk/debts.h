// Settling debts: unpaid business lines paid later, in cash or from a member card, as one move.
#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace salon {

enum class SettleBy { Cash, Card };

struct DebtSettlement {
    QList<qint64> lineIds;          // the lines being paid, by 营业记录.id
    SettleBy by = SettleBy::Cash;
    QString card;                   // card settlements: the confirmed card, trimmed
    QString billNo;                 // 营业单号 written into 会员刷卡记录
    QString date;                   // 日期 and 补收款日期, yyyy-MM-dd
    QString time;                   // 时间 and 补收款时间, hh:mm:ss
    QString operatorNo;
    // The amount the operator was shown; the lines must still add up to it.
    std::optional<double> expectedAmount;
};

struct SettledDebt {
    double amount = 0;              // the sum of the lines' 折后金额, as charged
    // Card settlements: the member as read inside the save.
    QString name, phone;
    double balanceBefore = 0;
    double balanceAfter = 0;
};

// In one transaction: reads every line again and adds up its 折后金额, refusing a line that is gone or
// no longer unpaid (settled meanwhile elsewhere); for cash writes one 收款记录 row "补收现金"; for a
// card re-reads the member, refuses a lost card or a balance below the amount, lowers the balance and
// writes one 会员刷卡记录 row; then marks each line paid with the settlement's columns.
// Throws SqlError with a message for the operator; nothing is written then.
SettledDebt settleDebts(const QSqlDatabase &db, const DebtSettlement &s);

inline const QString kCardLost = QStringLiteral("此卡号已经挂失，不能使用!");
inline const QString kCardUnknown = QStringLiteral("卡号不正确！");
inline const QString kSettleBalanceTooLow = QStringLiteral("卡内金额不足，请先充值！");

} // namespace salon
