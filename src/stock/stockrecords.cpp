/*
 * Builds one record-list window from a StockRecordListSettings, so the stock-in, purchase and
 * consumption lists differ only in their settings. Both the period menu and the first showing go
 * through showPeriod. It appends the period's condition to the settings' table and hands it to
 * openList, which keeps the clause and its arguments so a deletion can list the same records
 * again. Deletion first asks about the administrator, then for confirmation, and then calls the
 * settings' deleteRecord with the current row's key.
 */
#include "stock/stockrecords.h"

#include "data/session.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/placement.h"
#include "common/sql.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace salon;

StockRecordList::StockRecordList(const StockRecordListSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(m_settings.name);
    setWindowTitle(m_settings.caption);

    auto *dates = new QGroupBox(QStringLiteral("日期条件"), this);
    dates->setObjectName(QStringLiteral("GroupBox1"));
    fromDate = makeDateField(dates, "DateTimePicker1", 110);
    toDate = makeDateField(dates, "DateTimePicker2", 110);
    auto *datesLayout = new QHBoxLayout(dates);
    addDateRange(datesLayout, dates, fromDate, toDate);

    periodButton = new QToolButton(this);
    periodButton->setObjectName(QStringLiteral("RzMenuButton1"));
    periodButton->setText(QStringLiteral("查询方式"));
    periodButton->setPopupMode(QToolButton::InstantPopup);
    periodButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    periodButton->setMinimumSize(90, 28);
    periodMenu = new QMenu(periodButton);
    periodMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The five kinds follow the order of periodItems. A missing caption leaves its item blank,
    // because QList::value gives an empty string.
    const PeriodKind kinds[] = {PeriodKind::Today, PeriodKind::ThisMonth, PeriodKind::ThisYear, PeriodKind::Range,
                                PeriodKind::All};
    QList<QAction *> items;
    for (int i = 0; i < 5; ++i) {
        QAction *item = periodMenu->addAction(m_settings.periodItems.value(i));
        item->setObjectName(QStringLiteral("N%1").arg(i + 1));
        const PeriodKind kind = kinds[i];
        connect(item, &QAction::triggered, this, [this, kind] { showPeriod(kind); });
        items << item;
    }
    todayItem = items[0];
    monthItem = items[1];
    yearItem = items[2];
    rangeItem = items[3];
    allItem = items[4];
    periodButton->setMenu(periodMenu);

    // Each button is at least its caption's width plus 30. With autoDefault off, Enter does not
    // press it.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(fontMetrics().horizontalAdvance(caption) + 30);
        b->setMinimumHeight(28);
        return b;
    };
    exportButton = button("BitBtn3", QStringLiteral("导出到EXCEL"));
    deleteButton = button("BitBtn2", m_settings.deleteCaption);
    closeButton = button("BitBtn1", QStringLiteral("退出"));

    auto *list = new QGroupBox(m_settings.listTitle, this);
    list->setObjectName(QStringLiteral("GroupBox2"));
    records = new DataGrid(list);
    records->setObjectName(QStringLiteral("DBGridEh1"));
    records->setColumns(m_settings.columns);
    records->setFitColumns(true);
    for (const auto &[field, text] : m_settings.footerTexts)
        records->setFooterText(field, text);
    for (const QString &field : m_settings.footerSums)
        records->setFooterSum(field);
    records->setToolTip(m_settings.gridHint);
    records->setMinimumSize(360, 200);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(records);

    auto *top = new QHBoxLayout;
    top->addWidget(dates);
    top->addWidget(periodButton, 0, Qt::AlignBottom);
    top->addStretch();
    for (QPushButton *b : {exportButton, deleteButton, closeButton})
        top->addWidget(b, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list, 1);

    connect(exportButton, &QPushButton::clicked, this, &StockRecordList::exportList);
    connect(deleteButton, &QPushButton::clicked, this, &StockRecordList::deleteChosenRecord);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    if (!m_settings.doubleClickExportName.isEmpty())
        connect(records, &DataGrid::doubleClicked, this,
                [this] { ExportGrid(this, records, m_settings.doubleClickExportName, false); });

    // The model is attached here, but rows arrive only when openList fills the dataset at the
    // first showing.
    records->setModel(DM1->dataset(m_settings.dataset));

    int width = 0;
    for (const GridColumn &c : m_settings.columns)
        width += c.width;
    // The width is the columns' declared widths plus 80, unless the layout asks for more. The
    // height is at least 520.
    resize(qMax(width + 80, sizeHint().width()), qMax(520, minimumSizeHint().height()));
    // This is deferred to the first showing, so centring uses the final size. The first list
    // covers all dates, with both date fields on today, ready for a later range.
    onFirstShow(this, [this] {
        centreOnDesktop(this);
        fromDate->setDate(today());
        toDate->setDate(today());
        showPeriod(PeriodKind::All);
    });
}

void StockRecordList::showPeriod(PeriodKind kind)
{
    // The condition's clause follows the table name, while its values travel separately as args.
    const DateCondition c = periodCondition(kind, fromDate->date(), toDate->date());
    openList(m_settings.table + c.where(), c.args);
}

void StockRecordList::openList(const QString &from, const QVariantList &args)
{
    m_from = from;
    m_args = args;
    try {
        openDataset(DM1->dataset(m_settings.dataset), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"), .from = from, .args = args, .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &e) {
        // On failure only a message is shown. m_from and m_args are already stored for the next
        // reopen.
        plainMessage(this, e.text(), MsgIcon::Error);
    }
}

void StockRecordList::deleteChosenRecord()
{
    // The administrator check comes first, so a refused operator never sees the question.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    // With no record listed there is nothing to ask about.
    if (records->currentRow() < 0)
        return;
    const QVariant rowid = records->currentKey();
    if (!ask(this, QStringLiteral("提示"), m_settings.deleteQuestion))
        return;
    try {
        m_settings.deleteRecord(DM1->db(), rowid);
    } catch (const SqlError &e) {
        error(this, e.text());
        openList(m_from, m_args);
        return;
    }
    // Reopening before the message shows the list without the deleted record while the message is
    // still up.
    openList(m_from, m_args);
    info(this, QStringLiteral("删除成功！"));
}

void StockRecordList::exportList()
{
    ExportGrid(this, records, m_settings.exportName, true);
}
