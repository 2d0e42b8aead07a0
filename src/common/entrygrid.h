// The entry grid: an editable grid of numbered data rows that a window saves in one go.
#pragma once
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTableWidget>
#include <functional>

namespace salon {

struct EntryColumn {
    QString heading;
    int width = 0;
};

// A drop-down editor whose list is refilled from sql each time editing starts in the column.
struct EntryEditor {
    int column = 0;
    QString sql;
    QString field; // the column of the result to list; empty takes its first column
};

// What one window's grid looks like and how its save tests read it.
struct EntryGridLayout {
    QString window;                  // the window's caption
    QString title;                   // a title band merged over all columns; empty: one heading row
    int titleHeight = 30;
    QList<EntryColumn> columns;      // column 0 is 序号
    int dataRows = 1000;
    int rowHeight = 20;              // 0 keeps the style's row height
    int firstRequired = 1;           // required columns: firstRequired..lastRequired
    int lastRequired = 1;
    int emptyDepth = 12;             // the empty test reads column 1 of this many first data rows
    QString emptyMessage = QStringLiteral("对不起！空表不能保存！");
    bool focusAfterEmptyMessage = false;
    int lastCleared = 1;             // a save empties columns 1..lastCleared
    bool clearBeforeCommit = false;  // when the window clears: before its commit, or after it
    bool centred = true;             // false: the grid's default alignment
    QList<EntryEditor> editors;
    // Enter in columns 1..enterMovesUpTo moves right, in any other column to column 1 of the
    // next row; -1 leaves Enter to the window (enterPressed is raised in every case).
    int enterMovesUpTo = -1;
    // A click in this column, or a move of the current cell into it, raises columnClicked; -1: none.
    int clickColumn = -1;
    // Columns where only backspace, "-", "." and digits can be typed.
    QList<int> numericColumns;
};

// Data rows count from 1 (the row numbered "1"); columns from 0 (序号).
// The headings live in the grid's header, so they stay in view while the rows scroll.
class EntryGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit EntryGrid(const EntryGridLayout &layout, QWidget *parent = nullptr);

    const EntryGridLayout &entryLayout() const { return m_layout; }
    // The connection the drop-down editors read from.
    void setDatabase(const QSqlDatabase &db) { m_db = db; }

    int dataRowCount() const { return m_layout.dataRows; }
    // 1 or 2: the heading rows above the data (a title band counts as one).
    int headingRows() const { return m_layout.title.isEmpty() ? 1 : 2; }

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    bool filled(int row, int col) const { return !text(row, col).isEmpty(); }

    // The data row of the current cell; 0 when there is none.
    int currentDataRow() const;
    // Makes row the current row, keeping the current column (column 1 when none is current).
    void goToRow(int row);
    void goToCell(int row, int col);

    // Empties every data cell and numbers the rows 1..dataRows (the window's set-up).
    void setUp();
    // Empties columns 1..lastCleared of every data row (after a successful save).
    void clearAfterSave();
    // Empties every cell of one row but its number ("清除本行").
    void clearRow(int row);
    // Removes a row, appends an empty one at the end and renumbers, keeping dataRows rows.
    void removeDataRow(int row);

    // A row is started when any required column is filled.
    bool rowStarted(int row) const;
    bool rowComplete(int row) const;
    // The first started row that lacks a required column; 0 when every started row is complete.
    int firstIncompleteRow() const;
    // True when column 1 is empty in each of the first emptyDepth rows.
    bool isEmptyTable() const;
    // The rows a save writes: those whose column 1 is filled, top to bottom.
    QList<int> filledRows() const;

    // The save's two tests. Each shows its message (title "提示", error icon) and returns false
    // when the save must stop; the completeness test also moves to the offending row.
    bool completenessTest();
    bool emptyTest();
    bool saveTests() { return completenessTest() && emptyTest(); }

    // Runs before the operator moves the current cell away from (row, col) with a key, Tab,
    // Enter or the mouse; returning false keeps it there. The grid's and the window's own moves
    // (goToCell, the completeness test showing the faulty row) do not ask.
    std::function<bool(int row, int col)> beforeLeaveCell;

signals:
    // Enter was pressed in (row, col), after any open editor committed its text.
    void enterPressed(int row, int col);
    // A click in entryLayout().clickColumn, or a move of the current cell into it.
    void columnClicked(int row);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    friend class EntryDelegate;
    int gridRow(int row) const { return row - 1; }
    QTableWidgetItem *newItem(const QString &text) const;
    void numberRow(int row);
    void handleEnter();
    // Asks beforeLeaveCell whether the operator may move from the current cell to target.
    bool mayLeaveFor(const QModelIndex &target);
    // The messages of a failing editor statement are shown once the edit has started.
    void editorFailed(const QString &text);

    EntryGridLayout m_layout;
    QSqlDatabase m_db;
    Qt::Alignment m_alignment;
    QPointer<QWidget> m_editor; // the cell editor last opened
    bool m_moveRefused = false;  // the last key move was refused
    bool m_mouseRefused = false; // a press refused: its drag and release are dropped
    QPersistentModelIndex m_refusedTarget; // where that press was
};

} // namespace salon
