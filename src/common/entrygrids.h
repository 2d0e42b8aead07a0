// The entry grids of the six windows that take several lines at once, declared in one place.
#pragma once
#include "common/entrygrid.h"

namespace salon {

enum class EntryGridKind { Checkout, PriceList, StockIn, GoodsSale, Purchase, Consumption };

EntryGridLayout entryGridLayout(EntryGridKind kind);
QList<EntryGridKind> entryGridKinds();

} // namespace salon
