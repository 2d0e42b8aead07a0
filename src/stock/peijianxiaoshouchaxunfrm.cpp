/*
 * Lists goods sale lines from the table 商品销售记录 and shows their gross profit. The constructor
 * builds the filter row, the sales grid and the profit row, then wires the handlers; on first
 * show, prepare() resets the filters and lists everything. The period menu, the sale-number field
 * and "list all" all end in list(). list() stores the condition in m_where/m_args, reopens the
 * shared GoodsSales dataset behind the grid, and sums the profit under that same condition. After
 * a return, returnChosenLine() refreshes with the stored condition, so the list keeps the filter
 * the user last chose.
 */
#include "stock/peijianxiaoshouchaxunfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/periodfilter.h"
#include "common/placement.h"
#include "common/sql.h"
#include "members/cards.h"
#include "stock/goods.h"
#include "stock/stockentry.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace salon;

namespace {

// The list's columns; goods names get room for an everyday name in grid.
QList<GridColumn> salesColumns(const QWidget *grid)
{
    return {{QStringLiteral("编号"), QStringLiteral("单号"), 95},
            {QStringLiteral("会员卡号"), QString(), 70},
            {QStringLiteral("会员姓名"), QStringLiteral("顾客姓名"), 65},
            {QStringLiteral("商品名称"), QString(), goodsNameWidth(grid, 90)},
            {QStringLiteral("单位"), QString(), 40},
            {QStringLiteral("进价"), QString(), 55},
            {QStringLiteral("售价"), QString(), 55},
            {QStringLiteral("数量"), QString(), 55},
            {QStringLiteral("总进价"), QString(), 60},
            {QStringLiteral("总售价"), QString(), 60},
            {QStringLiteral("折扣"), QString(), 40},
            {QStringLiteral("折后金额"), QString(), 65},
            {QStringLiteral("增加积分"), QString(), 65},
            {QStringLiteral("日期"), QString(), 80},
            {QStringLiteral("时间"), QString(), 70},
            {QStringLiteral("经手人"), QString(), 70}};
}

} // namespace

Tpeijianxiaoshouchaxun::Tpeijianxiaoshouchaxun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("peijianxiaoshouchaxun"));
    setWindowTitle(QStringLiteral("商品销售情况查询"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterRow());
    layout->addWidget(buildSalesList(), 1);
    layout->addLayout(buildProfitRow());
    connectHandlers();

    // The height is at least 570 pixels, or the layout's minimum if that is larger.
    resize(sizeHint().width(), qMax(570, minimumSizeHint().height()));
    // Data is listed only on first show, and the window is widened to fit the grid's columns after
    // that first listing.
    onFirstShow(this, [this] {
        prepare();
        widenToColumns(this, salesGrid);
        centreOnDesktop(this);
    });
}

QLayout *Tpeijianxiaoshouchaxun::buildFilterRow()
{
    auto *dateBox = new QGroupBox(QStringLiteral("日期条件"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox1"));
    fromDate = makeDateField(dateBox, "DateTimePicker1", 120);
    toDate = makeDateField(dateBox, "DateTimePicker2", 120);
    auto *dateLayout = new QHBoxLayout(dateBox);
    addDateRange(dateLayout, dateBox, fromDate, toDate);

    auto *cardBox = new QGroupBox(QStringLiteral("会员卡号条件"), this);
    cardBox->setObjectName(QStringLiteral("GroupBox2"));
    cardEdit = new QLineEdit(cardBox);
    cardEdit->setObjectName(QStringLiteral("Edit2"));
    cardEdit->setMinimumWidth(120);
    allCustomersBox = new QCheckBox(QStringLiteral("显示全部顾客"), cardBox);
    allCustomersBox->setObjectName(QStringLiteral("CheckBox1"));
    auto *cardLayout = new QHBoxLayout(cardBox);
    cardLayout->addWidget(cardEdit);
    cardLayout->addWidget(allCustomersBox);

    auto *noBox = new QGroupBox(QStringLiteral("输入单号模糊查询"), this);
    noBox->setObjectName(QStringLiteral("GroupBox3"));
    saleNoEdit = new QLineEdit(noBox);
    saleNoEdit->setObjectName(QStringLiteral("Edit3"));
    saleNoEdit->setMinimumWidth(120);
    auto *noLayout = new QHBoxLayout(noBox);
    noLayout->addWidget(saleNoEdit);

    queryButton = new QToolButton(this);
    queryButton->setObjectName(QStringLiteral("RzMenuButton1"));
    queryButton->setText(QStringLiteral("查询方式"));
    queryButton->setPopupMode(QToolButton::InstantPopup);
    queryButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    queryButton->setMinimumSize(100, 36);
    auto *queryMenu = new QMenu(queryButton);
    auto item = [queryMenu](const char *name, const QString &text) {
        QAction *a = queryMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    todayItem = item("N1", QStringLiteral("当天销售情况"));
    monthItem = item("N2", QStringLiteral("本月销售情况"));
    yearItem = item("N3", QStringLiteral("本年销售情况"));
    rangeItem = item("N4", QStringLiteral("区间内销售情况"));
    allItem = item("N5", QStringLiteral("显示全部"));
    queryButton->setMenu(queryMenu);

    auto *row = new QHBoxLayout;
    row->addWidget(dateBox);
    row->addWidget(cardBox);
    row->addWidget(noBox);
    row->addWidget(queryButton, 0, Qt::AlignBottom);
    row->addStretch();
    return row;
}

QWidget *Tpeijianxiaoshouchaxun::buildSalesList()
{
    auto *gridBox = new QGroupBox(QStringLiteral("商品销售明细"), this);
    gridBox->setObjectName(QStringLiteral("GroupBox4"));
    salesGrid = new DataGrid(gridBox);
    salesGrid->setObjectName(QStringLiteral("DBGridEh1"));
    salesGrid->setColumns(salesColumns(salesGrid));
    salesGrid->setMinimumSize(400, 200);
    salesGrid->setFooterText(QStringLiteral("会员卡号"), QStringLiteral("合计笔数"));
    salesGrid->setFooterCount(QStringLiteral("会员姓名"));
    salesGrid->setFooterText(QStringLiteral("数量"), QStringLiteral("合计"));
    // These four columns get footer totals; quantity only gets the caption 合计.
    for (const char *f : {"总进价", "总售价", "折后金额", "增加积分"})
        salesGrid->setFooterSum(QString::fromUtf8(f));
    salesGrid->setToolTip(QStringLiteral("双击表格可导出到EXCEL"));
    // The grid shows the shared GoodsSales dataset, which list() reopens, so every query shows up
    // here with no further step.
    salesGrid->setModel(DM1->dataset(Dataset::GoodsSales));
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->addWidget(salesGrid);
    return gridBox;
}

QLayout *Tpeijianxiaoshouchaxun::buildProfitRow()
{
    auto *profitBox = new QGroupBox(QStringLiteral("毛利"), this);
    profitBox->setObjectName(QStringLiteral("GroupBox5"));
    profitEdit = new QLineEdit(profitBox);
    profitEdit->setObjectName(QStringLiteral("Edit1"));
    profitEdit->setReadOnly(true);
    profitEdit->setFixedWidth(150);
    auto *profitLayout = new QHBoxLayout(profitBox);
    profitLayout->addWidget(profitEdit);

    returnButton = makeButton(this, "BitBtn2", QStringLiteral("删除销售记录"), 100);
    exportButton = makeButton(this, "BitBtn3", QStringLiteral("导出到EXCEL"), 100);
    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 100);

    auto *row = new QHBoxLayout;
    row->addWidget(profitBox);
    row->addStretch();
    row->addWidget(returnButton, 0, Qt::AlignBottom);
    row->addWidget(exportButton, 0, Qt::AlignBottom);
    row->addWidget(exitButton, 0, Qt::AlignBottom);
    return row;
}

void Tpeijianxiaoshouchaxun::connectHandlers()
{
    connect(todayItem, &QAction::triggered, this, [this] { listPeriod(PeriodKind::Today); });
    connect(monthItem, &QAction::triggered, this, [this] { listPeriod(PeriodKind::ThisMonth); });
    connect(yearItem, &QAction::triggered, this, [this] { listPeriod(PeriodKind::ThisYear); });
    connect(rangeItem, &QAction::triggered, this, [this] { listPeriod(PeriodKind::Range); });
    connect(allItem, &QAction::triggered, this, &Tpeijianxiaoshouchaxun::listAll);
    // Each keystroke runs a new query by sale number alone; date and card filters are ignored.
    connect(saleNoEdit, &QLineEdit::textChanged, this, &Tpeijianxiaoshouchaxun::listBySaleNo);
    connect(returnButton, &QPushButton::clicked, this, &Tpeijianxiaoshouchaxun::returnChosenLine);
    connect(exportButton, &QPushButton::clicked, this, &Tpeijianxiaoshouchaxun::exportList);
    connect(salesGrid, &DataGrid::doubleClicked, this, &Tpeijianxiaoshouchaxun::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tpeijianxiaoshouchaxun::prepare()
{
    {
        // Blocked so that clearing the field does not fire listBySaleNo, which would run an extra
        // query before listAll below.
        const QSignalBlocker block(saleNoEdit);
        saleNoEdit->clear();
    }
    fromDate->setDate(today());
    toDate->setDate(today());
    profitEdit->clear();
    cardEdit->clear();
    // Ticked by default, so period queries do not filter by card until the user unticks it.
    allCustomersBox->setChecked(true);
    listAll();
}

void Tpeijianxiaoshouchaxun::list(const QString &where, const QVariantList &args)
{
    // Stored before the query runs, so a later refresh after a return repeats this condition even
    // if this opening fails.
    m_where = where;
    m_args = args;
    // An empty condition lists every line. For example, "会员卡号=?" becomes " where 会员卡号=?", added
    // both to the dataset's from text and to the profit query.
    const QString condition = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    try {
        openDataset(DM1->dataset(Dataset::GoodsSales), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"),
                     .from = QStringLiteral("商品销售记录") + condition,
                     .args = args,
                     .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &ex) {
        // On failure the profit is not recalculated, so profitEdit keeps its earlier value.
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    try {
        // The totals use the same condition and arguments as the list, so the profit always
        // matches the lines shown.
        QSqlQuery q = run(DM1->db(),
                          QStringLiteral("select %1 as zongjinjia, %2 as zongshoujia from 商品销售记录")
                                  .arg(exactSumSql(QStringLiteral("总进价")), exactSumSql(QStringLiteral("总售价"))) +
                              condition,
                          args);
        // An aggregate select without group by returns exactly one row, so next() is not checked.
        q.next();
        ExactSum profit;
        // The profit is the sale total minus the cost total. Value 1 is zongshoujia, value 0 is
        // zongjinjia: for example, 1200.5 − 830.2 gives 370.3.
        profit.add(q.value(1).toDouble());
        profit.add(-q.value(0).toDouble());
        profitEdit->setText(formatNumber(profit.value()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
    }
}

void Tpeijianxiaoshouchaxun::listPeriod(PeriodKind kind)
{
    // In Range mode the condition uses the two date fields; other kinds take their period from the
    // kind.
    const DateCondition period = periodCondition(kind, fromDate->date(), toDate->date());
    if (allCustomersBox->isChecked()) {
        list(period.sql, period.args);
        return;
    }
    // The card's argument comes first because its "?" comes before the period's marks, for example
    // [card, from, to].
    QVariantList args{cardText(cardEdit->text())};
    args += period.args;
    list(QStringLiteral("会员卡号=?") + period.andClause(), args);
}

void Tpeijianxiaoshouchaxun::listAll() { list(QString(), {}); }

void Tpeijianxiaoshouchaxun::listBySaleNo()
{
    // The typed text is bound as a pattern built by likeContaining. The C++ literal '\\' gives a
    // single backslash, which is declared as the escape character.
    list(QStringLiteral("编号 like ? escape '\\'"), {likeContaining(saleNoEdit->text())});
}

void Tpeijianxiaoshouchaxun::returnChosenLine()
{
    // The administrator check runs before anything else, even before the selected row is looked
    // at.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    // With no selected row, nothing happens.
    if (salesGrid->currentRow() < 0)
        return;
    // The key is read before the confirmation dialog opens.
    const qint64 rowid = salesGrid->currentKey().toLongLong();
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实删除销售历史记录？该操作不可恢复！")))
        return;
    try {
        // The return records the current operator. The success message says a member's money goes
        // back to the card and a walk-in customer's money is taken off the receipts.
        returnSaleLine(DM1->db(), rowid, currentOperatorNo());
    } catch (const SqlError &ex) {
        error(this, ex.text());
        // The list is refreshed even on failure, so the grid shows what the database now holds.
        list(m_where, m_args);
        return;
    }
    // The refresh also recalculates the profit without the returned line.
    list(m_where, m_args);
    info(this, QStringLiteral("商品销售记录删除成功！会员的钱已经回到会员卡里，散客的钱已经从收款记录里扣除！"));
}

void Tpeijianxiaoshouchaxun::exportList()
{
    ExportGrid(this, salesGrid, QStringLiteral("商品销售历史记录"), false);
}
