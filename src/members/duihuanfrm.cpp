/*
 * Runs the points exchange dialog; one instance is reachable through the global duihuan.
 * exchangeFor fills the read-only member fields through readPointsHolder and runs the dialog
 * modally. saveExchange checks the typed points against those shown, then calls exchangePoints,
 * which answers with an Exchange value. When that answer shows the stored points have changed or
 * the member is gone, the fields are read afresh and the typed points and note are kept. A success
 * reloads the member list and accepts the dialog.
 */
#include "members/duihuanfrm.h"

#include "common/formparts.h"
#include "members/members.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "members/cards.h"
#include "members/pointsexchange.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace salon;

// Starts null.
Tduihuan *duihuan = nullptr;

namespace {

// Typed characters the points field takes besides control keys.
bool isPointsCharacter(QChar c) { return c.isDigit() || c == QLatin1Char('.'); }

} // namespace

Tduihuan::Tduihuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("duihuan"));
    setWindowTitle(QStringLiteral("积分兑换"));
    setModal(true);

    auto *memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    memberBox->setObjectName(QStringLiteral("GroupBox1"));
    cardEdit = makeLineEdit(memberBox, "Edit1", 180, true);
    nameEdit = makeLineEdit(memberBox, "Edit2", 180, true);
    phoneEdit = makeLineEdit(memberBox, "Edit3", 180, true);
    pointsEdit = makeLineEdit(memberBox, "Edit4", 180, true);
    auto *memberGrid = new QGridLayout(memberBox);
    FormRows memberRows(memberGrid, memberBox);
    memberRows.add(QStringLiteral("会员卡号"), cardEdit);
    memberRows.add(QStringLiteral("会员姓名"), nameEdit);
    memberRows.add(QStringLiteral("联系电话"), phoneEdit);
    memberRows.add(QStringLiteral("现有积分"), pointsEdit, QStringLiteral("分"));

    auto *exchangeBox = new QGroupBox(QStringLiteral("兑换信息"), this);
    exchangeBox->setObjectName(QStringLiteral("GroupBox2"));
    exchangeEdit = makeLineEdit(exchangeBox, "Edit5", 180);
    exchangeEdit->setStyleSheet(QStringLiteral("color: blue;"));
    noteEdit = new QPlainTextEdit(exchangeBox);
    noteEdit->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the note instead of inserting a tab character.
    noteEdit->setTabChangesFocus(true);
    noteEdit->setFixedHeight(80);
    auto *exchangeGrid = new QGridLayout(exchangeBox);
    FormRows(exchangeGrid, exchangeBox).add(QStringLiteral("兑换积分"), exchangeEdit, QStringLiteral("分"));
    exchangeGrid->addWidget(new QLabel(QStringLiteral("兑换说明"), exchangeBox), 1, 0, Qt::AlignRight | Qt::AlignTop);
    exchangeGrid->addWidget(noteEdit, 1, 1, 1, 2);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 80);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);
    auto *buttons = centredButtonRow({saveButton, exitButton}, 20);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memberBox);
    layout->addWidget(exchangeBox);
    layout->addLayout(buttons);

    exchangeEdit->installEventFilter(this);
    noteEdit->installEventFilter(this);
    connect(saveButton, &QPushButton::clicked, this, &Tduihuan::saveExchange);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tduihuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    exchangeEdit->setFocus();
}

// Enter in the note moves focus to 保存 and is swallowed, so the note takes no line breaks from
// Enter. In the points field, printable keys other than digits and dot are dropped.
bool Tduihuan::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (o == exchangeEdit)
                noteEdit->setFocus();
            else if (o == noteEdit)
                saveButton->setFocus();
            return true;
        }
        if (o == exchangeEdit) {
            const QString text = key->text();
            // Backspace, Delete and arrow keys carry empty or non-printable text, so they pass
            // through to editing.
            if (!text.isEmpty() && text.at(0).isPrint() && !isPointsCharacter(text.at(0)))
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Everything is cleared first, so an empty card, an unknown card or a database error leaves the
// member fields empty. 保存 then stops at the empty card field.
void Tduihuan::fillFor(const QString &card)
{
    for (QLineEdit *e : {cardEdit, nameEdit, phoneEdit, pointsEdit, exchangeEdit})
        e->clear();
    noteEdit->clear();
    if (cardText(card).isEmpty())
        return;
    std::optional<PointsHolder> holder;
    try {
        holder = readPointsHolder(DM1->db(), cardText(card));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    if (!holder)
        return;
    showText(cardEdit, holder->card);
    showText(nameEdit, holder->name);
    showText(phoneEdit, holder->phone);
    showText(pointsEdit, formatNumber(holder->points));
}

int Tduihuan::exchangeFor(const QString &card)
{
    fillFor(card);
    return exec();
}

// The card comes from the read-only field, so it is empty only when fillFor found no member.
void Tduihuan::saveExchange()
{
    const QString card = cardText(cardEdit->text());
    if (card.isEmpty()) {
        error(this, QStringLiteral("会员卡号不能为空！"));
        cardEdit->setFocus();
        return;
    }
    const QString typed = exchangeEdit->text().trimmed();
    if (typed.isEmpty()) {
        error(this, QStringLiteral("本次兑换积分不能为空！"));
        exchangeEdit->setFocus();
        return;
    }
    const std::optional<double> points = parseNumber(typed);
    if (!points) {
        error(this, notANumberMessage(typed));
        exchangeEdit->setFocus();
        return;
    }
    const QString notPositive = QStringLiteral("本次兑换积分必须大于0！");
    const QString overPoints = QStringLiteral("本次兑换积分大于现有积分，不能保存！");
    // This check and the next use the points as shown. exchangePoints repeats them against the
    // stored values and answers NotPositive or OverPoints.
    if (Round2(*points) <= 0) {
        error(this, notPositive);
        exchangeEdit->setFocus();
        return;
    }
    // If the shown points cannot be parsed, the limit falls to 0 and every positive amount is
    // refused here.
    if (Round2(*points) > parseStoredNumber(pointsEdit->text()).value_or(0)) {
        error(this, overPoints);
        exchangeEdit->setFocus();
        return;
    }

    Exchange result;
    try {
        result = exchangePoints(DM1->db(), card, *points, noteEdit->toPlainText(),
                                salon::currentOperatorNo());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    switch (result) {
    case Exchange::NotPositive:
        error(this, notPositive);
        exchangeEdit->setFocus();
        return;
    case Exchange::OverPoints:
    // Only the member fields are reloaded; the typed points and note are restored after fillFor
    // has cleared them.
    case Exchange::NoMember: {
        // The stored points differ from those shown: show them as they are now.
        const QString exchange = exchangeEdit->text();
        const QString note = noteEdit->toPlainText();
        fillFor(card);
        exchangeEdit->setText(exchange);
        noteEdit->setPlainText(note);
        error(this, result == Exchange::OverPoints ? overPoints : QStringLiteral("此会员卡已不存在，积分未兑换！"));
        exchangeEdit->setFocus();
        return;
    }
    case Exchange::Exchanged:
        break;
    }
    info(this, QStringLiteral("积分兑换成功！"));
    // The exchange is already saved at this point, so a failed reload only shows the error and the
    // dialog is still accepted.
    try {
        reopenMemberList();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    accept();
}
