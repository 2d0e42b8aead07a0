#include "frontdesk/cardjournalfields.h"

#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace salon {

void CardJournalFields::connectCardTyping(QObject *context) const
{
    QCheckBox *box = allCards;
    QObject::connect(card, &QLineEdit::textChanged, context, [box](const QString &text) {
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
    return {allCards->isChecked(), card->text(), allDates->isChecked(), from->date(), to->date()};
}

void listCardJournal(QWidget *owner, Dataset dataset, const QString &table, const CardJournalFields &fields)
{
    const WhereClause where = cardJournalWhere(fields.filter());
    try {
        openDataset(DM1->dataset(dataset), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"),
                     .from = table + where.sql,
                     .args = where.args,
                     .order = QStringLiteral("日期, rowid")});
    } catch (const SqlError &ex) {
        error(owner, ex.text(), QStringLiteral("错误"));
    }
}

} // namespace salon
