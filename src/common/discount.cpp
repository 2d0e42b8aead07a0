/*
 * Builds the discount list by halving the counts 20 down to 1.
 */
#include "common/discount.h"

#include "common/numbers.h"

namespace salon {

QStringList discountItems()
{
    QStringList items;
    for (int half = 20; half >= 1; --half)
        items << formatNumber(half / 2.0);
    return items;
}

} // namespace salon
