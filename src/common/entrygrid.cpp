/*
 * Shows a fixed number of data rows under an optional title band, with grey row numbers in column
 * 0 and data rows counted from 1, one more than the table row. EntryDelegate makes each editor: an
 * editable combo filled by the column's statement, or Qt's editor with a character filter on
 * numeric columns. It also turns Enter into a commit followed by the grid's Enter handling. Every
 * move the operator makes passes through mayLeaveFor, which commits an open editor and lets
 * beforeLeaveCell refuse the move.
 */
#include "common/entrygrid.h"

#include "common/dialogs.h"
#include "common/sql.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTimer>

namespace salon {

namespace {

// Background of the row-number cells, which numberRow makes enabled but neither selectable nor
// editable.
const QColor kFixedColour(0xec, 0xec, 0xec);

// The column headings, with the checkout's title band merged over all columns above them.
class TitleHeader : public QHeaderView {
public:
    // The band height is 0 when the title is empty, so sizeHint then adds nothing and paintEvent
    // draws no band.
    TitleHeader(const EntryGridLayout &layout, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent), m_title(layout.title),
          m_titleHeight(layout.title.isEmpty() ? 0 : layout.titleHeight), m_rowHeight(layout.rowHeight)
    {
        // Several family names, so a face that can show Chinese is found on whichever system runs
        // the program.
        m_titleFont.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"),
                                 QStringLiteral("Noto Sans CJK SC")});
        m_titleFont.setPointSize(20);
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    // The height is the heading row (rowHeight when set, else Qt's own) plus the band: rowHeight
    // 25 and titleHeight 40 give 65.
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        const int headings = m_rowHeight > 0 ? m_rowHeight : s.height();
        s.setHeight(headings + m_titleHeight);
        return s;
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int logicalIndex) const override
    {
        // Each heading is drawn below the band by moving the top of its rectangle down by the band
        // height.
        QHeaderView::paintSection(p, rect.adjusted(0, m_titleHeight, 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent *e) override
    {
        QHeaderView::paintEvent(e);
        if (m_titleHeight == 0)
            return;
        QPainter p(viewport());
        // Starting at -offset() and spanning length(), the band covers every column and scrolls
        // sideways with them.
        const QRect band(-offset(), 0, length(), m_titleHeight);
        p.fillRect(band, palette().button());
        p.setPen(palette().mid().color());
        p.drawRect(band.adjusted(0, 0, -1, -1));
        p.setFont(m_titleFont);
        p.setPen(Qt::blue);
        p.drawText(band, Qt::AlignCenter, m_title);
    }

private:
    QString m_title;
    int m_titleHeight;
    int m_rowHeight;
    QFont m_titleFont;
};

} // namespace

// Drop-down editors filled by their statements, the typed-number filter, and Enter inside an editor.
class EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(EntryGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The editor is made afresh on every edit, so a combo's entries are read again each time its
    // cell is edited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const EntryGridLayout &layout = m_grid->entryLayout();
        for (const EntryEditor &ed : layout.editors) {
            if (ed.column != index.column())
                continue;
            QStringList values;
            try {
                QSqlQuery q = run(m_grid->m_db, ed.sql);
                // The named field's value is used, or the first column when no field is named or
                // the result has no such field.
                const int field = ed.field.isEmpty() ? 0 : q.record().indexOf(ed.field);
                while (q.next())
                    values << q.value(field < 0 ? 0 : field).toString();
            } catch (const SqlError &e) {
                // No editor opens; the message waits for the event loop, after createEditor has
                // returned.
                m_grid->editorFailed(e.text());
                return nullptr;
            }
            auto *box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setFrame(false);
            box->addItems(values);
            // Remembered so mayLeaveFor can commit what is typed before a move is checked.
            m_grid->m_editor = box;
            return box;
        }
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid->m_editor = w;
        if (layout.numericColumns.contains(index.column())) {
            if (auto *line = qobject_cast<QLineEdit *>(w)) {
                // Limits the characters, not the form: "-1.2." is accepted as typed.
                static const QRegularExpression typed(QStringLiteral("[-.0-9]*"));
                line->setValidator(new QRegularExpressionValidator(typed, line));
            }
        }
        return w;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // Index -1 first, so the cell's text shows even when it matches no entry.
            box->setCurrentIndex(-1);
            box->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            // currentText is stored, so text matching no entry is kept as typed.
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *editor = qobject_cast<QWidget *>(object);
            auto *box = qobject_cast<QComboBox *>(object);
            // Enter while the combo's list is open is left to the combo.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor && !(box && box->view()->isVisible())) {
                // Enter commits the cell and then acts as Enter in the grid.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Returning true keeps the key from also reaching the editor.
                m_grid->handleEnter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    EntryGrid *m_grid;
};

// The alignment is chosen once and given to the prototype and to every item newItem makes.
EntryGrid::EntryGrid(const EntryGridLayout &layout, QWidget *parent)
    : QTableWidget(parent), m_layout(layout),
      m_alignment(layout.centred ? Qt::Alignment(Qt::AlignCenter) : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))
{
    setHorizontalHeader(new TitleHeader(m_layout, this));
    setColumnCount(int(m_layout.columns.size()));
    setRowCount(m_layout.dataRows);
    QStringList headings;
    for (const EntryColumn &c : m_layout.columns)
        headings << c.heading;
    setHorizontalHeaderLabels(headings);
    for (int c = 0; c < m_layout.columns.size(); ++c)
        setColumnWidth(c, m_layout.columns[c].width);

    verticalHeader()->hide();
    if (m_layout.rowHeight > 0) {
        // Lowered to 1 because Qt ignores a default section size below the minimum, which would
        // keep a small rowHeight from taking effect.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(m_layout.rowHeight);
    }
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // Cells that the operator creates by typing get the same alignment as newItem's.
    auto *prototype = new QTableWidgetItem;
    prototype->setTextAlignment(m_alignment);
    setItemPrototype(prototype);
    setItemDelegate(new EntryDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);

    // cellClicked gives the table row; columnClicked carries the data row, so table row 0 is
    // reported as 1.
    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == m_layout.clickColumn)
            emit columnClicked(r + 1);
    });

    // Leaves every data cell empty and numbers every row.
    setUp();
}

QTableWidgetItem *EntryGrid::newItem(const QString &text) const
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(m_alignment);
    return item;
}

QString EntryGrid::text(int row, int col) const
{
    // An absent item reads as empty text.
    const QTableWidgetItem *i = item(gridRow(row), col);
    return i ? i->text() : QString();
}

void EntryGrid::setText(int row, int col, const QString &text)
{
    // Rows outside 1..dataRows, column 0 and columns past the last are ignored.
    if (row < 1 || row > m_layout.dataRows || col < 1 || col >= columnCount())
        return;
    // Clearing a cell that has no item creates none.
    if (QTableWidgetItem *i = item(gridRow(row), col))
        i->setText(text);
    else if (!text.isEmpty())
        setItem(gridRow(row), col, newItem(text));
}

void EntryGrid::numberRow(int row)
{
    QTableWidgetItem *i = item(gridRow(row), 0);
    if (!i) {
        i = newItem(QString());
        // Enabled only, so the number shows but can be neither selected nor edited.
        i->setFlags(Qt::ItemIsEnabled);
        i->setBackground(kFixedColour);
        setItem(gridRow(row), 0, i);
    }
    i->setText(QString::number(row));
}

int EntryGrid::currentDataRow() const
{
    const int r = currentRow();
    // No current cell gives 0, which handleEnter treats as no row.
    return r < 0 ? 0 : r + 1;
}

void EntryGrid::goToRow(int row)
{
    // Keeps the current column, but column 0 or no current column becomes column 1.
    const int col = currentColumn() >= 1 ? currentColumn() : 1;
    goToCell(row, col);
}

void EntryGrid::goToCell(int row, int col)
{
    if (row < 1 || row > m_layout.dataRows)
        return;
    setCurrentCell(gridRow(row), col);
    // Scrolls to column 0, so the row comes into view with its number.
    scrollToItem(item(gridRow(row), 0));
}

void EntryGrid::setUp()
{
    for (int r = 1; r <= m_layout.dataRows; ++r) {
        for (int c = 1; c < columnCount(); ++c)
            delete takeItem(gridRow(r), c);
        numberRow(r);
    }
}

void EntryGrid::clearAfterSave()
{
    // Only columns up to lastCleared are emptied, so later ones keep their values: lastCleared 3
    // with six columns clears columns 1 to 3.
    for (int r = 1; r <= m_layout.dataRows; ++r)
        for (int c = 1; c <= m_layout.lastCleared && c < columnCount(); ++c)
            setText(r, c, QString());
}

void EntryGrid::clearRow(int row)
{
    for (int c = 1; c < columnCount(); ++c)
        setText(row, c, QString());
}

void EntryGrid::removeDataRow(int row)
{
    if (row < 1 || row > m_layout.dataRows)
        return;
    // Appending a blank row keeps dataRows rows, and renumbering closes the gap: after removing
    // row 5, old row 6 shows 5.
    removeRow(gridRow(row));
    insertRow(rowCount());
    for (int r = 1; r <= m_layout.dataRows; ++r)
        numberRow(r);
}

bool EntryGrid::rowStarted(int row) const
{
    // Started when any column from firstRequired to lastRequired is filled; rowComplete needs all
    // of them.
    for (int c = m_layout.firstRequired; c <= m_layout.lastRequired; ++c)
        if (filled(row, c))
            return true;
    return false;
}

bool EntryGrid::rowComplete(int row) const
{
    for (int c = m_layout.firstRequired; c <= m_layout.lastRequired; ++c)
        if (!filled(row, c))
            return false;
    return true;
}

int EntryGrid::firstIncompleteRow() const
{
    // A row filled only outside the required columns counts as not started and passes.
    for (int r = 1; r <= m_layout.dataRows; ++r)
        if (rowStarted(r) && !rowComplete(r))
            return r;
    return 0;
}

bool EntryGrid::isEmptyTable() const
{
    // Only column 1 of the first emptyDepth rows decides: with emptyDepth 3, a table filled only
    // in row 5 counts as empty.
    for (int r = 1; r <= m_layout.emptyDepth && r <= m_layout.dataRows; ++r)
        if (filled(r, 1))
            return false;
    return true;
}

QList<int> EntryGrid::filledRows() const
{
    QList<int> rows;
    // Rows are chosen by column 1 alone, in order.
    for (int r = 1; r <= m_layout.dataRows; ++r)
        if (filled(r, 1))
            rows << r;
    return rows;
}

bool EntryGrid::completenessTest()
{
    const int r = firstIncompleteRow();
    if (r == 0)
        return true;
    error(window(), QStringLiteral("请将表格填写完整！"));
    // goToRow stays in the current column, or column 1, of the faulty row.
    goToRow(r);
    setFocus();
    return false;
}

bool EntryGrid::emptyTest()
{
    if (!isEmptyTable())
        return true;
    error(window(), m_layout.emptyMessage);
    // Focus returns to the grid only when the layout asks for it.
    if (m_layout.focusAfterEmptyMessage)
        setFocus();
    return false;
}

void EntryGrid::handleEnter()
{
    const int row = currentDataRow();
    const int col = currentColumn();
    if (row == 0)
        return;
    // Raised for the cell Enter was pressed in, before any move.
    emit enterPressed(row, col);
    // enterMovesUpTo below 0 means Enter never moves the cell.
    const int k = m_layout.enterMovesUpTo;
    if (k < 0)
        return;
    int toRow = row, toCol = col;
    // Columns 1 to k step right; past k or at the last column Enter goes to column 1 of the next
    // row, and on the last row it stays. With k = 3, column 3 goes to column 4 and column 4 goes
    // to the next row.
    if (col >= 1 && col <= k && col + 1 < columnCount())
        ++toCol;
    else if (row < m_layout.dataRows)
        toRow = row + 1, toCol = 1;
    else
        return;
    // Enter's move is checked like the operator's other moves.
    if (mayLeaveFor(model()->index(gridRow(toRow), toCol)))
        goToCell(toRow, toCol);
}

bool EntryGrid::mayLeaveFor(const QModelIndex &target)
{
    const QModelIndex cur = currentIndex();
    // Nothing is checked without a beforeLeaveCell, without a current or target cell, or when the
    // cell stays the same.
    if (!beforeLeaveCell || !cur.isValid() || !target.isValid() || target == cur)
        return true;
    // What the operator typed counts, even while the cell is still being edited.
    if (m_editor && state() == QAbstractItemView::EditingState)
        commitData(m_editor);
    // beforeLeaveCell gets the data row and column being left; false refuses the move.
    return beforeLeaveCell(cur.row() + 1, cur.column());
}

// The operator's moves (keys, Tab, the mouse) are checked before they happen; the grid's and
// the window's own moves (goToCell, a save test showing the faulty row) never are.
QModelIndex EntryGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    if (mayLeaveFor(next))
        return next;
    // Tells keyPressEvent the move was refused; returning currentIndex leaves the cursor where it
    // is.
    m_moveRefused = true;
    return currentIndex();
}

void EntryGrid::mousePressEvent(QMouseEvent *e)
{
    // Checked before Qt sees the press, so a refused press neither selects nor moves. The target
    // is kept for a double click that may follow.
    const QModelIndex target = indexAt(e->position().toPoint());
    m_mouseRefused = !mayLeaveFor(target);
    m_refusedTarget = m_mouseRefused ? QPersistentModelIndex(target) : QPersistentModelIndex();
    if (m_mouseRefused) {
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void EntryGrid::mouseMoveEvent(QMouseEvent *e)
{
    // A drag moves the current cell along; a refused one goes no further until released.
    if (!m_mouseRefused && e->buttons() != Qt::NoButton)
        m_mouseRefused = !mayLeaveFor(indexAt(e->position().toPoint()));
    if (m_mouseRefused) {
        e->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(e);
}

void EntryGrid::mouseReleaseEvent(QMouseEvent *e)
{
    // The release ends any refusal, so the next press is checked afresh.
    if (std::exchange(m_mouseRefused, false)) {
        e->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(e);
}

void EntryGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second click of a double click whose first was refused is refused with it.
    const QModelIndex target = indexAt(e->position().toPoint());
    // Qt sends press, release, double-click, release; the release has already cleared
    // m_mouseRefused, so m_refusedTarget carries the refusal here. Setting m_mouseRefused again
    // swallows the final release.
    if ((m_refusedTarget.isValid() && target == m_refusedTarget) || !mayLeaveFor(target)) {
        m_mouseRefused = true;
        e->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(e);
}

void EntryGrid::keyPressEvent(QKeyEvent *e)
{
    // While editing, Enter is handled by the delegate's filter instead.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        handleEnter();
        e->accept();
        return;
    }
    // Reset before each key, so only a refusal caused by this key is seen.
    m_moveRefused = false;
    QTableWidget::keyPressEvent(e);
    // A refused Tab keeps the focus in the cell instead of passing it to the next widget.
    if (std::exchange(m_moveRefused, false))
        e->accept();
}

// Arriving at the click column by key, Enter or goToCell raises columnClicked here, once per
// arrival.
void EntryGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableWidget::currentChanged(current, previous);
    // A mouse click raises columnClicked on its own (cellClicked).
    if (current.isValid() && current != previous && current.column() == m_layout.clickColumn &&
        QApplication::mouseButtons() == Qt::NoButton)
        emit columnClicked(current.row() + 1);
}

void EntryGrid::editorFailed(const QString &text)
{
    // Deferred to the event loop, so the box opens after the delegate has returned from
    // createEditor.
    QTimer::singleShot(0, this, [this, text] {
        plainMessage(window(), text, MsgIcon::Error);
    });
}

} // namespace salon
