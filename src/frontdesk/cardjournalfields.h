// The filter widgets of the card journal windows (recharges, card payments) and what they do
// together, so that both windows filter, open and list alike.
#pragma once
#include "data/dm1frm.h"
#include "frontdesk/cardfilter.h"

#include <initializer_list>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QObject;
class QPushButton;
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

// Where the card field stands in the filter, and its caption.
struct CardJournalLayout {
    QString cardCaption;      // 会员卡号 or 卡号
    bool cardFirst = true;    // before the date range, or after it
};

// Lays out a card journal window: the group "查询条件" with the card field, 显示全部会员, the date
// range and 显示全部日期, the list below it taking the height that is left, and the buttons centred
// under the list. Returns the filter's fields, typing a card number already unticking 显示全部会员.
CardJournalFields buildCardJournalWindow(QWidget *window, const CardJournalLayout &layout, QWidget *list,
                                         std::initializer_list<QPushButton *> buttons);

// Lists the rows of table (fixed in the code) that the fields choose into dataset, in date order;
// a database failure is shown over owner.
void listCardJournal(QWidget *owner, Dataset dataset, const QString &table, const CardJournalFields &fields);

} // namespace salon
