#include "app/xinzengcaozuorenyuanfrm.h"

#include "app/caozuorenyuanfrm.h"
#include "app/childwindow.h"
#include "app/dm1frm.h"
#include "app/permissions.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace salon;

Txinzengcaozuorenyuan::Txinzengcaozuorenyuan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xinzengcaozuorenyuan"));
    setWindowTitle(QStringLiteral("新增操作人员"));
    std::array<QLineEdit *, 4> edits{};
    QGroupBox *fields = operatorFieldsGroup(this, edits);
    Edit1 = edits[0];
    Edit2 = edits[1];
    Edit3 = edits[2];
    Edit4 = edits[3];
    Boxes = new PermissionBoxes(this);
    Button1 = new QPushButton(QStringLiteral("全选"), Boxes);
    Button1->setObjectName(QStringLiteral("Button1"));
    static_cast<QGridLayout *>(Boxes->layout())->addWidget(Button1, 11, 2, Qt::AlignRight);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(30);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fields);
    layout->addWidget(Boxes);
    layout->addLayout(buttons);

    for (QLineEdit *e : edits)
        e->installEventFilter(this);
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

bool Txinzengcaozuorenyuan::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QWidget *next = o == Edit1 ? static_cast<QWidget *>(Edit2) : o == Edit2 ? Edit3 : o == Edit3 ? Edit4 : o == Edit4 ? static_cast<QWidget *>(BitBtn1) : nullptr;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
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
