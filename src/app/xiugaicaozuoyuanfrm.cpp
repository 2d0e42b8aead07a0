#include "app/xiugaicaozuoyuanfrm.h"

#include "app/caozuorenyuanfrm.h"
#include "app/dm1frm.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Txiugaicaozuoyuan *xiugaicaozuoyuan = nullptr;

using namespace salon;

Txiugaicaozuoyuan::Txiugaicaozuoyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaicaozuoyuan"));
    setWindowTitle(QStringLiteral("修改操作人员"));
    std::array<QLineEdit *, 4> edits{};
    QGroupBox *fields = operatorFieldsGroup(this, edits);
    Edit1 = edits[0];
    Edit2 = edits[1];
    Edit3 = edits[2];
    Edit4 = edits[3];
    Edit1->setReadOnly(true);
    Edit3->setPlaceholderText(QStringLiteral("不修改请留空"));
    Edit4->setPlaceholderText(QStringLiteral("不修改请留空"));
    Boxes = new PermissionBoxes(this);
    Button1 = new QPushButton(QStringLiteral("全选"), Boxes);
    Button1->setObjectName(QStringLiteral("Button1"));
    static_cast<QGridLayout *>(Boxes->layout())->addWidget(Button1, 11, 2, Qt::AlignRight);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {Button1, BitBtn1, BitBtn3})
        b->setAutoDefault(false);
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

bool Txiugaicaozuoyuan::eventFilter(QObject *o, QEvent *e)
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
    return QDialog::eventFilter(o, e);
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
