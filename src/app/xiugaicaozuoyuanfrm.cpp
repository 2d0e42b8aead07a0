/*
 * The modify-operator dialog. Each programmatic show loads the operator named by EditedOperatorNo
 * into the read-only number field, the name field and the 33 boxes, and leaves the password fields
 * empty. 保存 passes the name, the ticks and, only when one was typed, a new password to
 * updateOperator, then accepts the dialog; 退出 rejects it.
 */
#include "app/xiugaicaozuoyuanfrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QShowEvent>

// Created during start-up before the other long-lived dialogs, and deleted at the end.
Txiugaicaozuoyuan *xiugaicaozuoyuan = nullptr;

using namespace salon;

Txiugaicaozuoyuan::Txiugaicaozuoyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaicaozuoyuan"));
    setWindowTitle(QStringLiteral("修改操作人员"));
    const OperatorForm f = buildOperatorForm(this);
    numberEdit = f.numberEdit;
    nameEdit = f.nameEdit;
    passwordEdit = f.passwordEdit;
    repeatEdit = f.repeatEdit;
    permissionBoxes = f.boxes;
    selectAllButton = f.selectAllButton;
    saveButton = f.saveButton;
    closeButton = f.closeButton;
    numberEdit->setReadOnly(true);
    passwordEdit->setPlaceholderText(QStringLiteral("不修改请留空"));
    repeatEdit->setPlaceholderText(QStringLiteral("不修改请留空"));
    connect(selectAllButton, &QPushButton::clicked, this, &Txiugaicaozuoyuan::toggleAll);
    connect(saveButton, &QPushButton::clicked, this, &Txiugaicaozuoyuan::saveChanges);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaicaozuoyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only shows made by the program reload; a show from the window system keeps the edits.
    if (!e->spontaneous())
        loadOperator();
}

void Txiugaicaozuoyuan::loadOperator()
{
    // Cleared before the query, so a failed look-up leaves no earlier operator's name or password
    // in the form.
    nameEdit->clear();
    passwordEdit->clear();
    repeatEdit->clear();
    numberEdit->setText(EditedOperatorNo);
    try {
        nameEdit->setText(scalarText(DM1->db(), QStringLiteral("select 姓名 from 操作员 where 操作员=?"), {EditedOperatorNo}));
        loadPermissions();
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
    }
    numberEdit->setFocus();
}

void Txiugaicaozuoyuan::loadPermissions()
{
    // setTicks sets all 33 boxes, so ticks from an earlier 全选 are replaced.
    permissionBoxes->setTicks(loadPermissionTicks(DM1->db(), EditedOperatorNo));
}

void Txiugaicaozuoyuan::toggleAll() { PermissionBoxes::toggleAll(permissionBoxes, selectAllButton); }

void Txiugaicaozuoyuan::saveChanges()
{
    const QString number = numberEdit->text();
    if (number.isEmpty()) {
        error(this, QStringLiteral("编号不能为空！"));
        numberEdit->clear();
        numberEdit->setFocus();
        return;
    }
    if (passwordEdit->text() != repeatEdit->text()) {
        error(this, QStringLiteral("两次密码不一致！"));
        passwordEdit->clear();
        repeatEdit->clear();
        passwordEdit->setFocus();
        return;
    }
    // Both password fields left empty keep the stored password.
    std::optional<QString> password;
    // An empty field means no change: std::nullopt tells updateOperator to keep the stored
    // password.
    if (!passwordEdit->text().isEmpty())
        password = passwordEdit->text();
    try {
        updateOperator(DM1->db(), number, nameEdit->text(), password, permissionBoxes->ticks());
    } catch (const SqlError &e) {
        dialogs().message(this, QStringLiteral("美容美发店管理系统"), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("修改操作人员成功！请牢记编号和密码！"));
    accept(); // the list shows what was saved
}
