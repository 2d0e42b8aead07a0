#include "app/xinzengcaozuorenyuanfrm.h"

#include "app/caozuorenyuanfrm.h"
#include "app/dm1frm.h"
#include "app/permissions.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QShowEvent>

using namespace salon;

Txinzengcaozuorenyuan::Txinzengcaozuorenyuan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xinzengcaozuorenyuan"));
    setWindowTitle(QStringLiteral("新增操作人员"));
    const OperatorForm f = buildOperatorForm(this);
    Edit1 = f.edits[0];
    Edit2 = f.edits[1];
    Edit3 = f.edits[2];
    Edit4 = f.edits[3];
    Boxes = f.boxes;
    Button1 = f.selectAll;
    BitBtn1 = f.save;
    BitBtn3 = f.quit;
    connect(Button1, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
}

void Txinzengcaozuorenyuan::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Once: restoring a minimised child must not clear what was typed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Txinzengcaozuorenyuan::FormShow() { ClearInputs(); }

void Txinzengcaozuorenyuan::ClearInputs()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    Edit1->setFocus();
    Boxes->setAll(false);
}

void Txinzengcaozuorenyuan::Button1Click() { PermissionBoxes::toggleAll(Boxes, Button1); }

void Txinzengcaozuorenyuan::refuse(const QString &text, QLineEdit *clear1, QLineEdit *clear2)
{
    error(this, text);
    clear1->clear();
    if (clear2)
        clear2->clear();
    clear1->setFocus();
}

void Txinzengcaozuorenyuan::BitBtn1Click()
{
    const QString number = Edit1->text().trimmed();
    if (number.isEmpty())
        return refuse(QStringLiteral("编号不能为空！"), Edit1);
    if (number == kAdministrator)
        return refuse(QStringLiteral("0001编号为系统管理员专用编号，请选用其他编号！"), Edit1);
    try {
        if (!scalarText(DM1->db(), QStringLiteral("select 操作员 from 操作员 where 操作员=?"), {number}).isEmpty())
            return refuse(QStringLiteral("此编号已经存在！"), Edit1);
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    if (Edit3->text() != Edit4->text())
        return refuse(QStringLiteral("两次密码不一致！"), Edit3, Edit4);

    try {
        insertOperator(DM1->db(), number, Edit2->text(), Edit3->text(), Boxes->ticks());
    } catch (const SqlError &e) {
        dialogs().message(this, QStringLiteral("美容美发店管理系统"), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("新增操作人员成功！"));
    ClearInputs();
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
}
