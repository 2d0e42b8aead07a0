/*
 * A dialog that lists unpaid lines of 营业记录 and settles the ticked ones in cash or from a member
 * card. A non-spontaneous show resets the window and runs a search. A search fills the list with
 * every line ticked, and ticking recomputes the total. 补收欠款 freezes that total into m_shownAmount
 * and opens the payment panel. 保存 checks the card and then the ticked total against m_shownAmount
 * again before settleDebts runs. After a successful save it opens the cash drawer for cash and
 * offers to print a voucher. m_filling stops bulk changes to the list from recomputing the total
 * line by line.
 */
#include "frontdesk/qiankuanjiezhangfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/cashdrawer.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/periodfilter.h"
#include "common/placement.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "frontdesk/debts.h"
#include "members/cardpasswords.h"
#include "members/cards.h"
#include "reports/qiankuanjiezhangreceipt.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace salon;

namespace {

// The columns a search may compare, as offered; the last is a number.
const QStringList kSearchColumns{QStringLiteral("会员卡号"), QStringLiteral("顾客姓名"), QStringLiteral("联系电话"),
                                 QStringLiteral("营业单号")};
// Index of 营业单号 in kSearchColumns; a value searched in that column must parse as an integer.
constexpr int kBillNoColumn = 3;

// What the payment panel shows of the card's member; the password is checked on its own.
const QString kCardHolderQuery = QStringLiteral("select 会员姓名, 联系电话, 卡内金额 from 会员信息 where 会员卡号=?");

// Indices into listColumns(): id, 营业单号, 折后金额 (the amount settled) and 付款情况. They must follow that
// list's order.
enum ListColumn { IdColumn = 0, BillNoColumn = 1, AmountColumn = 10, StateColumn = 11 };

// The list's columns at their least; a column widens to what it holds, up to kWidestColumn.
const QList<int> kColumnWidths{80, 70, 90, 80, 100, 100, 60, 50, 50, 70, 70, 70, 70, 70, 90, 70, 60, 80};
constexpr int kWidestColumn = 300;

} // namespace

const QStringList &Tqiankuanjiezhang::listColumns()
{
    // These names are also the SELECT column list, so their order fixes the q.value(c) indices,
    // the header order and the ListColumn indices. id must stay first.
    static const QStringList c{
        QStringLiteral("id"),       QStringLiteral("营业单号"), QStringLiteral("会员卡号"), QStringLiteral("顾客姓名"),
        QStringLiteral("联系电话"), QStringLiteral("服务项目"), QStringLiteral("价格"),     QStringLiteral("数量"),
        QStringLiteral("折扣"),     QStringLiteral("总金额"),   QStringLiteral("折后金额"), QStringLiteral("付款情况"),
        QStringLiteral("付款方式"), QStringLiteral("业务员"),   QStringLiteral("日期"),     QStringLiteral("时间"),
        QStringLiteral("经手人"),   QStringLiteral("备注")};
    return c;
}

Tqiankuanjiezhang::Tqiankuanjiezhang(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qiankuanjiezhang"));
    setWindowTitle(QStringLiteral("欠款结账"));

    auto *main = new QVBoxLayout(this);
    main->addLayout(buildSearchArea());
    main->addWidget(buildDebtList(), 1);
    main->addWidget(buildPaymentPanel());
    // The wish on a wide screen; the placement brings it inside a smaller one.
    resize(1120, 700);
    // Runs last, because the connections use widgets that the three builders create.
    connectActions();
}

// The dates, the column condition, the two "show all" boxes and the search buttons.
QLayout *Tqiankuanjiezhang::buildSearchArea()
{
    auto *datesGroup = new QGroupBox(QStringLiteral("欠款日期"), this);
    debtFromDate = makeDateField(datesGroup, "DateTimePicker2", 120);
    debtToDate = makeDateField(datesGroup, "DateTimePicker3", 120);
    auto *datesLayout = new QGridLayout(datesGroup);
    datesLayout->addWidget(new QLabel(QStringLiteral("从"), datesGroup), 0, 0);
    datesLayout->addWidget(debtFromDate, 0, 1);
    datesLayout->addWidget(new QLabel(QStringLiteral("到"), datesGroup), 1, 0);
    datesLayout->addWidget(debtToDate, 1, 1);

    auto *otherGroup = new QGroupBox(QStringLiteral("其他条件"), this);
    searchColumnBox = new QComboBox(otherGroup);
    searchColumnBox->setObjectName(QStringLiteral("ComboBox1"));
    searchColumnBox->setMinimumWidth(100);
    auto *equals = new QLabel(QStringLiteral("="), otherGroup);
    equals->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    searchValueEdit = makeLineEdit(otherGroup, "Edit8");
    searchValueEdit->setMinimumWidth(120);
    auto *otherLayout = new QHBoxLayout(otherGroup);
    otherLayout->addWidget(searchColumnBox);
    otherLayout->addWidget(equals);
    otherLayout->addWidget(searchValueEdit, 1);

    allDatesBox = new QCheckBox(QStringLiteral("显示全部欠款日期"), this);
    allDatesBox->setObjectName(QStringLiteral("CheckBox2"));
    allColumnsBox = new QCheckBox(QStringLiteral("显示全部其他条件"), this);
    allColumnsBox->setObjectName(QStringLiteral("CheckBox3"));
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(allDatesBox);
    boxes->addWidget(allColumnsBox);

    searchButton = makeButton(this, "BitBtn2", QStringLiteral("检索欠款信息"), 100);
    settleButton = makeButton(this, "BitBtn4", QStringLiteral("补收欠款"), 100);
    exitButton = makeButton(this, "BitBtn3", QStringLiteral("退出"), 100);
    auto *searchButtons = new QGridLayout;
    searchButtons->addWidget(searchButton, 0, 0);
    searchButtons->addWidget(settleButton, 0, 1);
    searchButtons->addWidget(exitButton, 1, 1);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(datesGroup);
    searchRow->addWidget(otherGroup, 1);
    searchRow->addLayout(boxes);
    searchRow->addLayout(searchButtons);
    return searchRow;
}

// The list of unpaid lines with its tick-all box, the settlement date and the total.
QWidget *Tqiankuanjiezhang::buildDebtList()
{
    auto *listGroup = new QGroupBox(QStringLiteral("欠款列表"), this);
    tickAllBox = new QCheckBox(listGroup);
    tickAllBox->setObjectName(QStringLiteral("CheckBox1"));
    tickAllBox->setToolTip(QStringLiteral("全选/反选"));
    settlementDate = makeDateField(listGroup, "DateTimePicker1", 120);
    auto *totalCaption = new QLabel(QStringLiteral("注意：需要补收的欠款金额为："), listGroup);
    totalCaption->setStyleSheet(QStringLiteral("color: red;"));
    debtTotalLabel = new QLabel(QStringLiteral("0"), listGroup);
    debtTotalLabel->setObjectName(QStringLiteral("Label3"));
    debtTotalLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    debtTotalLabel->setMinimumWidth(120);
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(tickAllBox);
    listHead->addWidget(new QLabel(QStringLiteral("全选/反选"), listGroup));
    listHead->addSpacing(24);
    listHead->addWidget(new QLabel(QStringLiteral("结账日期"), listGroup));
    listHead->addWidget(settlementDate);
    listHead->addSpacing(24);
    listHead->addWidget(totalCaption);
    listHead->addWidget(debtTotalLabel);
    listHead->addStretch();

    debtLines = new QTreeWidget(listGroup);
    debtLines->setObjectName(QStringLiteral("DBAdvListView1"));
    debtLines->setRootIsDecorated(false);
    debtLines->setUniformRowHeights(true);
    debtLines->setAlternatingRowColors(true);
    debtLines->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles = listColumns();
    // Only the header is renamed; the query still selects id.
    titles[IdColumn] = QStringLiteral("编号");
    debtLines->setHeaderLabels(titles);
    debtLines->header()->setDefaultAlignment(Qt::AlignCenter);
    debtLines->header()->setStretchLastSection(true);
    for (int c = 0; c < kColumnWidths.size(); ++c)
        debtLines->setColumnWidth(c, kColumnWidths[c]);
    debtLines->setMinimumHeight(120);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addLayout(listHead);
    listLayout->addWidget(debtLines, 1);
    return listGroup;
}

// The panel "补收欠款": the amount, cash or card, the card's member, 保存 and 取消. Hidden until
// 补收欠款 opens it.
QWidget *Tqiankuanjiezhang::buildPaymentPanel()
{
    paymentPanel = new QGroupBox(QStringLiteral("补收欠款"), this);
    paymentPanel->setObjectName(QStringLiteral("GroupBox4"));
    auto *amountCaption = new QLabel(QStringLiteral("需要补收的欠款："), paymentPanel);
    amountLabel = new QLabel(QStringLiteral("0"), paymentPanel);
    amountLabel->setObjectName(QStringLiteral("Label6"));
    amountLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 16px;"));
    amountLabel->setMinimumWidth(110);

    auto *kindGroup = new QGroupBox(QStringLiteral("选择付款方式"), paymentPanel);
    kindGroup->setObjectName(QStringLiteral("RzRadioGroup2"));
    cashChoice = new QRadioButton(QStringLiteral("现金支付"), kindGroup);
    cardChoice = new QRadioButton(QStringLiteral("会员卡支付"), kindGroup);
    m_paymentKinds = new QButtonGroup(kindGroup);
    // Ids 0 and 1 identify the choice for idClicked; choosePaymentKind reads cardChoice itself
    // rather than the id.
    m_paymentKinds->addButton(cashChoice, 0);
    m_paymentKinds->addButton(cardChoice, 1);
    auto *kindLayout = new QHBoxLayout(kindGroup);
    kindLayout->addWidget(cashChoice);
    kindLayout->addWidget(cardChoice);

    cardGroup = new QGroupBox(QStringLiteral("会员卡支付"), paymentPanel);
    cardGroup->setObjectName(QStringLiteral("RzGroupBox1"));
    cardNoEdit = makeLineEdit(cardGroup, "Edit2");
    cardPasswordEdit = makeLineEdit(cardGroup, "Edit6");
    cardPasswordEdit->setEchoMode(QLineEdit::Password);
    memberNameEdit = makeLineEdit(cardGroup, "Edit3", 0, true);
    memberPhoneEdit = makeLineEdit(cardGroup, "Edit4", 0, true);
    balanceEdit = makeLineEdit(cardGroup, "Edit5", 0, true);
    auto *cardLayout = new QGridLayout(cardGroup);
    cardLayout->addWidget(new QLabel(QStringLiteral("卡号"), cardGroup), 0, 0);
    cardLayout->addWidget(cardNoEdit, 0, 1);
    cardLayout->addWidget(new QLabel(QStringLiteral("密码"), cardGroup), 0, 2);
    cardLayout->addWidget(cardPasswordEdit, 0, 3);
    cardLayout->addWidget(new QLabel(QStringLiteral("（回车）"), cardGroup), 0, 4);
    cardLayout->addWidget(new QLabel(QStringLiteral("会员姓名"), cardGroup), 1, 0);
    cardLayout->addWidget(memberNameEdit, 1, 1);
    cardLayout->addWidget(new QLabel(QStringLiteral("联系电话"), cardGroup), 1, 2);
    cardLayout->addWidget(memberPhoneEdit, 1, 3);
    cardLayout->addWidget(new QLabel(QStringLiteral("卡内金额"), cardGroup), 2, 0);
    cardLayout->addWidget(balanceEdit, 2, 1);
    cardLayout->setColumnStretch(1, 1);
    cardLayout->setColumnStretch(3, 1);

    saveButton = makeButton(paymentPanel, "BitBtn6", QStringLiteral("保存"), 100);
    cancelButton = makeButton(paymentPanel, "BitBtn5", QStringLiteral("取消"), 100);

    auto *amountBox = new QVBoxLayout;
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(amountCaption);
    amountRow->addWidget(amountLabel);
    amountRow->addStretch();
    amountBox->addLayout(amountRow);
    amountBox->addWidget(kindGroup);
    amountBox->addStretch();
    auto *panelButtons = new QVBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(saveButton);
    panelButtons->addWidget(cancelButton);
    panelButtons->addStretch();
    auto *panelLayout = new QHBoxLayout(paymentPanel);
    panelLayout->addLayout(amountBox);
    panelLayout->addWidget(cardGroup, 1);
    panelLayout->addLayout(panelButtons);
    return paymentPanel;
}

void Tqiankuanjiezhang::connectActions()
{
    connect(searchButton, &QPushButton::clicked, this, &Tqiankuanjiezhang::searchDebts);
    connect(settleButton, &QPushButton::clicked, this, &Tqiankuanjiezhang::openPayment);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(tickAllBox, &QCheckBox::clicked, this, &Tqiankuanjiezhang::tickAll);
    // itemChanged also fires for text set on an item. Only a change in the check-box column
    // recomputes, and never while m_filling is set; searchDebts and tickAll recompute once
    // afterwards.
    connect(debtLines, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (!m_filling && column == IdColumn)
            recalcDebtTotal();
    });
    connect(m_paymentKinds, &QButtonGroup::idClicked, this, &Tqiankuanjiezhang::choosePaymentKind);
    connect(cardNoEdit, &QLineEdit::returnPressed, this, &Tqiankuanjiezhang::checkCardNumber);
    // A passing card moves focus to 保存; a failing one leaves the focus where confirmCard put it.
    connect(cardPasswordEdit, &QLineEdit::returnPressed, this, [this] {
        if (confirmCard(CardStep::Enter))
            saveButton->setFocus();
    });
    connect(saveButton, &QPushButton::clicked, this, &Tqiankuanjiezhang::saveSettlement);
    // Cancel only hides the panel; openPayment empties the card fields on the next opening.
    connect(cancelButton, &QPushButton::clicked, paymentPanel, &QWidget::hide);
}

void Tqiankuanjiezhang::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as the system restoring the window, keeps the list and fields. Only
    // a show from the program resets them and searches.
    if (!e->spontaneous()) {
        centreOnDesktop(this);
        openWindow();
    }
}

void Tqiankuanjiezhang::showError(const QString &text, const QString &title)
{
    salon::error(this, text, title);
}

void Tqiankuanjiezhang::openWindow()
{
    settlementDate->setDate(today());
    settleButton->setEnabled(true);
    debtLines->clear();
    paymentPanel->hide();
    debtTotalLabel->setText(QStringLiteral("0"));
    searchColumnBox->clear();
    searchColumnBox->addItems(kSearchColumns);
    searchColumnBox->setCurrentIndex(0);
    searchValueEdit->clear();
    debtFromDate->setDate(today());
    debtToDate->setDate(today());
    // With both "show all" boxes ticked, the first search lists every unpaid line.
    allDatesBox->setChecked(true);
    allColumnsBox->setChecked(true);
    // Cleared because searchDebts only overwrites it when a search lists lines.
    m_firstListedBillNo.clear();
    searchDebts();
}

void Tqiankuanjiezhang::searchDebts()
{
    const bool allColumns = allColumnsBox->isChecked();
    const QString typed = searchValueEdit->text();
    // A column condition needs a value; with "show all" ticked the typed value is ignored.
    if (!allColumns && typed.isEmpty()) {
        showError(QStringLiteral("请输入检索信息后再进行检索！"));
        searchValueEdit->setFocus();
        return;
    }

    QString sql = QStringLiteral("select ") + listColumns().join(QLatin1Char(',')) +
                  QStringLiteral(" from 营业记录 where 付款情况='未付款'");
    QVariantList args;
    if (!allColumns) {
        const int column = searchColumnBox->currentIndex();
        // currentIndex() is -1 when the box is empty; the search then does nothing.
        if (column < 0 || column >= kSearchColumns.size())
            return;
        if (column == kBillNoColumn) {
            bool ok = false;
            // Surrounding spaces are dropped: " 123 " searches 123, while "12a" is refused with
            // notANumberMessage.
            const qlonglong billNo = typed.trimmed().toLongLong(&ok);
            if (!ok) {
                showError(notANumberMessage(typed));
                searchValueEdit->setFocus();
                return;
            }
            args << billNo;
        } else {
            // A card number goes through cardText, as in the payment panel; name and phone are
            // compared exactly as typed.
            args << (column == 0 ? cardText(typed) : typed);
        }
        // The column name comes only from the fixed list; the typed value is bound to the
        // placeholder.
        sql += QStringLiteral(" and ") + kSearchColumns[column] + QStringLiteral("=?");
    }
    const DateCondition dates = periodCondition(allDatesBox->isChecked() ? PeriodKind::All : PeriodKind::Range,
                                                debtFromDate->date(), debtToDate->date());
    // Ordering by date, then rowid, keeps equal dates in insertion order, so the first item is the
    // earliest line.
    sql += dates.andClause() + QStringLiteral(" order by 日期, rowid");
    args += dates.args;

    // Items are built off the list so that a failed query changes nothing on screen: they are
    // deleted and the old list stays.
    QList<QTreeWidgetItem *> items;
    try {
        QSqlQuery q = run(DM1->db(), sql, args);
        const int n = listColumns().size();
        while (q.next()) {
            auto *item = new QTreeWidgetItem;
            for (int c = 0; c < n; ++c) {
                item->setText(c, gridText(q.value(c)));
                item->setTextAlignment(c, Qt::AlignCenter);
            }
            // The raw id and amount are kept beside the shown text, so totals and the lines to
            // settle never depend on how gridText formats them.
            item->setData(IdColumn, Qt::UserRole, q.value(IdColumn).toLongLong());
            item->setData(AmountColumn, Qt::UserRole, q.value(AmountColumn).toDouble());
            // Every line found starts ticked.
            item->setCheckState(IdColumn, Qt::Checked);
            items << item;
        }
    } catch (const SqlError &e) {
        qDeleteAll(items);
        showError(e.text(), QStringLiteral("错误"));
        return;
    }

    // Set while filling, so itemChanged from the new items does not recompute the total once per
    // line.
    m_filling = true;
    debtLines->clear();
    debtLines->addTopLevelItems(items);
    m_filling = false;
    widenColumns();
    // When nothing is found, the bill number of the previous listing stays.
    if (!items.isEmpty())
        m_firstListedBillNo = items.first()->text(BillNoColumn);
    // setChecked does not emit clicked, so tickAll does not run; the lines are already ticked.
    tickAllBox->setChecked(true);
    recalcDebtTotal();
}

// A long card or bill number, a date or an amount is shown whole; the last column stretches.
void Tqiankuanjiezhang::widenColumns()
{
    // The last column is skipped because it stretches. Each other column fits its contents within
    // [its width in kColumnWidths, kWidestColumn]: content of 40 in column 0 gives 80, and content
    // of 350 gives 300.
    for (int c = 0; c + 1 < kColumnWidths.size(); ++c) {
        debtLines->resizeColumnToContents(c);
        debtLines->setColumnWidth(c, std::clamp(debtLines->columnWidth(c), kColumnWidths[c], kWidestColumn));
    }
}

// Sums the stored 折后金额 of lines that are ticked and whose 付款情况 text reads 未付款. When ids is given,
// it appends their ids in list order, so the amount and the lines come from one pass.
double Tqiankuanjiezhang::tickedDebtTotal(QList<qint64> *ids) const
{
    ExactSum total;
    for (int i = 0; i < debtLines->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = debtLines->topLevelItem(i);
        if (item->checkState(IdColumn) != Qt::Checked || item->text(StateColumn) != QStringLiteral("未付款"))
            continue;
        total.add(item->data(AmountColumn, Qt::UserRole).toDouble());
        if (ids)
            *ids << item->data(IdColumn, Qt::UserRole).toLongLong();
    }
    return total.value();
}

void Tqiankuanjiezhang::recalcDebtTotal()
{
    // The label holds the formatted text; openPayment tests that text, not the number.
    debtTotalLabel->setText(formatNumber(tickedDebtTotal()));
}

// Ticks or unticks every line; the total follows at once, so it never shows other lines than the ticked.
void Tqiankuanjiezhang::tickAll(bool ticked)
{
    // The flag suppresses per-line recalculation; the single recalc below covers them all.
    m_filling = true;
    for (int i = 0; i < debtLines->topLevelItemCount(); ++i)
        debtLines->topLevelItem(i)->setCheckState(IdColumn, ticked ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    recalcDebtTotal();
}

void Tqiankuanjiezhang::clearMemberFields()
{
    cardNoEdit->clear();
    cardPasswordEdit->clear();
    memberNameEdit->clear();
    memberPhoneEdit->clear();
    balanceEdit->clear();
}

void Tqiankuanjiezhang::openPayment()
{
    // Card fields are emptied, so a card must be entered again each time the panel opens.
    clearMemberFields();
    recalcDebtTotal();
    const double total = tickedDebtTotal();
    // Nothing ticked gives 0, which formats as "0" and keeps the panel closed.
    if (debtTotalLabel->text() == QLatin1String("0")) {
        showError(QStringLiteral("无欠款需要补收！"));
        return;
    }
    // Frozen here; saveSettlement refuses to charge when the ticked total no longer formats the
    // same.
    m_shownAmount = total;
    amountLabel->setText(formatNumber(total));
    paymentPanel->show();
    // Card payment is the default. setChecked does not emit idClicked, so the card group is
    // enabled here directly.
    cardChoice->setChecked(true);
    cardGroup->setEnabled(true);
    cardNoEdit->setFocus();
}

void Tqiankuanjiezhang::choosePaymentKind()
{
    // Switching the payment kind empties the card fields, so a card confirmed before a switch must
    // be entered again.
    clearMemberFields();
    const bool byCard = cardChoice->isChecked();
    cardGroup->setEnabled(byCard);
    if (byCard)
        cardNoEdit->setFocus();
}

// Enter in the card field: a lost card is refused at once; the rest waits for the password.
void Tqiankuanjiezhang::checkCardNumber()
{
    try {
        // Only the lost-card test happens here; whether the card exists and its password are
        // checked by confirmCard.
        if (isLostCard(DM1->db(), cardText(cardNoEdit->text()))) {
            showError(kCardLost, QStringLiteral("提示！"));
            cardNoEdit->clear();
            return;
        }
    } catch (const SqlError &e) {
        showError(e.text(), QStringLiteral("错误"));
        return;
    }
    cardPasswordEdit->setFocus();
}

// The card and its password, at Enter in the password field and again at the save; fills the
// member's fields and gives the balance when both pass. The save also refuses a lost card first
// and empties the password it refuses; Enter leaves what was typed.
std::optional<double> Tqiankuanjiezhang::confirmCard(CardStep step)
{
    const bool saving = step == CardStep::Save;
    // The two steps use different titles for the same lost-card message, and only the save also
    // empties the password.
    const QString lostTitle = saving ? QStringLiteral("提示") : QStringLiteral("提示！");
    auto refuseLost = [&] {
        showError(kCardLost, lostTitle);
        cardNoEdit->clear();
        if (saving)
            cardPasswordEdit->clear();
    };
    try {
        const QSqlDatabase db = DM1->db();
        const QString card = cardText(cardNoEdit->text());
        if (saving && isLostCard(db, card)) {
            refuseLost();
            return std::nullopt;
        }
        // The holder is read before the password check, so an unknown number is refused with
        // kCardUnknown and the focus goes back to the card field.
        QSqlQuery m = run(db, kCardHolderQuery, {card});
        if (!m.next()) {
            showError(kCardUnknown);
            cardNoEdit->setFocus();
            return std::nullopt;
        }
        // CardGone is refused just like a lost card.
        switch (checkCardPassword(db, card, cardPasswordEdit->text())) {
        case PasswordCheck::Matches:
            break;
        case PasswordCheck::Differs:
            showError(QStringLiteral("密码不正确！"));
            if (saving) {
                cardPasswordEdit->clear();
                cardPasswordEdit->setFocus();
            }
            return std::nullopt;
        case PasswordCheck::CardGone:
            refuseLost();
            return std::nullopt;
        }
        // Column 2 of kCardHolderQuery is 卡内金额.
        const double balance = m.value(2).toDouble();
        showText(memberNameEdit, m.value(0).toString());
        showText(memberPhoneEdit, m.value(1).toString());
        showText(balanceEdit, formatNumber(balance));
        return balance;
    } catch (const SqlError &e) {
        showError(e.text(), QStringLiteral("错误"));
        return std::nullopt;
    }
}

void Tqiankuanjiezhang::saveSettlement()
{
    // The port "无", also the default, means no cash drawer is opened.
    const QString port = readSetting(QStringLiteral("打印端口"), QStringLiteral("无"));
    const PrintSettings printSettings = readPrintSettings();
    DebtVoucher voucher;
    voucher.shop = readSetting(QStringLiteral("店铺名称"));
    voucher.tail = readSetting(QStringLiteral("小票尾"));

    const bool byCard = cardChoice->isChecked();
    const QString card = cardText(cardNoEdit->text());
    const QSqlDatabase db = DM1->db();
    if (byCard) {
        // Checked before confirmCard, so an empty card number never reaches the database.
        if (card.isEmpty()) {
            showError(QStringLiteral("会员卡支付请刷卡！"));
            cardNoEdit->setFocus();
            return;
        }
        const std::optional<double> balance = confirmCard(CardStep::Save);
        if (!balance)
            return;
        // The balance must cover the frozen amount: 120 to settle against a balance of 100 is
        // refused, and the member fields are emptied.
        if (m_shownAmount > *balance) {
            showError(kSettleBalanceTooLow);
            balanceEdit->clear();
            memberNameEdit->clear();
            memberPhoneEdit->clear();
            return;
        }
    }

    // What is settled is what is ticked now; when that is no longer the amount shown, the operator
    // sees the new amount before anything is charged.
    DebtSettlement s;
    const double ticked = tickedDebtTotal(&s.lineIds);
    // The texts are compared after formatting, so a tiny floating difference that formats the same
    // still matches. If 150 was shown and a 50 line was unticked since, the amount becomes 100,
    // the operator is told and must press 保存 again.
    if (s.lineIds.isEmpty() || formatNumber(ticked) != formatNumber(m_shownAmount)) {
        recalcDebtTotal();
        // If nothing is left ticked, or the ticked total formats as "0", the panel closes instead.
        if (s.lineIds.isEmpty() || formatNumber(ticked) == QLatin1String("0")) {
            paymentPanel->hide();
            showError(QStringLiteral("无欠款需要补收！"));
            return;
        }
        m_shownAmount = ticked;
        amountLabel->setText(formatNumber(ticked));
        showError(QStringLiteral("勾选的欠款已经改变，需要补收的欠款现为%1，请核对后再保存！").arg(formatNumber(ticked)));
        return;
    }
    s.by = byCard ? SettleBy::Card : SettleBy::Cash;
    s.card = byCard ? card : QString();
    // The first line of the last listing, whether or not that line is ticked.
    s.billNo = m_firstListedBillNo;
    s.date = dateText(settlementDate->date());
    s.time = nowTimeText();
    s.operatorNo = salon::currentOperatorNo();
    // settleDebts receives the amount the operator saw alongside the ids.
    s.expectedAmount = m_shownAmount;

    SettledDebt done;
    try {
        // On failure the message is shown and the panel stays open; nothing is printed and no
        // drawer opens.
        done = settleDebts(db, s);
    } catch (const SqlError &e) {
        showError(e.text());
        return;
    }

    // The drawer opens only after a successful cash settlement with a port set.
    if (!byCard && port != QStringLiteral("无"))
        OpenCashDrawer(port);

    voucher.date = s.date;
    voucher.settled = formatNumber(done.amount);
    if (byCard) {
        voucher.card = card;
        voucher.name = done.name;
        voucher.phone = done.phone;
        voucher.balance = formatNumber(done.balanceBefore);
        voucher.balanceAfter = formatNumber(done.balanceAfter);
        showText(memberNameEdit, done.name);
        showText(memberPhoneEdit, done.phone);
        showText(balanceEdit, voucher.balance);
    } else {
        // A cash voucher carries no card details, and its balance after is "0".
        voucher.balanceAfter = QStringLiteral("0");
    }
    // Settled lines leave the list until the next search. The voucher is kept in m_voucher whether
    // or not it is printed.
    debtLines->clear();
    m_voucher = voucher;
    if (askToPrint(this, kAskPrintDebt))
        PrintReceipt(this, [&voucher](ReceiptWidth w) { return buildDebtVoucher(voucher, w); }, printSettings);
    // The panel closes whether or not the voucher was printed.
    paymentPanel->hide();
}
