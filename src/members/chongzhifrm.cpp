/*
 * Runs the member recharge window. A card number is swiped or typed and confirmed with Enter,
 * which checks it against the lost-card list and the member table and shows the name and balance;
 * only then is 保存 enabled. m_card holds the confirmed number, and any edit the user makes to the
 * card field clears it through forgetCard, so a save goes to the card that was looked up rather
 * than to whatever the field holds. saveRecharge parses the two amounts and passes a Recharge to
 * rechargeCard. It then keeps the voucher in m_lastVoucher, clears the form and offers to print.
 * The event filter turns Enter into a step from card to amount, paid and salesperson.
 */
#include "members/chongzhifrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/choicelists.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "members/cards.h"
#include "members/members.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Title of the box that refuses a lost or unknown card in lookUpCard.
const QString kLookUpTitle = QStringLiteral("提示！");

} // namespace

// Builds the form and routes the keys and focus of four fields through eventFilter. The form
// starts with 保存 disabled because no card is confirmed yet; prepare is handed to onFirstShow to
// reset the fields.
Tchongzhi::Tchongzhi(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chongzhi"));
    setWindowTitle(QStringLiteral("会员充值"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildRechargeBox());
    saveButton = makeButton(this, "BitBtn4", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn3", QStringLiteral("退出"), 90);
    layout->addLayout(centredButtonRow({saveButton, exitButton}));
    layout->addWidget(buildNoteBox());

    // Enter in these four fields is handled by eventFilter. amountEdit also sends its focus-out
    // there, which copies the amount into paidEdit.
    for (QObject *o : {static_cast<QObject *>(cardEdit), static_cast<QObject *>(amountEdit),
                       static_cast<QObject *>(paidEdit), static_cast<QObject *>(salespersonBox)})
        o->installEventFilter(this);
    // A number typed after the look-up is not the card that was confirmed.
    connect(cardEdit, &QLineEdit::textEdited, this, &Tchongzhi::forgetCard);
    connect(saveButton, &QPushButton::clicked, this, &Tchongzhi::saveRecharge);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // A save cannot start until lookUpCard has confirmed a card.
    saveButton->setEnabled(false);
    onFirstShow(this, [this] { prepare(); });
}

QWidget *Tchongzhi::buildRechargeBox()
{
    auto *box = new QGroupBox(QStringLiteral("会员充值"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *heading = new QLabel(QStringLiteral("直接刷卡或输入卡号后回车"), box);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    cardEdit = makeLineEdit(box, "Edit2", 170);
    nameEdit = makeLineEdit(box, "Edit3", 170);
    nameEdit->setReadOnly(true);
    balanceEdit = makeLineEdit(box, "Edit8", 170);
    balanceEdit->setReadOnly(true);
    amountEdit = makeLineEdit(box, "Edit4", 170);
    paidEdit = makeLineEdit(box, "Edit5", 170);
    // The validator limits the characters only: "-", "1.2.3" or "5-" still pass it, so
    // saveRecharge parses both texts with parseNumber before anything is written.
    for (QLineEdit *e : {amountEdit, paidEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), e));
    salespersonBox = makeTypedList(box, "ComboBox1");
    dateEdit = makeDateField(box, "DateTimePicker1");
    operatorLabel = new QLabel(box);
    operatorLabel->setObjectName(QStringLiteral("Label5"));
    operatorLabel->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(heading, 0, 1, 1, 2);
    FormRows rows(grid, box, 1);
    rows.add(QStringLiteral("会员卡号"), cardEdit);
    rows.add(QStringLiteral("会员姓名"), nameEdit);
    rows.add(QStringLiteral("卡内金额"), balanceEdit, QStringLiteral("元"));
    rows.add(QStringLiteral("本次充值"), amountEdit, QStringLiteral("元"));
    rows.add(QStringLiteral("实收金额"), paidEdit, QStringLiteral("元"));
    rows.add(QStringLiteral("业务员"), salespersonBox);
    rows.add(QStringLiteral("日期"), dateEdit);
    rows.add(QStringLiteral("经手人"), operatorLabel);
    return box;
}

// The note on the two amounts, in red under the buttons.
QWidget *Tchongzhi::buildNoteBox()
{
    auto *noteBox = new QGroupBox(this);
    noteBox->setObjectName(QStringLiteral("GroupBox2"));
    // The note's example: crediting 100 to the card while taking 80 in cash gives the member 20%
    // off.
    auto *note = new QLabel(QStringLiteral("    特别说明：“本次充值”是指卡里充入的金额，\r\n而“实收金额”是指操作人员实际收取的金额，调整\r\n"
                                           "实收金额可实现不同的整体折扣，比如要实现8折优\r\n惠，本次充值100元、实收金额80元即可实现。"),
                            noteBox);
    note->setObjectName(QStringLiteral("Label13"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(note);
    return noteBox;
}

// Resets the window for a new recharge: today's date, the current operator as 经手人, empty fields,
// and the salesperson list reloaded. A failed load only shows the error and leaves the list empty.
void Tchongzhi::prepare()
{
    const QString op = salon::currentOperatorNo();
    dateEdit->setDate(today());
    operatorLabel->setText(op);
    for (QLineEdit *e : {cardEdit, amountEdit, paidEdit, balanceEdit, nameEdit})
        e->clear();
    salespersonBox->clear();
    try {
        salespersonBox->addItems(salespersonNames(DM1->db()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    // No listed name is picked, and the operator number is put in as the salesperson text instead.
    salespersonBox->setCurrentIndex(-1);
    salespersonBox->setEditText(op);
    cardEdit->setFocus();
}

// The early return means that, after the first keystroke has dropped the confirmation, later
// keystrokes change nothing.
void Tchongzhi::forgetCard()
{
    if (m_card.isEmpty())
        return;
    m_card.clear();
    saveButton->setEnabled(false);
    nameEdit->clear();
    balanceEdit->clear();
}

// Enter never submits here; it only moves focus. Focus goes to 保存 only when that button is
// enabled, so Enter in the salesperson box does nothing before a card is confirmed.
bool Tchongzhi::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == cardEdit)
                lookUpCard();
            else if (o == amountEdit)
                paidEdit->setFocus();
            else if (o == paidEdit)
                salespersonBox->setFocus();
            else if (o == salespersonBox && saveButton->isEnabled())
                saveButton->setFocus();
            // Enter is swallowed in all four fields, even when focus stays put, so it never
            // reaches the field itself.
            return true;
        }
    }
    if (o == amountEdit && e->type() == QEvent::FocusOut) {
        // The cash taken starts equal to the amount credited.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Focus that leaves because another window was activated or a popup opened is skipped, so
        // the cash taken is not reset then. Any other exit from the amount field resets it, so a
        // discounted cash amount must be typed after the credit amount.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            paidEdit->setText(amountEdit->text());
    }
    return QWidget::eventFilter(o, e);
}

// The lost list is asked before findMember, so a listed number gets its own refusal. A database
// error returns before anything is cleared, so any earlier confirmation stays.
void Tchongzhi::lookUpCard()
{
    const QString card = cardText(cardEdit->text());
    QString refusal;
    std::optional<MemberFound> member;
    try {
        if (isLostCard(DM1->db(), card))
            refusal = QStringLiteral("此卡号已经挂失，不能使用!");
        else if (!(member = findMember(DM1->db(), card)))
            refusal = QStringLiteral("此卡号不存在!");
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // A refusal clears the card, name, amount and balance fields and the confirmation, but
    // paidEdit keeps its text.
    if (!refusal.isEmpty()) {
        m_card.clear();
        saveButton->setEnabled(false);
        for (QLineEdit *e : {cardEdit, nameEdit, amountEdit, balanceEdit})
            e->clear();
        error(this, refusal, kLookUpTitle);
        cardEdit->setFocus();
        return;
    }
    // The trimmed number is what gets confirmed and later saved.
    m_card = card;
    showText(balanceEdit, formatNumber(member->balance));
    showText(nameEdit, member->name);
    saveButton->setEnabled(true);
    amountEdit->setFocus();
}

void Tchongzhi::saveRecharge()
{
    const PrintSettings print = readPrintSettings();
    const QString shop = readSetting(QStringLiteral("店铺名称"));
    const QString tail = readSetting(QStringLiteral("小票尾"));

    const QString amountText = amountEdit->text();
    const QString paidText = paidEdit->text();
    // m_card is checked as well as the card field; the field may still hold text after a refused
    // look-up has emptied m_card.
    if (m_card.isEmpty() || cardText(cardEdit->text()).isEmpty() || amountText.isEmpty() || paidText.isEmpty()) {
        error(this, QStringLiteral("信息不完整!"));
        return;
    }
    const std::optional<double> amount = parseNumber(amountText);
    if (!amount) {
        error(this, notANumberMessage(amountText));
        amountEdit->setFocus();
        return;
    }
    const std::optional<double> paid = parseNumber(paidText);
    if (!paid) {
        error(this, notANumberMessage(paidText));
        paidEdit->setFocus();
        return;
    }

    // Negative or zero amounts reach rechargeCard unchanged; only parseNumber has checked them.
    Recharge r;
    r.card = m_card;
    r.amount = *amount;
    r.paid = *paid;
    r.date = dateText(dateEdit->date());
    r.salesperson = salespersonBox->currentText();
    r.operatorNo = operatorLabel->text();
    RechargeDone done;
    try {
        done = rechargeCard(DM1->db(), r);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }

    // The recharge stands from here on; nothing below can undo it.
    m_lastVoucher = RechargeVoucher{shop,
                                    r.date,
                                    r.card,
                                    done.name,
                                    formatNumber(done.balanceBefore),
                                    formatNumber(r.amount),
                                    formatNumber(r.paid),
                                    formatNumber(done.balanceAfter),
                                    tail};
    // The form is cleared before the print question, so the window is ready for the next card
    // whether or not a voucher is printed.
    m_card.clear();
    for (QLineEdit *e : {paidEdit, cardEdit, amountEdit, balanceEdit, nameEdit})
        e->clear();
    saveButton->setEnabled(false);
    if (askToPrint(this, kAskPrintRecharge)) {
        // The voucher is copied into the lambda, so the builder prints the saved values whatever
        // later happens to m_lastVoucher.
        const RechargeVoucher v = m_lastVoucher;
        PrintReceipt(this, [v](ReceiptWidth w) { return buildRechargeVoucher(v, w); }, print);
    }
    cardEdit->setFocus();
}
