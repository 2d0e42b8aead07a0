/*
 * Pairs each permission name with the menu item it guards, and answers whether an operator holds a
 * permission. The administrator number passes without any query; any other operator needs a row in
 * 权限清单 with that number and name.
 */
#include "data/permissions.h"

#include "common/sql.h"

const std::array<Permission, 33> kPermissions = {{
    {"积分兑换(兑换记录查询)", "N5"},
    {"操作人员及权限设置", "N2"},
    {"业务员档案设置", "N34"},
    {"服务项目-价格设置", "N43"},
    {"小票打印设置", "N7"},
    {"数据备份", "N3"},
    {"数据恢复", "N12"},
    {"数据初始化", "N4"},
    {"会员类型设置", "N36"},
    {"新增会员", "N30"},
    {"会员档案管理", "N14"},
    {"会员充值", "N15"},
    {"会员卡挂失(换卡)", "N10"},
    {"会员密码修改", "N32"},
    {"前台营业", "N17"},
    {"欠款结账", "N18"},
    {"商品入库", "N49"},
    {"商品销售", "N50"},
    {"商品库存查询", "N51"},
    {"商品入库记录查询", "N21"},
    {"商品销售记录查询", "N52"},
    {"原料进货", "N38"},
    {"原料支出", "N39"},
    {"原料库存查询", "N40"},
    {"原料进货历史记录", "N41"},
    {"原料支出历史记录", "N42"},
    {"操作人员收款报表", "N20"},
    {"前台营业记录查询", "N25"},
    {"业务一览", "N28"},
    {"业务员业绩汇总", "N35"},
    {"会员充值历史记录", "N22"},
    {"会员卡刷卡记录", "N29"},
    {"全部挂失历史记录", "N27"},
}};

bool hasPermission(const QSqlDatabase &db, const QString &operatorNo, const QString &name)
{
    if (operatorNo == kAdministrator)
        return true;
    // scalarText gives empty text when no row matches, so a missing grant, or a row whose xuhao is
    // null or empty, means no permission; a failed read throws SqlError.
    return !salon::scalarText(db, QStringLiteral("select xuhao from 权限清单 where bianhao=? and quanxianming=?"),
                              {operatorNo, name})
                .isEmpty();
}
