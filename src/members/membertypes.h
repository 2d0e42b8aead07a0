// Table 会员类型: the statements of the member type windows, and the layout the two type dialogs share.
#pragma once
#include "common/placement.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace salon {

bool memberTypeExists(const QSqlDatabase &db, const QString &name);
// One transaction; throws SqlError (a name that exists is refused by the table).
void addMemberType(const QSqlDatabase &db, const QString &name, double service, double goods);
// One transaction; false when no type of that name is left (nothing changed).
bool updateMemberType(const QSqlDatabase &db, const QString &name, double service, double goods);
// Deletes the row of the list by its rowid; members keep the type name. False when that row is
// no longer there (deleted meanwhile); throws SqlError.
bool deleteMemberType(const QSqlDatabase &db, const QVariant &rowid);

// The fields of both type dialogs: group "会员类型详细信息", name, two discount lists, 保存 and 退出.
struct MemberTypeFields {
    QLineEdit *nameEdit;
    QComboBox *serviceDiscountBox;
    QComboBox *goodsDiscountBox;
    QPushButton *saveButton;
    QPushButton *closeButton;
};
MemberTypeFields buildMemberTypeFields(QDialog *dialog);
// Refills a discount list with the twenty items, keeping the text it shows.
void refillDiscounts(QComboBox *box, const QString &text);
// Reads a discount list for saving: a text that is not a number or lies outside (0, 10] is
// refused with its message and the list gets the focus.
std::optional<double> readDiscount(QWidget *owner, QComboBox *box, const QString &rangeMessage);

} // namespace salon
