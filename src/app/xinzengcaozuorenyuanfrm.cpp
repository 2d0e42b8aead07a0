/*
 * The add-operator window. It takes its fields and buttons from buildOperatorForm and empties them
 * once, on first show. On 保存 it checks the number, its uniqueness and the repeated password, then
 * insertOperator writes the operator with the ticked boxes. Each refusal shows an error, clears
 * the offending fields and focuses the first of them.
 */
#include "app/xinzengcaozuorenyuanfrm.h"

#include "data/dm1frm.h"
#include "data/permissions.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/sql.h"

#include <QShowEvent>

using namespace salon;

Txinzengcaozuorenyuan::Txinzengcaozuorenyuan(QWidget *parent) : QWidget(parent)
{
    // Once: bringing the open window forward keeps what was typed.
    onFirstShow(this, [this] { clearFields(); });
    setObjectName(QStringLiteral("xinzengcaozuorenyuan"));
    setWindowTitle(QStringLiteral("新增操作人员"));
    const OperatorForm f = buildOperatorForm(this);
    numberEdit = f.numberEdit;
    nameEdit = f.nameEdit;
    passwordEdit = f.passwordEdit;
    repeatEdit = f.repeatEdit;
    permissionBoxes = f.boxes;
    selectAllButton = f.selectAllButton;
    saveButton = f.saveButton;
    closeButton = f.closeButton;
    connect(selectAllButton, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::toggleAll);
    connect(saveButton, &QPushButton::clicked, this, &Txinzengcaozuorenyuan::saveOperator);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void Txinzengcaozuorenyuan::clearFields() { ClearInputs(); }

void Txinzengcaozuorenyuan::ClearInputs()
{
    for (QLineEdit *e : {numberEdit, nameEdit, passwordEdit, repeatEdit})
        e->clear();
    numberEdit->setFocus();
    permissionBoxes->setAll(false);
}

void Txinzengcaozuorenyuan::toggleAll() { PermissionBoxes::toggleAll(permissionBoxes, selectAllButton); }

void Txinzengcaozuorenyuan::refuse(const QString &text, QLineEdit *clear1, QLineEdit *clear2)
{
    error(this, text);
    clear1->clear();
    if (clear2)
        clear2->clear();
    clear1->setFocus();
}

void Txinzengcaozuorenyuan::saveOperator()
{
    // Only the number is trimmed. The name and password go to insertOperator as typed, and two
    // empty password fields pass the check below.
    const QString number = numberEdit->text().trimmed();
    if (number.isEmpty())
        return refuse(QStringLiteral("编号不能为空！"), numberEdit);
    if (number == kAdministrator)
        return refuse(QStringLiteral("0001编号为系统管理员专用编号，请选用其他编号！"), numberEdit);
    try {
        // Any stored row for this number makes the result non-empty, which refuses the save.
        if (!scalarText(DM1->db(), QStringLiteral("select 操作员 from 操作员 where 操作员=?"), {number}).isEmpty())
            return refuse(QStringLiteral("此编号已经存在！"), numberEdit);
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    if (passwordEdit->text() != repeatEdit->text())
        return refuse(QStringLiteral("两次密码不一致！"), passwordEdit, repeatEdit);

    try {
        insertOperator(DM1->db(), number, nameEdit->text(), passwordEdit->text(), permissionBoxes->ticks());
    } catch (const SqlError &e) {
        dialogs().message(this, QStringLiteral("美容美发店管理系统"), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("新增操作人员成功！"));
    // Cleared before the signal is emitted, which leaves the form empty and unticked for the next
    // operator.
    ClearInputs();
    emit operatorAdded();
}
