/*
 * Changes the two discounts of an existing member type in a modal dialog. The caller fills the
 * fields with fill and then runs exec. showEvent centres the dialog and refills both discount
 * lists, passing the texts that fill set. saveChanges checks the name and both discounts, writes
 * them with updateMemberType, and accepts only when that call reports success. Enter moves through
 * the fields towards 保存.
 */
#include "members/kaleibiexiugaifrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/sql.h"
#include "members/membertypes.h"

#include <QKeyEvent>

// Tleibie::editMemberType does nothing while this pointer is null.
Tkaleibiexiugai *kaleibiexiugai = nullptr;

using namespace salon;

Tkaleibiexiugai::Tkaleibiexiugai(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kaleibiexiugai"));
    setWindowTitle(QStringLiteral("会员类型修改"));
    setModal(true);
    const MemberTypeFields f = buildMemberTypeFields(this);
    nameEdit = f.nameEdit;
    serviceDiscountBox = f.serviceDiscountBox;
    goodsDiscountBox = f.goodsDiscountBox;
    saveButton = f.saveButton;
    closeButton = f.closeButton;
    // The name identifies the type being changed, so it is shown read-only and only the discounts
    // can be edited.
    nameEdit->setReadOnly(true);
    // With these filters installed, eventFilter handles Enter in the three fields and moves focus
    // instead of passing the key on to the dialog.
    for (QWidget *w : {static_cast<QWidget *>(nameEdit), static_cast<QWidget *>(serviceDiscountBox),
                       static_cast<QWidget *>(goodsDiscountBox)})
        w->installEventFilter(this);
    connect(saveButton, &QPushButton::clicked, this, &Tkaleibiexiugai::saveChanges);
}

void Tkaleibiexiugai::fill(const QString &name, const QString &service, const QString &goods)
{
    showText(nameEdit, name);
    serviceDiscountBox->setEditText(service);
    goodsDiscountBox->setEditText(goods);
}

void Tkaleibiexiugai::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    // loadMemberType runs on every show, so a dialog that is reused for another type refills its
    // lists with the values fill has just set.
    loadMemberType();
}

void Tkaleibiexiugai::loadMemberType()
{
    // fill must run before the dialog is shown, because the current texts read here are the ones
    // fill put in.
    refillDiscounts(serviceDiscountBox, serviceDiscountBox->currentText());
    refillDiscounts(goodsDiscountBox, goodsDiscountBox->currentText());
    serviceDiscountBox->setFocus();
}

bool Tkaleibiexiugai::eventFilter(QObject *o, QEvent *e)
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
            // Enter is consumed in all three fields, so on the goods discount it only focuses 保存.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tkaleibiexiugai::saveChanges()
{
    const QString name = nameEdit->text();
    // This can only be empty when fill was given an empty name, for example when the type list had
    // no current row.
    if (name.isEmpty()) {
        error(this, QStringLiteral("会员类型名称不能为空！"));
        nameEdit->setFocus();
        return;
    }
    // readDiscount has already shown its refusal, so a plain return is enough. The goods discount
    // is checked only after the service discount passes.
    const auto service = readDiscount(this, serviceDiscountBox, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
    if (!service)
        return;
    const auto goods = readDiscount(this, goodsDiscountBox, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
    if (!goods)
        return;
    try {
        // A false result is reported as the type no longer existing, and the dialog stays open.
        if (!updateMemberType(DM1->db(), name, *service, *goods)) {
            error(this, QStringLiteral("该会员类型已经不存在！"));
            return;
        }
    } catch (const SqlError &ex) {
        // SQL failures are shown under the title 提示 with no icon, and the dialog stays open.
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("修改会员类型成功！"));
    // Accepted tells the caller the change is stored; Tleibie reads its list again after exec
    // whatever the result.
    accept();
}
