#include "members/xinleibiefrm.h"

#include "app/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"
#include "members/leibiefrm.h"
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
    Edit1 = f.Edit1;
    ComboBox1 = f.ComboBox1;
    ComboBox2 = f.ComboBox2;
    BitBtn1 = f.BitBtn1;
    BitBtn2 = f.BitBtn2;
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(ComboBox1),
                       static_cast<QWidget *>(ComboBox2)})
        w->installEventFilter(this);
    // Choosing an item moves on, as Enter does.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox2->setFocus(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { BitBtn1->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &Txinleibie::BitBtn1Click);
    resetFields();
}

void Txinleibie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    FormShow();
}

void Txinleibie::resetFields()
{
    Edit1->clear();
    refillDiscounts(ComboBox1, QStringLiteral("10"));
    refillDiscounts(ComboBox2, QStringLiteral("10"));
}

void Txinleibie::FormShow()
{
    resetFields();
    Edit1->setFocus();
}

bool Txinleibie::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == Edit1)
                ComboBox1->setFocus();
            else if (o == ComboBox1)
                ComboBox2->setFocus();
            else if (o == ComboBox2)
                BitBtn1->setFocus();
            return true;
        }
    }
    if (o == Edit1 && e->type() == QEvent::FocusOut) {
        // Only a move to another field of this dialog counts as leaving the name.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible())
            Edit1Exit();
    }
    return QDialog::eventFilter(o, e);
}

void Txinleibie::Edit1Exit()
{
    try {
        if (!memberTypeExists(DM1->db(), Edit1->text()))
            return;
    } catch (const SqlError &ex) {
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    error(this, QStringLiteral("该会员类型名称已经存在！请重新设定一个新的会员类型名称！"));
    Edit1->clear();
    Edit1->setFocus();
}

void Txinleibie::BitBtn1Click()
{
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("会员类型名称不能为空！"));
        Edit1->setFocus();
        return;
    }
    try {
        if (memberTypeExists(DM1->db(), name)) {
            error(this, QStringLiteral("该会员类型已经存在！请重新设定一个新的会员类型名称！"));
            Edit1->clear();
            Edit1->setFocus();
            return;
        }
        const auto service = readDiscount(this, ComboBox1, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
        if (!service)
            return;
        const auto goods = readDiscount(this, ComboBox2, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
        if (!goods)
            return;
        addMemberType(DM1->db(), name, *service, *goods);
    } catch (const SqlError &ex) {
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    // Saved: the list behind shows the new type, and the dialog is ready for the next one.
    Tleibie::reopenList();
    info(this, QStringLiteral("新增会员类型成功！"));
    resetFields();
    Edit1->setFocus();
}
