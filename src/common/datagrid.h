// The read-only data grid of the list windows: a sortable table over a windowed dataset, with a
// footer strip and access to the row the operator sees as current.
//
// Use:
//   DBGridEh1 = new salon::DataGrid(this);              // objectName is set by the caller
//   DBGridEh1->setColumns({{"会员卡号", "", 90}, {"卡内金额", "", 70}});   // unlisted fields stay hidden
//   DBGridEh1->setFooterText("会员卡号", "合计数量");
//   DBGridEh1->setFooterCount("姓名");                   // number of listed rows
//   DBGridEh1->setFooterSum("卡内金额");                  // sum over the listed rows, by SQL
//   DBGridEh1->setFooterValue("x", [] { return ...; });  // any text, e.g. a sum read with SQL
//   DBGridEh1->setModel(DM1->dataset(Dataset::Members));
//   salon::openDataset(DM1->dataset(Dataset::Members), db,
//                      {.columns = "rowid, *", .from = "会员 where ...", .args = {...}, .order = "rowid"});
//
// The dataset (common/listdataset.h) shows the first rows at once and reads the keys of the
// others in the background, the rows in pages as they are shown, so a list of any length opens at
// once in little memory; a list that selects rowid and has an order is read that way (dated lists
// are ordered by 日期, rowid, others by rowid). A grid shows its dataset: setModel() makes the
// dataset read its keys, and the grid's going lets the dataset go of them.
// Every reset of the dataset (openDataset) sorts the list again by the keys the operator chose.
// Read again for the same list (the same statement with the same values: a refresh after a save
// or a deletion) it keeps the current row by its key (or else the position in the list; on a long
// list still being read, the row is taken up again once its key has been read); another list
// (another period, other conditions) opens at its top, its first row current. The footer is
// recomputed once the first rows are drawn: a long list's count and sums are read off the
// window's thread and shown when they come (footerText() computes them at once); column widths
// the operator set are kept by field. A click on a heading sorts by that column (a second click
// reverses it; numbers by value, texts in pinyin order, empty cells first); Ctrl+click adds the
// column as a further key.
// Ctrl+F finds a text in the order shown. Sorting and finding in a long list run off the
// window's thread under a busy cursor, the window repainting meanwhile.
// Columns widen to every footer text, whenever it comes, and to every number in the rows drawn
// (after the paint that drew them); a longer text ends in "…", its whole text in the cell's
// tooltip. The footer strip scrolls sideways with the rows.
// Signals: currentRowChanged(modelRow), rowActivated(modelRow) on a double click or Enter on a row,
// doubleClicked() on any double click (also on an empty list, for the export double clicks),
// footerUpdated() when the footer's counts and sums are there.
//
// "The current row" is always a row of the dataset (model row), mapped through the sort:
// currentRow(), currentValue(field), currentKey() (the key field, "rowid" by default, which a
// window selects so it can delete or edit exactly that row).
//
// exportTable() gives the headings and the rows as the operator sees them (visible columns in
// their order, rows in the sorted order, values as held: numbers stay numbers); exportRows() gives
// the same one row at a time, streamed from the database, which ExportGrid (common/exportgrid.h)
// writes.
#pragma once
#include "common/listdataset.h"
#include "common/numbers.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QFontMetrics;
class QTableView;
class QModelIndex;

namespace salon {

class DataGridProxy;
class DataGridFooter;

// What a column holds, for its least width: a column is never narrower than its heading, its
// footer text and an everyday value of its kind, so none of them is cut:
//   CardNo 19 digits, BillNo a bill or sale number of 12 digits, Barcode 13 digits, Date
//   yyyy-MM-dd, Time hh:mm:ss, Money an amount such as -99999.99 (points too), Phone 0571-88888888,
//   IdNumber 18 characters, Name a service, goods or material name of ten Chinese characters,
//   PersonName a person's name of five Chinese characters.
//   Text has no sample. Auto takes the kind from the field's name (columnKindOf), or else from the
//   column's title, so most columns need no declaration.
enum class ColumnKind { Auto, Text, CardNo, BillNo, Barcode, Date, Time, Money, Phone, IdNumber, Name, PersonName };

// The kind a field's name tells: ...卡号, 营业单号 and 编号, 条形码, ...日期, ...时间, amounts
// (...金额, ...价, 价格, ...积分), ...电话, 身份证号, 服务项目, 商品名称 and 原料名称, ...姓名;
// anything else Text.
ColumnKind columnKindOf(const QString &field);

// The width of an everyday value of a kind in a font, the text alone (0 for Text). Other lists
// that show the same fields use it with their own cell margins.
int everydayWidth(const QFontMetrics &fm, ColumnKind kind);

struct GridColumn {
    QString field;          // column name in the dataset
    QString title;          // heading; empty: the field name
    int width = 0;          // pixels; 0: a default width. Wider where the contents need it.
    Qt::Alignment align = Qt::AlignCenter;
    ColumnKind kind = ColumnKind::Auto;
};

// The headings and rows of a grid read one row at a time (no copy of a long list); valid while
// the grid and its dataset stay as they are.
struct GridRows {
    QStringList headings;
    int count = 0;
    std::function<QVariantList(int)> row;
};

// The headings and rows of a grid, as shown, held in memory.
struct GridTable {
    QStringList headings;
    QList<QVariantList> rows;
    GridRows source() const; // reads this table; valid while it lives
};

// Runs the list's statement on the dataset, which then emits its reset (every DataGrid on it
// shows the new rows). Throws SqlError with the database's text.
void openDataset(ListDataset *dataset, const QSqlDatabase &db, const ListQuery &query);

class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The dataset is not owned. The grid follows its resets.
    void setModel(ListDataset *model);
    ListDataset *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // Visible columns in order. Empty list: every field of the dataset, titled with its name,
    // except the key field.
    void setColumns(const QList<GridColumn> &columns);
    // Columns share the grid's width, in proportion to their widths, instead of keeping their own
    // widths; none narrower than its contents need (the list scrolls when they cannot all fit).
    void setFitColumns(bool fit);
    // The least width of a field's column: its heading, its footer text, an everyday value of its
    // kind and the widest number its shown rows held, with the cell's margins; 0 for a field the
    // grid does not show.
    int leastWidth(const QString &field) const;
    // The field currentKey() reads; "rowid" by default. It is hidden unless listed in setColumns.
    void setKeyField(const QString &field);

    // Footer cells, placed under the column of the given field.
    void setFooterText(const QString &field, const QString &text, Qt::Alignment align = Qt::AlignCenter);
    void setFooterCount(const QString &field);
    void setFooterSum(const QString &field);
    void setFooterValue(const QString &field, std::function<QString()> compute);
    void clearFooter();
    // The footer's text under a field (what the operator reads there); computed now if due.
    QString footerText(const QString &field) const;
    // True while the footer's counts and sums are still to come.
    bool isFooterPending() const { return m_footerDue || m_footerPending; }

    // Runs the dataset's statement again: the rows, their order and the footer follow the database.
    void refresh();

    int rowCount() const;
    // The dataset row shown at view position viewRow, and back; -1 when out of range.
    int modelRow(int viewRow) const;
    int viewRow(int modelRow) const;
    // The current row as a dataset row, -1 when there is none.
    int currentRow() const;
    bool setCurrentRow(int modelRow);
    QVariant value(int modelRow, const QString &field) const;
    QVariant currentValue(const QString &field) const;
    QVariant currentKey() const;

    // Sorting as by heading clicks: the first key replaces the keys, add = true appends one.
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder, bool add = false);
    // Moves to the next row after the current one holding text in a visible column; false if none.
    bool findNext(const QString &text);

    GridTable exportTable() const;
    GridRows exportRows() const;

signals:
    void currentRowChanged(int modelRow);
    // A double click on a row (or Enter on it).
    void rowActivated(int modelRow);
    // Any double click inside the grid, also on an empty list (the export double clicks).
    void doubleClicked();
    // The footer's counts and sums are there.
    void footerUpdated();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void onAboutToReset();
    void onReset();
    void onRowsChanged(int first, int last);
    void onHeaderClicked(int section);
    void resort();
    void standAfterSort();
    void standAtTop();
    void applyColumns();
    int leastWidth(int section) const;
    int cellMargins() const;
    // Both change only the view's sections, also while the footer is computed for footerText().
    void fitToWidth() const;
    void widenForFooter() const;
    void updateFooter();
    void computeFooter(bool now) const;
    void showTotals(const ListTotals &totals) const;
    void scheduleFooter() const;
    void showError(const QString &text) const;
    void scheduleRowCheck();
    void widenForRows();
    void openFind();
    int sourceColumn(const QString &field) const;
    QList<int> visibleSourceColumns() const;

    QPointer<ListDataset> m_model;
    DataGridProxy *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    DataGridFooter *m_footer = nullptr;
    QList<GridColumn> m_columns;
    QString m_keyField = QStringLiteral("rowid");
    QHash<QString, int> m_widths; // column widths by field, kept over resets
    QHash<int, int> m_fitWidths;  // fitted grids: each section's width before fitting
    QHash<int, ColumnKind> m_kinds; // declared kinds by section
    QStringList m_sectionFields;  // the field of each header section, as last laid out
    QHash<QString, int> m_rowNeeds; // by field: the width the widest number drawn in it needs
    bool m_rowCheckQueued = false;
    bool m_fit = false;
    int m_lastViewRow = -1;
    QVariant m_keepKey; // the current row's key over a reset
    // The list shown before a reset: the dataset, its statement and bound values. A reset that
    // reads another list opens it at its top; one that reads the same list again keeps the row.
    QPointer<ListDataset> m_listBefore;
    QString m_statementBefore;
    QVariantList m_argsBefore;
    bool m_topAfterResort = false; // a new long list sorted once it shows: stand on its first row
    QVariant m_pendingKey; // a kept row's key not read yet, and the row stood on meanwhile
    int m_pendingRow = -1;
    int m_rowBeforeSort = -1; // the dataset row stood on when a sort puts the rows in order

    struct Footer {
        enum Kind { Text, Count, Sum, Value };
        QString field;
        Kind kind;
        std::function<QString()> compute; // Text and Value
        Qt::Alignment align;
    };
    QList<Footer> m_footers;
    mutable QStringList m_footerTexts; // per footer entry, as last computed
    mutable bool m_footerDue = false;  // sums and values wait for the first rows to be drawn
    mutable bool m_footerQueued = false;
    mutable bool m_footerPending = false; // a long list's totals being read off the window's thread
    mutable int m_footerGeneration = 0;   // the rows the totals being read belong to
    friend class DataGridFooter;
};

} // namespace salon
