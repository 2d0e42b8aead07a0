/*
 * Shows, in a modal dialog, the goods sale lines that the salesperson report loaded into a shared
 * dataset. Double-clicking the grid exports it. Each time the program shows the dialog, it is
 * centred again.
 */
#include "frontdesk/shangpinmingxifrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/placement.h"
#include "frontdesk/recordgrids.h"

#include <QShowEvent>
#include <QVBoxLayout>

using namespace salon;

Tshangpinmingxi::Tshangpinmingxi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("shangpinmingxi"));
    setWindowTitle(QStringLiteral("商品销售明细（双击表格导出到EXCEL）"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lines = new DataGrid(this);
    lines->setObjectName(QStringLiteral("DBGridEh1"));
    showGoodsSaleColumns(lines);
    lines->setToolTip(QStringLiteral("双击表格可导出到EXCEL"));
    // Shows what the last 汇总查询 of the salesperson report prepared; no query of its own.
    lines->setModel(DM1->dataset(Dataset::SalespersonGoodsDetail));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lines);
    resize(960, 440);
    connect(lines, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, lines, QStringLiteral("业务员商品销售明细"), false); });
}

void Tshangpinmingxi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only program-initiated shows re-centre, so a window the user has moved stays where
    // it is.
    if (!e->spontaneous())
        centreOnDesktop(this);
}
