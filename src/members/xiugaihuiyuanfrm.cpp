/*
 * Edits one member's row in 会员信息, keyed by the card number held in cardLabel. setCard must run
 * before the dialog shows, because each showing calls fill(), which queries by that label's text.
 * fill() reloads the discount lists and the member types through MemberTypeBlock, then puts the
 * stored values into the fields. saveMember() checks the type, the points and the type block's
 * choice, then writes the fields through updateMember under the same card number. It then reopens
 * the member list and closes with accept. The card number is not one of the written fields.
 */
#include "members/xiugaihuiyuanfrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "members/memberfields.h"
#include "members/members.h"
#include "members/membertypes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

// Shared instance declared extern in the header; it stays null until something assigns it.
Txiugaihuiyuan *xiugaihuiyuan = nullptr;

using namespace salon;

Txiugaihuiyuan::Txiugaihuiyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaihuiyuan"));
    setWindowTitle(QStringLiteral("修改会员信息"));
    setModal(true);
    // Clearing this flag removes the title bar's context-help button and leaves the other window
    // flags as they were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *box = buildMemberBox();
    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(centredButtonRow({saveButton, exitButton}));

    // Each pair links a field to the one after it. The type box goes straight to the start date
    // and skips the two discount boxes, which form their own short chain ending at the same date
    // field.
    new EnterChain(this, {{nameEdit, pointsEdit},
                          {pointsEdit, idNumberEdit},
                          {idNumberEdit, phoneEdit},
                          {phoneEdit, addressBox},
                          {addressBox, typeBox},
                          {typeBox, startDateEdit},
                          {serviceDiscountBox, goodsDiscountBox},
                          {goodsDiscountBox, startDateEdit},
                          {startDateEdit, saveButton}});
    connect(saveButton, &QPushButton::clicked, this, &Txiugaihuiyuan::saveMember);
    // Exit rejects without writing anything; only saveMember() calls accept().
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *Txiugaihuiyuan::buildMemberBox()
{
    auto *box = new QGroupBox(QStringLiteral("会员信息"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    cardLabel = new QLabel(box);
    cardLabel->setObjectName(QStringLiteral("Label13"));
    cardLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: blue;"));
    nameEdit = makeLineEdit(box, "Edit1", 160);
    pointsEdit = makeLineEdit(box, "Edit4", 160);
    // The pattern allows digits, '.' and '-' in any order and count, so text such as "1-.2" gets
    // past the validator; parseNumber in saveMember() is what rejects it.
    pointsEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), pointsEdit));
    idNumberEdit = makeLineEdit(box, "Edit2", 160);
    phoneEdit = makeLineEdit(box, "Edit3", 160);
    addressBox = makeAddressBox(box, "ComboBox2", 160);
    // The block builds the type box, both discount boxes and the types button, named in the listed
    // order. The dialog then keeps pointers to them. The lambda closes the dialog as rejected
    // whenever the block calls it.
    m_types = new MemberTypeBlock(this, box, {"ComboBox3", "ComboBox1", "ComboBox5"}, 160, [this] { reject(); });
    typeBox = m_types->typeBox;
    serviceDiscountBox = m_types->serviceDiscountBox;
    goodsDiscountBox = m_types->goodsDiscountBox;
    memberTypesButton = m_types->typesButton;
    startDateEdit = makeDateField(box, "DateTimePicker1");

    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Each row puts a caption beside its widget. A third widget, such as the types button or the
    // "折" label, goes after the widget.
    FormRows rows(grid, box);
    rows.add(QStringLiteral("会员卡号"), cardLabel);
    rows.add(QStringLiteral("会员姓名"), nameEdit);
    rows.add(QStringLiteral("积分"), pointsEdit);
    rows.add(QStringLiteral("身份证号"), idNumberEdit);
    rows.add(QStringLiteral("联系电话"), phoneEdit);
    rows.add(QStringLiteral("地址"), addressBox);
    rows.add(QStringLiteral("会员类型"), typeBox, memberTypesButton);
    rows.add(QStringLiteral("服务折扣"), serviceDiscountBox, new QLabel(QStringLiteral("折"), box));
    rows.add(QStringLiteral("商品折扣"), goodsDiscountBox, new QLabel(QStringLiteral("折"), box));
    rows.add(QStringLiteral("起用日期"), startDateEdit);
    return box;
}

void Txiugaihuiyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // This runs on every showing, so the fields are read again from the database each time and
    // edits left from an earlier showing are lost.
    centreOnDesktop(this);
    fill();
}

// Every showing starts from the member row as stored.
void Txiugaihuiyuan::fill()
{
    try {
        const QSqlDatabase db = DM1->db();
        // Refilling both discount boxes with no selection first means they hold their lists even
        // if the early return below is taken.
        refillDiscounts(serviceDiscountBox, QString());
        refillDiscounts(goodsDiscountBox, QString());
        const QStringList types = m_types->load();
        // With no member types, this returns before the fields are cleared, so they keep whatever
        // they last held.
        if (types.isEmpty())
            return;
        nameEdit->setFocus();
        // Clearing the fields and setting the date to today means an unknown card shows empty
        // fields rather than the previous member's values.
        for (QLineEdit *e : {nameEdit, pointsEdit, idNumberEdit, phoneEdit})
            e->clear();
        addressBox->setEditText(QString());
        startDateEdit->setDate(today());
        QString type, service, goods;
        QSqlQuery q = run(db,
                          QStringLiteral("select 会员姓名, 积分, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, "
                                         "起用日期 from 会员信息 where 会员卡号=?"),
                          {cardLabel->text()});
        if (q.next()) {
            nameEdit->setText(q.value(0).toString());
            // gridText formats stored numbers the same way for points and both discounts.
            pointsEdit->setText(gridText(q.value(1)));
            idNumberEdit->setText(q.value(2).toString());
            phoneEdit->setText(q.value(3).toString());
            addressBox->setEditText(q.value(4).toString());
            type = q.value(5).toString();
            service = gridText(q.value(6));
            goods = gridText(q.value(7));
            const QDate start = QDate::fromString(q.value(8).toString(), QStringLiteral("yyyy-MM-dd"));
            // The start date is stored as text; an empty or unparsable value shows today's date
            // instead.
            startDateEdit->setDate(start.isValid() ? start : today());
        }
        // Refilling the boxes with the stored values selects them. If no row was found, the values
        // are empty strings, which leaves no selection, as at the top.
        refillDiscounts(serviceDiscountBox, service);
        refillDiscounts(goodsDiscountBox, goods);
        m_types->showTypes(types, type);
    } catch (const SqlError &ex) {
        // A database error is shown as is, and the fields keep whatever was filled before it.
        plainMessage(this, ex.text());
    }
}

void Txiugaihuiyuan::refuse(const QString &text, QWidget *focus)
{
    error(this, text);
    // A null focus argument only shows the message.
    if (focus)
        focus->setFocus();
}

void Txiugaihuiyuan::saveMember()
{
    const QString type = typeBox->currentText();
    // The checks run in this order: type, empty points, the type block's own check, then the
    // points number. The first failure stops the save.
    if (type.isEmpty())
        return refuse(QStringLiteral("会员类型不能为空！"), typeBox);
    const QString pointsText = pointsEdit->text().trimmed();
    if (pointsText.isEmpty())
        return refuse(QStringLiteral("积分不能为空！"), pointsEdit);
    // The saved type and both discounts come from this choice. The type box text is checked only
    // for being non-empty.
    const std::optional<MemberTypeChoice> choice = m_types->readForSave();
    if (!choice)
        return;
    // The points must parse as a number, so a string such as "1-.2", which the validator lets
    // through, is refused here.
    const std::optional<double> points = parseNumber(pointsText);
    if (!points)
        return refuse(notANumberMessage(pointsText), pointsEdit);

    MemberChanges c;
    c.name = nameEdit->text();
    c.idNumber = idNumberEdit->text();
    c.phone = phoneEdit->text();
    // The address is taken as the combo box text, so a typed address that is not in the list is
    // saved as well.
    c.address = addressBox->currentText();
    c.memberType = choice->type;
    c.serviceDiscount = choice->serviceDiscount;
    c.goodsDiscount = choice->goodsDiscount;
    c.points = *points;
    c.startDate = dateText(startDateEdit->date());
    try {
        updateMember(DM1->db(), cardLabel->text(), c);
    } catch (const SqlError &ex) {
        // If the update fails, the dialog stays open with the user's input intact.
        return plainMessage(this, ex.text());
    }
    try {
        // A failed refresh of the list is only reported. The row is already written, so the
        // success message and accept() still follow.
        reopenMemberList();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    info(this, QStringLiteral("修改会员信息成功！"));
    accept();
}
