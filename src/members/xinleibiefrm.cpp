/*
 * Builds a modal dialog for adding a member type: a name and two discount boxes from
 * buildMemberTypeFields. Enter, handled in eventFilter, and an item choice, through activated,
 * both step the focus from name to service discount to goods discount to save. The name is checked
 * for duplicates when the operator leaves it and again on save. A successful save emits
 * memberTypeAdded and resets the fields for the next type.
 */
#include "members/xinleibiefrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"
#include "members/membertypes.h"

#include <QFocusEvent>
#include <QKeyEvent>

Txinleibie *xinleibie = nullptr;

using namespace salon;

Txinleibie::Txinleibie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xinleibie"));
    setWindowTitle(QStringLiteral("新增会员类型"));
    setModal(true);
    const MemberTypeFields f = buildMemberTypeFields(this);
    nameEdit = f.nameEdit;
    serviceDiscountBox = f.serviceDiscountBox;
    goodsDiscountBox = f.goodsDiscountBox;
    saveButton = f.saveButton;
    closeButton = f.closeButton;
    for (QWidget *w : {static_cast<QWidget *>(nameEdit), static_cast<QWidget *>(serviceDiscountBox),
                       static_cast<QWidget *>(goodsDiscountBox)})
        w->installEventFilter(this);
    // Choosing an item moves on, as Enter does.
    connect(serviceDiscountBox, &QComboBox::activated, this, [this] { goodsDiscountBox->setFocus(); });
    connect(goodsDiscountBox, &QComboBox::activated, this, [this] { saveButton->setFocus(); });
    connect(saveButton, &QPushButton::clicked, this, &Txinleibie::saveMemberType);
    resetFields();
}

void Txinleibie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    // Each showing centres the dialog, resets both discounts to "10" and puts the focus on the
    // name.
    clearFields();
}

void Txinleibie::resetFields()
{
    nameEdit->clear();
    refillDiscounts(serviceDiscountBox, QStringLiteral("10"));
    refillDiscounts(goodsDiscountBox, QStringLiteral("10"));
}

void Txinleibie::clearFields()
{
    resetFields();
    nameEdit->setFocus();
}

bool Txinleibie::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == nameEdit)
                serviceDiscountBox->setFocus();
            else if (o == serviceDiscountBox)
                goodsDiscountBox->setFocus();
            else if (o == goodsDiscountBox)
                saveButton->setFocus();
            // Enter is consumed for all three watched widgets, so it never reaches their own key
            // handling.
            return true;
        }
    }
    if (o == nameEdit && e->type() == QEvent::FocusOut) {
        // Only a move to another field of this dialog counts as leaving the name.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or to a popup does not trigger the duplicate check.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible())
            checkName();
    }
    return QDialog::eventFilter(o, e);
}

void Txinleibie::checkName()
{
    try {
        if (!memberTypeExists(DM1->db(), nameEdit->text()))
            return;
    } catch (const SqlError &ex) {
        // A database error is shown with no icon, and the name is left in place.
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    error(this, QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！"));
    nameEdit->clear();
    nameEdit->setFocus();
}

void Txinleibie::saveMemberType()
{
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("会员类型名称不能为空！"));
        nameEdit->setFocus();
        return;
    }
    try {
        // The duplicate test is repeated because the focus-out check can be skipped.
        if (memberTypeExists(DM1->db(), name)) {
            error(this, QStringLiteral("该会员类型已经存在！请重新设定一个新的会员类型名称！"));
            nameEdit->clear();
            nameEdit->setFocus();
            return;
        }
        // readDiscount gets the refusal text to show, and a nullopt result ends the save.
        const auto service = readDiscount(this, serviceDiscountBox, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
        if (!service)
            return;
        const auto goods = readDiscount(this, goodsDiscountBox, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
        if (!goods)
            return;
        addMemberType(DM1->db(), name, *service, *goods);
    } catch (const SqlError &ex) {
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    // Saved: the list behind shows the new type, and the dialog is ready for the next one.
    emit memberTypeAdded();
    info(this, QStringLiteral("新增会员类型成功！"));
    resetFields();
    nameEdit->setFocus();
}
