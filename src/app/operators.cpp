/*
 * Reads and writes operators and their permissions. Each permission is one row pairing an operator
 * number with one of the fixed box names, and loading turns those rows back into one tick per box
 * in the same order. Adding and editing an operator both pass through writePermissionRows, which
 * replaces all of that operator's rows. Adding, editing and deleting each run in one Transaction,
 * committed only after every statement has returned without throwing.
 */
#include "app/operators.h"

#include "common/passwordhash.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace salon {

// The order fixes each box's index in PermissionTicks, so loading and writing must use this same
// array.
const std::array<const char *, 33> kPermissionBoxes = {
    "操作人员及权限设置", "业务员档案设置",   "服务项目-价格设置", "小票打印设置",     "数据备份",
    "数据恢复",           "数据初始化",       "会员类型设置",      "新增会员",         "会员档案管理",
    "会员充值",           "会员卡挂失(换卡)", "会员密码修改",      "前台营业",         "欠款结账",
    "商品入库",           "商品销售",         "商品库存查询",      "商品入库记录查询", "商品销售记录查询",
    "原料进货",           "原料支出",         "原料库存查询",      "原料进货历史记录", "原料支出历史记录",
    "操作人员收款报表",   "前台营业记录查询", "业务一览",          "业务员业绩汇总",   "会员充值历史记录",
    "会员卡刷卡记录",     "全部挂失历史记录", "积分兑换(兑换记录查询)",
};

PermissionTicks loadPermissionTicks(const QSqlDatabase &db, const QString &operatorNo)
{
    PermissionTicks ticks{};
    for (size_t k = 0; k < kPermissionBoxes.size(); ++k) {
        // Runs one lookup per box, 33 in all; a box counts as ticked when its lookup returns
        // non-empty text.
        ticks[k] = !scalarText(db, QStringLiteral("select bianhao from 权限清单 where bianhao=? and quanxianming=?"),
                               {operatorNo, QString::fromUtf8(kPermissionBoxes[k])})
                        .isEmpty();
    }
    return ticks;
}

namespace {

// Gives 0 for an empty table; a decimal value such as "12.0" gives 12, while "12.5" or any
// non-number throws.
qint64 largestXuhao(const QSqlDatabase &db)
{
    const QVariant v = scalar(db, QStringLiteral("select max(xuhao) as maxnum from 权限清单"));
    if (!v.isValid() || v.isNull())
        return 0;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = text.toDouble(&ok);
    if (ok && d == static_cast<double>(static_cast<qint64>(d)))
        return static_cast<qint64>(d);
    throw SqlError(QStringLiteral("权限清单中的最大序号“%1”不是整数！").arg(text));
}

} // namespace

void writePermissionRows(const QSqlDatabase &db, const QString &operatorNo, const PermissionTicks &ticks)
{
    // Taken before the delete, so new numbers start above every number present beforehand,
    // including this operator's old rows.
    const qint64 m = largestXuhao(db);
    run(db, QStringLiteral("delete from 权限清单 where bianhao=?"), {operatorNo});
    for (size_t k = 0; k < kPermissionBoxes.size(); ++k) {
        if (!ticks[k])
            continue;
        // Each ticked box gets its index plus one above the largest number: with 40 as the largest
        // and boxes 0 and 5 ticked, the rows get 41 and 46.
        run(db, QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values(?,?,?)"),
            {m + static_cast<qint64>(k) + 1, operatorNo, QString::fromUtf8(kPermissionBoxes[k])});
    }
}

void insertOperator(const QSqlDatabase &db, const QString &operatorNo, const QString &name, const QString &password,
                    const PermissionTicks &ticks)
{
    Transaction t(db);
    run(db, QStringLiteral("insert into 操作员(操作员,姓名,密码) values(?,?,?)"),
        {operatorNo, name, hashPassword(password)});
    writePermissionRows(db, operatorNo, ticks);
    t.commit();
}

void updateOperator(const QSqlDatabase &db, const QString &operatorNo, const QString &name,
                    const std::optional<QString> &newPassword, const PermissionTicks &ticks)
{
    Transaction t(db);
    QSqlQuery q = newPassword
                      ? run(db, QStringLiteral("update 操作员 set 姓名=?,密码=? where 操作员=?"),
                            {name, hashPassword(*newPassword), operatorNo})
                      : run(db, QStringLiteral("update 操作员 set 姓名=? where 操作员=?"), {name, operatorNo});
    // No matching row, or more than one, throws before any permission rows are rewritten, so
    // commit is never reached.
    if (q.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("编号为%1的操作人员已不存在！").arg(operatorNo));
    writePermissionRows(db, operatorNo, ticks);
    t.commit();
}

void deleteOperator(const QSqlDatabase &db, const QString &operatorNo)
{
    Transaction t(db);
    // The permission rows go first, then the operator row, both inside the same transaction.
    run(db, QStringLiteral("delete from 权限清单 where bianhao=?"), {operatorNo});
    run(db, QStringLiteral("delete from 操作员 where 操作员=?"), {operatorNo});
    t.commit();
}

bool oldPasswordMatches(const QSqlDatabase &db, const QString &operatorNo, const QString &typed)
{
    // The stored hash is compared with the typed text by verifyPassword; an unknown operator
    // yields empty stored text.
    return verifyPassword(typed, scalarText(db, QStringLiteral("select 密码 from 操作员 where 操作员=?"), {operatorNo}));
}

bool setOwnPassword(const QSqlDatabase &db, const QString &operatorNo, const QString &newPassword)
{
    QSqlQuery q = run(db, QStringLiteral("update 操作员 set 密码=? where 操作员=?"),
                      {hashPassword(newPassword), operatorNo});
    // False when no operator with this number exists; unlike the other writes, this runs outside a
    // transaction.
    return q.numRowsAffected() == 1;
}

} // namespace salon
