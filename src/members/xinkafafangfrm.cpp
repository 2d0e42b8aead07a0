#include "members/xinkafafangfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "data/permissions.h"
#include "common/choicelists.h"
#include "common/dates.h"
#include "common/datagrid.h"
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
#include "members/members.h"
#include "members/membertypes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Why a number cannot be issued: a lost card or one a member holds. Empty when it is free.
QString cardRefusal(const QSqlDatabase &db, const QString &card)
{
    if (isLostCard(db, card))
        return QStringLiteral("此卡号已经挂失，不能使用！");
    if (findMember(db, card))
        return QStringLiteral("该卡号已经存在！");
    return QString();
}

} // namespace

Txinkafafang::Txinkafafang(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xinkafafang"));
    setWindowTitle(QStringLiteral("新增会员"));

    auto *box = new QGroupBox(QStringLiteral("会员信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    dateEdit = makeDateField(box, "DateTimePicker1");
    cardEdit = makeLineEdit(box, "Edit6", 150);
    nameEdit = makeLineEdit(box, "Edit1", 150);
    idNumberEdit = makeLineEdit(box, "Edit2", 150);
    phoneEdit = makeLineEdit(box, "Edit3", 150);
    addressBox = makeAddressBox(box, "ComboBox4", 150);
    typeBox = makeTypedList(box, "ComboBox2", 150);
    serviceDiscountBox = makeTypedList(box, "ComboBox3", 150);
    goodsDiscountBox = makeTypedList(box, "ComboBox5", 150);
    chargeEdit = makeLineEdit(box, "Edit4", 150);
    paidEdit = makeLineEdit(box, "Edit5", 150);
    for (QLineEdit *e : {chargeEdit, paidEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), e));
    salespersonBox = makeTypedList(box, "ComboBox1", 150);
    passwordEdit = makeLineEdit(box, "Edit7", 150);
    confirmPasswordEdit = makeLineEdit(box, "Edit8", 150);
    for (QLineEdit *e : {passwordEdit, confirmPasswordEdit})
        e->setEchoMode(QLineEdit::Password);

    memberTypesButton = makeButton(box, "BitBtn4", QStringLiteral("设置会员类型"));

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    FormRows left(grid, box);
    FormRows right(grid, box, 0, 3);
    left.add(QStringLiteral("日期"), dateEdit);
    left.add(QStringLiteral("会员卡号"), cardEdit);
    left.add(QStringLiteral("会员姓名"), nameEdit);
    left.add(QStringLiteral("身份证号"), idNumberEdit);
    left.add(QStringLiteral("联系电话"), phoneEdit);
    left.add(QStringLiteral("地址"), addressBox);
    left.add(QStringLiteral("会员类型"), typeBox);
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
    grid->addWidget(note, 8, 0, 1, 6);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);
    memberListButton = makeButton(this, "BitBtn3", QStringLiteral("显示全部会员"), 90);
    importButton = makeButton(this, "BitBtn5", QStringLiteral("批量导入会员信息"), 90);
    auto *buttons = centredButtonRow({saveButton, exitButton, memberListButton, importButton});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    // Leaving the card or the charge field is watched here; Enter moves on along the chain.
    cardEdit->installEventFilter(this);
    chargeEdit->installEventFilter(this);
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

    connect(typeBox, &QComboBox::activated, this, &Txinkafafang::typeChosen);
    connect(saveButton, &QPushButton::clicked, this, &Txinkafafang::saveCard);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(memberListButton, &QPushButton::clicked, this, [] {
        askOpener(&WindowOpener::openMemberList);
    });
    connect(memberTypesButton, &QPushButton::clicked, this, &Txinkafafang::openMemberTypes);
    connect(importButton, &QPushButton::clicked, this, [] {
        askOpener(&WindowOpener::openMemberImport);
    });
}

void Txinkafafang::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    prepare();
}

void Txinkafafang::prepare()
{
    try {
        const QString op = currentOperatorNo();
        memberListButton->setEnabled(hasPermission(DM1->db(), op, QStringLiteral("会员档案管理")));
        memberTypesButton->setEnabled(hasPermission(DM1->db(), op, QStringLiteral("会员类型设置")));
        const QStringList types = memberTypeNames(DM1->db());
        if (types.isEmpty()) {
            // Closing while the window is still being shown is left to the event loop.
            QTimer::singleShot(0, this, &Txinkafafang::closeWithoutTypes);
            return;
        }
        dateEdit->setDate(today());
        refillDiscounts(serviceDiscountBox, QString());
        refillDiscounts(goodsDiscountBox, QString());
        for (QLineEdit *e : {nameEdit, idNumberEdit, phoneEdit, chargeEdit, cardEdit, paidEdit, passwordEdit,
                             confirmPasswordEdit})
            e->clear();
        salespersonBox->clear();
        salespersonBox->addItems(salespersonNames(DM1->db()));
        salespersonBox->setCurrentIndex(-1);
        salespersonBox->setEditText(op);
        addressBox->clear();
        typeBox->clear();
        typeBox->addItems(types);
        typeBox->setCurrentIndex(0);
        typeChosen();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    cardEdit->setFocus();
}

void Txinkafafang::closeWithoutTypes()
{
    error(this, QStringLiteral("请您正确设置会员类型信息！"));
    if (memberTypesButton->isEnabled())
        openMemberTypes();
    else
        close();
}

void Txinkafafang::openMemberTypes()
{
    askOpener(&WindowOpener::openMemberTypes);
    // A new window reads the types afresh.
    close();
}

// A type chosen from the list brings its discounts; one typed by hand changes none.
void Txinkafafang::typeChosen()
{
    try {
        showTypeDiscounts(typeBox->currentText(), serviceDiscountBox, goodsDiscountBox);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    if (isVisible())
        chargeEdit->setFocus();
}

bool Txinkafafang::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut) {
        // Only a move to another field of this window counts as leaving.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible()) {
            if (o == cardEdit)
                checkCard();
            else if (o == chargeEdit)
                paidEdit->setText(chargeEdit->text());
        }
    }
    return QWidget::eventFilter(o, e);
}

void Txinkafafang::refuse(const QString &text, QWidget *focus)
{
    error(this, text);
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
    cardEdit->clear();
    refuse(refusal, cardEdit);
}

void Txinkafafang::saveCard()
{
    const PrintSettings print = readPrintSettings();
    const QString shop = readSetting(QStringLiteral("店铺名称"));
    const QString tail = readSetting(QStringLiteral("小票尾"));

    const QString chargeText = chargeEdit->text();
    const QString paidText = paidEdit->text();
    if (chargeText.isEmpty() || paidText.isEmpty())
        return refuse(QStringLiteral("请填写正确的充值金额和实际收款金额！"), nullptr);
    const QString card = cardText(cardEdit->text());
    if (card.isEmpty())
        return refuse(QStringLiteral("卡号不能为空！"), cardEdit);
    if (passwordEdit->text() != confirmPasswordEdit->text()) {
        passwordEdit->clear();
        confirmPasswordEdit->clear();
        return refuse(QStringLiteral("两次密码不一致！"), passwordEdit);
    }
    const QString type = typeBox->currentText();
    try {
        const QSqlDatabase db = DM1->db();
        const QString refusal = cardRefusal(db, card);
        if (!refusal.isEmpty()) {
            cardEdit->clear();
            return refuse(refusal, cardEdit);
        }
        if (!memberTypeExists(db, type))
            return refuse(QStringLiteral("请您正确选择会员类型！"), typeBox);
    } catch (const SqlError &ex) {
        return plainMessage(this, ex.text());
    }
    const auto service = readDiscount(this, serviceDiscountBox, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
    if (!service)
        return;
    const auto goods = readDiscount(this, goodsDiscountBox, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
    if (!goods)
        return;
    const std::optional<double> charge = parseNumber(chargeText);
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
    m.memberType = type;
    m.serviceDiscount = *service;
    m.goodsDiscount = *goods;
    m.password = passwordEdit->text();
    m.date = dateText(dateEdit->date());
    m.charge = *charge;
    m.paid = *paid;
    m.salesperson = salespersonBox->currentText();
    m.operatorNo = currentOperatorNo();
    try {
        issueCard(DM1->db(), m);
    } catch (const SqlError &ex) {
        return plainMessage(this, ex.text());
    }

    // The card stands from here on; nothing below can undo it.
    m_lastVoucher = NewMemberVoucher{shop,
                                     m.date,
                                     card,
                                     m.name,
                                     m.phone,
                                     type,
                                     formatNumber(*service),
                                     formatNumber(*goods),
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
        const NewMemberVoucher v = m_lastVoucher;
        PrintReceipt(this, [v](ReceiptWidth w) { return buildNewMemberVoucher(v, w); }, print);
    }
    cardEdit->setFocus();
}

void Txinkafafang::clearForNextCard()
{
    for (QLineEdit *e : {nameEdit, idNumberEdit, phoneEdit, chargeEdit, paidEdit, cardEdit, passwordEdit,
                         confirmPasswordEdit})
        e->clear();
}
