/*
 * Lets the logged-in operator change their own password. The constructor builds three masked
 * fields under a label holding the operator's number, and wires the save and close buttons.
 * clearFields runs once at the first show: it fills the number from the session and empties the
 * fields. The event filter steps Enter from field to field and presses save from the last.
 * changePassword checks the old password, then that both new entries match, then writes, stopping
 * at the first failure with a message.
 */
#include "app/xiugaimimafrm.h"

#include "common/childwindow.h"
#include "data/dm1frm.h"
#include "data/session.h"
#include "app/operators.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/sql.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace salon;

Txiugaimima::Txiugaimima(QWidget *parent) : QWidget(parent)
{
    // Once: bringing the open window forward keeps what was typed.
    onFirstShow(this, [this] { minimiseAndCloseOnly(this); clearFields(); });
    setObjectName(QStringLiteral("xiugaimima"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto *group = new QGroupBox(QStringLiteral("密码修改"), this);
    auto *grid = new QGridLayout(group);
    operatorLabel = new QLabel(group);
    operatorLabel->setObjectName(QStringLiteral("Label1"));
    // The three password fields are built alike: masked input, a 180-pixel minimum width and the
    // given object name.
    auto password = [group](const char *name) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        return e;
    };
    oldPasswordEdit = password("Edit2");
    newPasswordEdit = password("Edit3");
    repeatPasswordEdit = password("Edit4");
    grid->addWidget(new QLabel(QStringLiteral("当前操作员："), group), 0, 0, Qt::AlignRight);
    grid->addWidget(operatorLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("旧密码"), group), 1, 0, Qt::AlignRight);
    grid->addWidget(oldPasswordEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), group), 2, 0, Qt::AlignRight);
    grid->addWidget(newPasswordEdit, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码"), group), 3, 0, Qt::AlignRight);
    grid->addWidget(repeatPasswordEdit, 3, 1);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addSpacing(20);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Only these three fields pass through eventFilter, so other widgets keep their own key
    // handling.
    for (QLineEdit *e : {oldPasswordEdit, newPasswordEdit, repeatPasswordEdit})
        e->installEventFilter(this);
    connect(saveButton, &QPushButton::clicked, this, &Txiugaimima::changePassword);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void Txiugaimima::clearFields()
{
    // The label, not a typed value, supplies the number that changePassword checks and writes, so
    // it always names the session's operator.
    operatorLabel->setText(salon::currentOperatorNo());
    oldPasswordEdit->clear();
    newPasswordEdit->clear();
    repeatPasswordEdit->clear();
    oldPasswordEdit->setFocus();
}

bool Txiugaimima::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == oldPasswordEdit)
                newPasswordEdit->setFocus();
            else if (o == newPasswordEdit)
                repeatPasswordEdit->setFocus();
            else if (o == repeatPasswordEdit)
                saveButton->click();
            // Enter is swallowed in all three fields, even after focus moves, so it never reaches
            // the window's default handling.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void Txiugaimima::changePassword()
{
    const QString number = operatorLabel->text();
    try {
        if (!oldPasswordMatches(DM1->db(), number, oldPasswordEdit->text())) {
            error(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误"));
            oldPasswordEdit->setFocus();
            return;
        }
        if (newPasswordEdit->text() != repeatPasswordEdit->text()) {
            error(this, QStringLiteral("两次密码不一致！"), QStringLiteral("错误"));
            repeatPasswordEdit->setFocus();
            return;
        }
        // The repeat field's text is written; after the comparison above it equals the new one. A
        // false result is reported as the operator no longer existing.
        if (!setOwnPassword(DM1->db(), number, repeatPasswordEdit->text())) {
            error(this, QStringLiteral("操作员%1已不存在，密码未修改！").arg(number), QStringLiteral("错误"));
            return;
        }
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    // Reached only after all three steps pass, so the window closes only on a saved change.
    info(this, QStringLiteral("修改成功！"));
    close();
}
