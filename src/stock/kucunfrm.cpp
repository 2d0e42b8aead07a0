/*
 * Builds the raw-material stock dialog: a grid bound to the shared RawStock dataset of 原料管理, a
 * read-only purchase-value total, and buttons to delete, export and close. The list opens only
 * when the dialog is first shown. openList reloads it after every delete attempt, then fills the
 * total and makes the last row current. Deletion asks first and passes the current row's key to
 * deleteRawStock.
 */
#include "stock/kucunfrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "stock/rawmaterials.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace salon;

namespace {
// The grid's model and openList's openDataset take the same dataset, so each reopening shows in
// the grid.
auto rawStock() { return DM1->dataset(Dataset::RawStock); }
} // namespace

Tkucun::Tkucun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kucun"));
    setWindowTitle(QStringLiteral("原料库存查询"));

    stockList = new DataGrid(this);
    stockList->setObjectName(QStringLiteral("DBGridEh1"));
    stockList->setColumns({{QStringLiteral("原料名称"), {}, 140}, {QStringLiteral("单位"), {}, 40},
                           {QStringLiteral("进价"), {}, 70}, {QStringLiteral("数量"), {}, 80}});
    stockList->setFitColumns(true);
    stockList->setFooterText(QStringLiteral("单位"), QStringLiteral("合计"));
    stockList->setFooterSum(QStringLiteral("数量"));
    stockList->setToolTip(QStringLiteral("双击表格导出到EXCEL"));
    stockList->setMinimumSize(300, 200);
    stockList->setModel(rawStock());

    totalLabel = new QLabel(QStringLiteral("合计进价"), this);
    totalLabel->setObjectName(QStringLiteral("Label1"));
    totalEdit = new QLineEdit(this);
    totalEdit->setObjectName(QStringLiteral("Edit1"));
    totalEdit->setReadOnly(true);
    totalEdit->setMinimumWidth(120);
    totalLabel->setBuddy(totalEdit);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(fontMetrics().horizontalAdvance(caption) + 30);
        return b;
    };
    deleteButton = button("BitBtn1", QStringLiteral("删除"));
    exportButton = button("BitBtn3", QStringLiteral("导出到EXCEL"));
    closeButton = button("BitBtn2", QStringLiteral("退出"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(totalLabel);
    bottom->addWidget(totalEdit);
    bottom->addStretch();
    for (QPushButton *b : {deleteButton, exportButton, closeButton})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stockList, 1);
    layout->addLayout(bottom);

    connect(deleteButton, &QPushButton::clicked, this, &Tkucun::deleteChosenStock);
    connect(exportButton, &QPushButton::clicked, this, &Tkucun::exportList);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // A double click presses the export button, its guard included.
    connect(stockList, &DataGrid::doubleClicked, exportButton, &QPushButton::click);
    // The width is at least the four column widths plus 64 (140+40+70+80+64 = 394), or the
    // layout's hint when wider; the height is at least 410.
    resize(qMax(140 + 40 + 70 + 80 + 64, sizeHint().width()), qMax(410, minimumSizeHint().height()));
    // Centring and the first opening of the list run once, on first show, not in the constructor.
    onFirstShow(this, [this] {
        centreOnDesktop(this);
        openList();
    });
}

void Tkucun::openList()
{
    // A failure to open is reported and returns before the total or the row selection is touched.
    try {
        openDataset(rawStock(), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("原料管理"), .order = QStringLiteral("rowid")});
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
        return;
    }
    showStockTotal();
}

void Tkucun::showStockTotal()
{
    try {
        // An empty result or an SqlError leaves the field's earlier text; the row selection below
        // runs either way.
        if (const std::optional<double> total = rawStockValue(DM1->db()))
            totalEdit->setText(formatNumber(*total));
    } catch (const SqlError &) {
        // The total stays as it was; the list itself is shown.
    }
    // With rows listed, the last one becomes current; an empty list leaves the selection alone.
    if (stockList->rowCount() > 0)
        stockList->setCurrentRow(stockList->modelRow(stockList->rowCount() - 1));
}

void Tkucun::deleteChosenStock()
{
    // With no material listed there is nothing to delete and nothing to report.
    if (stockList->currentRow() < 0)
        return;
    // The key is taken before the question, so the row deleted is the one current when the button
    // was pressed.
    const QVariant rowid = stockList->currentKey();
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实要删除该原料的库存？该操作不可恢复！")))
        return;
    try {
        deleteRawStock(DM1->db(), rowid);
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
        // The list is read again after a failure just as after a success.
        openList();
        return;
    }
    info(this, QStringLiteral("删除成功！"));
    openList();
}

void Tkucun::exportList()
{
    ExportGrid(this, stockList, QStringLiteral("原料库存信息"), true);
}
