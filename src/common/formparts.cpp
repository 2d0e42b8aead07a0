/*
 * Builds the widgets and layouts the windows share and wires up their keyboard and first-show
 * behaviour. The makers create fields and buttons with an object name and an optional minimum
 * width. FormRows places caption, field and an optional extra widget in grid columns, moving down
 * one row per call. EnterChain moves the focus on Enter through an event filter, and onFirstShow
 * runs a callback once, on a window's first show.
 */
#include "common/formparts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace salon {

QDateEdit *makeDateField(QWidget *parent, const char *objectName, int minimumWidth)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(objectName));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A width of 0 or below keeps the widget's own minimum.
    if (minimumWidth > 0)
        d->setMinimumWidth(minimumWidth);
    return d;
}

void addDateRange(QBoxLayout *row, QWidget *owner, QDateEdit *from, QDateEdit *to)
{
    row->addWidget(new QLabel(QStringLiteral("日期从"), owner));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("到"), owner));
    row->addWidget(to);
}

void showText(QLineEdit *field, const QString &text)
{
    field->setText(text);
    // home(false) moves the cursor to the start without selecting, so a long text shows its
    // beginning.
    field->home(false);
}

QLineEdit *makeLineEdit(QWidget *parent, const char *objectName, int minimumWidth, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(objectName));
    e->setReadOnly(readOnly);
    if (minimumWidth > 0)
        e->setMinimumWidth(minimumWidth);
    return e;
}

QComboBox *makeTypedList(QWidget *parent, const char *objectName, int minimumWidth)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(objectName));
    c->setEditable(true);
    // NoInsert keeps typed text from becoming an item, and with no completer, typing is never
    // completed from the items.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    if (minimumWidth > 0)
        c->setMinimumWidth(minimumWidth);
    return c;
}

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text, int minimumWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    // Because the button is not auto-default, Enter in a dialog's field does not press it.
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

QHBoxLayout *centredButtonRow(std::initializer_list<QPushButton *> buttons, int spacing)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (QPushButton *b : buttons) {
        // Spacing goes only between buttons, never before the first or after the last.
        if (!first && spacing > 0)
            row->addSpacing(spacing);
        row->addWidget(b);
        first = false;
    }
    row->addStretch();
    return row;
}

FormRows::FormRows(QGridLayout *grid, QWidget *owner, int firstRow, int firstColumn)
    : m_grid(grid), m_owner(owner), m_row(firstRow), m_column(firstColumn)
{
}

void FormRows::add(const QString &caption, QWidget *field, QWidget *after)
{
    // The caption goes in m_column, the field in the next column and any after widget in the one
    // after; each call uses one row.
    m_grid->addWidget(new QLabel(caption, m_owner), m_row, m_column, Qt::AlignRight);
    m_grid->addWidget(field, m_row, m_column + 1);
    if (after)
        m_grid->addWidget(after, m_row, m_column + 2);
    ++m_row;
}

void FormRows::add(const QString &caption, QWidget *field, const QString &unit)
{
    // The row is saved before add moves m_row on, so the unit lands on the field's row.
    const int row = m_row;
    add(caption, field);
    if (!unit.isEmpty())
        m_grid->addWidget(new QLabel(unit, m_owner), row, m_column + 2);
}

void FormRows::addWide(QWidget *w, int columns)
{
    // Uses one row and spans the given number of columns starting at m_column.
    m_grid->addWidget(w, m_row++, m_column, 1, columns);
}

EnterChain::EnterChain(QObject *parent, std::initializer_list<std::pair<QWidget *, QWidget *>> chain)
    : QObject(parent)
{
    for (const auto &[field, next] : chain) {
        m_next.insert(field, next);
        // Each field in the chain gets the filter; a field listed twice keeps the last next given.
        field->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A field with no next, or a null next, lets Enter through to the field itself.
            if (QWidget *next = m_next.value(o)) {
                // A disabled field does not take the focus; the key is used up all the same.
                next->setFocus();
                return true;
            }
        }
    }
    // Other keys and events pass on unchanged.
    return QObject::eventFilter(o, e);
}

namespace {

class FirstShow : public QObject {
public:
    FirstShow(QWidget *window, std::function<void()> prepare)
        : QObject(window), m_prepare(std::move(prepare))
    {
        // The window is both the filtered object and the parent, so this object is deleted with
        // the window if it is never shown.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the window's own Show event counts.
        if (e->type() == QEvent::Show && o == parent()) {
            // The filter is removed and the callback moved out before it runs, so a show raised
            // inside prepare cannot run it again; deleteLater keeps this object alive until
            // control returns to the event loop.
            o->removeEventFilter(this);
            auto prepare = std::move(m_prepare);
            deleteLater();
            prepare();
        }
        // Returning false lets the window handle the Show event as usual, after prepare has run.
        return false;
    }

private:
    std::function<void()> m_prepare;
};

} // namespace

void onFirstShow(QWidget *window, std::function<void()> prepare)
{
    // The window owns the object as its parent, so the caller keeps nothing.
    new FirstShow(window, std::move(prepare));
}

} // namespace salon
