/*
 * Runs the member statements behind the card windows: issuing a card with its first charge,
 * recharging, editing, deleting a member together with the card's history, setting the points
 * ratio, and filling the member list. Each write opens a Transaction and reaches commit only after
 * its last statement, so a check that throws SqlError stops it before the commit. expectOneRow
 * turns an update or delete that touched other than one row into such an error. The list functions
 * share one dataset and keep its from clause and arguments on it as properties, so
 * reopenMemberList can run the last list statement again.
 */
#include "members/members.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/sql.h"
#include "members/cards.h"

namespace salon {

namespace {

// Zero rows means the card is gone and more than one means the number is held twice; either way it
// throws before the caller's commit.
void expectOneRow(const QSqlQuery &q, const QString &card)
{
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("会员卡“%1”的记录不唯一或已不存在，操作已取消！").arg(card));
}

// A member exists when the query returns a value, so an invalid result means no row has the card.
bool memberExists(const QSqlDatabase &db, const QString &card)
{
    return scalar(db, QStringLiteral("select 1 from 会员信息 where 会员卡号=?"), {card}).isValid();
}

} // namespace

void issueCard(const QSqlDatabase &db, const NewMember &m)
{
    // The lost-card and duplicate checks run inside the transaction and before any insert, so a
    // refusal happens before anything is written.
    Transaction t(db);
    if (isLostCard(db, m.card))
        throw SqlError(QStringLiteral("此卡号已经挂失，不能使用！"));
    if (memberExists(db, m.card))
        throw SqlError(QStringLiteral("该卡号已经存在！"));
    run(db,
        QStringLiteral("insert into 会员信息(商品折扣,地址,会员类型,服务折扣,会员卡号,密码,会员姓名,身份证号,联系电话,"
                       "卡内金额,起用日期) values (?,?,?,?,?,?,?,?,?,?,?)"),
        {m.goodsDiscount, m.address, m.memberType, m.serviceDiscount, m.card, m.password, m.name, m.idNumber,
         m.phone, m.charge, m.date});
    // Both journal rows get the same time text, so the cash row and the recharge row of one issue
    // carry the same date and time.
    const QString time = nowTimeText();
    // The cash row takes paid, while the member and recharge rows take charge; for example, charge
    // 1000 and paid 900 credit 1000 to the card and put 900 in the cash journal.
    run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values (?,?,?,'充值',?)"),
        {m.paid, m.date, time, m.operatorNo});
    run(db,
        QStringLiteral("insert into 充值记录(会员卡号,姓名,日期,时间,充值金额,经手人,业务员,实收金额) "
                       "values (?,?,?,?,?,?,?,?)"),
        {m.card, m.name, m.date, time, m.charge, m.operatorNo, m.salesperson, m.paid});
    t.commit();
}

std::optional<MemberFound> findMember(const QSqlDatabase &db, const QString &card)
{
    QSqlQuery q = run(db, QStringLiteral("select 会员姓名, 卡内金额 from 会员信息 where 会员卡号=?"), {card});
    if (!q.next())
        return std::nullopt;
    return MemberFound{q.value(0).toString(), q.value(1).toDouble()};
}

RechargeDone rechargeCard(const QSqlDatabase &db, const Recharge &r)
{
    Transaction t(db);
    if (isLostCard(db, r.card))
        throw SqlError(QStringLiteral("此卡号已经挂失，不能使用!"));
    // Read inside the transaction and before the update, which gives the name and the balance
    // before the recharge.
    const std::optional<MemberFound> before = findMember(db, r.card);
    if (!before)
        throw SqlError(QStringLiteral("此卡号不存在!"));
    // coalesce counts a null balance as 0, so a null balance recharged by 100 becomes 100 rather
    // than staying null.
    expectOneRow(run(db, QStringLiteral("update 会员信息 set 卡内金额=coalesce(卡内金额,0)+? where 会员卡号=?"), {r.amount, r.card}),
                 r.card);
    const QString time = nowTimeText();
    run(db,
        QStringLiteral("insert into 充值记录(会员卡号,姓名,日期,时间,充值金额,经手人,业务员,实收金额) "
                       "values (?,?,?,?,?,?,?,?)"),
        {r.card, before->name, r.date, time, r.amount, r.operatorNo, r.salesperson, r.paid});
    run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values (?,?,?,'充值',?)"),
        {r.paid, r.date, time, r.operatorNo});
    // The dereference relies on expectOneRow having just confirmed that exactly one member holds
    // the card.
    const double after = findMember(db, r.card)->balance;
    t.commit();
    return RechargeDone{before->name, before->balance, after};
}

void updateMember(const QSqlDatabase &db, const QString &card, const MemberChanges &c)
{
    Transaction t(db);
    expectOneRow(run(db,
                     QStringLiteral("update 会员信息 set 积分=?,会员姓名=?,身份证号=?,商品折扣=?,联系电话=?,地址=?,"
                                    "会员类型=?,服务折扣=?,起用日期=? where 会员卡号=?"),
                     {c.points, c.name, c.idNumber, c.goodsDiscount, c.phone, c.address, c.memberType,
                      c.serviceDiscount, c.startDate, card}),
                 card);
    t.commit();
}

void deleteMember(const QSqlDatabase &db, const QVariant &rowid, const QString &card)
{
    Transaction t(db);
    // The row the operator chose must still be this card's (a row id can be taken again).
    if (scalarText(db, QStringLiteral("select 会员卡号 from 会员信息 where rowid=?"), {rowid}) != card ||
        card.isEmpty())
        throw SqlError(QStringLiteral("会员卡“%1”的记录已不存在，未删除任何记录！").arg(card));
    // The card's history goes first, then the member row. Loss rows go only where the card is the
    // old number.
    run(db, QStringLiteral("delete from 充值记录 where 会员卡号=?"), {card});
    run(db, QStringLiteral("delete from 挂失记录 where 旧卡号=?"), {card});
    run(db, QStringLiteral("delete from 会员刷卡记录 where 会员卡号=?"), {card});
    run(db, QStringLiteral("delete from 营业记录 where 会员卡号=?"), {card});
    run(db, QStringLiteral("delete from 商品销售记录 where 会员卡号=?"), {card});
    // The same rowid that was checked against card above, so a row taken by another card meanwhile
    // has already been refused.
    expectOneRow(run(db, QStringLiteral("delete from 会员信息 where rowid=?"), {rowid}), card);
    t.commit();
}

void setPointsRatio(const QSqlDatabase &db, double ratio)
{
    Transaction t(db);
    // The statement has no where clause, so it sets every row of 积分比例.
    const QSqlQuery q = run(db, QStringLiteral("update 积分比例 set 积分比例=?"), {ratio});
    if (q.numRowsAffected() < 1)
        throw SqlError(QStringLiteral("积分比例表中没有记录，积分比例未能保存！"));
    t.commit();
}

namespace {

// The list never selects 密码.
const QString kMemberListColumns = QStringLiteral(
    "rowid, 会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, 起用日期, 卡内金额, 积分");

// The statement is stored on the dataset before it is opened, so reopenMemberList can repeat it.
void openMembers(const QString &from, const QVariantList &args)
{
    auto ds = DM1->dataset(Dataset::Members);
    ds->setProperty("from", from);
    ds->setProperty("arguments", args);
    openDataset(ds, DM1->db(),
                {.columns = kMemberListColumns, .from = from, .args = args, .order = QStringLiteral("rowid")});
}

} // namespace

const QStringList &memberFilterFields()
{
    static const QStringList fields{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("会员类型"),
                                    QStringLiteral("地址"), QStringLiteral("联系电话")};
    return fields;
}

void listAllMembers() { openMembers(QStringLiteral("会员信息"), {}); }

void listMembersLike(const QString &field, const QString &text)
{
    // The column is named in the statement, so only an offered one may get there.
    if (!memberFilterFields().contains(field))
        throw SqlError(QStringLiteral("不能按“%1”筛选会员！").arg(field));
    // The text is a bound argument wrapped in %, so 联系电话 with text "138" matches "13812345678".
    // Only the checked column name enters the statement.
    openMembers(QStringLiteral("会员信息 where ") + field + QStringLiteral(" like ?"),
                {QStringLiteral("%") + text + QStringLiteral("%")});
}

void reopenMemberList()
{
    auto ds = DM1->dataset(Dataset::Members);
    const QString from = ds->property("from").toString();
    // An empty from means the list was never opened, so it falls back to all members.
    if (from.isEmpty())
        listAllMembers();
    else
        openMembers(from, ds->property("arguments").toList());
}

} // namespace salon
