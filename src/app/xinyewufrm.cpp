/*
 * The add-salesperson dialog. Its one name field clicks 保存 on Enter, and each programmatic show
 * empties the field. Saving refuses an empty name, then hands the name to addSalesperson. After a
 * successful save the dialog emits salespersonAdded and empties the field for the next name.
 */
#include "app/xinyewufrm.h"

#include "data/dm1frm.h"
#include "app/salespersons.h"
#include "common/dialogs.h"
#include "common/placement.h"
#include "common/sql.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

// Set during the program's start-up and deleted at its end; null outside that span.
Txinyewu *xinyewu = nullptr;

using namespace salon;

Txinyewu::Txinyewu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xinyewu"));
    setWindowTitle(QStringLiteral("新增业务员"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setMinimumWidth(220);
    nameEdit->installEventFilter(this);
    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {saveButton, closeButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }

    auto *field = new QHBoxLayout;
    field->addWidget(new QLabel(QStringLiteral("业务员"), this));
    field->addWidget(nameEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(field);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &Txinyewu::saveSalesperson);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void Txinyewu::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring the window, and keeps
    // what was typed. Only show() calls centre the dialog and empty it.
    if (e->spontaneous())
        return;
    salon::centreOnDesktop(this);
    clearFields();
}

void Txinyewu::clearFields() { ClearInputs(); }

void Txinyewu::ClearInputs()
{
    nameEdit->clear();
    nameEdit->setFocus();
}

bool Txinyewu::eventFilter(QObject *o, QEvent *e)
{
    if (o == nameEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes through the button, so Enter and a click take the same path. Returning
            // true keeps the key from reaching the line edit.
            saveButton->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Txinyewu::saveSalesperson()
{
    // The name is kept exactly as typed, blanks included.
    const QString name = nameEdit->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("业务员不能为空！"));
        nameEdit->setFocus();
        return;
    }
    const QSqlDatabase db = DM1->db();
    try {
        // False means a salesperson of that name already exists and nothing was written. The field
        // is emptied for another try.
        if (!addSalesperson(db, name)) {
            error(this, QStringLiteral("此业务员已经存在！"));
            ClearInputs();
            return;
        }
    } catch (const SqlError &e) {
        // A database error leaves the typed name in place, so the save can be retried.
        dialogs().message(this, QStringLiteral("美容美发店管理系统"), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("新增业务员成功！"));
    emit salespersonAdded();
    ClearInputs();
}
