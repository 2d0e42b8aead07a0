/*
 * Implements a modal lock with two phases. prepare shows only 离开 and 取消. lock sets m_locked and
 * swaps in the password field and 唤醒. While locked, reject, done, closeEvent, the Esc key and
 * minimising all refuse to end or hide the dialog. Only unlock, given the password kept by the
 * session at login, clears m_locked and sets m_unlocking before it accepts. Enter in the password
 * field runs unlock through the event filter.
 */
#include "app/guaqifrm.h"

#include "data/session.h"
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

    lockBox = new QGroupBox(QStringLiteral("暂时离开"), this);
    lockBox->setObjectName(QStringLiteral("GroupBox1"));
    passwordLabel = new QLabel(QStringLiteral("密码"), lockBox);
    passwordLabel->setObjectName(QStringLiteral("Label1"));
    passwordEdit = new QLineEdit(lockBox);
    passwordEdit->setObjectName(QStringLiteral("Edit1"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setMinimumWidth(180);
    auto *row = new QHBoxLayout;
    row->addWidget(passwordLabel);
    row->addWidget(passwordEdit, 1);

    leaveButton = new QPushButton(QStringLiteral("离开"), lockBox);
    leaveButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), lockBox);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    wakeButton = new QPushButton(QStringLiteral("唤醒"), lockBox);
    wakeButton->setObjectName(QStringLiteral("BitBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {leaveButton, cancelButton, wakeButton}) {
        // With auto-default off, Enter never presses one of these buttons. In the password field,
        // Enter is handled by the filter instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *inner = new QVBoxLayout(lockBox);
    inner->addLayout(row);
    inner->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lockBox);
    // One size only, following what the lock shows: a window manager then offers no maximise box.
    lockBox->setMinimumWidth(300);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    passwordEdit->installEventFilter(this);
    connect(leaveButton, &QPushButton::clicked, this, &Tguaqi::lock);
    connect(cancelButton, &QPushButton::clicked, this, &Tguaqi::reject);
    connect(wakeButton, &QPushButton::clicked, this, &Tguaqi::unlock);
}

void Tguaqi::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only a show asked for by the program resets the dialog. A spontaneous show, such as the
    // window manager restoring it, keeps the current phase, and a locked dialog is never reset.
    if (!e->spontaneous() && !m_locked)
        prepare();
}

void Tguaqi::prepare()
{
    passwordEdit->clear();
    passwordEdit->hide();
    passwordLabel->hide();
    wakeButton->hide();
    leaveButton->show();
    cancelButton->show();
    leaveButton->setFocus();
}

void Tguaqi::lock()
{
    // The flag is set before the widgets change, so the blocking overrides apply from this point
    // on.
    m_locked = true;
    wakeButton->show();
    lockBox->setTitle(QStringLiteral("唤醒系统"));
    setWindowTitle(QStringLiteral("唤醒系统"));
    cancelButton->hide();
    leaveButton->hide();
    passwordLabel->show();
    passwordEdit->show();
    passwordEdit->clear();
    passwordEdit->setFocus();
}

void Tguaqi::unlock()
{
    // This does nothing before the dialog is locked, for example when 唤醒 is hidden.
    if (!m_locked)
        return;
    // A plain text comparison with the password from the login, so an empty login password is
    // matched by an empty field.
    if (passwordEdit->text() == salon::Session::instance().loginPassword()) {
        info(this, QStringLiteral("系统已被成功唤醒！"));
        // The flags change before accept() so that done() lets this accept through.
        m_unlocking = true;
        m_locked = false;
        accept();
        return;
    }
    error(this, QStringLiteral("对不起，密码错误！"));
    // On a wrong password the field keeps its text and the dialog stays locked, with no limit on
    // attempts.
    passwordEdit->setFocus();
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
    // This is the last gate for every way of ending the dialog, including accept() and exec's own
    // ending, while it is locked.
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

// A window manager may draw a minimise button anyway; minimised, the lock would leave the main
// window looking open while it is frozen. Undo it at once and keep the lock in front.
void Tguaqi::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
        raise();
        activateWindow();
    }
}

void Tguaqi::keyPressEvent(QKeyEvent *e)
{
    // QDialog turns Esc into reject(). Esc is consumed here while locked and otherwise passed on
    // as usual.
    if (m_locked && e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Tguaqi::eventFilter(QObject *o, QEvent *e)
{
    if (o == passwordEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Both the main Return key and the keypad Enter key try the password, and the key is
        // consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            unlock();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
