#include "app/caozuorenyuanfrm.h"

#include "app/dm1frm.h"
#include "common/sql.h"

#include <QSqlQueryModel>

void reopenOperatorList()
{
    QSqlQueryModel *m = DM1->dataset(QStringLiteral("ADOQuery888"));
    m->setQuery(salon::run(DM1->db(), QStringLiteral("select rowid, 操作员, 姓名 from 操作员 where 操作员<>'0001' order by rowid")));
}
