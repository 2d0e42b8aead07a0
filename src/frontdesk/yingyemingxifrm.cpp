/*
 * Builds a modal dialog holding one grid bound to the shared salesperson business-detail dataset,
 * and exports that grid when it is double-clicked. The constructor sets everything up, and the
 * show handler only recentres the dialog.
 */
#include "frontdesk/yingyemingxifrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/placement.h"
#include "frontdesk/recordgrids.h"

#include <QShowEvent>
#include <QVBoxLayout>

using namespace salon;

Tyingyemingxi::Tyingyemingxi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yingyemingxi"));
    setWindowTitle(QStringLiteral("前台营业明细（双击表格导出到EXCEL）"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lines = new DataGrid(this);
    lines->setObjectName(QStringLiteral("DBGridEh1"));
    showBusinessLineColumns(lines);
    lines->setToolTip(QStringLiteral("双击表格可导出到EXCEL"));
    // Shows what the last 汇总查询 of the salesperson report prepared; no query of its own.
    lines->setModel(DM1->dataset(Dataset::SalespersonBusinessDetail));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lines);
    resize(980, 480);
    connect(lines, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, lines, QStringLiteral("前台营业明细查询"), false); });
}

void Tyingyemingxi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a show that the program asks for recentres the dialog; a spontaneous show, sent by the
    // window system, leaves the dialog where it is.
    if (!e->spontaneous())
        centreOnDesktop(this);
}
