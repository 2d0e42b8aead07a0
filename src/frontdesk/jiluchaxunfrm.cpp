/*
 * The front-desk business-line query window. It filters 营业记录 by date range, by one column equal to
 * a value, by customer kind and by payment state, and lists the results with count and sum
 * footers. A ValueList fills the value box with the chosen column's distinct values, read in the
 * background. The first read waits for the list footer, and runQuery waits for the values when the
 * box is untouched. Each query's from clause and arguments are kept, so deleting a line can rerun
 * the same query. Deletion needs administrator rights and a confirmation.
 */
#include "frontdesk/jiluchaxunfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/periodfilter.h"
#include "common/sql.h"
#include "common/valuelist.h"
#include "frontdesk/businesslines.h"
#include "members/cards.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

using namespace salon;

namespace {

// The index of 营业单号 in filterColumns (0 服务项目, 1 付款方式, 2 付款情况, 3 业务员, 4 营业单号); runQuery parses that
// column's value as a number.
constexpr int kBillNoColumn = 4;

bool isCardColumn(const QString &column)
{
    // Values compared against these two columns are passed through cardText first.
    return column == QStringLiteral("会员卡号") || column == QStringLiteral("补收款付款卡号");
}

// A radio group of three choices side by side.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &choices,
                      QList<QRadioButton *> &buttons)
{
    // Buttons are appended in the order of choices, so callers take them by index 0, 1 and 2; none
    // is checked here.
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    auto *l = new QHBoxLayout(g);
    for (const QString &c : choices) {
        auto *b = new QRadioButton(c, g);
        l->addWidget(b);
        buttons << b;
    }
    return g;
}

} // namespace

const QStringList &Tjiluchaxun::filterColumns()
{
    // Built once, on the first call. This order sets the combo box's order and what kBillNoColumn
    // points at, and these names are put into SQL text by readColumnValues and runQuery.
    static const QStringList c{QStringLiteral("服务项目"),       QStringLiteral("付款方式"),
                               QStringLiteral("付款情况"),       QStringLiteral("业务员"),
                               QStringLiteral("营业单号"),       QStringLiteral("会员卡号"),
                               QStringLiteral("顾客姓名"),       QStringLiteral("联系电话"),
                               QStringLiteral("补收款付款方式"), QStringLiteral("补收款付款卡号"),
                               QStringLiteral("补收款付款姓名")};
    return c;
}

Tjiluchaxun::Tjiluchaxun(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("jiluchaxun"));

    auto *datesGroup = new QGroupBox(QStringLiteral("日期条件"), this);
    fromDate = makeDateField(datesGroup, "DateTimePicker1", 120);
    toDate = makeDateField(datesGroup, "DateTimePicker2", 120);
    allDatesBox = new QCheckBox(QStringLiteral("查询全部日期"), datesGroup);
    allDatesBox->setObjectName(QStringLiteral("CheckBox1"));
    auto *datesLayout = new QGridLayout(datesGroup);
    datesLayout->addWidget(new QLabel(QStringLiteral("从"), datesGroup), 0, 0);
    datesLayout->addWidget(fromDate, 0, 1);
    datesLayout->addWidget(new QLabel(QStringLiteral("到"), datesGroup), 1, 0);
    datesLayout->addWidget(toDate, 1, 1);
    datesLayout->addWidget(allDatesBox, 2, 0, 1, 2);

    auto *otherGroup = new QGroupBox(QStringLiteral("其他条件"), this);
    columnBox = new QComboBox(otherGroup);
    columnBox->setObjectName(QStringLiteral("ComboBox1"));
    columnBox->setMinimumWidth(120);
    auto *equals = new QLabel(QStringLiteral("="), otherGroup);
    equals->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    valueBox = new DropDownBox(otherGroup);
    valueBox->setObjectName(QStringLiteral("ComboBox2"));
    valueBox->setMinimumWidth(140);
    // The column's values are read off the window's thread when it is chosen, not at every drop-down.
    m_values = new ValueList(this);
    valueBox->setModel(m_values);
    allColumnsBox = new QCheckBox(QStringLiteral("显示全部其他条件"), otherGroup);
    allColumnsBox->setObjectName(QStringLiteral("CheckBox2"));
    auto *otherLayout = new QGridLayout(otherGroup);
    otherLayout->addWidget(columnBox, 0, 0);
    otherLayout->addWidget(equals, 0, 1);
    otherLayout->addWidget(valueBox, 0, 2);
    otherLayout->addWidget(allColumnsBox, 1, 0, 1, 3);

    QList<QRadioButton *> customers, states;
    QGroupBox *customerGroup = radioGroup(this, "RadioGroup1", QStringLiteral("付款方式"),
                                          {QStringLiteral("散客"), QStringLiteral("会员"), QStringLiteral("显示全部")},
                                          customers);
    walkInChoice = customers[0];
    memberChoice = customers[1];
    allCustomersChoice = customers[2];
    QGroupBox *stateGroup = radioGroup(this, "RadioGroup2", QStringLiteral("欠款情况"),
                                       {QStringLiteral("已付款"), QStringLiteral("未付款"), QStringLiteral("显示全部")},
                                       states);
    paidChoice = states[0];
    unpaidChoice = states[1];
    allStatesChoice = states[2];
    auto *radios = new QVBoxLayout;
    radios->addWidget(customerGroup);
    radios->addWidget(stateGroup);

    queryButton = makeButton(this, "BitBtn4", QStringLiteral("查询"), 110);
    exportButton = makeButton(this, "BitBtn2", QStringLiteral("导出到EXCEL"), 110);
    deleteButton = makeButton(this, "BitBtn3", QStringLiteral("删除营业记录"), 110);
    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 110);
    // One column, so the conditions and the buttons fit a 1024-pixel screen side by side.
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *b : {queryButton, exportButton, deleteButton, exitButton})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addWidget(datesGroup);
    top->addWidget(otherGroup);
    top->addLayout(radios);
    top->addLayout(buttons);
    top->addStretch();

    auto *listGroup = new QGroupBox(QStringLiteral("前台营业记录列表"), this);
    businessLines = new DataGrid(listGroup);
    businessLines->setObjectName(QStringLiteral("DBGridEh1"));
    businessLines->setToolTip(QStringLiteral("双击表格可导出到EXCEL"));
    // Each pair is a field name and its column width in pixels; the grid titles are left empty.
    const QList<QPair<const char *, int>> columns{
        {"营业单号", 70}, {"会员卡号", 90},     {"顾客姓名", 80},     {"联系电话", 100},      {"服务项目", 100},
        {"价格", 60},     {"数量", 50},         {"折扣", 50},         {"总金额", 70},         {"折后金额", 70},
        {"增加积分", 70}, {"付款情况", 70},     {"付款方式", 70},     {"业务员", 70},         {"日期", 90},
        {"时间", 70},     {"经手人", 60},       {"备注", 80},         {"补收款日期", 90},     {"补收款时间", 80},
        {"补收款付款方式", 100}, {"补收款付款卡号", 100}, {"补收款付款姓名", 100}, {"补收款经手人", 90}};
    QList<GridColumn> gridColumns;
    for (const auto &[field, width] : columns)
        gridColumns << GridColumn{QString::fromUtf8(field), QString(), width};
    businessLines->setColumns(gridColumns);
    // The footer shows a row count under 会员卡号, labelled in the 营业单号 column, and sums of 数量, 总金额,
    // 折后金额 and 增加积分, labelled in the 价格 column.
    businessLines->setFooterText(QStringLiteral("营业单号"), QStringLiteral("合计笔数"));
    businessLines->setFooterCount(QStringLiteral("会员卡号"));
    businessLines->setFooterText(QStringLiteral("价格"), QStringLiteral("合计"));
    for (const char *sum : {"数量", "总金额", "折后金额", "增加积分"})
        businessLines->setFooterSum(QString::fromUtf8(sum));
    businessLines->setModel(DM1->dataset(Dataset::BusinessLines));
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(businessLines);

    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(listGroup, 1);

    // activated fires only on the operator's choice, so the fill in openWindow does not start a
    // read.
    connect(columnBox, &QComboBox::activated, this, &Tjiluchaxun::chooseColumn);
    connect(queryButton, &QPushButton::clicked, this, &Tjiluchaxun::runQuery);
    connect(exportButton, &QPushButton::clicked, this, &Tjiluchaxun::exportList);
    connect(deleteButton, &QPushButton::clicked, this, &Tjiluchaxun::deleteLine);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // A double click on the list does the same as the export button.
    connect(businessLines, &DataGrid::doubleClicked, exportButton, &QPushButton::click);
    onFirstShow(this, [this] { openWindow(); });
}

void Tjiluchaxun::openWindow()
{
    // Sets the defaults: today in both dates, the first column, and every all box and all choice
    // on, so the first list is unfiltered.
    fromDate->setDate(today());
    toDate->setDate(today());
    columnBox->clear();
    columnBox->addItems(filterColumns());
    columnBox->setCurrentIndex(0);
    allDatesBox->setChecked(true);
    allColumnsBox->setChecked(true);
    allCustomersChoice->setChecked(true);
    allStatesChoice->setChecked(true);
    runQuery();
    // The first column's values follow the list and its footer: a distinct over every line of a
    // long history is read off the window's thread, and the first value is taken when it comes.
    if (!businessLines->isFooterPending()) {
        readColumnValues();
        return;
    }
    // The connection is held in a shared pointer that the lambda captures, so the lambda can
    // disconnect itself after the first footerUpdated.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(businessLines, &DataGrid::footerUpdated, this, [this, once] {
        disconnect(*once);
        // The read is skipped when chooseColumn has already filled the values or is still reading
        // them.
        if (m_values->rowCount() == 0 && !m_values->isReading())
            readColumnValues();
    });
}

// The chosen column's distinct values into the value list, the first one into the box unless
// something has been typed there meanwhile.
void Tjiluchaxun::readColumnValues()
{
    // Clearing first lets the callback see an empty box and put the first value in; text typed
    // before the values arrive is kept.
    valueBox->setEditText(QString());
    const int i = columnBox->currentIndex();
    // An index out of range, such as -1 on an empty box, empties the value list and reads nothing.
    if (i < 0 || i >= filterColumns().size()) {
        m_values->clear();
        return;
    }
    const QString column = filterColumns()[i];
    // Only a name from filterColumns goes into the statement. NULLs are left out, so the list
    // holds distinct non-null values in ascending order.
    m_values->read(DM1->db(), QStringLiteral("select distinct %1 from 营业记录 where %1 is not null order by 1").arg(column),
                   [this] {
                       if (valueBox->currentText().isEmpty() && valueBox->count() > 0)
                           valueBox->setCurrentIndex(0);
                   });
}

void Tjiluchaxun::chooseColumn()
{
    readColumnValues();
    // The operator waits for the values of the column just chosen, the window repainting.
    m_values->waitUntilRead();
}

void Tjiluchaxun::runQuery()
{
    QStringList conditions;
    QVariantList args;
    if (!allColumnsBox->isChecked()) {
        // An untouched value box takes the column's first value, still coming at first.
        if (valueBox->currentText().isEmpty()) {
            // A read starts only when none has run and none is running. The wait then lets the
            // callback fill the box before its text is read below.
            if (m_values->rowCount() == 0 && !m_values->isReading())
                readColumnValues();
            m_values->waitUntilRead();
        }
        const int i = columnBox->currentIndex();
        // No valid column means no query at all, not an unfiltered one.
        if (i < 0 || i >= filterColumns().size())
            return;
        const QString column = filterColumns()[i];
        const QString typed = valueBox->currentText();
        if (i == kBillNoColumn) {
            bool ok = false;
            // For example, " 1203 " becomes 1203, while "12a" shows the not-a-number message, puts
            // focus on the box and runs no query.
            const qlonglong billNo = typed.trimmed().toLongLong(&ok);
            if (!ok) {
                salon::error(this, notANumberMessage(typed));
                valueBox->setFocus();
                return;
            }
            args << billNo;
        } else {
            args << (isCardColumn(column) ? cardText(typed) : typed);
        }
        conditions << column + QStringLiteral(" = ?");
    }
    // With 查询全部日期 ticked the period is All. Any condition the helper returns is added together
    // with its own arguments, in order.
    const DateCondition dates =
        periodCondition(allDatesBox->isChecked() ? PeriodKind::All : PeriodKind::Range, fromDate->date(), toDate->date());
    if (!dates.isEmpty()) {
        conditions << dates.sql;
        args += dates.args;
    }
    // Each radio group adds a clause only when its 显示全部 is not chosen.
    if (!allCustomersChoice->isChecked()) {
        conditions << QStringLiteral("付款方式 = ?");
        args << (walkInChoice->isChecked() ? QStringLiteral("散客") : QStringLiteral("会员"));
    }
    if (!allStatesChoice->isChecked()) {
        conditions << QStringLiteral("付款情况 = ?");
        args << (paidChoice->isChecked() ? QStringLiteral("已付款") : QStringLiteral("未付款"));
    }
    QString from = QStringLiteral("营业记录");
    // Each condition is bracketed, and they are joined with and. For example, a card and 未付款 give
    // 营业记录 where (会员卡号 = ?) and (付款情况 = ?), with the arguments in the same order.
    if (!conditions.isEmpty())
        from += QStringLiteral(" where (") + conditions.join(QStringLiteral(") and (")) + QLatin1Char(')');
    openList(from, args);
}

void Tjiluchaxun::openList(const QString &from, const QVariantList &args)
{
    // Stored before the open, so deleteLine can repeat the last query even if this open fails.
    m_lastFrom = from;
    m_lastArgs = args;
    try {
        // rowid comes with every column, and the lines are ordered by date, then by rowid.
        openDataset(DM1->dataset(Dataset::BusinessLines), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"), .from = from, .args = args, .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
    }
}

void Tjiluchaxun::exportList()
{
    ExportGrid(this, businessLines, QStringLiteral("营业记录查询"), false);
}

void Tjiluchaxun::deleteLine()
{
    // Rights are checked before the confirmation, so an operator without them is never asked.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实删除前台营业历史记录？该操作不可恢复！")))
        return;
    // The key of the current row; with no current row the key is invalid or null, and nothing is
    // deleted.
    const QVariant key = businessLines->currentKey();
    if (!key.isValid() || key.isNull())
        return;
    try {
        // On failure the error is shown and the list is left as it was.
        deleteBusinessLine(DM1->db(), key.toLongLong(), salon::currentOperatorNo());
    } catch (const SqlError &e) {
        salon::error(this, e.text());
        return;
    }
    // The list follows without the removed line; the operator's place in it is kept.
    openList(m_lastFrom, m_lastArgs);
    // The message tells the operator that a paid line's money has gone back to the card or out of
    // the receipts, and that an unpaid line is simply removed.
    info(this, QStringLiteral("前台营业记录删除成功！如果付款情况是：“已付款”，那么会员的钱已经回到会员卡里，散客的钱已经从收款记录里扣除！"
                              "如果付款情况是：“未付款”，那么直接把营业记录删除！"));
}
