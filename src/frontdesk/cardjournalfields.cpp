/*
 * Holds the filter widgets that both card journal windows build and read in the same way.
 * buildCardJournalWindow creates and lays out the fields and returns them by value, with typing
 * already wired to untick 显示全部会员. filter() turns the widgets' current state into a
 * CardJournalFilter. listCardJournal passes that filter through cardJournalWhere and reopens the
 * window's dataset with the result. reset() puts the widgets back to the state they have when the
 * window opens.
 */
#include "frontdesk/cardjournalfields.h"

#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/sql.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace salon {

void CardJournalFields::connectCardTyping(QObject *context) const
{
    // The lambda captures the checkbox pointer, not this. The struct is returned by value from a
    // local, so capturing this would point at a gone object.
    QCheckBox *box = allCards;
    QObject::connect(card, &QLineEdit::textChanged, context, [box](const QString &text) {
        // Clearing the field never re-ticks the box. Only typed text unticks it.
        if (!text.isEmpty())
            box->setChecked(false);
    });
}

void CardJournalFields::reset() const
{
    card->clear();
    from->setDate(today());
    to->setDate(today());
    allCards->setChecked(true);
    allDates->setChecked(true);
}

CardJournalFilter CardJournalFields::filter() const
{
    // The card goes out as typed. cardJournalWhere trims it through cardText.
    return {allCards->isChecked(), card->text(), allDates->isChecked(), from->date(), to->date()};
}

CardJournalFields buildCardJournalWindow(QWidget *window, const CardJournalLayout &layout, QWidget *list,
                                         std::initializer_list<QPushButton *> buttons)
{
    auto *filterBox = new QGroupBox(QStringLiteral("查询条件"), window);
    filterBox->setObjectName(QStringLiteral("GroupBox1"));
    CardJournalFields f;
    f.card = makeLineEdit(filterBox, "Edit1", 130);
    f.from = makeDateField(filterBox, "DateTimePicker1", 110);
    f.to = makeDateField(filterBox, "DateTimePicker2", 110);
    f.allCards = new QCheckBox(QStringLiteral("显示全部会员"), filterBox);
    f.allCards->setObjectName(QStringLiteral("CheckBox1"));
    f.allDates = new QCheckBox(QStringLiteral("显示全部日期"), filterBox);
    f.allDates->setObjectName(QStringLiteral("CheckBox2"));

    auto *row = new QHBoxLayout(filterBox);
    // The two lambdas capture by reference and are called at once, so the order of the card and
    // date groups follows layout.cardFirst.
    auto addCard = [&] {
        row->addWidget(new QLabel(layout.cardCaption, filterBox));
        row->addWidget(f.card);
        row->addWidget(f.allCards);
    };
    auto addDates = [&] {
        addDateRange(row, filterBox, f.from, f.to);
        row->addWidget(f.allDates);
    };
    if (layout.cardFirst) {
        addCard();
        row->addSpacing(16);
        addDates();
    } else {
        addDates();
        row->addSpacing(16);
        addCard();
    }
    row->addStretch();

    auto *main = new QVBoxLayout(window);
    main->addWidget(filterBox);
    main->addWidget(list, 1);
    main->addLayout(centredButtonRow(buttons));
    // With the window as context, the connection ends when the window is destroyed.
    f.connectCardTyping(window);
    return f;
}

void listCardJournal(QWidget *owner, Dataset dataset, const QString &table, const CardJournalFields &fields)
{
    // The filter is read at the moment of the call, so the list always reflects the widgets as
    // they are now.
    const WhereClause where = cardJournalWhere(fields.filter());
    try {
        openDataset(DM1->dataset(dataset), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"),
                     .from = table + where.sql,
                     .args = where.args,
                     .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &ex) {
        // On failure the dataset keeps whatever it held before, and the error is shown over owner.
        error(owner, ex.text(), QStringLiteral("错误"));
    }
}

} // namespace salon
