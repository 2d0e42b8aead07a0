#include "app/yewuyuanfrm.h"

#include "app/dm1frm.h"
#include "app/xinyewufrm.h"
#include "common/dialogs.h"
#include "common/placement.h"
#include "common/sql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {

auto *salespersons() { return DM1->dataset(Dataset::Salespersons); }

} // namespace

void reopenSalespersonList()
{
    try {
        // The rowid lets the list delete exactly the row the operator sees.
        openDataset(salespersons(), DM1->db(), QStringLiteral("select rowid, * from 业务员 order by rowid"));
    } catch (const SqlError &e) {
        error(nullptr, e.text(), QStringLiteral("错误"));
    }
}

Tyewuyuan::Tyewuyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yewuyuan"));
    setWindowTitle(QStringLiteral("业务员档案管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("业务员列表"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh1 = new DataGrid(GroupBox1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({{QStringLiteral("业务员"), QString(), 0, Qt::AlignCenter}});
    DBGridEh1->setFitColumns(true);
    DBGridEh1->setModel(salespersons());
    DBGridEh1->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->setMinimumSize(220, 280);
    auto *gridLayout = new QVBoxLayout(GroupBox1);
    gridLayout->addWidget(DBGridEh1);

    BitBtn1 = new QPushButton(QStringLiteral("新增"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tyewuyuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tyewuyuan::BitBtn2Click);
}

void Tyewuyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    salon::centreOnDesktop(this);
    FormShow();
}

void Tyewuyuan::FormShow()
{
    reopenSalespersonList();
    DBGridEh1->view()->setFocus();
}

void Tyewuyuan::BitBtn1Click()
{
    if (xinyewu)
        xinyewu->exec();
}

void Tyewuyuan::BitBtn2Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QVariant key = DBGridEh1->currentKey();
    if (!key.isValid())
        return;
    if (!ask(this, QStringLiteral("删除询问"), QStringLiteral("确实删除该业务员？该操作不可恢复！")))
        return;
    try {
        run(DM1->db(), QStringLiteral("delete from 业务员 where rowid = ?"), {key});
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    reopenSalespersonList();
    info(this, QStringLiteral("删除成功！"));
}
