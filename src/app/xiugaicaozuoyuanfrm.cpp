#include "app/xiugaicaozuoyuanfrm.h"

#include "app/caozuorenyuanfrm.h"
#include "app/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QShowEvent>

Txiugaicaozuoyuan *xiugaicaozuoyuan = nullptr;

using namespace salon;

Txiugaicaozuoyuan::Txiugaicaozuoyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaicaozuoyuan"));
    setWindowTitle(QStringLiteral("修改操作人员"));
    const OperatorForm f = buildOperatorForm(this);
    Edit1 = f.edits[0];
    Edit2 = f.edits[1];
    Edit3 = f.edits[2];
    Edit4 = f.edits[3];
    Boxes = f.boxes;
    Button1 = f.selectAll;
    BitBtn1 = f.save;
    BitBtn3 = f.quit;
    Edit1->setReadOnly(true);
    Edit3->setPlaceholderText(QStringLiteral("不修改请留空"));
    Edit4->setPlaceholderText(QStringLiteral("不修改请留空"));
    connect(Button1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaicaozuoyuan::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaicaozuoyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void Txiugaicaozuoyuan::FormShow()
{
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit1->setText(EditedOperatorNo);
    try {
        Edit2->setText(scalarText(DM1->db(), QStringLiteral("select 姓名 from 操作员 where 操作员=?"), {EditedOperatorNo}));
        LoadPermissionBoxes();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
    Edit1->setFocus();
}

void Txiugaicaozuoyuan::LoadPermissionBoxes()
{
    Boxes->setTicks(loadPermissionTicks(DM1->db(), EditedOperatorNo));
}

void Txiugaicaozuoyuan::Button1Click() { PermissionBoxes::toggleAll(Boxes, Button1); }

void Txiugaicaozuoyuan::BitBtn1Click()
{
    const QString number = Edit1->text();
    if (number.isEmpty()) {
        error(this, QStringLiteral("编号不能为空！"));
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    if (Edit3->text() != Edit4->text()) {
        error(this, QStringLiteral("两次密码不一致！"));
        Edit3->clear();
        Edit4->clear();
        Edit3->setFocus();
        return;
    }
    // Both password fields left empty keep the stored password.
    std::optional<QString> password;
    if (!Edit3->text().isEmpty())
        password = Edit3->text();
    try {
        updateOperator(DM1->db(), number, Edit2->text(), password, Boxes->ticks());
    } catch (const SqlError &e) {
        dialogs().message(this, QStringLiteral("美容美发店管理系统"), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("修改操作人员成功！请牢记编号和密码！"));
    try {
        reopenOperatorList();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
    accept();
}
