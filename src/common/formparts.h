// Small builders the windows share, so that a field, a button or a row of them looks and behaves
// the same wherever it stands. Object names are set here only because the callers pass them.
#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace salon {

// A date field: yyyy-MM-dd with a calendar. A minimumWidth of 0 leaves the width to the layout.
QDateEdit *makeDateField(QWidget *parent, const char *objectName, int minimumWidth = 0);

// Adds "日期从" from "到" to to the row of a date-range filter; owner holds the two captions.
void addDateRange(QBoxLayout *row, QWidget *owner, QDateEdit *from, QDateEdit *to);

// A line edit, at least minimumWidth wide when that is given; a read-only one only shows.
QLineEdit *makeLineEdit(QWidget *parent, const char *objectName, int minimumWidth = 0, bool readOnly = false);

// Fills a field with a record's text showing its start: a text longer than the field shows its
// beginning (a name, an address), not its end, where setText leaves the cursor.
void showText(QLineEdit *field, const QString &text);

// An editable list for typed text: what is typed is not added as an item, and nothing is completed.
QComboBox *makeTypedList(QWidget *parent, const char *objectName, int minimumWidth = 0);

// A push button that Enter in a field never presses (not an auto-default button), at least
// minimumWidth wide when that is given.
QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text, int minimumWidth = 0);

// A row of buttons centred between two stretches, spacing apart where that is given.
QHBoxLayout *centredButtonRow(std::initializer_list<QPushButton *> buttons, int spacing = 0);

// The rows of a form laid in a grid, one after another from firstRow: a caption right-aligned,
// the field beside it, and after the field a widget or a unit where one is given.
class FormRows {
public:
    FormRows(QGridLayout *grid, QWidget *owner, int firstRow = 0, int firstColumn = 0);
    void add(const QString &caption, QWidget *field, QWidget *after = nullptr);
    void add(const QString &caption, QWidget *field, const QString &unit);
    // A widget across the given number of columns, on a row of its own.
    void addWide(QWidget *w, int columns);
    int nextRow() const { return m_row; }

private:
    QGridLayout *m_grid;
    QWidget *m_owner;
    int m_row;
    int m_column;
};

// Enter in a field of the chain moves the focus on to the field named after it, and goes no
// further. The chain is a child of parent and filters the fields' events itself.
class EnterChain : public QObject {
public:
    EnterChain(QObject *parent, std::initializer_list<std::pair<QWidget *, QWidget *>> chain);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QHash<QObject *, QWidget *> m_next;
};

// Runs prepare once, when window is first shown (before its own showEvent); bringing an open
// window forward again keeps what was typed.
void onFirstShow(QWidget *window, std::function<void()> prepare);

} // namespace salon
