/*
 * Reads and writes one stored setting: whether debts are allowed. Each showEvent loads the setting
 * with debtsAllowed and checks the matching radio button. Save writes the choice with
 * setDebtsAllowed and closes the dialog only if that succeeds. Database errors are reported with
 * plainMessage.
 */
#include "frontdesk/shezhiqiankuanfrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/placement.h"
#include "common/sql.h"
#include "frontdesk/checkout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A shared instance pointer that starts as null.
Tshezhiqiankuan *shezhiqiankuan = nullptr;

using namespace salon;

Tshezhiqiankuan::Tshezhiqiankuan(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("shezhiqiankuan"));
    setWindowTitle(QStringLiteral("设置是否允许欠款"));
    setModal(true);

    choiceGroup = new QGroupBox(this);
    choiceGroup->setObjectName(QStringLiteral("RadioGroup1"));
    allowRadio = new QRadioButton(QStringLiteral("允许欠款"), choiceGroup);
    refuseRadio = new QRadioButton(QStringLiteral("不允许欠款"), choiceGroup);
    // The group keeps the two radio buttons mutually exclusive, with ids 0 for allow and 1 for
    // refuse.
    auto *choices = new QButtonGroup(this);
    choices->addButton(allowRadio, 0);
    choices->addButton(refuseRadio, 1);
    auto *g = new QHBoxLayout(choiceGroup);
    g->setContentsMargins(16, 12, 16, 12);
    g->setSpacing(24);
    g->addWidget(allowRadio);
    g->addWidget(refuseRadio);

    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = centredButtonRow({saveButton, exitButton});
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 16, 20, 16);
    main->setSpacing(14);
    main->addWidget(choiceGroup);
    main->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &Tshezhiqiankuan::saveSetting);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tshezhiqiankuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Unlike the report dialogs, this one re-centres and reloads the setting on every show,
    // including spontaneous ones.
    centreOnDesktop(this);
    // If the read fails, the error is shown and the dialog falls back to "allow".
    bool allowed = true;
    try {
        allowed = debtsAllowed(DM1->db());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    (allowed ? allowRadio : refuseRadio)->setChecked(true);
}

void Tshezhiqiankuan::saveSetting()
{
    try {
        // The stored value is the opposite of refuseRadio, so it is true unless "不允许欠款" is
        // checked.
        setDebtsAllowed(DM1->db(), !refuseRadio->isChecked());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        // On failure the dialog stays open, so the user can try again or leave.
        return;
    }
    info(this, QStringLiteral("设置成功！"));
    accept();
}
