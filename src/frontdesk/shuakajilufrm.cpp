#include "frontdesk/shuakajilufrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "frontdesk/cardjournalfields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace salon;

Tshuakajilu::Tshuakajilu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shuakajilu"));

    auto *filterBox = new QGroupBox(QStringLiteral("查询条件"), this);
    filterBox->setObjectName(QStringLiteral("GroupBox1"));
    fromDate = makeDateField(filterBox, "DateTimePicker1", 110);
    toDate = makeDateField(filterBox, "DateTimePicker2", 110);
    allDatesBox = new QCheckBox(QStringLiteral("显示全部日期"), filterBox);
    allDatesBox->setObjectName(QStringLiteral("CheckBox2"));
    cardEdit = new QLineEdit(filterBox);
    cardEdit->setObjectName(QStringLiteral("Edit1"));
    cardEdit->setMinimumWidth(130);
    allCardsBox = new QCheckBox(QStringLiteral("显示全部会员"), filterBox);
    allCardsBox->setObjectName(QStringLiteral("CheckBox1"));
    auto *filter = new QHBoxLayout(filterBox);
    addDateRange(filter, filterBox, fromDate, toDate);
    filter->addWidget(allDatesBox);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("卡号"), filterBox));
    filter->addWidget(cardEdit);
    filter->addWidget(allCardsBox);
    filter->addStretch();

    queryButton = makeButton(this, "BitBtn3", QStringLiteral("查询"), 90);
    exportButton = makeButton(this, "BitBtn4", QStringLiteral("EXCEL"), 90);
    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 90);
    auto *buttons = centredButtonRow({queryButton, exportButton, exitButton});

    payments = new DataGrid(this);
    payments->setObjectName(QStringLiteral("DBGridEh2"));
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
    payments->setFooterText(QStringLiteral("会员姓名"), QStringLiteral("总金额"));
    payments->setFooterSum(QStringLiteral("总金额"));
    payments->setModel(DM1->dataset(Dataset::CardPayments));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox);
    layout->addWidget(payments, 1);
    layout->addLayout(buttons);

    m_filter = {cardEdit, allCardsBox, fromDate, toDate, allDatesBox};
    m_filter.connectCardTyping(this);
    connect(cardEdit, &QLineEdit::returnPressed, this, &Tshuakajilu::runQuery);
    connect(queryButton, &QPushButton::clicked, this, &Tshuakajilu::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &Tshuakajilu::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
}

void Tshuakajilu::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    m_filter.reset();
    runQuery();
}

void Tshuakajilu::runQuery()
{
    listCardJournal(this, Dataset::CardPayments, QStringLiteral("会员刷卡记录"), m_filter);
}

// Guarded: an empty list exports nothing.
void Tshuakajilu::exportList()
{
    ExportGrid(this, payments, QStringLiteral("会员刷卡历史记录"), true);
}
