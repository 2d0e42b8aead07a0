/*
 * Runs the login dialog. Each time it is shown it reloads the operator numbers from 操作员 into an
 * editable combo box, shows the matching name, and checks the typed password with authenticate.
 * m_selected records which entry the combo text stands for. m_filling mutes the combo's handlers
 * while the code changes the combo itself. Typed text counts only when it matches an entry without
 * regard to case, and it is then snapped to that entry's exact spelling. A confirmed login passes
 * the operator and password to the session.
 */
#include "app/loginfrm.h"

#include "common/dialogs.h"
#include "common/sql.h"
#include "data/authentication.h"
#include "data/dm1frm.h"
#include "data/session.h"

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
    operatorBox = new QComboBox(box);
    operatorBox->setObjectName(QStringLiteral("cbusername"));
    operatorBox->setEditable(true);
    // NoInsert means typed text never becomes a new entry, and with no completer the text stays as
    // typed.
    operatorBox->setInsertPolicy(QComboBox::NoInsert);
    operatorBox->setCompleter(nullptr);
    nameEdit = new QLineEdit(box);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setReadOnly(true);
    // The name field is for display only, and Tab skips it.
    nameEdit->setFocusPolicy(Qt::NoFocus);
    passwordEdit = new QLineEdit(box);
    passwordEdit->setObjectName(QStringLiteral("edtpassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("操作员编号"), box), 0, 0);
    grid->addWidget(operatorBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名"), box), 1, 0);
    grid->addWidget(nameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码"), box), 2, 0);
    grid->addWidget(passwordEdit, 2, 1);
    auto *hint = new QLabel(QStringLiteral("系统管理员初始密码为 空 ！\n请登陆软件后点菜单“系统设置”→\n“操作员密码修改”更改密码！"), box);
    hint->setStyleSheet(QStringLiteral("color: #003366;"));
    grid->addWidget(hint, 3, 0, 1, 2);

    loginButton = new QPushButton(QStringLiteral("登陆"), this);
    loginButton->setObjectName(QStringLiteral("button1"));
    quitButton = new QPushButton(QStringLiteral("退出"), this);
    quitButton->setObjectName(QStringLiteral("button2"));
    loginButton->setAutoDefault(false);
    quitButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(loginButton);
    buttons->addWidget(quitButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // One size only, from the contents: a window manager then offers no maximise box.
    box->setMinimumWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Choosing an entry from the list sets m_selected to that entry directly.
    connect(operatorBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_selected = i;
        operatorTextChanged();
    });
    connect(operatorBox, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        // The entry is kept only while the text still equals it exactly. For example, editing
        // "001" down to "00" gives -1.
        m_selected = (m_selected >= 0 && operatorBox->itemText(m_selected) == text) ? m_selected : -1;
        operatorTextChanged();
    });
    operatorBox->installEventFilter(this);
    // The filter is installed on both the combo and its line edit, because focus and keys can
    // arrive at either one.
    operatorBox->lineEdit()->installEventFilter(this);
    passwordEdit->installEventFilter(this);
    connect(loginButton, &QPushButton::clicked, this, &Tloginform::logIn);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tloginform::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // prepare runs on every show, so a list changed since the last login is reloaded.
    prepare();
}

void Tloginform::prepare()
{
    // The handlers stay quiet while the list is refilled. The single lookUpName at the end
    // replaces the calls they would have made.
    m_filling = true;
    operatorBox->clear();
    QSqlQuery q = run(DM1->db(), QStringLiteral("select 操作员 from 操作员 order by rowid"));
    while (q.next())
        operatorBox->addItem(q.value(0).toString());
    // The first entry is preselected, or there is no selection when the table is empty.
    operatorBox->setCurrentIndex(operatorBox->count() > 0 ? 0 : -1);
    m_selected = operatorBox->currentIndex();
    passwordEdit->clear();
    m_filling = false;
    operatorBox->setFocus();
    lookUpName();
}

void Tloginform::lookUpName()
{
    try {
        // The current combo text is passed as the bound parameter, typed or chosen.
        nameEdit->setText(scalarText(DM1->db(), QStringLiteral("select 姓名 from 操作员 where 操作员=?"),
                                  {operatorBox->currentText()}));
    } catch (const SqlError &e) {
        // On a database error the name is cleared instead of left stale, and the error text is
        // shown.
        nameEdit->clear();
        error(this, e.text(), QStringLiteral("错误"));
    }
}

void Tloginform::operatorTextChanged()
{
    lookUpName();
    // Every change of the combo text moves the focus on to the password field.
    passwordEdit->setFocus();
}

int Tloginform::matchingEntry(const QString &text) const
{
    for (int i = 0; i < operatorBox->count(); ++i)
        if (operatorBox->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Tloginform::leaveOperatorBox(QWidget *next)
{
    const int i = matchingEntry(operatorBox->currentText());
    if (i >= 0) {
        if (operatorBox->currentText() != operatorBox->itemText(i) || operatorBox->currentIndex() != i) {
            // The combo is muted while it is snapped, so operatorTextChanged does not run again
            // and pull the focus.
            m_filling = true;
            operatorBox->setCurrentIndex(i);
            operatorBox->setEditText(operatorBox->itemText(i));
            m_filling = false;
        }
        m_selected = i;
        return;
    }
    m_selected = -1;
    // Unknown text is refused only when the focus went to the password field. Leaving the box for
    // 退出 or another window gives no message.
    if (next == passwordEdit) {
        error(this, QStringLiteral("不存在的用户！"));
        operatorBox->setFocus();
        operatorBox->lineEdit()->selectAll();
    }
}

bool Tloginform::eventFilter(QObject *o, QEvent *e)
{
    if ((o == operatorBox || o == operatorBox->lineEdit()) && e->type() == QEvent::FocusOut) {
        // At FocusOut the application's focus widget is already the widget receiving focus, and it
        // is passed on as next.
        QWidget *next = QApplication::focusWidget();
        if (next != operatorBox && next != operatorBox->lineEdit()) {
            // Run after the focus has settled, so a refusal can take it back.
            QTimer::singleShot(0, this, [this, next] { leaveOperatorBox(next); });
        }
    }
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to the password, and there presses 登陆.
            if (o == passwordEdit)
                loginButton->click();
            else
                passwordEdit->setFocus();
            // The key is consumed, so neither the combo nor the dialog handles Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tloginform::logIn()
{
    // The text may have been typed; it counts only when it names an entry.
    if (m_selected < 0 || operatorBox->itemText(m_selected) != operatorBox->currentText()) {
        const int i = matchingEntry(operatorBox->currentText());
        m_selected = i;
        if (i >= 0) {
            // The combo is muted while it is snapped, so the handlers do not move the focus during
            // the login.
            m_filling = true;
            operatorBox->setCurrentIndex(i);
            operatorBox->setEditText(operatorBox->itemText(i));
            m_filling = false;
        }
    }
    if (m_selected < 0) {
        error(this, QStringLiteral("不存在的用户！"));
        operatorBox->setFocus();
        operatorBox->lineEdit()->selectAll();
        return;
    }
    const QString number = operatorBox->itemText(m_selected);
    const QString typed = passwordEdit->text();
    // A database error stops this attempt with its text; it is no wrong password and logs nobody in.
    try {
        if (authenticate(DM1->db(), number, typed)) {
            // The session keeps the typed password along with the number, and the screen lock
            // compares against it.
            Session::instance().logIn(number, typed);
            accept();
            return;
        }
    } catch (const SqlError &e) {
        // After a database error the session is left with no operator, and the failure counter is
        // not advanced.
        Session::instance().logOut();
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    // The counter goes 1, 2, 3, 4 on the first four wrong passwords. The fifth makes it 5, which
    // is above 4, and the dialog is rejected.
    if (++m_failures > 4) {
        error(this, QStringLiteral("密码错误超过五次，软件将被关闭！"));
        reject();
        return;
    }
    error(this, QStringLiteral("密码错误，请重新输入！"));
    passwordEdit->clear();
}
