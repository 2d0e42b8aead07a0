/*
 * Produces the salesperson performance report. The date and salesperson conditions build a single
 * WHERE clause. runSums opens six shared datasets from it: per-salesperson sums and the detail
 * rows behind them for business, recharges and goods sales. The three sum grids show the sum
 * datasets. The goods detail window opened from the menu reads the goods detail dataset opened by
 * the last runSums. A non-spontaneous show resets the conditions to everything and runs the sums.
 * Double-clicking a sum grid exports it.
 */
#include "frontdesk/yejifrm.h"

#include "data/dm1frm.h"
#include "common/choicelists.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/periodfilter.h"
#include "common/placement.h"
#include "common/sql.h"
#include "frontdesk/chongzhimingxifrm.h"
#include "frontdesk/recordgrids.h"
#include "frontdesk/shangpinmingxifrm.h"
#include "frontdesk/yingyemingxifrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Creates a two-column grid (salesperson, amount) inside the box. The amount field 总金额 matches the
// alias that groupedSums is given in runSums.
DataGrid *sumGrid(QWidget *box, const char *name)
{
    auto *g = new DataGrid(box);
    g->setObjectName(QLatin1String(name));
    g->setColumns({{QStringLiteral("业务员"), QString(), 120}, {QStringLiteral("总金额"), QStringLiteral("金额"), 100}});
    g->setFitColumns(true);
    g->setToolTip(QStringLiteral("双击表格即可把数据导出到EXCEL"));
    // The caption is right-aligned so it sits against the total in the next column.
    g->setFooterText(QStringLiteral("业务员"), QStringLiteral("合计"), Qt::AlignRight | Qt::AlignVCenter);
    g->setFooterSum(QStringLiteral("总金额"));
    g->setMinimumSize(230, 300);
    auto *l = new QVBoxLayout(box);
    l->addWidget(g);
    return g;
}

} // namespace

Tyiji::Tyiji(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yiji"));
    setWindowTitle(QStringLiteral("业务员业绩汇总报表"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *dateBox = new QGroupBox(QStringLiteral("日期条件"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox1"));
    fromDate = makeDateField(dateBox, "DateTimePicker1", 110);
    toDate = makeDateField(dateBox, "DateTimePicker2", 110);
    allDatesBox = new QCheckBox(QStringLiteral("查询全部日期"), dateBox);
    allDatesBox->setObjectName(QStringLiteral("CheckBox1"));
    auto *dateLayout = new QHBoxLayout(dateBox);
    addDateRange(dateLayout, dateBox, fromDate, toDate);
    dateLayout->addWidget(allDatesBox);

    auto *personBox = new QGroupBox(QStringLiteral("业务员条件"), this);
    personBox->setObjectName(QStringLiteral("GroupBox2"));
    salespersonBox = new QComboBox(personBox);
    salespersonBox->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert: typed names are not added to the list, but currentText still returns
    // them for the query.
    salespersonBox->setEditable(true);
    salespersonBox->setInsertPolicy(QComboBox::NoInsert);
    salespersonBox->setMinimumWidth(120);
    allSalespersonsBox = new QCheckBox(QStringLiteral("查询全部业务员"), personBox);
    allSalespersonsBox->setObjectName(QStringLiteral("CheckBox2"));
    auto *personLayout = new QHBoxLayout(personBox);
    personLayout->addWidget(salespersonBox);
    personLayout->addWidget(allSalespersonsBox);

    sumButton = makeButton(this, "BitBtn1", QStringLiteral("汇总查询"), 100);
    detailButton = makeButton(this, "RzMenuButton1", QStringLiteral("查询明细"), 100);
    auto *detailMenu = new QMenu(detailButton);
    detailMenu->setObjectName(QStringLiteral("PopupMenu1"));
    businessDetailItem = detailMenu->addAction(QStringLiteral("查询前台营业情况明细"));
    businessDetailItem->setObjectName(QStringLiteral("N1"));
    rechargeDetailItem = detailMenu->addAction(QStringLiteral("查询会员充值明细"));
    rechargeDetailItem->setObjectName(QStringLiteral("N2"));
    goodsDetailItem = detailMenu->addAction(QStringLiteral("查询商品销售明细"));
    goodsDetailItem->setObjectName(QStringLiteral("N3"));
    detailButton->setMenu(detailMenu);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 100);
    auto *buttons = centredButtonRow({sumButton, detailButton, exitButton});

    auto *conditions = new QHBoxLayout;
    conditions->addWidget(dateBox);
    conditions->addWidget(personBox);

    auto *businessBox = new QGroupBox(QStringLiteral("业务员前台营业汇总报表"), this);
    businessBox->setObjectName(QStringLiteral("GroupBox3"));
    auto *rechargeBox = new QGroupBox(QStringLiteral("业务员会员充值汇总报表"), this);
    rechargeBox->setObjectName(QStringLiteral("GroupBox4"));
    auto *goodsBox = new QGroupBox(QStringLiteral("业务员商品销售汇总报表"), this);
    goodsBox->setObjectName(QStringLiteral("GroupBox5"));
    businessSums = sumGrid(businessBox, "DBGridEh1");
    rechargeSums = sumGrid(rechargeBox, "DBGridEh2");
    goodsSums = sumGrid(goodsBox, "DBGridEh3");
    // The models are attached now. They stay empty until runSums opens the datasets.
    businessSums->setModel(DM1->dataset(Dataset::SalespersonBusinessSums));
    rechargeSums->setModel(DM1->dataset(Dataset::SalespersonRechargeSums));
    goodsSums->setModel(DM1->dataset(Dataset::SalespersonGoodsSums));
    auto *grids = new QHBoxLayout;
    grids->addWidget(businessBox);
    grids->addWidget(rechargeBox);
    grids->addWidget(goodsBox);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(conditions);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);

    connect(sumButton, &QPushButton::clicked, this, &Tyiji::runSums);
    connect(businessDetailItem, &QAction::triggered, this, &Tyiji::showBusinessDetail);
    connect(rechargeDetailItem, &QAction::triggered, this, &Tyiji::showRechargeDetail);
    connect(goodsDetailItem, &QAction::triggered, this, &Tyiji::showGoodsDetail);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(businessSums, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, businessSums, QStringLiteral("业务员前台营业汇总"), false); });
    connect(rechargeSums, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, rechargeSums, QStringLiteral("业务员会员充值汇总"), false); });
    connect(goodsSums, &DataGrid::doubleClicked, this,
            [this] { ExportGrid(this, goodsSums, QStringLiteral("业务员商品销售汇总"), false); });
}

void Tyiji::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Restoring the window from outside the program does not reset the conditions or requery.
    if (e->spontaneous())
        return;
    centreOnDesktop(this);
    // The list is cleared before reloading so the names do not pile up over repeated shows.
    salespersonBox->clear();
    try {
        salespersonBox->addItems(salespersonNames(DM1->db()));
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
    }
    if (salespersonBox->count() > 0)
        salespersonBox->setCurrentIndex(0);
    // The defaults are all dates and all salespersons, so the first query covers every record.
    // Both dates are set to today for a later narrowed query.
    allDatesBox->setChecked(true);
    allSalespersonsBox->setChecked(true);
    fromDate->setDate(today());
    toDate->setDate(today());
    runSums();
}

void Tyiji::runSums()
{
    QStringList conditions;
    QVariantList args;
    if (!allDatesBox->isChecked()) {
        const DateCondition range = periodCondition(PeriodKind::Range, fromDate->date(), toDate->date());
        // The range SQL is wrapped in parentheses so that any "or" inside it cannot bind with the
        // "and" that joins the conditions.
        conditions << QStringLiteral("(") + range.sql + QStringLiteral(")");
        args += range.args;
    }
    if (!allSalespersonsBox->isChecked()) {
        conditions << QStringLiteral("(业务员=?)");
        args << salespersonBox->currentText();
    }
    // For example, with both boxes unchecked this gives "(range) and (业务员=?)", and args holds the
    // range arguments followed by the name, in placeholder order. With both checked the condition
    // is empty and no WHERE is added.
    const QString condition = conditions.join(QStringLiteral(" and "));
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
    const QSqlDatabase db = DM1->db();
    // Per salesperson, and the detail rows behind the sums.
    auto sums = [&](const QString &amount, const QString &table) {
        return groupedSums(table, QStringLiteral("业务员"), amount, QStringLiteral("总金额"), condition, args);
    };
    // Detail rows select rowid plus every column, ordered by date and then rowid.
    auto detail = [&](const QString &table) {
        return ListQuery{
            .columns = QStringLiteral("rowid, *"), .from = table + where, .args = args, .order = QStringLiteral("日期, rowid")};
    };
    try {
        // Business and goods sales are summed on 折后金额 (after discount); recharges are summed on
        // 充值金额.
        openDataset(DM1->dataset(Dataset::SalespersonBusinessSums), db, sums(QStringLiteral("折后金额"), QStringLiteral("营业记录")));
        openDataset(DM1->dataset(Dataset::SalespersonBusinessDetail), db, detail(QStringLiteral("营业记录")));
        openDataset(DM1->dataset(Dataset::SalespersonRechargeSums), db, sums(QStringLiteral("充值金额"), QStringLiteral("充值记录")));
        openDataset(DM1->dataset(Dataset::SalespersonRechargeDetail), db, detail(QStringLiteral("充值记录")));
        openDataset(DM1->dataset(Dataset::SalespersonGoodsSums), db, sums(QStringLiteral("折后金额"), QStringLiteral("商品销售记录")));
        openDataset(DM1->dataset(Dataset::SalespersonGoodsDetail), db, detail(QStringLiteral("商品销售记录")));
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
    }
}

void Tyiji::showBusinessDetail()
{
    // Each detail window is created on the stack, run modally, and destroyed when exec() returns.
    Tyingyemingxi w;
    w.exec();
}

void Tyiji::showRechargeDetail()
{
    Tchongzhimingxi w;
    w.exec();
}

void Tyiji::showGoodsDetail()
{
    // This window shows the goods detail rows from the last runSums. It runs no query of its own.
    Tshangpinmingxi w;
    w.exec();
}
