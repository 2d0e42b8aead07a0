// The filter widgets of the card journal windows (recharges, card payments) and what they do
// together, so that both windows filter, open and list alike.
#pragma once
#include "data/dm1frm.h"
#include "frontdesk/cardfilter.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QWidget;

namespace salon {

struct CardJournalFields {
    QLineEdit *card = nullptr;
    QCheckBox *allCards = nullptr;   // 显示全部会员
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QCheckBox *allDates = nullptr;   // 显示全部日期

    // Typing a card number unticks 显示全部会员.
    void connectCardTyping(QObject *context) const;
    // As the window first opens: no card, both dates today, every card and every date.
    void reset() const;
    CardJournalFilter filter() const;
};

// Lists the rows of table (fixed in the code) that the fields choose into dataset, in date order;
// a database failure is shown over owner.
void listCardJournal(QWidget *owner, Dataset dataset, const QString &table, const CardJournalFields &fields);

} // namespace salon
