/*
 * Builds the goods stock dialog over the shared GoodsStock dataset of 商品管理: a grid with a context
 * menu, totals of 进价×数量 and 售价×数量 read by a query of their own, and buttons to edit, delete,
 * refresh, export and exit. refreshList reopens the dataset, restores the row chosen before by its
 * rowid and then recomputes the totals; edit and delete both call it when they finish. Both first
 * ask allowedForAdministrator. Edit hands the chosen row to the xiugaikucun dialog by rowid and
 * text values; delete goes to deleteStockRow.
 */
#include "stock/peijiankucunfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "stock/goods.h"
#include "stock/stockentry.h"
#include "stock/xiugaikucunfrm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {

// The rowid is selected with every column, so each grid row carries the key that currentKey,
// refreshList's matching and the edit and delete calls use.
const ListQuery kList{.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("商品管理"), .order = QStringLiteral("rowid")};

} // namespace

Tpeijiankucun::Tpeijiankucun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("peijiankucun"));
    setWindowTitle(QStringLiteral("商品库存查询"));

    stockGrid = new DataGrid(this);
    stockGrid->setObjectName(QStringLiteral("DBGridEh1"));
    stockGrid->setColumns({{QStringLiteral("条形码"), QString(), 100},
                           {QStringLiteral("商品名称"), QString(), goodsNameWidth(stockGrid, 140)},
                           {QStringLiteral("单位"), QString(), 40},
                           {QStringLiteral("进价"), QString(), 70},
                           {QStringLiteral("售价"), QString(), 70},
                           {QStringLiteral("数量"), QString(), 80}});
    stockGrid->setFooterText(QStringLiteral("单位"), QStringLiteral("合计"));
    stockGrid->setFooterSum(QStringLiteral("数量"));
    stockGrid->setToolTip(QStringLiteral("双击表格导出到EXCEL"));
    stockGrid->setMinimumSize(360, 200);
    stockGrid->setModel(DM1->dataset(Dataset::GoodsStock));

    gridMenu = new QMenu(this);
    QAction *editItem = gridMenu->addAction(QStringLiteral("修改库存信息"));
    editItem->setObjectName(QStringLiteral("N1"));
    stockGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view reports the click in its viewport's coordinates, so the point is mapped from the
    // viewport to place the menu under the cursor.
    connect(stockGrid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { gridMenu->popup(stockGrid->view()->viewport()->mapToGlobal(p)); });
    connect(editItem, &QAction::triggered, this, &Tpeijiankucun::editChosenRow);

    costTotalEdit = makeLineEdit(this, "Edit1", 110, true);
    saleTotalEdit = makeLineEdit(this, "Edit2", 110, true);

    editButton = makeButton(this, "BitBtn4", QStringLiteral("修改"), 76);
    deleteButton = makeButton(this, "BitBtn1", QStringLiteral("删除"), 76);
    refreshButton = makeButton(this, "BitBtn5", QStringLiteral("数据刷新"), 76);
    exportButton = makeButton(this, "BitBtn3", QStringLiteral("EXCEL"), 76);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 76);

    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合计进价"), this));
    totals->addWidget(costTotalEdit);
    totals->addSpacing(12);
    totals->addWidget(new QLabel(QStringLiteral("合计售价"), this));
    totals->addWidget(saleTotalEdit);
    totals->addStretch();
    auto *buttons = centredButtonRow({editButton, deleteButton, refreshButton, exportButton, exitButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stockGrid, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);

    connect(editButton, &QPushButton::clicked, this, &Tpeijiankucun::editChosenRow);
    connect(deleteButton, &QPushButton::clicked, this, &Tpeijiankucun::deleteChosenRow);
    connect(refreshButton, &QPushButton::clicked, this, &Tpeijiankucun::refreshList);
    connect(exportButton, &QPushButton::clicked, this, &Tpeijiankucun::exportList);
    // A double click exports directly rather than pressing the export button.
    connect(stockGrid, &DataGrid::doubleClicked, this, &Tpeijiankucun::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(sizeHint().width(), qMax(460, minimumSizeHint().height()));
    // On first show the list is read, then the window is widened to its columns and centred.
    onFirstShow(this, [this] {
        refreshList();
        widenToColumns(this, stockGrid);
        centreOnDesktop(this);
    });
}

void Tpeijiankucun::refreshList()
{
    // The key is read before reopening, since reopening replaces the rows it came from.
    const QVariant chosen = stockGrid->currentKey();
    try {
        openDataset(DM1->dataset(Dataset::GoodsStock), DM1->db(), kList);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    // The row chosen before stays chosen; on opening (or when it is gone) the last row is current.
    int row = stockGrid->rowCount() - 1;
    if (chosen.isValid()) {
        for (int r = 0; r < stockGrid->rowCount(); ++r) {
            // A linear scan compares the stored rowids; e.g. a chosen rowid 7 found at grid row 3
            // makes row 3 current again.
            if (stockGrid->value(r, QStringLiteral("rowid")) == chosen) {
                row = r;
                break;
            }
        }
    }
    if (row >= 0)
        stockGrid->setCurrentRow(row);
    showTotals();
}

void Tpeijiankucun::showTotals()
{
    try {
        // exactSumSql builds each sum expression; both totals are taken from the table itself, not
        // added up from the grid.
        QSqlQuery q = run(DM1->db(), QStringLiteral("select %1, %2 from 商品管理")
                                         .arg(exactSumSql(QStringLiteral("进价*数量")), exactSumSql(QStringLiteral("售价*数量"))));
        q.next();
        costTotalEdit->setText(formatNumber(q.value(0).toDouble()));
        saleTotalEdit->setText(formatNumber(q.value(1).toDouble()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
    }
}

void Tpeijiankucun::editChosenRow()
{
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Modify))
        return;
    // Nothing happens when xiugaikucun is null or no row is chosen.
    if (!xiugaikucun || stockGrid->currentRow() < 0)
        return;
    // The dialog keeps this row's rowid: whatever the list does meanwhile, the save changes this row.
    xiugaikucun->editRow(stockGrid->currentKey().toLongLong(), gridText(stockGrid->currentValue(QStringLiteral("进价"))),
                         gridText(stockGrid->currentValue(QStringLiteral("售价"))),
                         gridText(stockGrid->currentValue(QStringLiteral("数量"))));
    // exec blocks until the dialog closes; the list is read again afterwards whether or not
    // anything was saved.
    xiugaikucun->exec();
    refreshList();
}

void Tpeijiankucun::deleteChosenRow()
{
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    if (stockGrid->currentRow() < 0)
        return;
    // The rowid is taken before the question, so the row deleted is the one current when the
    // button was pressed.
    const qint64 rowid = stockGrid->currentKey().toLongLong();
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实要删除该商品的库存？该操作不可恢复！")))
        return;
    try {
        deleteStockRow(DM1->db(), rowid);
    } catch (const SqlError &ex) {
        // The list is read again after a failure too, so the grid matches the table whatever the
        // error was.
        error(this, ex.text());
        refreshList();
        return;
    }
    info(this, QStringLiteral("删除成功！"));
    refreshList();
}

void Tpeijiankucun::exportList()
{
    ExportGrid(this, stockGrid, QStringLiteral("file1"), true);
}
