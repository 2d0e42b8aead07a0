/*
 * Changes a member card's password at the counter. Enter in the card field runs lookUpCard, which
 * refuses lost or unknown numbers, shows the holder, remembers the number in m_card and only then
 * enables 确定. Any change to the card field calls forgetCard, which empties m_card and the labels
 * and disables 确定. As a result, a password is only changed for the number last looked up and still
 * in the field. changePassword checks the old password, compares the two new entries, and then
 * calls changeCardPassword, whose own result can still refuse the change.
 */
#include "members/kamimaxiugaifrm.h"

#include "common/childwindow.h"
#include "data/dm1frm.h"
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
#include <QVBoxLayout>

using namespace salon;

Tkamimaxiugai::Tkamimaxiugai(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kamimaxiugai"));
    setWindowTitle(QStringLiteral("会员卡密码修改"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildForm());
    layout->addLayout(centredButtonRow({saveButton, exitButton}, 20));

    // Enter moves through the fields in order; in the card field it starts the look-up instead.
    for (QLineEdit *e : {cardEdit, oldPasswordEdit, newPasswordEdit, confirmPasswordEdit})
        e->installEventFilter(this);
    // textChanged also fires when code changes the text, as clearForm and the clear after a failed
    // look-up do, so those changes drop the looked-up card too.
    connect(cardEdit, &QLineEdit::textChanged, this, &Tkamimaxiugai::forgetCard);
    connect(saveButton, &QPushButton::clicked, this, &Tkamimaxiugai::changePassword);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    // Clearing here makes 确定 start disabled; the form is cleared again on the first show.
    clearForm();
    onFirstShow(this, [this] {
        minimiseAndCloseOnly(this);
        clearForm();
        cardEdit->setFocus();
    });
}

// The member the look-up found, shown in labels.
QWidget *Tkamimaxiugai::buildMemberBox()
{
    auto *memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    memberBox->setObjectName(QStringLiteral("GroupBox1"));
    auto value = [memberBox](const char *name) {
        auto *l = new QLabel(memberBox);
        l->setObjectName(QLatin1String(name));
        l->setMinimumWidth(200);
        l->setStyleSheet(QStringLiteral("color: #0000c0;"));
        return l;
    };
    nameLabel = value("Label10");
    phoneLabel = value("Label11");
    typeLabel = value("Label12");
    addressLabel = value("Label13");
    auto *memberGrid = new QGridLayout(memberBox);
    FormRows memberRows(memberGrid, memberBox);
    memberRows.add(QStringLiteral("会员姓名："), nameLabel);
    memberRows.add(QStringLiteral("联系电话："), phoneLabel);
    memberRows.add(QStringLiteral("会员类型："), typeLabel);
    memberRows.add(QStringLiteral("地址："), addressLabel);
    return memberBox;
}

QLayout *Tkamimaxiugai::buildForm()
{
    cardEdit = makeLineEdit(this, "Edit1", 200);
    oldPasswordEdit = makeLineEdit(this, "Edit2", 200);
    newPasswordEdit = makeLineEdit(this, "Edit3", 200);
    confirmPasswordEdit = makeLineEdit(this, "Edit4", 200);
    // The three password fields are masked, while the card number stays visible.
    for (QLineEdit *e : {oldPasswordEdit, newPasswordEdit, confirmPasswordEdit})
        e->setEchoMode(QLineEdit::Password);
    auto *form = new QGridLayout;
    FormRows rows(form, this);
    rows.addWide(new QLabel(QStringLiteral("刷卡或输入卡号后回车"), this), 2);
    rows.add(QStringLiteral("会员卡号"), cardEdit);
    rows.addWide(buildMemberBox(), 2);
    rows.add(QStringLiteral("旧密码"), oldPasswordEdit);
    rows.add(QStringLiteral("新密码"), newPasswordEdit);
    rows.add(QStringLiteral("确认新密码"), confirmPasswordEdit);

    // The buttons are created here but laid out by the constructor, which reads saveButton and
    // exitButton only after buildForm has returned.
    saveButton = makeButton(this, "BitBtn1", QStringLiteral("确定"), 80);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);
    return form;
}

bool Tkamimaxiugai::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == cardEdit)
                lookUpCard();
            else if (o == oldPasswordEdit)
                newPasswordEdit->setFocus();
            else if (o == newPasswordEdit)
                confirmPasswordEdit->setFocus();
            else if (o == confirmPasswordEdit)
                saveButton->setFocus();
            // Enter is consumed in all four fields, so on the confirmation field it only moves
            // focus to 确定.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void Tkamimaxiugai::clearMember()
{
    for (QLabel *l : {nameLabel, phoneLabel, typeLabel, addressLabel})
        l->clear();
}

void Tkamimaxiugai::clearForm()
{
    for (QLineEdit *e : {cardEdit, oldPasswordEdit, newPasswordEdit, confirmPasswordEdit})
        e->clear();
    // textChanged calls forgetCard only when the text actually changes; this call also covers a
    // card field that was already empty.
    forgetCard();
}

void Tkamimaxiugai::forgetCard()
{
    m_card.clear();
    saveButton->setEnabled(false);
    clearMember();
}

void Tkamimaxiugai::lookUpCard()
{
    // The number is read before forgetCard drops any earlier look-up, so a failure at any later
    // step leaves 确定 disabled and m_card empty.
    const QString card = cardText(cardEdit->text());
    forgetCard();
    CardHolder holder;
    CardLookUp result;
    try {
        // The salon:: prefix is needed because this member function of the same name would
        // otherwise hide the free function.
        result = salon::lookUpCard(DM1->db(), card, &holder);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // Every result other than Found is refused, and any result other than Lost is reported as an
    // unknown number. Clearing the field fires textChanged, which runs forgetCard once more.
    if (result != CardLookUp::Found) {
        error(this, result == CardLookUp::Lost ? QStringLiteral("此卡号已经挂失，不能使用!")
                                               : QStringLiteral("此卡号不存在!"));
        cardEdit->clear();
        cardEdit->setFocus();
        return;
    }
    nameLabel->setText(holder.name);
    phoneLabel->setText(holder.phone);
    typeLabel->setText(holder.type);
    addressLabel->setText(holder.address);
    // m_card keeps the number as cardText returned it, not the raw text in the field.
    m_card = card;
    saveButton->setEnabled(true);
    oldPasswordEdit->setFocus();
}

void Tkamimaxiugai::changePassword()
{
    // m_card stays empty until a look-up succeeds; 确定 is disabled until then as well, so this is a
    // second guard.
    if (m_card.isEmpty()) {
        error(this, QStringLiteral("请将信息填写完整！"), QStringLiteral("错误"));
        return;
    }
    // The old password is checked before the two new ones are compared.
    try {
        // Only Differs stops the save here; any other result of the check goes on to the
        // comparison of the new passwords.
        if (checkCardPassword(DM1->db(), m_card, oldPasswordEdit->text()) == PasswordCheck::Differs) {
            error(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误"));
            oldPasswordEdit->setFocus();
            return;
        }
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // No rule on the content of the new password is applied here; the two entries only have to
    // match.
    if (newPasswordEdit->text() != confirmPasswordEdit->text()) {
        error(this, QStringLiteral("两次密码不一致！"), QStringLiteral("错误"));
        newPasswordEdit->setFocus();
        return;
    }
    PasswordChange result;
    try {
        // The old password is passed again, and changeCardPassword can still report it wrong, or
        // the card gone, after the checks above have passed.
        result = changeCardPassword(DM1->db(), m_card, oldPasswordEdit->text(), confirmPasswordEdit->text());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    switch (result) {
    case PasswordChange::WrongOldPassword:
        error(this, QStringLiteral("旧密码不正确！"), QStringLiteral("错误"));
        oldPasswordEdit->setFocus();
        return;
    case PasswordChange::CardGone:
        // forgetCard clears the labels and disables 确定 but leaves the number in the field, so
        // pressing Enter there looks it up again.
        forgetCard();
        error(this, QStringLiteral("此卡号已经挂失或不存在，请重新刷卡！"));
        cardEdit->setFocus();
        return;
    case PasswordChange::Changed:
        break;
    }
    info(this, QStringLiteral("会员卡密码修改成功！请操作人员提醒会员朋友牢记密码！"));
    // Every field is emptied and 确定 disabled, so the next member starts from a blank form.
    clearForm();
    cardEdit->setFocus();
}
