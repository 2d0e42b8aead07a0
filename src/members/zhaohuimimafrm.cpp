/*
 * Shows the stored password of one membership card to an administrator. The card number is typed
 * or swiped into cardEdit. The event filter catches Enter in that field and calls showPassword(),
 * which checks the administrator right, reads the card's password and puts it into the read-only
 * field. Any change to the card text clears the shown password, so a password is never shown
 * beside another card number. The exit button closes the window.
 */
#include "members/zhaohuimimafrm.h"

#include "common/childwindow.h"
#include "data/dm1frm.h"
#include "data/session.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/sql.h"
#include "members/cardpasswords.h"
#include "members/cards.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace salon;

Tzhaohuimima::Tzhaohuimima(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("zhaohuimima"));
    setWindowTitle(QStringLiteral("会员密码忘记，重新找回"));

    auto *noteBox = new QGroupBox(this);
    noteBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *note = new QLabel(QStringLiteral("  说明：本功能是为了会员忘记密码后如何找回\n密码，该功能涉及会员的秘密，应该由专人负责\n"
                                           "，只有系统管理员有此权限！为会员找回密码的\n时候请认真核对会员的身份，以免产生不必要的\n麻烦！"),
                            noteBox);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(note);

    cardEdit = new QLineEdit(this);
    cardEdit->setObjectName(QStringLiteral("Edit1"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("Edit2"));
    // The password can be read here but not edited.
    passwordEdit->setReadOnly(true);
    for (QLineEdit *e : {cardEdit, passwordEdit})
        e->setMinimumWidth(200);
    auto *form = new QGridLayout;
    FormRows rows(form, this);
    // The hint line spans both columns, above the caption-and-field rows.
    rows.addWide(new QLabel(QStringLiteral("刷卡或输入卡号后回车！"), this), 2);
    rows.add(QStringLiteral("卡号"), cardEdit);
    rows.add(QStringLiteral("密码"), passwordEdit);

    exitButton = makeButton(this, "BitBtn1", QStringLiteral("退出"), 80);
    auto *buttons = centredButtonRow({exitButton});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(noteBox);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The filter lets Enter in the card field start the lookup.
    cardEdit->installEventFilter(this);
    // The password shown always belongs to the card in the field.
    connect(cardEdit, &QLineEdit::textChanged, passwordEdit, &QLineEdit::clear);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // The lambda empties both fields and puts focus in the card field, ready for a swipe.
    onFirstShow(this, [this] {
        minimiseAndCloseOnly(this);
        cardEdit->clear();
        passwordEdit->clear();
        cardEdit->setFocus();
    });
}

bool Tzhaohuimima::eventFilter(QObject *o, QEvent *e)
{
    // Only key presses on the card field are handled. Return and the keypad's Enter are treated
    // alike, and returning true stops the field from handling the key itself.
    if (o == cardEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            showPassword();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void Tzhaohuimima::showPassword()
{
    // Clearing first means a refused or failed lookup leaves no earlier password on screen.
    passwordEdit->clear();
    // Without the administrator right for reading card passwords, nothing is looked up.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::CardPasswordRead))
        return;
    StoredPassword stored;
    try {
        stored = readCardPassword(DM1->db(), cardText(cardEdit->text()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // A lost card and a missing card get different messages. In both cases the card field is
    // cleared for the next try.
    if (stored.result != CardLookUp::Found) {
        error(this, stored.result == CardLookUp::Lost ? QStringLiteral("此卡号已经挂失，不能使用!")
                                                      : QStringLiteral("此卡号不存在!"));
        cardEdit->clear();
        return;
    }
    // Setting the password does not clear it again, because the clearing connection listens only
    // to the card field.
    passwordEdit->setText(stored.password);
    passwordEdit->setFocus();
}
