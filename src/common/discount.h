// Discounts in 折 (10 = full price): the items of every discount list and the accepted range.
#pragma once
#include <QStringList>

namespace salon {

// "10", "9.5", … "0.5": the twenty items of the discount lists.
QStringList discountItems();
// A discount is accepted when greater than 0 and not greater than 10.
inline bool discountAccepted(double d) { return d > 0 && d <= 10; }

} // namespace salon
