// The filter of the card journals: a card number and a date range, each switched off by a box.
#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

namespace salon {

struct CardJournalFilter {
    bool allCards = true;
    QString card;      // as typed; trimmed once here
    bool allDates = true;
    QDate from, to;
};

// " where ..." (or nothing) with its bound values; the card by equality, the dates both ends included.
struct WhereClause {
    QString sql;
    QVariantList args;
};
WhereClause cardJournalWhere(const CardJournalFilter &f);

} // namespace salon
