#include "members/kaleibiexiugaifrm.h"

#include "app/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"
#include "members/leibiefrm.h"
#include "members/membertypes.h"

#include <QKeyEvent>

Tkaleibiexiugai *kaleibiexiugai = nullptr;

using namespace salon;

Tkaleibiexiugai::Tkaleibiexiugai(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kaleibiexiugai"));
    setWindowTitle(QStringLiteral("会员类型修改"));
    setModal(true);
    const MemberTypeFields f = buildMemberTypeFields(this);
    Edit1 = f.Edit1;
    ComboBox1 = f.ComboBox1;
    ComboBox2 = f.ComboBox2;
    BitBtn1 = f.BitBtn1;
    BitBtn2 = f.BitBtn2;
    Edit1->setReadOnly(true);
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(ComboBox1),
                       static_cast<QWidget *>(ComboBox2)})
        w->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &Tkaleibiexiugai::BitBtn1Click);
}

void Tkaleibiexiugai::fill(const QString &name, const QString &service, const QString &goods)
{
    Edit1->setText(name);
    ComboBox1->setEditText(service);
    ComboBox2->setEditText(goods);
}

void Tkaleibiexiugai::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    FormShow();
}

void Tkaleibiexiugai::FormShow()
{
    refillDiscounts(ComboBox1, ComboBox1->currentText());
    refillDiscounts(ComboBox2, ComboBox2->currentText());
    ComboBox1->setFocus();
}

bool Tkaleibiexiugai::eventFilter(QObject *o, QEvent *e)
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
    return QDialog::eventFilter(o, e);
}

void Tkaleibiexiugai::BitBtn1Click()
{
    const QString name = Edit1->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("会员类型名称不能为空！"));
        Edit1->setFocus();
        return;
    }
    const auto service = readDiscount(this, ComboBox1, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
    if (!service)
        return;
    const auto goods = readDiscount(this, ComboBox2, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
    if (!goods)
        return;
    try {
        if (!updateMemberType(DM1->db(), name, *service, *goods)) {
            error(this, QStringLiteral("该会员类型已经不存在！"));
            Tleibie::reopenList();
            return;
        }
    } catch (const SqlError &ex) {
        dialogs().message(this, QStringLiteral("提示"), ex.text(), MsgIcon::None);
        return;
    }
    Tleibie::reopenList();
    info(this, QStringLiteral("修改会员类型成功！"));
    accept();
}
