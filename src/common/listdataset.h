// The dataset of a list: the rows of one select statement, read as a grid needs them.
//
// A list that selects rowid and has an order is windowed: its matching rows' keys are
// read once, the first ones at once and the rest in the background, and rows are read in pages
// by key as they are shown. The row count is known at once; sums, searches and sort keys are
// read with SQL over the same statement, so no whole list is ever held in memory. Any other
// statement, and any short result, is simply held in memory.
//
// Use it through DataGrid and openDataset() (common/datagrid.h); windows treat it as opaque.
#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

namespace salon {

// A list's statement in its parts, as a window builds it: the select list, what follows FROM up
// to the order (tables, conditions, grouping) with the values bound to its "?" marks, and the
// order. Counts, sums and look-ups run over the rows without the order.
//   {.columns = "rowid, *", .from = "营业记录 where 日期 between ? and ?", .args = {from, to},
//    .order = "日期, rowid"}
struct ListQuery {
    QString columns = {};
    QString from = {};
    QVariantList args = {};
    QString order = {}; // empty: none
    QString statement() const; // select columns from from [order by order]
    QString unordered() const;
    bool isEmpty() const { return columns.isEmpty() && from.isEmpty(); }
};

class ListDataset : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListDataset(QObject *parent = nullptr);
    ~ListDataset() override;

    // Runs the list's statement and shows its rows (a model reset). On failure the dataset is
    // left empty and SqlError carries the database's text. By value: a list opens again with
    // its own query().
    void open(const QSqlDatabase &db, ListQuery query);
    // No statement, no rows.
    void close();

    QSqlDatabase database() const { return m_db; }
    // The list as last opened (empty when closed).
    const ListQuery &query() const { return m_query; }

    // The statement's columns (names only).
    QSqlRecord record() const { return m_record; }
    int fieldIndex(const QString &field) const { return m_record.indexOf(field); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A value as the database gives it (numbers stay numbers); null outside the list. Reads the
    // row's page when it is not in memory.
    QVariant value(int row, int column) const;
    // Reads the rows not yet in memory together, in pages.
    void fetchRows(const std::vector<int> &rows) const;
    bool isInMemory(int row) const;

    // True when rows are read in pages by their rowid.
    bool isWindowed() const { return m_windowed; }
    // True while the keys of a long list are still being read in the background.
    bool isReading() const { return m_reader != nullptr; }
    // Reads whatever keys are left now.
    void readAll() const;

    // The row's rowid (null when the statement selects none), and the row holding a rowid (-1: none).
    QVariant rowKey(int row) const;
    int rowOfKey(const QVariant &key) const;

    // Sums of fields over every row of the statement, computed by SQL; a missing field sums to 0.
    // Decimals up to the fourth are added exactly. Throws SqlError.
    std::vector<double> sums(const QStringList &fields) const;

    // The rows in the order of the keys (entry i: the row shown at place i). Numbers by value,
    // texts in pinyin order, empty values first; rows equal in every key keep their order.
    // Only each row's key and the sorted column are read. Throws SqlError.
    struct SortKey {
        int column;
        Qt::SortOrder order;
    };
    std::vector<int> sortedRows(const QList<SortKey> &keys) const;

    // For every row, whether one of the columns shows text (as gridText() writes the value,
    // ignoring case). Searched with SQL where it can be. Throws SqlError.
    std::vector<char> rowsShowing(const QString &text, const QList<int> &columns) const;

    // Reads the given columns of every row in the given order (empty: the list's own order), one
    // row at a time: unsorted lists stream from one forward-only query, sorted ones in pages.
    // The reader stays valid while the dataset is not opened again.
    std::function<QVariantList(int)> rowReader(std::shared_ptr<const std::vector<int>> order,
                                               const QList<int> &columns) const;

    // A list of up to this many rows has its keys read before open() returns; a longer one
    // reads them in the background (0: always). Returns the previous number. For tests.
    static int setKeysReadAtOnce(int rows);

signals:
    // The background reading of keys has ended (the row count may have been corrected).
    void readingFinished();

private:
    struct Page;
    class KeyReader;
    void reset();
    bool readKeysUpTo(int rows) const; // false once the reader has ended
    void readSlice();
    void queueSlice();
    void finishReading() const;
    bool hasRepeatedKeys() const;
    void holdAll() const;
    int keyPosition(qint64 key) const;
    const std::vector<int> &keyOrder() const;
    void readColumn(int column, const std::function<void(int, const QVariant &)> &use) const;
    QString quoted(int column) const;
    QString wrapped(const QString &select, const QString &where = QString()) const;

    QSqlDatabase m_db;
    ListQuery m_query;
    QString m_sql;
    QString m_body; // the statement without its order, for counts, sums and look-ups
    QSqlRecord m_record;
    int m_keyColumn = -1;
    mutable bool m_windowed = false;
    mutable int m_count = 0;

    // Held lists: every row.
    mutable std::vector<QVariantList> m_rows;

    // Windowed lists.
    mutable std::vector<qint64> m_keys;
    mutable std::unique_ptr<KeyReader> m_reader;
    mutable std::vector<int> m_keyOrder; // rows by key, for look-ups when the keys are not ascending
    mutable bool m_keyOrderBuilt = false;
    mutable bool m_rereading = false;
    mutable QHash<int, QVariantList> m_cache;    // rows in memory; an empty list: gone since
    mutable std::deque<std::vector<int>> m_pages; // rows read together, oldest first
    mutable std::unique_ptr<QSqlQuery> m_pageQuery;
    int m_generation = 0;
};

} // namespace salon
