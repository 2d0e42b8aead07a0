#include "members/memberfields.h"

#include "data/dm1frm.h"
#include "common/choicelists.h"
#include "common/datagrid.h"
#include "common/dropdownbox.h"
#include "common/sql.h"
#include "members/membertypes.h"

#include <QSqlQuery>

namespace salon {

DropDownBox *makeAddressBox(QWidget *parent, const char *objectName, int minimumWidth)
{
    auto *box = new DropDownBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setMinimumWidth(minimumWidth);
    box->fill = [] { return memberAddresses(DM1->db()); };
    return box;
}

void showTypeDiscounts(const QString &type, QComboBox *serviceDiscountBox, QComboBox *goodsDiscountBox)
{
    QSqlQuery q = run(DM1->db(), QStringLiteral("select 服务折扣, 商品折扣 from 会员类型 where 会员类型=?"), {type});
    if (q.next()) {
        refillDiscounts(serviceDiscountBox, gridText(q.value(0)));
        refillDiscounts(goodsDiscountBox, gridText(q.value(1)));
    }
}

} // namespace salon
