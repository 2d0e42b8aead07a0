/*
 * A modal dialog that lists 流水记录 rows in the shared PointsHistory dataset, with a count and a
 * points sum in the grid footer. There are two conditions: a date range, and one chosen field
 * containing some text. An "all" box switches off each of them. Every show centres the dialog,
 * resets the conditions to both "all" boxes checked and searches, so the list opens with the whole
 * journal. searchJournal joins the active conditions with "and". It binds the text and dates as
 * arguments and shows a database error in a message instead of throwing it.
 */
#include "members/xiangxijilufrm.h"

#include "data/dm1frm.h"
#include "common/dates.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/periodfilter.h"
#include "common/placement.h"
#include "common/sql.h"
#include "members/memberfields.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace salon;

Txiangxijilu *xiangxijilu = nullptr;

namespace {

// The columns the filter may look in; a typed name must be one of them.
const QStringList kFields = {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("增减原因"),
                             QStringLiteral("备注")};

// rowid is fetched but no grid column shows it; it breaks ties in the order of rows sharing a
// date.
const QString kColumns = QStringLiteral("rowid, 会员卡号, 会员姓名, 电话, 增减积分, 增减原因, 备注, 日期, 时间, 经手人");

const QList<GridColumn> kJournalColumns = {{QStringLiteral("会员卡号"), QString(), 110},
                                           {QStringLiteral("会员姓名"), QString(), 80},
                                           {QStringLiteral("电话"), QString(), 120},
                                           {QStringLiteral("增减积分"), QString(), 65},
                                           {QStringLiteral("增减原因"), QString(), 100},
                                           {QStringLiteral("备注"), QString(), 220},
                                           {QStringLiteral("日期"), QString(), 90},
                                           {QStringLiteral("时间"), QString(), 90},
                                           {QStringLiteral("经手人"), QString(), 90}};

} // namespace

Txiangxijilu::Txiangxijilu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiangxijilu"));
    setWindowTitle(QStringLiteral("会员积分兑换历史记录"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // buildConditions creates the buttons, so the connects below must come after it.
    layout->addLayout(buildConditions());
    layout->addWidget(buildJournalList(), 1);
    connect(searchButton, &QPushButton::clicked, this, &Txiangxijilu::searchJournal);
    connect(exportButton, &QPushButton::clicked, this, &Txiangxijilu::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // A dialog's own first sizing stops at two thirds of the screen, short of the columns.
    onFirstShow(this, [this] { resize(sizeHint()); });
}

// Each "all" box stands in the group it switches off, which keeps the row within a 1024-wide screen.
QLayout *Txiangxijilu::buildConditions()
{
    auto *dateBox = new QGroupBox(QStringLiteral("日期条件"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox1"));
    fromDate = makeDateField(dateBox, "DateTimePicker1", 120);
    toDate = makeDateField(dateBox, "DateTimePicker2", 120);
    allDatesBox = new QCheckBox(QStringLiteral("查询全部日期"), dateBox);
    allDatesBox->setObjectName(QStringLiteral("CheckBox1"));
    auto *dateRow = new QHBoxLayout;
    addDateRange(dateRow, dateBox, fromDate, toDate);
    auto *dateLayout = new QVBoxLayout(dateBox);
    dateLayout->addLayout(dateRow);
    dateLayout->addWidget(allDatesBox);

    auto *otherBox = new QGroupBox(QStringLiteral("其他条件"), this);
    otherBox->setObjectName(QStringLiteral("GroupBox2"));
    // Editable, so a field name can also be typed; searchJournal refuses any name outside kFields.
    fieldBox = new QComboBox(otherBox);
    fieldBox->setObjectName(QStringLiteral("ComboBox1"));
    fieldBox->setEditable(true);
    fieldBox->setMinimumWidth(100);
    filterEdit = new QLineEdit(otherBox);
    filterEdit->setObjectName(QStringLiteral("Edit1"));
    filterEdit->setMinimumWidth(140);
    allFieldsBox = new QCheckBox(QStringLiteral("查询全部其他条件"), otherBox);
    allFieldsBox->setObjectName(QStringLiteral("CheckBox2"));
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(fieldBox);
    otherRow->addWidget(new QLabel(QStringLiteral("包含"), otherBox));
    otherRow->addWidget(filterEdit);
    auto *otherLayout = new QVBoxLayout(otherBox);
    otherLayout->addLayout(otherRow);
    otherLayout->addWidget(allFieldsBox);

    searchButton = makeButton(this, "BitBtn2", QStringLiteral("开始查询"), 80);
    exportButton = makeButton(this, "BitBtn6", QStringLiteral("EXCEL"), 80);
    exitButton = makeButton(this, "BitBtn3", QStringLiteral("退出"), 80);

    auto *top = new QHBoxLayout;
    top->addWidget(dateBox);
    top->addWidget(otherBox);
    top->addStretch();
    top->addWidget(searchButton, 0, Qt::AlignBottom);
    top->addWidget(exportButton, 0, Qt::AlignBottom);
    top->addWidget(exitButton, 0, Qt::AlignBottom);
    return top;
}

QWidget *Txiangxijilu::buildJournalList()
{
    journalList = new DataGrid(this);
    journalList->setObjectName(QStringLiteral("DBGridEh1"));
    journalList->setColumns(kJournalColumns);
    // The footer shows a count under 会员姓名 and the sum of 增减积分, each labelled in the column to its
    // left.
    journalList->setFooterText(QStringLiteral("会员卡号"), QStringLiteral("合计次数"));
    journalList->setFooterCount(QStringLiteral("会员姓名"));
    journalList->setFooterText(QStringLiteral("电话"), QStringLiteral("合计积分"));
    journalList->setFooterSum(QStringLiteral("增减积分"));
    journalList->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The grid scrolls sideways rather than widen the dialog past a small screen.
    journalList->setMinimumSize(600, 240);
    // The grid shows the shared PointsHistory dataset, which searchJournal reopens.
    journalList->setModel(DM1->dataset(Dataset::PointsHistory));
    return journalList;
}

// The hint is widened to fit the journal columns, which the resize at first show relies on.
QSize Txiangxijilu::sizeHint() const { return listWindowHint(this, QDialog::sizeHint(), kJournalColumns); }

void Txiangxijilu::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    // Conditions are reset on every show, not only the first, so a reopened dialog forgets the
    // last search.
    resetConditions();
    searchJournal();
}

void Txiangxijilu::resetConditions()
{
    fieldBox->clear();
    fieldBox->addItems(kFields);
    // Index 1 selects 会员姓名 as the field offered first.
    fieldBox->setCurrentIndex(1);
    filterEdit->clear();
    fromDate->setDate(today());
    toDate->setDate(today());
    // With both boxes checked, the search that follows uses no conditions and lists every journal
    // row.
    allDatesBox->setChecked(true);
    allFieldsBox->setChecked(true);
}

void Txiangxijilu::searchJournal()
{
    auto journal = DM1->dataset(Dataset::PointsHistory);
    QStringList conditions;
    QVariantList args;
    if (!allFieldsBox->isChecked()) {
        const QString field = fieldBox->currentText().trimmed();
        // The field name is placed in the statement, so only the offered columns may get there;
        // the text itself is bound.
        if (!kFields.contains(field)) {
            error(this, QStringLiteral("“%1”不是可查询的字段，请从列表中选择！").arg(field));
            fieldBox->setFocus();
            return;
        }
        // With field 备注 and text "生日", this adds "备注 like ?" with argument "%生日%".
        conditions << field + QStringLiteral(" like ?");
        args << QStringLiteral("%") + filterEdit->text() + QStringLiteral("%");
    }
    if (!allDatesBox->isChecked()) {
        const DateCondition dates = periodCondition(PeriodKind::Range, fromDate->date(), toDate->date());
        conditions << dates.sql;
        // The date arguments are appended in the same order as their SQL, so the placeholders stay
        // matched to the values.
        args << dates.args;
    }
    QString from = QStringLiteral("流水记录");
    if (!conditions.isEmpty())
        from += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    try {
        openDataset(journal, DM1->db(),
                    {.columns = kColumns, .from = from, .args = args, .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &ex) {
        // A failing query is reported and the dialog stays open.
        plainMessage(this, ex.text(), MsgIcon::Error);
    }
}

void Txiangxijilu::exportList()
{
    ExportGrid(this, journalList, QStringLiteral("会员积分增减历史记录"), false);
}
