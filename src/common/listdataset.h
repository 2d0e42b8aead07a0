// The dataset of a list: the rows of one select statement, read as a grid needs them.
//
// A list that selects rowid and has an order is windowed: the first rows are read with the
// statement itself and shown at once, without counting the list first; the keys (rowids) of the
// rest are read in the background while a grid shows the list, and the row count grows as they
// come. Rows are read in pages by key as they are shown. Sums, searches and sort keys are read
// with SQL over the same rows, so no whole list is ever held in memory; on a long list they are
// read on a thread of their own (common/listworker.h) while the window repaints. Any other
// statement, and any short result, is simply held in memory.
//
// A long list reads its keys only for the grids that show it: one opened with no grid holds its
// first rows and reads the rest once a grid shows it, and when the last grid showing it goes (its
// window closed) it lets go of its rows and keys, keeping its query to run again for the next grid.
// A list that selects no rowid (a sum per salesperson over a period) is read whole off the
// window's thread, the window repainting meanwhile, unless the program's connection has a
// transaction open (what that wrote only the connection itself can read).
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
    // The same rows as consecutive slices, each a statement of its own, made at each reading on
    // the connection the list is read with: a list read whole (one that selects no rowid) reads
    // them side by side on connections of their own, the rows of each in turn being the list's
    // rows in its order. None (or no slices): the statement is read alone.
    std::function<std::vector<ListQuery>(const QSqlDatabase &)> slices = {};
    QString statement() const; // select columns from from [order by order]
    QString unordered() const;
    bool isEmpty() const { return columns.isEmpty() && from.isEmpty(); }
};

// The exact sum (exactSumSql) of amount over the rows of table meeting condition (SQL with "?"
// marks for args; empty: every row), one row per value of group, ordered by it, named group and
// sumName: what "select group, sum … group by group" lists, NULL group and all. The statement
// reads one group at a time, each an index seek, so with an index on (group, the condition's
// column, amount) a period's sums read only that period's entries instead of sorting them by
// group; its slices share the groups among the machine's cores. table, group, amount and sumName
// are names fixed in the calling code.
ListQuery groupedSums(const QString &table, const QString &group, const QString &amount, const QString &sumName,
                      const QString &condition = {}, const QVariantList &args = {});

// A list's row count and the sums of some of its fields, as SQL gives them.
struct ListTotals {
    int count = -1; // -1: not asked for
    std::vector<double> sums;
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

    // The rows known so far: the whole list once isReading() is false.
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
    // True while the list's keys are not all read (so its row count may still grow).
    bool isReading() const { return m_windowed && !m_complete; }
    // Reads whatever keys are left now (the row count then is the list's).
    void readAll() const;
    // Reads keys for about ms milliseconds; true while some are left.
    bool readKeysFor(int ms);
    // True when sorting or searching the list is long work, done off the window's thread.
    bool isLong() const;

    // A grid shows the list from now on / no more. The first grid starts the reading of its
    // keys; when the last one goes, the list lets go of its rows (see above).
    void addViewer();
    void removeViewer();
    // While held, the keys are not read in the background: other work on the list (its footer's
    // sums off the window's thread) has the database to itself. Holds count.
    void holdReading(bool hold);

    // The row's rowid (null when the statement selects none), and the row holding a rowid among
    // the rows read so far (-1: none, or not read yet while isReading()).
    QVariant rowKey(int row) const;
    int rowOfKey(const QVariant &key) const;

    // The list's count (when withCount) and the sums of fields over all its rows, computed by
    // SQL; a missing field sums to 0. Decimals up to the fourth are added exactly. The reader
    // may run on any connection to the list's database, on any thread. Throws SqlError.
    std::function<ListTotals(const QSqlDatabase &)> totalsReader(const QStringList &fields, bool withCount) const;
    std::vector<double> sums(const QStringList &fields) const;

    // The rows in the order of the keys (entry i: the row shown at place i). Numbers by value,
    // texts in pinyin order, empty values first; rows equal in every key keep their order.
    // Only each row's key and the sorted columns are read; a long list is sorted off the
    // window's thread. Throws SqlError.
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

    // For tests. A list of up to this many rows has its keys read before open() returns, a
    // longer one in the background (0: always in the background). Returns the previous number.
    static int setKeysReadAtOnce(int rows);
    // A list of more rows than this is sorted and searched off the window's thread.
    static int setRowsWorkedInPlace(int rows);

signals:
    // The reading of keys has ended (the row count is the list's).
    void readingFinished();

private:
    // The rowids of a windowed list in the list's order: four bytes each while they fit, as they
    // do but in a table that has had billions of rows.
    class Keys {
    public:
        qint64 operator[](size_t i) const { return m_wide ? m_wideKeys[i] : qint64(m_narrow[i]); }
        size_t size() const { return m_wide ? m_wideKeys.size() : m_narrow.size(); }
        bool empty() const { return size() == 0; }
        void push_back(qint64 key);
        void set(size_t i, qint64 key);
        void resize(size_t n);
        void clear();
        void shrink_to_fit();

    private:
        void widen();
        bool m_wide = false;
        std::vector<quint32> m_narrow;
        std::vector<qint64> m_wideKeys;
    };
    struct Page;
    class KeyReader;
    void reset();
    void release();
    void ensureReader() const;
    bool readKeysUpTo(int rows) const; // false once the reader has ended
    void readSlice();
    void queueSlice();
    void publishRows() const;
    void finishReading(bool inReset) const;
    bool hasRepeatedKeys() const;
    void holdAll() const;
    int keyPosition(qint64 key) const;
    const std::vector<int> &keyOrder() const;
    void readColumn(int column, const std::function<void(int, const QVariant &)> &use) const;
    std::vector<int> sortedInPlace(const QList<SortKey> &keys) const;
    std::vector<int> sortedOffThread(const QList<SortKey> &keys) const;
    quint64 keysChecksum() const;
    QString quoted(int column) const;
    QString wrapped(const QString &select, const QString &where = QString()) const;

    QSqlDatabase m_db;
    ListQuery m_query;
    QString m_sql;
    QString m_body; // the statement without its order, for counts, sums and look-ups
    QSqlRecord m_record;
    int m_keyColumn = -1;
    int m_viewers = 0;
    int m_holds = 0;
    bool m_dormant = false; // let go of its rows; opened again for the next grid
    mutable bool m_windowed = false;
    mutable bool m_complete = true; // every key read
    mutable int m_count = 0;

    // Held lists: every row.
    mutable std::vector<QVariantList> m_rows;

    // Windowed lists.
    mutable Keys m_keys;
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
