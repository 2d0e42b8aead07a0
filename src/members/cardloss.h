// Card loss and replacement: confirming the lost card with its password, and moving the member to
// a new number in one transaction.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// The member shown once the lost card is confirmed.
struct LostCardHolder {
    QString name;
    QString idNumber;
    QString phone;
    QString startDate;
    double balance = 0;
};

enum class CardConfirmation {
    Confirmed,
    AlreadyLost,        // the number stands as 旧卡号 in 挂失记录
    WrongCardOrPassword // no member with this number, or the password differs (case and blanks count)
};

// Checks the card and its password; fills holder when confirmed.
CardConfirmation confirmLostCard(const QSqlDatabase &db, const QString &card, const QString &password,
                                 LostCardHolder *holder = nullptr);

enum class Replacement {
    Replaced,
    OldCardLost,         // the old card was lost meanwhile
    OldCardNotConfirmed, // the old card is gone or its password changed since it was confirmed
    NewCardExists,       // the new number is a member's card, or is named by 挂失记录 as a card
    NewCardLost,         // the new number is itself a lost card
};

// Whether a new number may be given out: NewCardExists, NewCardLost, or Replaced when it is free.
// A number counts as taken wherever a card number is a key: 会员信息.会员卡号, 挂失记录.旧卡号 and
// 挂失记录.新卡号 (which the refunds follow from a lost card to its successor).
Replacement newCardRefusal(const QSqlDatabase &db, const QString &newCard);

// Gives the member of oldCard the number newCard, in one transaction: the card, its password and
// both numbers are checked again inside it; 会员信息 (exactly one row), 会员刷卡记录, 充值记录 and
// 营业记录.会员卡号 are re-keyed; one 挂失记录 row records the name and the balance read inside the
// transaction. Goods-sale lines, 流水记录 and 补收款付款卡号 keep the old number. Card numbers are
// taken as given (the caller trims them once). Throws SqlError when the database refuses.
Replacement replaceCard(const QSqlDatabase &db, const QString &oldCard, const QString &password,
                        const QString &newCard, const QString &operatorNo);

} // namespace salon
