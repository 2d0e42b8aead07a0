#include "frontdesk/chongzhijilufrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/printreceipt.h"
#include "frontdesk/cardjournalfields.h"
#include "frontdesk/recordgrids.h"
#include "reports/chongzhijilureport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace salon;

Tchongzhijilu::Tchongzhijilu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chongzhijilu"));

    auto *filterBox = new QGroupBox(QStringLiteral("查询条件"), this);
    filterBox->setObjectName(QStringLiteral("GroupBox1"));
    cardEdit = new QLineEdit(filterBox);
    cardEdit->setObjectName(QStringLiteral("Edit1"));
    cardEdit->setMinimumWidth(130);
    fromDate = makeDateField(filterBox, "DateTimePicker1", 110);
    toDate = makeDateField(filterBox, "DateTimePicker2", 110);
    allCardsBox = new QCheckBox(QStringLiteral("显示全部会员"), filterBox);
    allCardsBox->setObjectName(QStringLiteral("CheckBox1"));
    allDatesBox = new QCheckBox(QStringLiteral("显示全部日期"), filterBox);
    allDatesBox->setObjectName(QStringLiteral("CheckBox2"));
    auto *filter = new QHBoxLayout(filterBox);
    filter->addWidget(new QLabel(QStringLiteral("会员卡号"), filterBox));
    filter->addWidget(cardEdit);
    filter->addWidget(allCardsBox);
    filter->addSpacing(16);
    addDateRange(filter, filterBox, fromDate, toDate);
    filter->addWidget(allDatesBox);
    filter->addStretch();

    queryButton = makeButton(this, "BitBtn1", QStringLiteral("查询"), 90);
    printButton = makeButton(this, "BitBtn4", QStringLiteral("打印"), 90);
    exportButton = makeButton(this, "BitBtn3", QStringLiteral("导出到EXCEL"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);
    auto *buttons = centredButtonRow({queryButton, printButton, exportButton, exitButton});

    auto *listBox = new QGroupBox(QStringLiteral("会员充值历史记录"), this);
    listBox->setObjectName(QStringLiteral("GroupBox2"));
    recharges = new DataGrid(listBox);
    recharges->setObjectName(QStringLiteral("DBGridEh1"));
    showRechargeColumns(recharges);
    recharges->setModel(DM1->dataset(Dataset::RechargeHistory));
    auto *list = new QVBoxLayout(listBox);
    list->addWidget(recharges);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox);
    layout->addWidget(listBox, 1);
    layout->addLayout(buttons);

    m_filter = {cardEdit, allCardsBox, fromDate, toDate, allDatesBox};
    m_filter.connectCardTyping(this);
    connect(queryButton, &QPushButton::clicked, this, &Tchongzhijilu::runQuery);
    connect(printButton, &QPushButton::clicked, this, &Tchongzhijilu::printList);
    connect(exportButton, &QPushButton::clicked, this, &Tchongzhijilu::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
}

void Tchongzhijilu::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    m_filter.reset();
    runQuery();
}

void Tchongzhijilu::runQuery()
{
    listCardJournal(this, Dataset::RechargeHistory, QStringLiteral("充值记录"), m_filter);
}

// The A4 report of the rows the last query listed, in the order shown.
void Tchongzhijilu::printList()
{
    QList<RechargeHistoryRow> rows;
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
    previewOnce(this, buildRechargeHistory(rows));
}

void Tchongzhijilu::exportList()
{
    ExportGrid(this, recharges, QStringLiteral("会员充值历史记录"), false);
}
