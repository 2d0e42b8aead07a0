/*
 * Runs the statements on table 会员类型 and builds the widgets the two type dialogs share. Adding and
 * updating run in a transaction; deleting is a single statement by rowid. buildMemberTypeFields
 * lays out the name, two editable discount lists and the buttons, and returns pointers to them so
 * each dialog wires its own saving. refillDiscounts and readDiscount fill and read those discount
 * lists.
 */
#include "members/membertypes.h"

#include "common/dialogs.h"
#include "common/discount.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace salon {

bool memberTypeExists(const QSqlDatabase &db, const QString &name)
{
    // True as soon as the query returns a row.
    return run(db, QStringLiteral("select 1 from 会员类型 where 会员类型=?"), {name}).next();
}

void addMemberType(const QSqlDatabase &db, const QString &name, double service, double goods)
{
    Transaction t(db);
    run(db, QStringLiteral("insert into 会员类型(会员类型,服务折扣,商品折扣) values (?,?,?)"), {name, service, goods});
    t.commit();
}

bool updateMemberType(const QSqlDatabase &db, const QString &name, double service, double goods)
{
    Transaction t(db);
    QSqlQuery q = run(db, QStringLiteral("update 会员类型 set 服务折扣=?,商品折扣=? where 会员类型=?"),
                      {service, goods, name});
    // Any count but one returns false without reaching commit.
    if (q.numRowsAffected() != 1)
        return false;
    t.commit();
    return true;
}

bool deleteMemberType(const QSqlDatabase &db, const QVariant &rowid)
{
    // No transaction here. True only when exactly one row was deleted.
    return run(db, QStringLiteral("delete from 会员类型 where rowid=?"), {rowid}).numRowsAffected() == 1;
}

MemberTypeFields buildMemberTypeFields(QDialog *dialog)
{
    MemberTypeFields f;
    auto *box = new QGroupBox(QStringLiteral("会员类型详细信息"), dialog);
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    f.nameEdit = new QLineEdit(box);
    f.nameEdit->setObjectName(QStringLiteral("Edit1"));
    // Editable, so a discount missing from the items can be typed. NoInsert keeps typed text out
    // of the items, and with no completer typing is not finished into an item.
    auto combo = [box](const char *name) {
        auto *c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        c->setMinimumWidth(80);
        return c;
    };
    f.serviceDiscountBox = combo("ComboBox1");
    f.goodsDiscountBox = combo("ComboBox2");
    grid->addWidget(new QLabel(QStringLiteral("会员类型名称"), box), 0, 0);
    grid->addWidget(f.nameEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("本类别的会员享受"), box), 1, 0);
    grid->addWidget(f.serviceDiscountBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("折服务优惠"), box), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("本类别的会员享受"), box), 2, 0);
    grid->addWidget(f.goodsDiscountBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("折商品优惠"), box), 2, 2);

    f.saveButton = new QPushButton(QStringLiteral("保存"), dialog);
    f.saveButton->setObjectName(QStringLiteral("BitBtn1"));
    f.closeButton = new QPushButton(QStringLiteral("退出"), dialog);
    f.closeButton->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off, Enter in the name or a list does not press 保存.
    for (QPushButton *b : {f.saveButton, f.closeButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(f.saveButton);
    buttons->addSpacing(24);
    buttons->addWidget(f.closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(box);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(340);
    // Only 退出 is connected here; each dialog connects 保存 to its own saving.
    QObject::connect(f.closeButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return f;
}

void refillDiscounts(QComboBox *box, const QString &text)
{
    // Blocked, so clearing and refilling send no change signals to the dialog.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(discountItems());
    // findText gives -1 for a text that is not an item, such as "8.5". Index -1 clears the
    // selection, and setEditText then puts the text back.
    const int i = box->findText(text);
    box->setCurrentIndex(i);
    box->setEditText(text);
}

std::optional<double> readDiscount(QWidget *owner, QComboBox *box, const QString &rangeMessage)
{
    const QString text = box->currentText();
    const std::optional<double> d = parseNumber(text);
    // A text that does not parse gets the not-a-number message; a number that discountAccepted
    // refuses gets rangeMessage.
    if (!d || !discountAccepted(*d)) {
        error(owner, d ? rangeMessage : notANumberMessage(text));
        box->setFocus();
        return std::nullopt;
    }
    return d;
}

} // namespace salon
