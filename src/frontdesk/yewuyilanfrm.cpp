/*
 * Builds the 业务一览 window: two date fields and a 查询 button above three tab pages, each holding a
 * DataGrid bound to one of DM1's overview datasets. runQuery reopens those three datasets with the
 * rows of 营业记录, 商品销售记录 and 充值记录 that fall in the chosen date range, and the grids show the new
 * rows through their models. On first show both dates become today and the query runs once. Enter
 * moves from the start date to the end date and then to the button, and double-clicking a grid
 * exports it.
 */
#include "frontdesk/yewuyilanfrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/periodfilter.h"
#include "common/sql.h"
#include "frontdesk/recordgrids.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace salon;

Tyewuyilan::Tyewuyilan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("yewuyilan"));

    auto *heading = new QLabel(QStringLiteral("业务一览"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setPointSize(20);
    big.setBold(true);
    heading->setFont(big);
    heading->setStyleSheet(QStringLiteral("color: blue;"));

    fromDate = makeDateField(this, "DateTimePicker1", 110);
    toDate = makeDateField(this, "DateTimePicker2", 110);
    queryButton = makeButton(this, "BitBtn1", QStringLiteral("查询"), 80);

    auto *filter = new QHBoxLayout;
    filter->addWidget(heading);
    filter->addSpacing(40);
    filter->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    filter->addWidget(fromDate);
    filter->addSpacing(10);
    filter->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    filter->addWidget(toDate);
    filter->addSpacing(10);
    filter->addWidget(queryButton);
    filter->addStretch();

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    // Builds one tab page that holds a DataGrid filling it within a 2-pixel margin, adds the page
    // to pages in call order, and returns the grid so its columns and model can be set. The tab
    // indexes 0, 1 and 2 are therefore business lines, goods sales and recharges.
    auto page = [this](const char *grid, const char *tab, const QString &caption) {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(tab));
        auto *g = new DataGrid(p);
        g->setObjectName(QLatin1String(grid));
        g->setToolTip(QStringLiteral("双击表格可导出到EXCEL"));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(g);
        pages->addTab(p, caption);
        return g;
    };
    businessLines = page("DBGridEh1", "TabSheet1", QStringLiteral("前台营业一览"));
    goodsSales = page("DBGridEh2", "TabSheet2", QStringLiteral("商品销售一览"));
    recharges = page("DBGridEh3", "TabSheet3", QStringLiteral("会员充值一览"));
    showBusinessLineColumns(businessLines);
    showGoodsSaleColumns(goodsSales);
    showRechargeColumns(recharges);
    // The grids are bound to DM1's datasets here and never rebound. runQuery only reopens these
    // same datasets, so the grids pick up new rows through their models.
    businessLines->setModel(DM1->dataset(Dataset::OverviewBusiness));
    goodsSales->setModel(DM1->dataset(Dataset::OverviewGoods));
    recharges->setModel(DM1->dataset(Dataset::OverviewRecharges));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(pages, 1);

    // Both date fields pass their events through eventFilter below, which turns Enter into a focus
    // move.
    fromDate->installEventFilter(this);
    toDate->installEventFilter(this);
    connect(queryButton, &QPushButton::clicked, this, &Tyewuyilan::runQuery);
    connect(businessLines, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, businessLines, QStringLiteral("前台营业业务一览"), false); });
    connect(goodsSales, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, goodsSales, QStringLiteral("商品销售业务一览"), false); });
    connect(recharges, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, recharges, QStringLiteral("会员充值业务一览"), false); });
    // Runs once, on the first show. The range becomes today to today, the first tab is selected
    // and the query runs, so the window opens with today's records.
    onFirstShow(this, [this] {
        fromDate->setDate(today());
        toDate->setDate(today());
        pages->setCurrentIndex(0);
        runQuery();
    });
}

bool Tyewuyilan::eventFilter(QObject *o, QEvent *e)
{
    // Enter in the start date moves focus to the end date, and Enter in the end date moves it to
    // 查询. Returning true keeps those keys from the date edit. Other keys and other objects go to
    // the base filter.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == fromDate) {
                toDate->setFocus();
                return true;
            }
            if (o == toDate) {
                queryButton->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void Tyewuyilan::runQuery()
{
    // One condition is built from the two dates. Its where() text is appended to each table name
    // and its args are bound, so all three lists share the same range.
    const DateCondition range = periodCondition(PeriodKind::Range, fromDate->date(), toDate->date());
    // The rows are ordered by 日期 and then by rowid, so rows of the same date keep the order in
    // which they were inserted.
    auto rows = [&range](const QString &table) {
        return ListQuery{.columns = QStringLiteral("rowid, *"),
                         .from = table + range.where(),
                         .args = range.args,
                         .order = QStringLiteral("日期, rowid")};
    };
    // The three datasets are opened one after another. An SqlError stops at the first table that
    // fails, leaves the datasets after it as they were, and shows its text under the caption 错误.
    try {
        const QSqlDatabase db = DM1->db();
        openDataset(DM1->dataset(Dataset::OverviewBusiness), db, rows(QStringLiteral("营业记录")));
        openDataset(DM1->dataset(Dataset::OverviewGoods), db, rows(QStringLiteral("商品销售记录")));
        openDataset(DM1->dataset(Dataset::OverviewRecharges), db, rows(QStringLiteral("充值记录")));
    } catch (const SqlError &e) {
        salon::error(this, e.text(), QStringLiteral("错误"));
    }
}
