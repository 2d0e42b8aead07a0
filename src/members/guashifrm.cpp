/*
 * Runs the lost-card window in two steps. 继续 checks the card number and password with
 * confirmLostCard, fills in the member's details, and unlocks the new-card field and 保存. 保存 then
 * calls replaceCard with the confirmed number and password held in m_confirmedCard and
 * m_confirmedPassword, not with the text of the fields. Any change to the card or password field
 * drops the confirmation through forgetConfirmation, so a replacement can only go to the card that
 * was checked. An outcome other than Replaced either asks for another new card or drops the
 * confirmation.
 */
#include "members/guashifrm.h"

#include "common/childwindow.h"
#include "data/dm1frm.h"
#include "data/session.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "members/cardloss.h"
#include "members/cards.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace salon;

// buildForm creates the three buttons, so it must run before centredButtonRow receives saveButton
// and exitButton.
Tguashi::Tguashi(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guashi"));
    setWindowTitle(QStringLiteral("会员卡挂失(换卡)"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildNoteBox());
    layout->addLayout(buildForm());
    layout->addLayout(centredButtonRow({saveButton, exitButton}, 20));

    for (QLineEdit *e : {cardEdit, passwordEdit, newCardEdit})
        e->installEventFilter(this);
    // textChanged, unlike textEdited, also fires on clear() and setText. clearForm and the
    // first-show reset therefore drop the confirmation through this signal as well.
    connect(cardEdit, &QLineEdit::textChanged, this, &Tguashi::forgetConfirmation);
    connect(passwordEdit, &QLineEdit::textChanged, this, &Tguashi::forgetConfirmation);
    connect(confirmButton, &QPushButton::clicked, this, &Tguashi::confirmCard);
    connect(saveButton, &QPushButton::clicked, this, &Tguashi::replaceConfirmedCard);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    clearForm();
    // Once: bringing the open window forward keeps what was typed.
    onFirstShow(this, [this] {
        minimiseAndCloseOnly(this);
        clearForm();
        cardEdit->setFocus();
    });
}

// Builds the framed red note that asks for the member's details to be checked before a card is
// reported lost.
QWidget *Tguashi::buildNoteBox()
{
    auto *noteBox = new QGroupBox(QStringLiteral("说明"), this);
    noteBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *note = new QLabel(QStringLiteral("    请认真核对申请挂失的会员\n的信息，确认无误后才可进行挂\n失操作，最好留下有会员签字的\n书面记录！"),
                            noteBox);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto *noteLayout = new QVBoxLayout(noteBox);
    noteLayout->addWidget(note);
    return noteBox;
}

// The 继续 button sits in the password row, beside the field whose Enter clicks it.
QLayout *Tguashi::buildForm()
{
    cardEdit = makeLineEdit(this, "Edit1", 200);
    passwordEdit = makeLineEdit(this, "Edit2", 200);
    passwordEdit->setEchoMode(QLineEdit::Password);
    nameEdit = makeLineEdit(this, "Edit4", 200, true);
    idNumberEdit = makeLineEdit(this, "Edit6", 200, true);
    balanceEdit = makeLineEdit(this, "Edit7", 200, true);
    phoneEdit = makeLineEdit(this, "Edit8", 200, true);
    startDateEdit = makeLineEdit(this, "Edit9", 200, true);
    newCardEdit = makeLineEdit(this, "Edit3", 200);

    confirmButton = makeButton(this, "BitBtn3", QStringLiteral("继续"), 80);
    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 80);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);

    auto *form = new QGridLayout;
    FormRows rows(form, this);
    rows.addWide(new QLabel(QStringLiteral("输入卡号和会员密码后点“继续”"), this), 3);
    rows.add(QStringLiteral("会员卡号"), cardEdit);
    rows.add(QStringLiteral("会员密码"), passwordEdit, confirmButton);
    rows.add(QStringLiteral("会员姓名"), nameEdit);
    rows.add(QStringLiteral("身份证号"), idNumberEdit);
    rows.add(QStringLiteral("现有金额"), balanceEdit);
    rows.add(QStringLiteral("联系电话"), phoneEdit);
    rows.add(QStringLiteral("起用日期"), startDateEdit);
    rows.add(QStringLiteral("新卡号"), newCardEdit);
    return form;
}

void Tguashi::clearForm()
{
    for (QLineEdit *e : {cardEdit, passwordEdit, newCardEdit, nameEdit, idNumberEdit, balanceEdit, phoneEdit,
                         startDateEdit})
        e->clear();
    forgetConfirmation();
}

// The details are cleared only when a confirmation existed, so keystrokes after the first leave
// the other fields alone. The new-card field and 保存 are disabled on every call.
void Tguashi::forgetConfirmation()
{
    if (m_confirmed) {
        for (QLineEdit *e : {nameEdit, idNumberEdit, balanceEdit, phoneEdit, startDateEdit, newCardEdit})
            e->clear();
    }
    m_confirmed = false;
    m_confirmedCard.clear();
    m_confirmedPassword.clear();
    newCardEdit->setEnabled(false);
    saveButton->setEnabled(false);
}

// Enter in the password field clicks 继续. In the new-card field it only moves focus to 保存, and only
// once 保存 is enabled.
bool Tguashi::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == cardEdit)
                passwordEdit->setFocus();
            else if (o == passwordEdit)
                confirmButton->click();
            else if (o == newCardEdit && saveButton->isEnabled())
                saveButton->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// The card and password are read before forgetConfirmation runs. A database error also returns
// with nothing confirmed.
void Tguashi::confirmCard()
{
    const QString card = cardText(cardEdit->text());
    const QString password = passwordEdit->text();
    // A refused check leaves no earlier member confirmed.
    forgetConfirmation();
    LostCardHolder holder;
    CardConfirmation result;
    try {
        result = confirmLostCard(DM1->db(), card, password, &holder);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    if (result == CardConfirmation::AlreadyLost) {
        error(this, QStringLiteral("此卡号已经挂失完毕！"));
        return;
    }
    if (result == CardConfirmation::WrongCardOrPassword) {
        error(this, QStringLiteral("请输入正确的会员卡号和密码！"), QStringLiteral("错误"));
        return;
    }
    showText(nameEdit, holder.name);
    showText(idNumberEdit, holder.idNumber);
    showText(balanceEdit, formatNumber(holder.balance));
    showText(phoneEdit, holder.phone);
    showText(startDateEdit, holder.startDate);
    // The trimmed card and the exact password that passed are kept for replaceCard, and the new
    // card must be typed after this.
    m_confirmed = true;
    m_confirmedCard = card;
    m_confirmedPassword = password;
    newCardEdit->setEnabled(true);
    saveButton->setEnabled(true);
    newCardEdit->setFocus();
}

// Returns at once when nothing is confirmed, without a message.
void Tguashi::replaceConfirmedCard()
{
    if (!m_confirmed)
        return;
    const QString newCard = cardText(newCardEdit->text());
    if (newCard.isEmpty()) {
        error(this, QStringLiteral("请输入新卡号！"));
        newCardEdit->setFocus();
        return;
    }
    Replacement result;
    try {
        result = replaceCard(DM1->db(), m_confirmedCard, m_confirmedPassword, newCard,
                             salon::currentOperatorNo());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    switch (result) {
    case Replacement::NewCardExists:
    // The confirmation stays, so only a different new card needs typing.
    case Replacement::NewCardLost:
        error(this, result == Replacement::NewCardExists ? QStringLiteral("此卡号已经存在！")
                                                         : QStringLiteral("您所输入的新卡号已经挂失完毕！"));
        newCardEdit->clear();
        newCardEdit->setFocus();
        return;
    case Replacement::OldCardLost:
        // The old card's state has changed since 继续, so the confirmation is dropped and the check
        // must be done again.
        forgetConfirmation();
        error(this, QStringLiteral("此卡号已经挂失完毕！"));
        cardEdit->setFocus();
        return;
    case Replacement::OldCardNotConfirmed:
        forgetConfirmation();
        error(this, QStringLiteral("请输入正确的会员卡号和密码！"), QStringLiteral("错误"));
        cardEdit->setFocus();
        return;
    case Replacement::Replaced:
        break;
    }
    info(this, QStringLiteral("会员卡挂失、补发新卡成功！"));
    // Clearing the fields also drops the confirmation, so the same card cannot be replaced twice
    // without another check.
    clearForm();
    cardEdit->setFocus();
}
