/*
 * Answers card questions for the password windows: the look-up, the exact password comparison, the
 * change and the administrator's read-back. Each function asks isLostCard first, so a replaced
 * card counts as gone before the member table is read. changeCardPassword reuses checkCardPassword
 * inside its transaction.
 */
#include "members/cardpasswords.h"

#include "common/sql.h"
#include "members/cards.h"

#include <QSqlQuery>

namespace salon {

CardLookUp lookUpCard(const QSqlDatabase &db, const QString &card, CardHolder *holder)
{
    if (isLostCard(db, card))
        return CardLookUp::Lost;
    QSqlQuery q = run(db, QStringLiteral("select 会员姓名, 联系电话, 会员类型, 地址 from 会员信息 where 会员卡号=?"),
                      {card});
    if (!q.next())
        return CardLookUp::Missing;
    if (holder)
        *holder = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return CardLookUp::Found;
}

PasswordCheck checkCardPassword(const QSqlDatabase &db, const QString &card, const QString &password)
{
    if (isLostCard(db, card))
        return PasswordCheck::CardGone;
    const QVariant stored = scalar(db, QStringLiteral("select 密码 from 会员信息 where 会员卡号=?"), {card});
    if (!stored.isValid())
        return PasswordCheck::CardGone;
    return stored.toString() == password ? PasswordCheck::Matches : PasswordCheck::Differs;
}

PasswordChange changeCardPassword(const QSqlDatabase &db, const QString &card, const QString &oldPassword,
                                  const QString &newPassword)
{
    Transaction t(db);
    // The check runs after the transaction opens, so a password changed elsewhere between look-up
    // and save shows up as WrongOldPassword.
    switch (checkCardPassword(db, card, oldPassword)) {
    case PasswordCheck::CardGone:
        return PasswordChange::CardGone;
    case PasswordCheck::Differs:
        return PasswordChange::WrongOldPassword;
    case PasswordCheck::Matches:
        break;
    }
    const QSqlQuery q = run(db, QStringLiteral("update 会员信息 set 密码=? where 会员卡号=?"), {newPassword, card});
    // Zero rows means the member vanished after the check, and several rows mean duplicate card
    // numbers. Either case throws before commit.
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，密码未修改！").arg(card));
    t.commit();
    return PasswordChange::Changed;
}

StoredPassword readCardPassword(const QSqlDatabase &db, const QString &card)
{
    // Lost is reported even if a member row still carries this number.
    if (isLostCard(db, card))
        return {CardLookUp::Lost, QString()};
    const QVariant stored = scalar(db, QStringLiteral("select 密码 from 会员信息 where 会员卡号=?"), {card});
    if (!stored.isValid())
        return {CardLookUp::Missing, QString()};
    return {CardLookUp::Found, stored.toString()};
}

} // namespace salon
