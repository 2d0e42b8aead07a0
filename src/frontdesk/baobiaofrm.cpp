/*
 * Builds the cash report window and fills its two grids for a chosen period. When the window is
 * first shown, both datasets are opened on statements that list nothing, and both dates are set to
 * today. Choosing a period from the 统计方式 menu calls showPeriod. It reopens the per-operator sums
 * and the journal rows with the same date condition, and it remembers the period total and the
 * period texts to print. Both print buttons do nothing until one period has loaded without error.
 * They then read their content from the two grids, and the summary receipt also reads the shop
 * name.
 */
#include "frontdesk/baobiaofrm.h"

#include "data/dm1frm.h"
#include "data/shoprow.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/periodfilter.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "reports/baobiaoreports.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Statements that list nothing, so both grids show their columns before a period is chosen.
const ListQuery kNoTotals{.columns = QStringLiteral("经手人, 金额 as 总金额"), .from = QStringLiteral("收款记录 where 0")};
// "where 0" is never true, so the dataset gets its columns and zero rows.
const ListQuery kNoRows{.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("收款记录 where 0")};

} // namespace

Tbaobiao::Tbaobiao(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("baobiao"));

    auto *periodGroup = new QGroupBox(QStringLiteral("查询条件"), this);
    fromDate = makeDateField(periodGroup, "DateTimePicker1", 120);
    toDate = makeDateField(periodGroup, "DateTimePicker2", 120);
    periodButton = makeButton(periodGroup, "RzMenuButton1", QStringLiteral("统计方式"), 110);
    // The menu is owned by the unique_ptr and freed with the window, not by Qt's parent chain.
    m_periodMenu = std::make_unique<QMenu>();
    // Each menu item gets the object name it is given and calls showPeriod with its own kind. The
    // kind is captured by value, so the four items stay independent.
    auto item = [this](const char *name, const QString &text, PeriodKind kind) {
        QAction *a = m_periodMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, kind] { showPeriod(kind); });
        return a;
    };
    todayItem = item("N11", QStringLiteral("当天收款统计"), PeriodKind::Today);
    thisMonthItem = item("N21", QStringLiteral("本月收款统计"), PeriodKind::ThisMonth);
    thisYearItem = item("N2", QStringLiteral("本年收款统计"), PeriodKind::ThisYear);
    rangeItem = item("N1", QStringLiteral("区间收款统计"), PeriodKind::Range);
    periodButton->setMenu(m_periodMenu.get());
    auto *periodLayout = new QHBoxLayout(periodGroup);
    addDateRange(periodLayout, periodGroup, fromDate, toDate);
    periodLayout->addSpacing(12);
    periodLayout->addWidget(periodButton);

    printReceiptButton = makeButton(this, "BitBtn3", QStringLiteral("打印汇总报表"), 110);
    printReportButton = makeButton(this, "BitBtn1", QStringLiteral("打印明细报表"), 110);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 110);
    auto *top = new QHBoxLayout;
    top->addWidget(periodGroup);
    top->addStretch();
    top->addWidget(printReceiptButton);
    top->addWidget(printReportButton);
    top->addWidget(exitButton);

    auto *totalsGroup = new QGroupBox(QStringLiteral("操作员收款汇总报表"), this);
    operatorTotals = new DataGrid(totalsGroup);
    operatorTotals->setObjectName(QStringLiteral("DBGridEh1"));
    operatorTotals->setColumns({{QStringLiteral("经手人"), QStringLiteral("操作员"), 120},
                                {QStringLiteral("总金额"), QStringLiteral("金额"), 120}});
    operatorTotals->setFitColumns(true);
    operatorTotals->setFooterText(QStringLiteral("经手人"), QStringLiteral("总金额"), Qt::AlignRight | Qt::AlignVCenter);
    // The totals footer sums 总金额 over the grid's rows, which is the whole period's cash.
    operatorTotals->setFooterSum(QStringLiteral("总金额"));
    // Both grids show datasets held by DM1, so reopening a dataset in showPeriod refreshes the
    // grid.
    operatorTotals->setModel(DM1->dataset(Dataset::CashPerOperator));
    operatorTotals->setMinimumWidth(240);
    auto *totalsLayout = new QVBoxLayout(totalsGroup);
    totalsLayout->addWidget(operatorTotals);

    auto *rowsGroup = new QGroupBox(QStringLiteral("收款明细"), this);
    cashRows = new DataGrid(rowsGroup);
    cashRows->setObjectName(QStringLiteral("DBGridEh2"));
    cashRows->setColumns({{QStringLiteral("经手人"), QString(), 80},
                          {QStringLiteral("类别"), QString(), 100},
                          {QStringLiteral("日期"), QString(), 100},
                          {QStringLiteral("时间"), QString(), 90},
                          {QStringLiteral("金额"), QString(), 90}});
    cashRows->setFitColumns(true);
    cashRows->setFooterText(QStringLiteral("经手人"), QStringLiteral("合计笔数"));
    // The journal footer counts the rows in the 类别 column and sums 金额, giving the number of cash
    // rows and their total.
    cashRows->setFooterCount(QStringLiteral("类别"));
    cashRows->setFooterText(QStringLiteral("日期"), QStringLiteral("总金额"));
    cashRows->setFooterSum(QStringLiteral("金额"));
    cashRows->setModel(DM1->dataset(Dataset::CashRows));
    cashRows->setMinimumWidth(420);
    auto *rowsLayout = new QVBoxLayout(rowsGroup);
    rowsLayout->addWidget(cashRows);

    auto *grids = new QHBoxLayout;
    // Stretch factors 2 and 3 give the totals grid two fifths of the width and the journal three
    // fifths.
    grids->addWidget(totalsGroup, 2);
    grids->addWidget(rowsGroup, 3);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(grids, 1);

    connect(printReceiptButton, &QPushButton::clicked, this, &Tbaobiao::printReceipt);
    connect(printReportButton, &QPushButton::clicked, this, &Tbaobiao::printReport);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // Opening the datasets waits until the first show, so building the window does not touch the
    // database.
    onFirstShow(this, [this] { openWindow(); });
}

Tbaobiao::~Tbaobiao() = default;

void Tbaobiao::openWindow()
{
    // A failure here is only shown. The dates below are still set, so the window opens either way.
    try {
        openDataset(DM1->dataset(Dataset::CashPerOperator), DM1->db(), kNoTotals);
        openDataset(DM1->dataset(Dataset::CashRows), DM1->db(), kNoRows);
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
    }
    fromDate->setDate(today());
    toDate->setDate(today());
}

void Tbaobiao::showPeriod(PeriodKind kind)
{
    // The condition comes from the chosen kind and both date fields. Its SQL and bound args feed
    // both queries below, so the grids always cover the same period.
    const DateCondition c = periodCondition(kind, fromDate->date(), toDate->date());
    const QSqlDatabase db = DM1->db();
    try {
        // This fills the per-operator grid with 金额 summed per 经手人 and named 总金额, filtered by the
        // period condition.
        openDataset(DM1->dataset(Dataset::CashPerOperator), db,
                    groupedSums(QStringLiteral("收款记录"), QStringLiteral("经手人"), QStringLiteral("金额"),
                                QStringLiteral("总金额"), c.sql, c.args));
        // Rows are ordered by date, then rowid, so rows of the same day keep the order they were
        // stored in.
        openDataset(DM1->dataset(Dataset::CashRows), db,
                    {.columns = QStringLiteral("rowid, *"),
                     .from = QStringLiteral("收款记录") + c.where(),
                     .args = c.args,
                     .order = QStringLiteral("日期, rowid")});
        // The operators' sums, each exact, add up to the period's total without reading it again.
        ExactSum total;
        // The sum runs over the grid just reopened. For example, two operators with 120.5 and 79.5
        // give 200, which is formatted once into m_periodTotal.
        for (int r = 0; r < operatorTotals->rowCount(); ++r)
            total.add(operatorTotals->value(r, QStringLiteral("总金额")).toDouble());
        m_periodTotal = formatNumber(total.value());
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
        return;
    }
    // The named periods print a word instead of dates. For example, Today sets both texts to 当天,
    // while a range prints the two fields' dates.
    switch (kind) {
    case PeriodKind::Today:
        m_periodStart = m_periodEnd = QStringLiteral("当天");
        break;
    case PeriodKind::ThisMonth:
        m_periodStart = m_periodEnd = QStringLiteral("本月");
        break;
    case PeriodKind::ThisYear:
        m_periodStart = m_periodEnd = QStringLiteral("本年");
        break;
    // Only PeriodKind::Range is left for this branch.
    default:
        m_periodStart = dateText(fromDate->date());
        m_periodEnd = dateText(toDate->date());
        break;
    }
    // Setting the flag enables both prints from now on.
    m_periodChosen = true;
}

namespace {

// Returns one CashTotal per grid row, in grid order, pairing the operator's text with the 总金额 read
// as a double.
QList<CashTotal> totalsOf(const DataGrid *grid)
{
    QList<CashTotal> totals;
    for (int r = 0; r < grid->rowCount(); ++r)
        totals << CashTotal{gridText(grid->value(r, QStringLiteral("经手人"))),
                            grid->value(r, QStringLiteral("总金额")).toDouble()};
    return totals;
}

} // namespace

// The shop name is read from the database on every print, so this can throw SqlError. The period
// texts and totals come from the last period shown.
CashReceipt Tbaobiao::receiptContent() const
{
    CashReceipt r;
    r.shop = readShopRow(DM1->db()).shop;
    r.from = m_periodStart;
    r.to = m_periodEnd;
    r.totals = totalsOf(operatorTotals);
    return r;
}

// Builds the detail report from the two grids and the stored period total alone. It issues no
// query.
CashReport Tbaobiao::reportContent() const
{
    CashReport report;
    report.totals = totalsOf(operatorTotals);
    report.periodTotal = m_periodTotal;
    for (int r = 0; r < cashRows->rowCount(); ++r)
        report.rows << CashJournalRow{cashRows->value(r, QStringLiteral("金额")).toDouble(),
                                      gridText(cashRows->value(r, QStringLiteral("经手人"))),
                                      gridText(cashRows->value(r, QStringLiteral("类别"))),
                                      gridText(cashRows->value(r, QStringLiteral("日期"))),
                                      gridText(cashRows->value(r, QStringLiteral("时间")))};
    return report;
}

// Prints the totals of the last period chosen; nothing before one was chosen.
void Tbaobiao::printReceipt()
{
    // Before a period is chosen the grids are empty, so there is nothing to print.
    if (!m_periodChosen)
        return;
    // The print settings are read before the content, and both are passed to PrintReceipt.
    const PrintSettings settings = readPrintSettings();
    CashReceipt r;
    try {
        r = receiptContent();
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
        return;
    }
    // PrintReceipt gets a builder rather than finished content, so the receipt is laid out for
    // whatever width w it asks for.
    PrintReceipt(this, [&r](ReceiptWidth w) { return buildCashReceipt(r, w); }, settings);
}

void Tbaobiao::printReport()
{
    // No SqlError handler is used here, because reportContent reads only the grids.
    if (m_periodChosen)
        previewOnce(this, buildCashReport(reportContent()));
}
