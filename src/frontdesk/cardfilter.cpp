/*
 * Builds the where clause of the card journals. Each active filter is wrapped in parentheses and
 * joined with "and", and its values are appended in the same order as its placeholders.
 */
#include "frontdesk/cardfilter.h"

#include "common/periodfilter.h"
#include "members/cards.h"

#include <QStringList>

namespace salon {

WhereClause cardJournalWhere(const CardJournalFilter &f)
{
    QStringList conditions;
    WhereClause w;
    if (!f.allCards) {
        conditions << QStringLiteral("(会员卡号=?)");
        w.args << cardText(f.card);
    }
    if (!f.allDates) {
        const DateCondition range = periodCondition(PeriodKind::Range, f.from, f.to);
        conditions << QStringLiteral("(") + range.sql + QStringLiteral(")");
        w.args += range.args;
    }
    // With both boxes ticked, sql stays empty and every row is listed.
    if (!conditions.isEmpty())
        w.sql = QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return w;
}

} // namespace salon
