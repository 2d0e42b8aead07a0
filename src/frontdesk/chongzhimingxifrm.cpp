/*
 * A modal dialog that shows the salesperson recharge detail dataset in the recharge columns and
 * exports it to Excel when the grid is double-clicked. It opens at 720 by 420 and is centred on
 * the desktop when the program shows it.
 */
#include "frontdesk/chongzhimingxifrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/placement.h"
#include "frontdesk/recordgrids.h"

#include <QShowEvent>
#include <QVBoxLayout>

using namespace salon;

Tchongzhimingxi::Tchongzhimingxi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("chongzhimingxi"));
    setWindowTitle(QStringLiteral("充值情况明细（双击表格导出到EXCEL）"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lines = new DataGrid(this);
    lines->setObjectName(QStringLiteral("DBGridEh1"));
    showRechargeColumns(lines);
    // Shows what the last 汇总查询 of the salesperson report prepared; no query of its own.
    lines->setModel(DM1->dataset(Dataset::SalespersonRechargeDetail));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lines);
    resize(720, 420);
    connect(lines, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, lines, QStringLiteral("业务员会员充值明细"), false); });
}

void Tchongzhimingxi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a show that the program asked for recentres the dialog; a spontaneous show from the
    // window system, such as a restore, leaves it where the operator put it.
    if (!e->spontaneous())
        centreOnDesktop(this);
}
