#include "app/guaqifrm.h"

#include "app/loginfrm.h"
#include "common/dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace salon;

Tguaqi::Tguaqi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("guaqi"));
    setWindowTitle(QStringLiteral("暂时离开"));
    // A dialog frame without any title-bar button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("暂时离开"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("密码"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMinimumWidth(180);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("离开"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), GroupBox1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("唤醒"), GroupBox1);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *inner = new QVBoxLayout(GroupBox1);
    inner->addLayout(row);
    inner->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    setMinimumWidth(320);

    Edit1->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &Tguaqi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tguaqi::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &Tguaqi::BitBtn3Click);
}

void Tguaqi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_locked)
        FormShow();
}

void Tguaqi::FormShow()
{
    Edit1->clear();
    Edit1->hide();
    Label1->hide();
    BitBtn3->hide();
    BitBtn1->show();
    BitBtn2->show();
    BitBtn1->setFocus();
}

void Tguaqi::BitBtn1Click()
{
    m_locked = true;
    BitBtn3->show();
    GroupBox1->setTitle(QStringLiteral("唤醒系统"));
    setWindowTitle(QStringLiteral("唤醒系统"));
    BitBtn2->hide();
    BitBtn1->hide();
    Label1->show();
    Edit1->show();
    Edit1->clear();
    Edit1->setFocus();
}

void Tguaqi::BitBtn3Click()
{
    if (!m_locked)
        return;
    if (loginform && Edit1->text() == loginform->LoginPassword()) {
        info(this, QStringLiteral("系统已被成功唤醒！"));
        m_unlocking = true;
        m_locked = false;
        accept();
        return;
    }
    error(this, QStringLiteral("对不起，密码错误！"));
    Edit1->setFocus();
}

// While locked, nothing but the right password ends the dialog: not Esc, not the close command.
void Tguaqi::reject()
{
    if (m_locked)
        return;
    QDialog::reject();
}

void Tguaqi::done(int r)
{
    if (m_locked && !m_unlocking)
        return;
    QDialog::done(r);
}

void Tguaqi::closeEvent(QCloseEvent *e)
{
    if (m_locked) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void Tguaqi::keyPressEvent(QKeyEvent *e)
{
    if (m_locked && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tguaqi::eventFilter(QObject *o, QEvent *e)
{
    if (o == Edit1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn3Click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
