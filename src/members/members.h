// Members and their cards: issue with a first charge, recharge, edit, deletion with the card's
// history, the points ratio, and the member list's shared dataset. Every move of money runs here,
// in one transaction; the windows gather and check the input and show the messages.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace salon {

// A new card as the card-issue window confirmed it. card is already cardText().
struct NewMember {
    QString card;
    QString name, idNumber, phone, address, memberType;
    double serviceDiscount = 10;
    double goodsDiscount = 10;
    QString password;        // stored as typed: the administrator's read-back window needs it
    QString date;            // 起用日期 and the journals' date, yyyy-MM-dd
    double charge = 0;       // 首次充值: credited to the card
    double paid = 0;         // 实收金额: the cash taken
    QString salesperson;
    QString operatorNo;
};

// Writes the member row, the cash row "充值" of the money taken and the recharge row, all or none.
// Throws SqlError (a lost number or one already issued is refused here too).
void issueCard(const QSqlDatabase &db, const NewMember &m);

// A member found by card number: what the recharge window shows.
struct MemberFound {
    QString name;
    double balance = 0;
};
std::optional<MemberFound> findMember(const QSqlDatabase &db, const QString &card);

struct Recharge {
    QString card;            // the card the operator looked up
    double amount = 0;       // 本次充值: credited to the card
    double paid = 0;         // 实收金额: the cash taken
    QString date;            // yyyy-MM-dd
    QString salesperson;
    QString operatorNo;
};
// The member as the recharge found it inside its transaction.
struct RechargeDone {
    QString name;
    double balanceBefore = 0;
    double balanceAfter = 0;
};
// Raises the balance and journals the recharge and the cash, all or none. Throws SqlError when the
// card is lost or no longer held by exactly one member.
RechargeDone rechargeCard(const QSqlDatabase &db, const Recharge &r);

// What the modify-member dialog changes; card number, balance and password stay.
struct MemberChanges {
    QString name, idNumber, phone, address, memberType;
    double serviceDiscount = 10;
    double goodsDiscount = 10;
    double points = 0;
    QString startDate;       // yyyy-MM-dd
};
// One update in one transaction. Throws SqlError when no member holds the card any more.
void updateMember(const QSqlDatabase &db, const QString &card, const MemberChanges &c);

// Deletes the member of the list row rowid, which must still hold card, together with the card's
// recharges, the loss rows that name it as the lost number, its card payments, bill lines and goods
// sale lines, all or none. The points history and the cash journal keep their rows.
void deleteMember(const QSqlDatabase &db, const QVariant &rowid, const QString &card);

// Sets the shop-wide money per point. Throws SqlError when the table has no row to set.
void setPointsRatio(const QSqlDatabase &db, double ratio);

// The member list's dataset (Dataset::Members): the list columns with rowid, never the password.
// The fields the quick filter offers, in their order.
const QStringList &memberFilterFields();
void listAllMembers();
// Members whose field (one of memberFilterFields()) contains text. Throws SqlError otherwise.
void listMembersLike(const QString &field, const QString &text);
// Runs the dataset's last statement again (after an edit or a points exchange).
void reopenMemberList();

} // namespace salon
