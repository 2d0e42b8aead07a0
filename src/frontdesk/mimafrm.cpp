/*
 * A modal prompt for a stored-value card's password. Each time it is shown it is centred and its
 * field and stored entry are emptied. Enter in the field or 确定 copies the typed text into
 * m_entered and accepts. 退出 rejects and leaves m_entered empty.
 */
#include "frontdesk/mimafrm.h"

#include "common/formparts.h"
#include "common/placement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Starts as null.
Tmima *mima = nullptr;

Tmima::Tmima(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("mima"));
    setWindowTitle(QStringLiteral("请输入储值卡密码"));
    setModal(true);

    auto *label = new QLabel(QStringLiteral("储值卡密码"), this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("Edit1"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setMinimumWidth(180);
    confirmButton = salon::makeButton(this, "BitBtn1", QStringLiteral("确定"));
    exitButton = salon::makeButton(this, "BitBtn2", QStringLiteral("退出"));

    auto *field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(passwordEdit, 1);
    auto *buttons = salon::centredButtonRow({confirmButton, exitButton});
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 16);
    main->setSpacing(16);
    main->addLayout(field);
    main->addLayout(buttons);

    // Enter in the field confirms just as 确定 does.
    connect(passwordEdit, &QLineEdit::returnPressed, this, &Tmima::confirm);
    connect(confirmButton, &QPushButton::clicked, this, &Tmima::confirm);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tmima::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    salon::centreOnDesktop(this);
    // Emptied on every show, so an entry from an earlier opening never carries over; clearing
    // m_entered as well means a reject after reopening leaves enteredPassword() empty.
    passwordEdit->clear();
    passwordEdit->setFocus();
    m_entered.clear();
}

void Tmima::confirm()
{
    // Copied before accept(), so a caller whose exec() returns Accepted finds the text already in
    // enteredPassword().
    m_entered = passwordEdit->text();
    accept();
}
