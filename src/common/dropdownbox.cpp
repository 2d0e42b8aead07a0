/*
 * An editable combo box asks its fill function for fresh entries before each drop-down. A database
 * error is shown instead of opening the list.
 */
#include "common/dropdownbox.h"

#include "common/dialogs.h"
#include "common/sql.h"

#include <QApplication>
#include <QLineEdit>

namespace salon {

DropDownBox::DropDownBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typed text must stay as typed, never completed to an entry.
    setCompleter(nullptr);
}

bool DropDownBox::refill()
{
    if (!fill)
        return true;
    QStringList entries;
    try {
        entries = fill();
    } catch (const SqlError &e) {
        plainMessage(window(), e.text(), MsgIcon::Error);
        return false;
    }
    const QString typed = currentText();
    // Blocked, so the clear and refill raise no change signals.
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
    // Index -1 and the saved text keep an entry from replacing what was typed.
    setCurrentIndex(-1);
    setEditText(typed);
    return true;
}

void DropDownBox::showPopup()
{
    if (refill())
        QComboBox::showPopup();
}

} // namespace salon
