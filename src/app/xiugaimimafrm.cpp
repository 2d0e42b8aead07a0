#include "app/xiugaimimafrm.h"

#include "app/childwindow.h"
#include "app/dm1frm.h"
#include "app/loginfrm.h"
#include "app/operators.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace salon;

Txiugaimima::Txiugaimima(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xiugaimima"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto *group = new QGroupBox(QStringLiteral("密码修改"), this);
    auto *grid = new QGridLayout(group);
    Label1 = new QLabel(group);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto password = [group](const char *name) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        return e;
    };
    Edit2 = password("Edit2");
    Edit3 = password("Edit3");
    Edit4 = password("Edit4");
    grid->addWidget(new QLabel(QStringLiteral("当前操作员："), group), 0, 0, Qt::AlignRight);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("旧密码"), group), 1, 0, Qt::AlignRight);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), group), 2, 0, Qt::AlignRight);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新密码"), group), 3, 0, Qt::AlignRight);
    grid->addWidget(Edit4, 3, 1);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(20);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    for (QLineEdit *e : {Edit2, Edit3, Edit4})
        e->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaimima::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void Txiugaimima::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Once: bringing the open window forward keeps its fields.
    if (!m_shown) {
        m_shown = true;
        minimiseAndCloseOnly(this);
        FormShow();
    }
}

void Txiugaimima::FormShow()
{
    Label1->setText(loginform ? loginform->CurrentOperatorNo() : QString());
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
    Edit2->setFocus();
}

bool Txiugaimima::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == Edit2)
                Edit3->setFocus();
            else if (o == Edit3)
                Edit4->setFocus();
            else if (o == Edit4)
                BitBtn1->click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void Txiugaimima::BitBtn1Click()
{
    const QString number = Label1->text();
    try {
        if (!oldPasswordMatches(DM1->db(), number, Edit2->text())) {
            error(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误"));
            Edit2->setFocus();
            return;
        }
        if (Edit3->text() != Edit4->text()) {
            error(this, QStringLiteral("两次密码不一致！"), QStringLiteral("错误"));
            Edit4->setFocus();
            return;
        }
        if (!setOwnPassword(DM1->db(), number, Edit4->text())) {
            error(this, QStringLiteral("操作员%1已不存在，密码未修改！").arg(number), QStringLiteral("错误"));
            return;
        }
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    info(this, QStringLiteral("修改成功！"));
    close();
}
