/*
 * A child window that lists card payments, filtered by card number and date range.
 * buildCardJournalWindow creates the filter widgets and lays out the window; it returns them in
 * m_filter, and their pointers are copied into the public fields. Queries go through
 * listCardJournal into the CardPayments dataset, which is the same dataset the grid uses as its
 * model, so results appear in the grid without further wiring. On first show the filter is reset
 * and a query runs once.
 */
#include "frontdesk/shuakajilufrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "frontdesk/cardjournalfields.h"

#include <QLineEdit>
#include <QPushButton>

using namespace salon;

Tshuakajilu::Tshuakajilu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shuakajilu"));

    queryButton = makeButton(this, "BitBtn3", QStringLiteral("查询"), 90);
    exportButton = makeButton(this, "BitBtn4", QStringLiteral("EXCEL"), 90);
    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 90);

    payments = new DataGrid(this);
    payments->setObjectName(QStringLiteral("DBGridEh2"));
    // Fields keep their stored names, and some get a different header: 总金额 is shown as 刷卡金额, 日期 as
    // 刷卡日期, 经手人 as 刷卡经手人.
    payments->setColumns({{QStringLiteral("营业单号"), QString(), 80},
                          {QStringLiteral("会员卡号"), QString(), 100},
                          {QStringLiteral("会员姓名"), QString(), 90},
                          {QStringLiteral("总金额"), QStringLiteral("刷卡金额"), 80},
                          {QStringLiteral("日期"), QStringLiteral("刷卡日期"), 90},
                          {QStringLiteral("时间"), QString(), 80},
                          {QStringLiteral("经手人"), QStringLiteral("刷卡经手人"), 80}});
    payments->setFitColumns(true);
    payments->setFooterText(QStringLiteral("营业单号"), QStringLiteral("合计笔数"));
    payments->setFooterCount(QStringLiteral("会员卡号"));
    // The caption goes under 会员姓名 so that it sits next to the 总金额 sum in the column to its right.
    payments->setFooterText(QStringLiteral("会员姓名"), QStringLiteral("总金额"));
    payments->setFooterSum(QStringLiteral("总金额"));
    payments->setModel(DM1->dataset(Dataset::CardPayments));

    m_filter = buildCardJournalWindow(this, {QStringLiteral("卡号"), false}, payments,
                                      {queryButton, exportButton, exitButton});
    cardEdit = m_filter.card;
    fromDate = m_filter.from;
    toDate = m_filter.to;
    allCardsBox = m_filter.allCards;
    allDatesBox = m_filter.allDates;

    connect(cardEdit, &QLineEdit::returnPressed, this, &Tshuakajilu::runQuery);
    connect(queryButton, &QPushButton::clicked, this, &Tshuakajilu::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &Tshuakajilu::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // The filter is reset before the first query so the initial list uses the default card and
    // date settings.
    onFirstShow(this, [this] {
        m_filter.reset();
        runQuery();
    });
}

void Tshuakajilu::runQuery()
{
    // Uses Dataset::CardPayments, the same dataset the grid was given as its model.
    listCardJournal(this, Dataset::CardPayments, QStringLiteral("会员刷卡记录"), m_filter);
}

// Guarded: an empty list exports nothing.
void Tshuakajilu::exportList()
{
    ExportGrid(this, payments, QStringLiteral("会员刷卡历史记录"), true);
}
