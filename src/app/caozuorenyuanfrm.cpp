#include "app/caozuorenyuanfrm.h"

#include "app/dm1frm.h"
#include "app/mainfrm.h"
#include "app/xinzengcaozuorenyuanfrm.h"
#include "app/xiugaicaozuoyuanfrm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {
// The password column is never listed.
const QString kOperatorList =
    QStringLiteral("select rowid, 操作员, 姓名 from 操作员 where 操作员<>'0001' order by rowid");
}

void reopenOperatorList()
{
    openDataset(DM1->dataset(Dataset::Operators), DM1->db(), kOperatorList);
}

Tcaozuorenyuan::Tcaozuorenyuan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员设置"));

    auto *listGroup = new QGroupBox(QStringLiteral("操作人员列表"), this);
    DBGridEh1 = new DataGrid(listGroup);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({{QStringLiteral("操作员"), QStringLiteral("编号"), 100},
                           {QStringLiteral("姓名"), QStringLiteral("操作员"), 90}});
    DBGridEh1->setFitColumns(true);
    DBGridEh1->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setModel(DM1->dataset(Dataset::Operators));
    DBGridEh1->setMinimumWidth(220);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(DBGridEh1);

    Boxes = new PermissionBoxes(this);

    BitBtn1 = new QPushButton(QStringLiteral("新增"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("修改"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4}) {
        buttons->addWidget(b);
        buttons->addSpacing(12);
    }
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(listGroup);
    top->addWidget(Boxes, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The boxes follow the row the operator selects, by click or by keyboard.
    connect(DBGridEh1, &DataGrid::currentRowChanged, this, [this] { LoadPermissionBoxes(); });
    connect(DBGridEh1->view(), &QTableView::clicked, this, [this] { LoadPermissionBoxes(); });
    connect(BitBtn1, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tcaozuorenyuan::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QWidget::close);
}

void Tcaozuorenyuan::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tcaozuorenyuan::FormShow()
{
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    moveToFirstRow();
}

void Tcaozuorenyuan::moveToFirstRow()
{
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(DBGridEh1->modelRow(0));
    LoadPermissionBoxes();
}

QString Tcaozuorenyuan::selectedOperator() const
{
    if (DBGridEh1->currentRow() < 0)
        return QString();
    return DBGridEh1->currentValue(QStringLiteral("操作员")).toString();
}

void Tcaozuorenyuan::LoadPermissionBoxes()
{
    try {
        Boxes->setTicks(loadPermissionTicks(DM1->db(), selectedOperator()));
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
}

void Tcaozuorenyuan::BitBtn1Click()
{
    MAIN->openChild<Txinzengcaozuorenyuan>(QStringLiteral("新增操作人员"), 150);
}

void Tcaozuorenyuan::BitBtn2Click()
{
    xiugaicaozuoyuan->EditedOperatorNo = selectedOperator();
    xiugaicaozuoyuan->exec();
    // Show what was saved for the operator still selected.
    LoadPermissionBoxes();
}

void Tcaozuorenyuan::BitBtn3Click()
{
    const QString number = selectedOperator();
    if (!ask(this, QStringLiteral("删除记录"), QStringLiteral("确实删除记录？该操作不可恢复！")))
        return;
    if (DBGridEh1->currentRow() < 0) {
        error(this, QStringLiteral("没有可删除的操作人员！"), QStringLiteral("错误"));
        return;
    }
    try {
        deleteOperator(DM1->db(), number);
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    info(this, QStringLiteral("删除操作人员成功！"));
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
    moveToFirstRow();
}
