// Pieces shared by the receipt builders.
#pragma once
#include "common/dates.h"
#include "common/receipt.h"

namespace salon::parts {

// A voucher's head: shop name and title on the roll of its width (115 mm for the widest).
inline ReceiptDoc voucherHead(const QString &title, const QString &shop, ReceiptWidth w)
{
    ReceiptDoc d;
    d.name = title;
    d.paper = rollFor(w, Paper::Roll115);
    d.printedAt = now();
    d.text(shop, TextStyle::Shop, Qt::AlignHCenter).text(title, TextStyle::Title, Qt::AlignHCenter);
    return d;
}

inline ReceiptDoc &tail(ReceiptDoc &d, const QString &text)
{
    return d.text(text, TextStyle::Normal, Qt::AlignHCenter);
}

// Columns of the line tables.
inline ReceiptColumn numberColumn(const QString &heading, double weight = 1)
{
    return {heading, weight, Qt::AlignRight};
}
inline ReceiptColumn moneyColumn(const QString &heading, double weight = 1)
{
    return {heading, weight, Qt::AlignRight, true};
}
inline ReceiptColumn centredColumn(const QString &heading, double weight = 1)
{
    return {heading, weight, Qt::AlignHCenter};
}
// The item's name: on 58 and 76 mm on a line of its own above its numbers, as roll receipts
// print it; at the widest in a column that takes the room the numbers leave.
inline ReceiptColumn nameColumn(const QString &heading, ReceiptWidth w)
{
    ReceiptColumn c{heading, 3};
    c.fill = true;
    c.ownLine = w != ReceiptWidth::W120;
    return c;
}

} // namespace salon::parts
