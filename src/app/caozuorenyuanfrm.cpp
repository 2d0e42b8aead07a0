/*
 * The operator list window. A grid shows the operators read by kOperatorList into DM1's shared
 * Operators dataset, and PermissionBoxes beside it shows the ticks loaded for the grid's current
 * row. The list is first read when the window is first shown. Row changes and clicks reload the
 * ticks. Add opens the add window through the window opener and rereads the list on each
 * operatorAdded signal. Edit runs the modify dialog modally for the selected number. Delete asks
 * first, deletes, rereads the list and returns to the first row. A SqlError is shown in a message
 * box and is not passed on.
 */
#include "app/caozuorenyuanfrm.h"

#include "data/dm1frm.h"
#include "app/xinzengcaozuorenyuanfrm.h"
#include "app/xiugaicaozuoyuanfrm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/opener.h"
#include "common/sql.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {
// The password column is never listed.
const ListQuery kOperatorList{.columns = QStringLiteral("rowid, 操作员, 姓名"),
                              .from = QStringLiteral("操作员 where 操作员<>'0001'"),
                              .order = QStringLiteral("rowid")};

// Reruns the query into the shared dataset that the grid uses as its model, so the grid follows at
// once. Every caller catches the SqlError it can raise.
void reopenOperatorList()
{
    openDataset(DM1->dataset(Dataset::Operators), DM1->db(), kOperatorList);
}

} // namespace

Tcaozuorenyuan::Tcaozuorenyuan(QWidget *parent) : QWidget(parent)
{
    // Once: bringing the open window forward keeps what was typed.
    onFirstShow(this, [this] { loadList(); });
    setObjectName(QStringLiteral("caozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员设置"));

    auto *listGroup = new QGroupBox(QStringLiteral("操作人员列表"), this);
    operatorGrid = new DataGrid(listGroup);
    operatorGrid->setObjectName(QStringLiteral("DBGridEh1"));
    operatorGrid->setColumns({{QStringLiteral("操作员"), QStringLiteral("编号"), 100},
                           {QStringLiteral("姓名"), QStringLiteral("操作员"), 90}});
    operatorGrid->setFitColumns(true);
    operatorGrid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    operatorGrid->setModel(DM1->dataset(Dataset::Operators));
    operatorGrid->setMinimumWidth(220);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(operatorGrid);

    permissionBoxes = new PermissionBoxes(this);

    addButton = new QPushButton(QStringLiteral("新增"), this);
    addButton->setObjectName(QStringLiteral("BitBtn1"));
    editButton = new QPushButton(QStringLiteral("修改"), this);
    editButton->setObjectName(QStringLiteral("BitBtn2"));
    deleteButton = new QPushButton(QStringLiteral("删除"), this);
    deleteButton->setObjectName(QStringLiteral("BitBtn3"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn4"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {addButton, editButton, deleteButton, closeButton}) {
        buttons->addWidget(b);
        buttons->addSpacing(12);
    }
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(listGroup);
    top->addWidget(permissionBoxes, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The boxes follow the row the operator selects, by click or by keyboard.
    connect(operatorGrid, &DataGrid::currentRowChanged, this, [this] { LoadPermissionBoxes(); });
    // This also reloads on a click, so the ticks are reloaded even when the click leaves the
    // current row unchanged.
    connect(operatorGrid->view(), &QTableView::clicked, this, [this] { LoadPermissionBoxes(); });
    connect(addButton, &QPushButton::clicked, this, &Tcaozuorenyuan::addOperator);
    connect(editButton, &QPushButton::clicked, this, &Tcaozuorenyuan::editOperator);
    connect(deleteButton, &QPushButton::clicked, this, &Tcaozuorenyuan::deleteChosenOperator);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

// When the query fails, the window keeps its previous row and ticks.
void Tcaozuorenyuan::loadList()
{
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    moveToFirstRow();
}

// modelRow(0) maps the first visible row, which may be sorted by a column click, to its model row.
// With an empty list the ticks are still loaded, for the empty operator number.
void Tcaozuorenyuan::moveToFirstRow()
{
    if (operatorGrid->rowCount() > 0)
        operatorGrid->setCurrentRow(operatorGrid->modelRow(0));
    LoadPermissionBoxes();
}

// An empty string here makes the tick loading, edit and delete work on an empty number.
QString Tcaozuorenyuan::selectedOperator() const
{
    if (operatorGrid->currentRow() < 0)
        return QString();
    return operatorGrid->currentValue(QStringLiteral("操作员")).toString();
}

// When the load fails, the boxes keep the ticks they showed before.
void Tcaozuorenyuan::LoadPermissionBoxes()
{
    try {
        permissionBoxes->setTicks(loadPermissionTicks(DM1->db(), selectedOperator()));
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
}

// Without a window opener nothing happens. When the returned window is not an add window, the cast
// gives null and no signal is connected. UniqueConnection keeps repeated presses from connecting
// operatorAdded more than once, so a single save rereads the list only once.
void Tcaozuorenyuan::addOperator()
{
    WindowOpener *opener = windowOpener();
    if (!opener)
        return;
    // The add window stays open for the next operator; each one saved shows here at once.
    if (auto *w = qobject_cast<Txinzengcaozuorenyuan *>(opener->openAddOperator()))
        connect(w, &Txinzengcaozuorenyuan::operatorAdded, this, &Tcaozuorenyuan::reloadList,
                Qt::UniqueConnection);
}

// Unlike loadList, this leaves the current row where the grid puts it after the requery.
void Tcaozuorenyuan::reloadList()
{
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
}

// The dialog reads EditedOperatorNo, so it must be set before exec.
void Tcaozuorenyuan::editOperator()
{
    xiugaicaozuoyuan->EditedOperatorNo = selectedOperator();
    if (xiugaicaozuoyuan->exec() == QDialog::Accepted)
        reloadList();
    // Show what was saved for the operator still selected.
    LoadPermissionBoxes();
}

// The number is read before the question is asked, so the operator deleted is the one that was
// current when Delete was pressed.
void Tcaozuorenyuan::deleteChosenOperator()
{
    const QString number = selectedOperator();
    if (!ask(this, QStringLiteral("删除记录"), QStringLiteral("确实删除记录？该操作不可恢复！")))
        return;
    if (operatorGrid->currentRow() < 0) {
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
    // The deleted row is gone, so the list is reread and the first row is selected, and its ticks
    // are shown.
    reloadList();
    moveToFirstRow();
}
