// The fields the card-issue window and the member-edit dialog share.
#pragma once

class QComboBox;
class QString;
class QWidget;

namespace salon {

class DropDownBox;

// The address list: it offers the addresses members already have.
DropDownBox *makeAddressBox(QWidget *parent, const char *objectName, int minimumWidth);
// Shows the discounts of a member type in the two discount lists; a type not on file changes
// neither. Throws SqlError.
void showTypeDiscounts(const QString &type, QComboBox *serviceDiscountBox, QComboBox *goodsDiscountBox);

} // namespace salon
