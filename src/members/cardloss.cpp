/*
 * Checks a lost card against its stored password and moves its member to a new card number.
 * readHolder ties the password check to the member read. confirmLostCard uses it for the first
 * confirmation, and replaceCard repeats it inside one transaction, together with the lost-card and
 * new-number checks, before re-keying the member's rows and recording the swap in 挂失记录.
 */
#include "members/cardloss.h"

#include "common/dates.h"
#include "common/sql.h"
#include "members/cardpasswords.h"
#include "members/cards.h"

#include <QSqlQuery>

namespace salon {

namespace {

// The member row of a card whose password matches exactly; false when there is none.
bool readHolder(const QSqlDatabase &db, const QString &card, const QString &password, LostCardHolder *holder)
{
    // Both CardGone and Differs end in false, so an unknown card and a wrong password give callers
    // the same outcome.
    if (checkCardPassword(db, card, password) != PasswordCheck::Matches)
        return false;
    QSqlQuery q = run(db,
                      QStringLiteral("select 会员姓名, 身份证号, 联系电话, 起用日期, 卡内金额 from 会员信息 where 会员卡号=?"),
                      {card});
    if (!q.next())
        return false;
    if (holder) {
        holder->name = q.value(0).toString();
        holder->idNumber = q.value(1).toString();
        holder->phone = q.value(2).toString();
        holder->startDate = q.value(3).toString();
        holder->balance = q.value(4).toDouble();
    }
    return true;
}

} // namespace

CardConfirmation confirmLostCard(const QSqlDatabase &db, const QString &card, const QString &password,
                                 LostCardHolder *holder)
{
    // This runs before the password, so a lost card reports AlreadyLost even when the password is
    // also wrong.
    if (isLostCard(db, card))
        return CardConfirmation::AlreadyLost;
    return readHolder(db, card, password, holder) ? CardConfirmation::Confirmed
                                                  : CardConfirmation::WrongCardOrPassword;
}

Replacement newCardRefusal(const QSqlDatabase &db, const QString &newCard)
{
    if (scalar(db, QStringLiteral("select 1 from 会员信息 where 会员卡号=?"), {newCard}).isValid())
        return Replacement::NewCardExists;
    if (isLostCard(db, newCard))
        return Replacement::NewCardLost;
    // A number named as a successor counts as taken even when no member holds it any more.
    if (scalar(db, QStringLiteral("select 1 from 挂失记录 where 新卡号=?"), {newCard}).isValid())
        return Replacement::NewCardExists;
    return Replacement::Replaced;
}

Replacement replaceCard(const QSqlDatabase &db, const QString &oldCard, const QString &password,
                        const QString &newCard, const QString &operatorNo)
{
    // Every check runs again under t, so a card lost or given a new password since confirmLostCard
    // is caught. Any early return or throw leaves t uncommitted.
    Transaction t(db);
    if (isLostCard(db, oldCard))
        return Replacement::OldCardLost;
    LostCardHolder holder;
    if (!readHolder(db, oldCard, password, &holder))
        return Replacement::OldCardNotConfirmed;
    const Replacement refusal = newCardRefusal(db, newCard);
    if (refusal != Replacement::Replaced)
        return refusal;

    const QSqlQuery member =
        run(db, QStringLiteral("update 会员信息 set 会员卡号=? where 会员卡号=?"), {newCard, oldCard});
    if (member.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，换卡已取消！").arg(oldCard));
    // These history tables are re-keyed by a plain update that accepts any number of rows, none
    // included.
    for (const char *table : {"会员刷卡记录", "充值记录", "营业记录"})
        run(db, QStringLiteral("update %1 set 会员卡号=? where 会员卡号=?").arg(QString::fromUtf8(table)),
            {newCard, oldCard});
    run(db,
        QStringLiteral("insert into 挂失记录(旧卡号, 新卡号, 会员姓名, 原有金额, 日期, 时间, 经手人) "
                       "values (?, ?, ?, ?, ?, ?, ?)"),
        {oldCard, newCard, holder.name, holder.balance, todayText(), nowTimeText(), operatorNo});
    t.commit();
    return Replacement::Replaced;
}

} // namespace salon
