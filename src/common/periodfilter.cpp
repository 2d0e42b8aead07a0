/*
 * Turns a period kind into a DateCondition on the given column: All gives an empty condition, and
 * every other kind binds the bounds of its Period as the two "?" of a between clause.
 */
#include "common/periodfilter.h"

#include "common/dates.h"

namespace salon {

DateCondition periodCondition(PeriodKind kind, const QDate &from, const QDate &to, const QString &column)
{
    Period p;
    switch (kind) {
    case PeriodKind::All:
        return {};
    case PeriodKind::Today:
        p = periodToday();
        break;
    case PeriodKind::ThisMonth:
        p = periodThisMonth();
        break;
    case PeriodKind::ThisYear:
        p = periodThisYear();
        break;
    case PeriodKind::Range:
        p = periodRange(from, to);
        break;
    }
    return {column + QStringLiteral(" between ? and ?"), {p.from, p.to}};
}

} // namespace salon
