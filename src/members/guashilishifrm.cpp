/*
 * Shows the loss (card replacement) history as a grid and exports it. The constructor builds the
 * grid over the LossHistory dataset that DM1 holds and wires the two buttons. On the first show it
 * applies minimiseAndCloseOnly and calls listLosses, which reopens that dataset from 挂失记录.
 * exportList passes the grid as it stands to ExportGrid, so it exports whatever listLosses last
 * read.
 */
#include "members/guashilishifrm.h"

#include "common/childwindow.h"
#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/sql.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace salon;

Tguashilishi::Tguashilishi(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guashilishi"));
    setWindowTitle(QStringLiteral("全部挂失(换卡)历史记录"));

    auto *box = new QGroupBox(QStringLiteral("全部挂失（换卡）历史记录"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    lossList = new DataGrid(box);
    lossList->setObjectName(QStringLiteral("DBGridEh1"));
    lossList->setColumns({{QStringLiteral("旧卡号"), QString(), 110},
                          {QStringLiteral("新卡号"), QString(), 110},
                          {QStringLiteral("会员姓名"), QString(), 90},
                          {QStringLiteral("原有金额"), QString(), 90},
                          {QStringLiteral("日期"), QString(), 90},
                          {QStringLiteral("时间"), QString(), 80},
                          {QStringLiteral("经手人"), QString(), 70}});
    lossList->setFitColumns(true);
    // The footer under 旧卡号 carries the label while the footer under 新卡号 shows the row count, so
    // together they read as the number of losses on file.
    lossList->setFooterText(QStringLiteral("旧卡号"), QStringLiteral("合计数量"));
    lossList->setFooterCount(QStringLiteral("新卡号"));
    lossList->setToolTip(QStringLiteral("单击列头可实现排序"));
    lossList->setMinimumSize(680, 380);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(lossList);

    exportButton = makeButton(this, "BitBtn2", QStringLiteral("EXCEL"), 80);
    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 80);
    auto *buttons = centredButtonRow({exportButton, exitButton}, 20);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);

    connect(exportButton, &QPushButton::clicked, this, &Tguashilishi::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // The model comes from DM1, not from this window, and is attached before the first show, so
    // the grid is already bound when listLosses reopens the dataset.
    lossList->setModel(DM1->dataset(Dataset::LossHistory));
    // Loading waits for the first show, so a window that is created but never shown runs no query.
    onFirstShow(this, [this] {
        minimiseAndCloseOnly(this);
        listLosses();
    });
}

void Tguashilishi::listLosses()
{
    try {
        // Rows come in date order, and rowid breaks ties between rows of the same date; the 时间
        // column plays no part in the order.
        openDataset(DM1->dataset(Dataset::LossHistory), DM1->db(),
                    {.columns = QStringLiteral("rowid, 旧卡号, 新卡号, 会员姓名, 原有金额, 日期, 时间, 经手人"),
                     .from = QStringLiteral("挂失记录"),
                     .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &ex) {
        // A failed query only shows its text and leaves the grid as it was.
        plainMessage(this, ex.text(), MsgIcon::Error);
    }
}

void Tguashilishi::exportList()
{
    ExportGrid(this, lossList, QStringLiteral("挂失（换卡）历史记录"), false);
}
