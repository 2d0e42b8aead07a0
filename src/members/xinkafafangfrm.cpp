/*
 * Builds the card-issue window: a two-column form of member fields, a MemberTypeBlock that
 * supplies the type box, both discount boxes and the types button, and a centred row of buttons.
 * prepare runs on first show; it gates the member-list button by permission, loads the types and
 * resets the form. An event filter checks the card number when the operator leaves that field and
 * copies the charge into the paid amount when they leave the charge field. saveCard validates the
 * input in a fixed order, builds a NewMember for issueCard, then keeps the voucher, refreshes the
 * list, clears the form and offers to print.
 */
#include "members/xinkafafangfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "data/permissions.h"
#include "common/choicelists.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/opener.h"
#include "common/dropdownbox.h"
#include "common/formparts.h"
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "members/cards.h"
#include "members/memberfields.h"
#include "members/membertypes.h"
#include "members/members.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Why a number cannot be issued: a lost card or one a member holds. Empty when it is free.
QString cardRefusal(const QSqlDatabase &db, const QString &card)
{
    // The lost-card test runs first, so a number that is both lost and already held gets the lost
    // message.
    if (isLostCard(db, card))
        return QStringLiteral("此卡号已经挂失，不能使用！");
    if (findMember(db, card))
        return QStringLiteral("该卡号已经存在！");
    // An empty result means the number is free, and both callers test it with isEmpty.
    return QString();
}

} // namespace

Txinkafafang::Txinkafafang(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xinkafafang"));
    setWindowTitle(QStringLiteral("新增会员"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildMemberBox());
    buildButtons();
    layout->addLayout(centredButtonRow({saveButton, exitButton, memberListButton, importButton}));
    connectFields();
    onFirstShow(this, [this] { prepare(); });
}

QWidget *Txinkafafang::buildMemberBox()
{
    auto *box = new QGroupBox(QStringLiteral("会员信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    dateEdit = makeDateField(box, "DateTimePicker1");
    cardEdit = makeLineEdit(box, "Edit6", 150);
    nameEdit = makeLineEdit(box, "Edit1", 150);
    idNumberEdit = makeLineEdit(box, "Edit2", 150);
    phoneEdit = makeLineEdit(box, "Edit3", 150);
    addressBox = makeAddressBox(box, "ComboBox4", 150);
    // The block owns the type box, both discount boxes and the types button. The lambda passed to
    // it closes this window, and when that lambda runs is decided inside MemberTypeBlock.
    m_types = new MemberTypeBlock(this, box, {"ComboBox2", "ComboBox3", "ComboBox5"}, 150, [this] { close(); });
    typeBox = m_types->typeBox;
    serviceDiscountBox = m_types->serviceDiscountBox;
    goodsDiscountBox = m_types->goodsDiscountBox;
    memberTypesButton = m_types->typesButton;
    chargeEdit = makeLineEdit(box, "Edit4", 150);
    paidEdit = makeLineEdit(box, "Edit5", 150);
    for (QLineEdit *e : {chargeEdit, paidEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), e));
    salespersonBox = makeTypedList(box, "ComboBox1", 150);
    passwordEdit = makeLineEdit(box, "Edit7", 150);
    confirmPasswordEdit = makeLineEdit(box, "Edit8", 150);
    for (QLineEdit *e : {passwordEdit, confirmPasswordEdit})
        e->setEchoMode(QLineEdit::Password);

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    FormRows left(grid, box);
    // The right-hand pairs start at row 0, column 3. Column 2 is kept at least 24 wide as the gap
    // between the two columns.
    FormRows right(grid, box, 0, 3);
    left.add(QStringLiteral("日期"), dateEdit);
    left.add(QStringLiteral("会员卡号"), cardEdit);
    left.add(QStringLiteral("会员姓名"), nameEdit);
    left.add(QStringLiteral("身份证号"), idNumberEdit);
    left.add(QStringLiteral("联系电话"), phoneEdit);
    left.add(QStringLiteral("地址"), addressBox);
    left.add(QStringLiteral("会员类型"), typeBox);
    // The left column fills rows 0 to 6, so the types button at row 7, column 1 sits under the
    // type box.
    grid->addWidget(memberTypesButton, 7, 1);
    right.add(QStringLiteral("服务折扣"), serviceDiscountBox, QStringLiteral("折"));
    right.add(QStringLiteral("商品折扣"), goodsDiscountBox, QStringLiteral("折"));
    right.add(QStringLiteral("首次充值"), chargeEdit, QStringLiteral("元"));
    right.add(QStringLiteral("实收金额"), paidEdit, QStringLiteral("元"));
    right.add(QStringLiteral("业务员"), salespersonBox);
    right.add(QStringLiteral("顾客密码"), passwordEdit);
    right.add(QStringLiteral("确认密码"), confirmPasswordEdit);
    grid->setColumnMinimumWidth(2, 24);

    auto *note = new QLabel(QStringLiteral("特别说明：“首次充值”是指卡里充入的金额，而“实收金额”是指操作人员实际收取的金额，"
                                           "调整实收金额可实现不同的整体折扣，比如要实现8折优惠，首次充值100元、"
                                           "实收金额80元即可实现。"),
                            box);
    note->setObjectName(QStringLiteral("Label15"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red;"));
    // The note takes row 8 across all six columns, below both columns of fields.
    grid->addWidget(note, 8, 0, 1, 6);
    return box;
}

void Txinkafafang::buildButtons()
{
    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);
    memberListButton = makeButton(this, "BitBtn3", QStringLiteral("显示全部会员"), 90);
    importButton = makeButton(this, "BitBtn5", QStringLiteral("批量导入会员信息"), 90);
    connect(saveButton, &QPushButton::clicked, this, &Txinkafafang::saveCard);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(memberListButton, &QPushButton::clicked, this, [] {
        askOpener(&WindowOpener::openMemberList);
    });
    connect(importButton, &QPushButton::clicked, this, [] {
        askOpener(&WindowOpener::openMemberImport);
    });
}

void Txinkafafang::connectFields()
{
    // Leaving the card or the charge field is watched here; Enter moves on along the chain.
    cardEdit->installEventFilter(this);
    chargeEdit->installEventFilter(this);
    // Enter moves from the first widget of each pair to the second. typeBox jumps straight to
    // chargeEdit past the discount boxes, which still chain to each other and then to the charge.
    // The last field leads to the save button.
    new EnterChain(this, {{cardEdit, nameEdit},
                          {nameEdit, idNumberEdit},
                          {idNumberEdit, phoneEdit},
                          {phoneEdit, addressBox},
                          {addressBox, typeBox},
                          {typeBox, chargeEdit},
                          {serviceDiscountBox, goodsDiscountBox},
                          {goodsDiscountBox, chargeEdit},
                          {chargeEdit, paidEdit},
                          {paidEdit, salespersonBox},
                          {salespersonBox, passwordEdit},
                          {passwordEdit, confirmPasswordEdit},
                          {confirmPasswordEdit, saveButton}});
    // Because of the visibility test, a type choice made while the window is hidden does not move
    // the focus.
    m_types->afterChoice = [this] {
        if (isVisible())
            chargeEdit->setFocus();
    };
}

void Txinkafafang::prepare()
{
    try {
        // This permission only enables the member-list button.
        memberListButton->setEnabled(hasPermission(DM1->db(), currentOperatorNo(), QStringLiteral("会员档案管理")));
        const QStringList types = m_types->load();
        if (types.isEmpty())
            return;
        dateEdit->setDate(today());
        // Both discount boxes are refilled with no current value. takeTypeDiscounts at the end
        // then sets them from the chosen type.
        refillDiscounts(serviceDiscountBox, QString());
        refillDiscounts(goodsDiscountBox, QString());
        for (QLineEdit *e : {nameEdit, idNumberEdit, phoneEdit, chargeEdit, cardEdit, paidEdit, passwordEdit,
                             confirmPasswordEdit})
            e->clear();
        salespersonBox->clear();
        salespersonBox->addItems(salespersonNames(DM1->db()));
        salespersonBox->setCurrentIndex(-1);
        // Index -1 followed by setEditText makes the salesperson default to the operator number,
        // even when that number is not in the list.
        salespersonBox->setEditText(currentOperatorNo());
        addressBox->clear();
        // The first type loaded is selected.
        m_types->showTypes(types, types.first());
        m_types->takeTypeDiscounts();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    // This runs after success and after an SqlError, but not after the empty-types return.
    cardEdit->setFocus();
}

bool Txinkafafang::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        // Only a move to another field of this window counts as leaving.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or to a popup is ignored, and so is anything that happens
        // while the window is hidden.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible()) {
            if (o == cardEdit)
                checkCard();
            else if (o == chargeEdit)
                paidEdit->setText(chargeEdit->text());
        }
    }
    // The event is never consumed, so the field still handles its own focus change.
    return QWidget::eventFilter(o, e);
}

void Txinkafafang::refuse(const QString &text, QWidget *focus)
{
    error(this, text);
    // A null focus leaves the focus where it is, as in saveCard's empty-amount refusal.
    if (focus)
        focus->setFocus();
}

// A lost number or one already issued is refused as soon as the operator leaves the field.
void Txinkafafang::checkCard()
{
    const QString card = cardText(cardEdit->text());
    QString refusal;
    try {
        refusal = cardRefusal(DM1->db(), card);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    if (refusal.isEmpty())
        return;
    // The refused number is cleared before the message is shown.
    cardEdit->clear();
    refuse(refusal, cardEdit);
}

void Txinkafafang::saveCard()
{
    // Print settings, shop name and receipt tail are read before any check, so they are read even
    // when the save is refused.
    const PrintSettings print = readPrintSettings();
    const QString shop = readSetting(QStringLiteral("店铺名称"));
    const QString tail = readSetting(QStringLiteral("小票尾"));

    const QString chargeText = chargeEdit->text();
    const QString paidText = paidEdit->text();
    // Empty amounts are refused before anything else, and this refusal moves no focus.
    if (chargeText.isEmpty() || paidText.isEmpty())
        return refuse(QStringLiteral("请填写正确的充值金额和实际收款金额！"), nullptr);
    const QString card = cardText(cardEdit->text());
    if (card.isEmpty())
        return refuse(QStringLiteral("卡号不能为空！"), cardEdit);
    if (passwordEdit->text() != confirmPasswordEdit->text()) {
        passwordEdit->clear();
        // On a mismatch both password fields are cleared, so the operator must type both again.
        confirmPasswordEdit->clear();
        return refuse(QStringLiteral("两次密码不一致！"), passwordEdit);
    }
    try {
        // The card is checked again here because checkCard only runs on a filtered focus-out, and
        // an Enter or a click can reach save without one.
        const QString refusal = cardRefusal(DM1->db(), card);
        if (!refusal.isEmpty()) {
            cardEdit->clear();
            return refuse(refusal, cardEdit);
        }
    } catch (const SqlError &ex) {
        return plainMessage(this, ex.text());
    }
    const std::optional<MemberTypeChoice> type = m_types->readForSave();
    // readForSave returning nullopt ends the save silently here; any message comes from the block
    // itself.
    if (!type)
        return;
    const std::optional<double> charge = parseNumber(chargeText);
    // The charge is parsed before the paid amount, so when both are bad only the charge is refused
    // and focused.
    if (!charge)
        return refuse(notANumberMessage(chargeText), chargeEdit);
    const std::optional<double> paid = parseNumber(paidText);
    if (!paid)
        return refuse(notANumberMessage(paidText), paidEdit);

    NewMember m;
    m.card = card;
    m.name = nameEdit->text();
    m.idNumber = idNumberEdit->text();
    m.phone = phoneEdit->text();
    m.address = addressBox->currentText();
    m.memberType = type->type;
    m.serviceDiscount = type->serviceDiscount;
    m.goodsDiscount = type->goodsDiscount;
    m.password = passwordEdit->text();
    // The date is stored as text produced by dateText.
    m.date = dateText(dateEdit->date());
    m.charge = *charge;
    m.paid = *paid;
    m.salesperson = salespersonBox->currentText();
    m.operatorNo = currentOperatorNo();
    try {
        issueCard(DM1->db(), m);
    } catch (const SqlError &ex) {
        // If issueCard fails, nothing below runs and the form keeps what was entered.
        return plainMessage(this, ex.text());
    }

    // The card stands from here on; nothing below can undo it.
    m_lastVoucher = NewMemberVoucher{shop,
                                     m.date,
                                     card,
                                     m.name,
                                     m.phone,
                                     type->type,
                                     formatNumber(type->serviceDiscount),
                                     formatNumber(type->goodsDiscount),
                                     formatNumber(*charge),
                                     formatNumber(*paid),
                                     tail};
    try {
        listAllMembers();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    clearForNextCard();
    if (askToPrint(this, kAskPrintNewMember)) {
        // The voucher is copied and captured by value for the build callback that PrintReceipt
        // receives.
        const NewMemberVoucher v = m_lastVoucher;
        PrintReceipt(this, [v](ReceiptWidth w) { return buildNewMemberVoucher(v, w); }, print);
    }
    cardEdit->setFocus();
}

void Txinkafafang::clearForNextCard()
{
    // The date, address, type, discount and salesperson fields are not in this list, so they carry
    // over to the next card.
    for (QLineEdit *e : {nameEdit, idNumberEdit, phoneEdit, chargeEdit, paidEdit, cardEdit, passwordEdit,
                         confirmPasswordEdit})
        e->clear();
}
