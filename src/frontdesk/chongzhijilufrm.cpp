/*
 * Lists the recharge history of member cards, by card and date range, in a grid, and prints or
 * exports the rows listed. The constructor builds the buttons and a grid over the recharge history
 * dataset, then lets buildCardJournalWindow lay out the card and date fields around them and keeps
 * those fields in m_filter. Querying hands m_filter to listCardJournal, which refills that same
 * dataset. Printing and export read back whatever the grid shows at that moment, so both follow
 * the last query.
 */
#include "frontdesk/chongzhijilufrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/printreceipt.h"
#include "frontdesk/cardjournalfields.h"
#include "frontdesk/recordgrids.h"
#include "reports/chongzhijilureport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace salon;

Tchongzhijilu::Tchongzhijilu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chongzhijilu"));

    queryButton = makeButton(this, "BitBtn1", QStringLiteral("查询"), 90);
    printButton = makeButton(this, "BitBtn4", QStringLiteral("打印"), 90);
    exportButton = makeButton(this, "BitBtn3", QStringLiteral("导出到EXCEL"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);

    auto *listBox = new QGroupBox(QStringLiteral("会员充值历史记录"), this);
    listBox->setObjectName(QStringLiteral("GroupBox2"));
    recharges = new DataGrid(listBox);
    recharges->setObjectName(QStringLiteral("DBGridEh1"));
    showRechargeColumns(recharges);
    recharges->setModel(DM1->dataset(Dataset::RechargeHistory));
    auto *list = new QVBoxLayout(listBox);
    list->addWidget(recharges);

    // The card field takes the title 会员卡号; the public field pointers below are copied out of
    // m_filter, so they and m_filter name the same widgets.
    m_filter = buildCardJournalWindow(this, {QStringLiteral("会员卡号"), true}, listBox,
                                      {queryButton, printButton, exportButton, exitButton});
    cardEdit = m_filter.card;
    fromDate = m_filter.from;
    toDate = m_filter.to;
    allCardsBox = m_filter.allCards;
    allDatesBox = m_filter.allDates;

    connect(queryButton, &QPushButton::clicked, this, &Tchongzhijilu::runQuery);
    connect(printButton, &QPushButton::clicked, this, &Tchongzhijilu::printList);
    connect(exportButton, &QPushButton::clicked, this, &Tchongzhijilu::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // On the first show the filter fields go back to their defaults and one query runs, so the
    // window opens with a list already read.
    onFirstShow(this, [this] {
        m_filter.reset();
        runQuery();
    });
}

void Tchongzhijilu::runQuery()
{
    // The title and the current filter fields go to the shared card-journal lister together with
    // the dataset the grid shows.
    listCardJournal(this, Dataset::RechargeHistory, QStringLiteral("充值记录"), m_filter);
}

// The A4 report of the rows the last query listed, in the order shown.
void Tchongzhijilu::printList()
{
    QList<RechargeHistoryRow> rows;
    // Walks the rows in view order and maps each one to its model row, so a sorted grid prints
    // sorted; the two amounts are taken as numbers and every other field as grid text.
    for (int v = 0; v < recharges->rowCount(); ++v) {
        const int r = recharges->modelRow(v);
        auto text = [&](const char *field) { return gridText(recharges->value(r, QString::fromUtf8(field))); };
        rows << RechargeHistoryRow{text("会员卡号"),
                                   text("姓名"),
                                   recharges->value(r, QStringLiteral("充值金额")).toDouble(),
                                   recharges->value(r, QStringLiteral("实收金额")).toDouble(),
                                   text("日期"),
                                   text("时间"),
                                   text("经手人")};
    }
    // The report is built from the collected rows and previewed.
    previewOnce(this, buildRechargeHistory(rows));
}

void Tchongzhijilu::exportList()
{
    // The export takes the grid as it stands, under the list's own title.
    ExportGrid(this, recharges, QStringLiteral("会员充值历史记录"), false);
}
