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

} // namespace salon::parts
