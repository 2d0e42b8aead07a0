/*
 * Manages salespersons in a dialog: a one-column grid bound to the shared Salespersons dataset,
 * with add and delete buttons. Each show the program asks for centres the dialog and reopens the
 * dataset. Adding runs the add dialog while its salespersonAdded signal reopens the list. Deleting
 * removes the grid's current row by its key after confirmation, then reopens the list. SQL errors
 * are shown in a message box, not passed on.
 */
#include "app/yewuyuanfrm.h"

#include "data/dm1frm.h"
#include "app/salespersons.h"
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

// The grid, the reopen and the delete all go through this one dataset of the data module, so they
// see the same rows.
auto *salespersons() { return DM1->dataset(Dataset::Salespersons); }

// Closes and reopens the list's dataset ADOQuery34 ("select * from 业务员", with the rowid).
void reopenSalespersonList()
{
    try {
        // The rowid lets the list delete exactly the row the operator sees.
        openDataset(salespersons(), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("业务员"), .order = QStringLiteral("rowid")});
    } catch (const SqlError &e) {
        // Shown without a parent, since this also runs as a slot of the add dialog's signal.
        error(nullptr, e.text(), QStringLiteral("错误"));
    }
}

} // namespace

Tyewuyuan::Tyewuyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yewuyuan"));
    setWindowTitle(QStringLiteral("业务员档案管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    listGroup = new QGroupBox(QStringLiteral("业务员列表"), this);
    listGroup->setObjectName(QStringLiteral("GroupBox1"));
    salespersonGrid = new DataGrid(listGroup);
    salespersonGrid->setObjectName(QStringLiteral("DBGridEh1"));
    salespersonGrid->setColumns({{QStringLiteral("业务员"), QString(), 0, Qt::AlignCenter}});
    salespersonGrid->setFitColumns(true);
    salespersonGrid->setModel(salespersons());
    salespersonGrid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    salespersonGrid->setMinimumSize(220, 280);
    auto *gridLayout = new QVBoxLayout(listGroup);
    gridLayout->addWidget(salespersonGrid);

    addButton = new QPushButton(QStringLiteral("新增"), this);
    addButton->setObjectName(QStringLiteral("BitBtn1"));
    deleteButton = new QPushButton(QStringLiteral("删除"), this);
    deleteButton->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {addButton, deleteButton}) {
        // Not auto-default, so Enter in the dialog does not press add or delete.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &Tyewuyuan::addSalesperson);
    connect(deleteButton, &QPushButton::clicked, this, &Tyewuyuan::deleteSalesperson);
}

void Tyewuyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising; only
    // the program's own show recentres and reloads.
    if (e->spontaneous())
        return;
    salon::centreOnDesktop(this);
    loadList();
}

void Tyewuyuan::loadList()
{
    reopenSalespersonList();
    salespersonGrid->view()->setFocus();
}

void Tyewuyuan::addSalesperson()
{
    if (!xinyewu)
        return;
    // The dialog stays open for the next name; each one saved shows here at once.
    const auto added = connect(xinyewu, &Txinyewu::salespersonAdded, this, &reopenSalespersonList);
    xinyewu->exec();
    // The connection lasts only for this exec, so later uses of the add dialog elsewhere do not
    // reload this list.
    disconnect(added);
}

void Tyewuyuan::deleteSalesperson()
{
    // An empty grid or a row without a valid key deletes nothing and asks nothing.
    if (salespersonGrid->rowCount() == 0)
        return;
    const QVariant key = salespersonGrid->currentKey();
    if (!key.isValid())
        return;
    if (!ask(this, QStringLiteral("删除询问"), QStringLiteral("确实删除该业务员？该操作不可恢复！")))
        return;
    try {
        salon::deleteSalesperson(DM1->db(), key);
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    // Reloaded only after a successful delete; on error the list still shows the row.
    reopenSalespersonList();
    info(this, QStringLiteral("删除成功！"));
}
