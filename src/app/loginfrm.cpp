#include "app/loginfrm.h"

#include "app/dm1frm.h"
#include "app/mainfrm.h"
#include "app/permissions.h"
#include "common/dialogs.h"
#include "common/passwordhash.h"
#include "common/sql.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

Tloginform *loginform = nullptr;

using namespace salon;

Tloginform::Tloginform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("loginform"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("Tloginform { background: #87CEEB; }"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x87, 0xCE, 0xEB));
    setPalette(pal);

    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    cbusername = new QComboBox(box);
    cbusername->setObjectName(QStringLiteral("cbusername"));
    cbusername->setEditable(true);
    cbusername->setInsertPolicy(QComboBox::NoInsert);
    cbusername->setCompleter(nullptr);
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFocusPolicy(Qt::NoFocus);
    edtpassword = new QLineEdit(box);
    edtpassword->setObjectName(QStringLiteral("edtpassword"));
    edtpassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("操作员编号"), box), 0, 0);
    grid->addWidget(cbusername, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名"), box), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码"), box), 2, 0);
    grid->addWidget(edtpassword, 2, 1);
    auto *hint = new QLabel(QStringLiteral("系统管理员初始密码为 空 ！\n请登陆软件后点菜单“系统设置”→\n“操作员密码修改”更改密码！"), box);
    hint->setStyleSheet(QStringLiteral("color: #003366;"));
    grid->addWidget(hint, 3, 0, 1, 2);

    button1 = new QPushButton(QStringLiteral("登陆"), this);
    button1->setObjectName(QStringLiteral("button1"));
    button2 = new QPushButton(QStringLiteral("退出"), this);
    button2->setObjectName(QStringLiteral("button2"));
    button1->setAutoDefault(false);
    button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    connect(cbusername, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_selected = i;
        cbusernameChange();
    });
    connect(cbusername, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        m_selected = (m_selected >= 0 && cbusername->itemText(m_selected) == text) ? m_selected : -1;
        cbusernameChange();
    });
    cbusername->installEventFilter(this);
    cbusername->lineEdit()->installEventFilter(this);
    edtpassword->installEventFilter(this);
    connect(button1, &QPushButton::clicked, this, &Tloginform::button1Click);
    connect(button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tloginform::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tloginform::FormShow()
{
    m_filling = true;
    cbusername->clear();
    QSqlQuery q = run(DM1->db(), QStringLiteral("select 操作员 from 操作员 order by rowid"));
    while (q.next())
        cbusername->addItem(q.value(0).toString());
    cbusername->setCurrentIndex(cbusername->count() > 0 ? 0 : -1);
    m_selected = cbusername->currentIndex();
    edtpassword->clear();
    m_filling = false;
    cbusername->setFocus();
    lookUpName();
}

void Tloginform::lookUpName()
{
    try {
        Edit1->setText(scalarText(DM1->db(), QStringLiteral("select 姓名 from 操作员 where 操作员=?"),
                                  {cbusername->currentText()}));
    } catch (const SqlError &e) {
        Edit1->clear();
        error(this, e.text(), QStringLiteral("错误"));
    }
}

void Tloginform::cbusernameChange()
{
    lookUpName();
    edtpassword->setFocus();
}

int Tloginform::matchingEntry(const QString &text) const
{
    for (int i = 0; i < cbusername->count(); ++i)
        if (cbusername->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Tloginform::cbusernameExit(QWidget *next)
{
    const int i = matchingEntry(cbusername->currentText());
    if (i >= 0) {
        if (cbusername->currentText() != cbusername->itemText(i) || cbusername->currentIndex() != i) {
            m_filling = true;
            cbusername->setCurrentIndex(i);
            cbusername->setEditText(cbusername->itemText(i));
            m_filling = false;
        }
        m_selected = i;
        return;
    }
    m_selected = -1;
    if (next == edtpassword) {
        error(this, QStringLiteral("不存在的用户！"));
        cbusername->setFocus();
        cbusername->lineEdit()->selectAll();
    }
}

bool Tloginform::eventFilter(QObject *o, QEvent *e)
{
    if ((o == cbusername || o == cbusername->lineEdit()) && e->type() == QEvent::FocusOut) {
        QWidget *next = QApplication::focusWidget();
        if (next != cbusername && next != cbusername->lineEdit()) {
            // Run after the focus has settled, so a refusal can take it back.
            QTimer::singleShot(0, this, [this, next] { cbusernameExit(next); });
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to the password, and there presses 登陆.
            if (o == edtpassword)
                button1->click();
            else
                edtpassword->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tloginform::button1Click()
{
    // The text may have been typed; it counts only when it names an entry.
    if (m_selected < 0 || cbusername->itemText(m_selected) != cbusername->currentText()) {
        const int i = matchingEntry(cbusername->currentText());
        m_selected = i;
        if (i >= 0) {
            m_filling = true;
            cbusername->setCurrentIndex(i);
            cbusername->setEditText(cbusername->itemText(i));
            m_filling = false;
        }
    }
    if (m_selected < 0) {
        error(this, QStringLiteral("不存在的用户！"));
        cbusername->setFocus();
        cbusername->lineEdit()->selectAll();
        return;
    }
    const QString number = cbusername->itemText(m_selected);
    const QString typed = edtpassword->text();
    // A database error stops this attempt with its text; it is no wrong password and logs nobody in.
    try {
        const QVariant stored =
            scalar(DM1->db(), QStringLiteral("select 密码 from 操作员 where 操作员=?"), {number});
        if (stored.isValid() && verifyPassword(typed, stored.toString())) {
            m_operatorNo = number;
            m_loginPassword = typed;
            applyPermissions();
            accept();
            return;
        }
    } catch (const SqlError &e) {
        m_operatorNo.clear();
        m_loginPassword.clear();
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    if (++m_failures > 4) {
        error(this, QStringLiteral("密码错误超过五次，软件将被关闭！"));
        reject();
        return;
    }
    error(this, QStringLiteral("密码错误，请重新输入！"));
    edtpassword->clear();
}

void Tloginform::applyPermissions()
{
    if (!MAIN)
        return;
    MAIN->operatorPane->setText(QStringLiteral("当前用户为:") + m_operatorNo);
    for (const Permission &p : kPermissions)
        MAIN->menuItem(QLatin1String(p.item))->setEnabled(false);
    for (const Permission &p : kPermissions) {
        if (hasPermission(DM1->db(), m_operatorNo, QString::fromUtf8(p.name)))
            MAIN->menuItem(QLatin1String(p.item))->setEnabled(true);
    }
}
