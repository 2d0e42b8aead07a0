#include "common/listdataset.h"

#include "common/numbers.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <numeric>

namespace salon {

QString ListQuery::unordered() const { return QStringLiteral("select %1 from %2").arg(columns, from); }

QString ListQuery::statement() const
{
    return order.trimmed().isEmpty() ? unordered() : unordered() + QStringLiteral(" order by ") + order;
}

namespace {

constexpr int kFirstRows = 256;      // read with the statement itself when it is opened
constexpr int kPageRows = 128;       // rows read together by key
constexpr int kMaxCachedRows = 8192; // rows kept in memory by a windowed list
constexpr int kExportBatch = 512;    // rows read together by key for a sorted export
constexpr int kSliceMs = 15;         // a background slice of key reading
int s_keysAtOnce = 50000;

QVariantList rowOf(const QSqlQuery &q, int columns)
{
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c)
        row << q.value(c);
    return row;
}

QVariantList pick(const QVariantList &row, const QList<int> &columns)
{
    QVariantList out;
    out.reserve(columns.size());
    for (int c : columns)
        out << row.value(c);
    return out;
}

bool isKeyValue(const QVariant &v)
{
    const int t = v.typeId();
    return !v.isNull() && (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong ||
                           t == QMetaType::UInt);
}

QString marks(int n)
{
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

// One sort key's column read once for the whole sort. The order is: nulls first, numbers by
// value, anything else by its text in Chinese (pinyin) order, equal texts by their code points;
// a number meets a text by its text. Texts are ranked once per distinct value with collation
// keys, so a long list compares integers.
struct SortColumn {
    enum Kind : unsigned char { Null, Number, Text };
    std::vector<unsigned char> kind;
    std::vector<double> number;
    std::vector<int> rank; // text order of every non-null value; empty when all are numbers or nulls

    int compare(int a, int b) const
    {
        const unsigned char ka = kind[size_t(a)], kb = kind[size_t(b)];
        if (ka == Null || kb == Null)
            return ka == kb ? 0 : (ka == Null ? -1 : 1);
        if (ka == Number && kb == Number) {
            const double x = number[size_t(a)], y = number[size_t(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        const int x = rank[size_t(a)], y = rank[size_t(b)];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};

// Builds the column from (row, value) pairs given in any order. Numbers and texts take their
// room only when the column holds some.
class SortColumnBuilder {
public:
    explicit SortColumnBuilder(int rows) : m_rows(size_t(rows)) { m_c.kind.assign(m_rows, SortColumn::Null); }

    void add(int row, const QVariant &v)
    {
        if (row < 0 || size_t(row) >= m_rows || v.isNull())
            return;
        if (isNumericValue(v)) {
            if (m_c.number.empty())
                m_c.number.assign(m_rows, 0.0);
            m_c.kind[size_t(row)] = SortColumn::Number;
            m_c.number[size_t(row)] = v.toDouble();
            return;
        }
        if (m_textOf.empty())
            m_textOf.assign(m_rows, -1);
        m_c.kind[size_t(row)] = SortColumn::Text;
        m_textOf[size_t(row)] = distinctIndex(v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData())
                                                                               : v.toString());
    }

    SortColumn finish(const QCollator &collator)
    {
        if (m_textOf.empty())
            return std::move(m_c);
        const size_t n = m_rows;
        if (!m_c.number.empty())
            for (size_t i = 0; i < n; ++i)
                if (m_c.kind[i] == SortColumn::Number)
                    m_textOf[i] = distinctIndex(QVariant(m_c.number[i]).toString());
        std::vector<int> rankOf;
        {
            std::vector<QCollatorSortKey> keys;
            keys.reserve(m_distinct.size());
            for (const QString &t : m_distinct)
                keys.push_back(collator.sortKey(t));
            std::vector<int> order(m_distinct.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                const int k = keys[size_t(a)].compare(keys[size_t(b)]);
                return k != 0 ? k < 0 : QString::compare(m_distinct[size_t(a)], m_distinct[size_t(b)]) < 0;
            });
            rankOf.resize(m_distinct.size());
            for (size_t r = 0; r < order.size(); ++r)
                rankOf[size_t(order[r])] = int(r);
        }
        m_index.clear();
        m_distinct.clear();
        m_distinct.shrink_to_fit();
        // Numbers meet numbers by value still, and anything else by this rank.
        m_c.rank = std::move(m_textOf);
        for (size_t i = 0; i < n; ++i)
            if (m_c.kind[i] != SortColumn::Null)
                m_c.rank[i] = rankOf[size_t(m_c.rank[i])];
        return std::move(m_c);
    }

private:
    int distinctIndex(const QString &text)
    {
        auto it = m_index.constFind(text);
        if (it == m_index.constEnd()) {
            it = m_index.insert(text, int(m_distinct.size()));
            m_distinct.push_back(text);
        }
        return *it;
    }

    size_t m_rows;
    SortColumn m_c;
    std::vector<int> m_textOf;
    QHash<QString, int> m_index;
    std::vector<QString> m_distinct;
};

// True when lower() in SQLite (ASCII only) would not fold text as Qt does.
bool needsUnicodeFolding(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f && c.toLower() != c.toUpper())
            return true;
    return false;
}

} // namespace

// Reads the keys of a windowed list with one forward-only query, a slice at a time.
class ListDataset::KeyReader {
public:
    KeyReader(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
        : query(run(db, QStringLiteral("select \"rowid\" from (%1)").arg(sql), args))
    {
    }
    QSqlQuery query;
    size_t next = 0;     // the row the next key belongs to
    bool ended = false;
    bool failed = false; // a key that is not a rowid
    bool broken = false; // the query broke off
};

int ListDataset::setKeysReadAtOnce(int rows) { return std::exchange(s_keysAtOnce, qMax(0, rows)); }

ListDataset::ListDataset(QObject *parent) : QAbstractTableModel(parent) {}

ListDataset::~ListDataset() = default;

void ListDataset::reset()
{
    ++m_generation;
    m_reader.reset();
    m_pageQuery.reset();
    m_query = ListQuery();
    m_sql.clear();
    m_body.clear();
    m_record = QSqlRecord();
    m_keyColumn = -1;
    m_windowed = false;
    m_count = 0;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keyOrder.clear();
    m_keyOrder.shrink_to_fit();
    m_keyOrderBuilt = false;
    m_rereading = false;
    m_cache.clear();
    m_pages.clear();
}

void ListDataset::close()
{
    beginResetModel();
    reset();
    m_db = QSqlDatabase();
    endResetModel();
}

void ListDataset::open(const QSqlDatabase &db, ListQuery query)
{
    beginResetModel();
    reset();
    m_db = db;
    m_query = std::move(query);
    m_sql = m_query.statement();
    m_body = m_query.unordered();
    const QVariantList &args = m_query.args;
    const bool ordered = !m_query.order.trimmed().isEmpty();
    try {
        QSqlQuery q = run(db, m_sql, args);
        m_record = q.record();
        const int columns = m_record.count();
        m_keyColumn = m_record.indexOf(QStringLiteral("rowid"));
        std::vector<QVariantList> first;
        while (int(first.size()) <= kFirstRows && q.next())
            first.push_back(rowOf(q, columns));
        // Only a statement with an order gives its rows in the same order to every query that
        // reads it (the keys, a sort column, an export); without one the plan decides.
        bool windowed = ordered && m_keyColumn >= 0 && int(first.size()) > kFirstRows;
        for (size_t i = 0; windowed && i < first.size(); ++i)
            windowed = isKeyValue(first[i][m_keyColumn]);
        if (!windowed) {
            // A short result, or one without keys to read it back by: held as it is.
            m_rows = std::move(first);
            if (int(m_rows.size()) > kFirstRows)
                while (q.next())
                    m_rows.push_back(rowOf(q, columns));
            m_count = int(m_rows.size());
        } else {
            q.finish();
            m_windowed = true;
            std::vector<int> page;
            for (size_t i = 0; i < first.size(); ++i) {
                m_keys.push_back(first[i][m_keyColumn].toLongLong());
                m_cache.insert(int(i), std::move(first[i]));
                page.push_back(int(i));
            }
            m_pages.push_back(std::move(page));
            m_reader = std::make_unique<KeyReader>(db, m_sql, args);
            // The count at once, so the scroll bar is right from the start; the keys of a long
            // list are read in the background, a shorter one's now.
            m_count = std::max(int(m_keys.size()), scalar(db, wrapped(QStringLiteral("count(*)")), args).toInt());
            if (m_count > s_keysAtOnce) {
                m_keys.reserve(size_t(m_count));
                queueSlice();
            } else {
                readAll();
                const bool failed = m_reader->failed || m_reader->broken;
                m_reader.reset();
                if (failed || hasRepeatedKeys())
                    holdAll();
                else
                    m_count = int(m_keys.size());
            }
        }
    } catch (const SqlError &) {
        reset();
        endResetModel();
        throw;
    }
    endResetModel();
}

bool ListDataset::readKeysUpTo(int rows) const
{
    KeyReader *r = m_reader.get();
    if (!r || r->ended)
        return false;
    while (int(r->next) < rows) {
        const bool more = r->query.next();
        const QVariant v = more ? r->query.value(0) : QVariant();
        if (!more || !isKeyValue(v)) {
            // The end; or a key that is not a rowid, or a query broken off (a rollback on the
            // connection), after which the list is read whole. The row count is corrected once
            // the current call has returned, never in the middle of a paint.
            r->ended = true;
            r->failed = more;
            r->broken = !more && r->query.lastError().isValid();
            auto *self = const_cast<ListDataset *>(this);
            QTimer::singleShot(0, self, [self, g = m_generation] {
                if (g == self->m_generation && self->m_reader)
                    self->finishReading();
            });
            return false;
        }
        const qint64 key = v.toLongLong();
        if (r->next < m_keys.size()) {
            // One of the first rows, read again: a row that changed place since drops its values.
            if (m_keys[r->next] != key) {
                m_keys[r->next] = key;
                m_cache.remove(int(r->next));
                m_keyOrderBuilt = false;
            }
        } else {
            m_keys.push_back(key);
        }
        ++r->next;
    }
    return true;
}

void ListDataset::readSlice()
{
    if (!m_reader)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kSliceMs)
        if (!readKeysUpTo(int(m_reader->next) + 4096))
            return;
    queueSlice();
}

// On a timer, not as a posted call: posted calls run before a pending paint, timers after it.
void ListDataset::queueSlice()
{
    QTimer::singleShot(1, this, [this, g = m_generation] {
        if (g == m_generation)
            readSlice();
    });
}

void ListDataset::readAll() const
{
    while (readKeysUpTo(INT_MAX)) {
    }
}

void ListDataset::finishReading() const
{
    auto *self = const_cast<ListDataset *>(this);
    const bool failed = m_reader->failed;
    const bool broken = m_reader->broken;
    const size_t read = m_reader->next;
    m_reader.reset();
    if (broken && !m_rereading) {
        // The query broke off (the connection was busy or closed): read the keys once more
        // from the start, comparing them with those already read.
        m_rereading = true;
        m_keyOrderBuilt = false;
        try {
            m_reader = std::make_unique<KeyReader>(m_db, m_sql, m_query.args);
            self->queueSlice();
            return;
        } catch (const SqlError &e) {
            qWarning("list keys could not be read again: %s", qPrintable(e.text()));
        }
    }
    if (failed || hasRepeatedKeys()) {
        // Keys must name one row each; a statement that repeats a rowid or selects something
        // else under that name is read whole instead.
        self->beginResetModel();
        holdAll();
        self->endResetModel();
        emit self->readingFinished();
        return;
    }
    // The rows the statement gave, as many as it gave, even if the table changed since the count.
    m_keys.resize(std::min(m_keys.size(), read));
    const int n = int(m_keys.size());
    if (n > m_count) {
        self->beginInsertRows(QModelIndex(), m_count, n - 1);
        m_count = n;
        self->endInsertRows();
    } else if (n < m_count) {
        self->beginRemoveRows(QModelIndex(), n, m_count - 1);
        m_count = n;
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = it.key() >= n ? m_cache.erase(it) : std::next(it);
        self->endRemoveRows();
    }
    emit self->readingFinished();
}

bool ListDataset::hasRepeatedKeys() const
{
    if (std::is_sorted(m_keys.begin(), m_keys.end()))
        return std::adjacent_find(m_keys.begin(), m_keys.end()) != m_keys.end();
    std::vector<qint64> sorted(m_keys);
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

void ListDataset::holdAll() const
{
    m_windowed = false;
    m_reader.reset();
    m_pageQuery.reset();
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_keyOrder.clear();
    m_keyOrderBuilt = false;
    m_cache.clear();
    m_pages.clear();
    m_rows.clear();
    try {
        QSqlQuery q = run(m_db, m_sql, m_query.args);
        while (q.next())
            m_rows.push_back(rowOf(q, m_record.count()));
    } catch (const SqlError &e) {
        qWarning("list reread failed: %s", qPrintable(e.text()));
    }
    m_count = int(m_rows.size());
}

int ListDataset::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int ListDataset::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_record.count(); }

QVariant ListDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant ListDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_record.count())
        return m_record.fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ListDataset::isInMemory(int row) const { return !m_windowed || m_cache.contains(row); }

QVariant ListDataset::value(int row, int column) const
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_record.count())
        return {};
    if (!m_windowed)
        return row < int(m_rows.size()) ? m_rows[size_t(row)].value(column) : QVariant();
    if (column == m_keyColumn)
        return rowKey(row);
    auto it = m_cache.constFind(row);
    if (it == m_cache.constEnd()) {
        const int start = row / kPageRows * kPageRows;
        std::vector<int> page;
        for (int r = start; r < start + kPageRows && r < m_count; ++r)
            page.push_back(r);
        fetchRows(page);
        it = m_cache.constFind(row);
        if (it == m_cache.constEnd())
            return {};
    }
    return it->value(column);
}

void ListDataset::fetchRows(const std::vector<int> &rows) const
{
    if (!m_windowed)
        return;
    std::vector<int> missing;
    int last = -1;
    for (int r : rows)
        if (r >= 0 && r < m_count && !m_cache.contains(r)) {
            missing.push_back(r);
            last = std::max(last, r);
        }
    if (missing.empty())
        return;
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    readKeysUpTo(last + 1);
    try {
        if (!m_pageQuery) {
            auto q = std::make_unique<QSqlQuery>(m_db);
            q->setForwardOnly(true);
            if (!q->prepare(wrapped(QStringLiteral("*"), QStringLiteral("\"rowid\" in (%1)").arg(marks(kPageRows)))))
                throw SqlError(q->lastError().text());
            m_pageQuery = std::move(q);
        }
        QSqlQuery &q = *m_pageQuery;
        const int columns = m_record.count();
        for (size_t from = 0; from < missing.size(); from += kPageRows) {
            const size_t to = std::min(missing.size(), from + kPageRows);
            QHash<qint64, int> rowOfKey;
            int b = 0;
            for (const QVariant &a : m_query.args)
                q.bindValue(b++, a);
            for (size_t i = from; i < from + kPageRows; ++i) {
                if (i < to && size_t(missing[i]) < m_keys.size()) {
                    const qint64 key = m_keys[size_t(missing[i])];
                    rowOfKey.insert(key, missing[i]);
                    q.bindValue(b++, key);
                } else {
                    q.bindValue(b++, QVariant());
                }
            }
            if (!q.exec())
                throw SqlError(q.lastError().text());
            std::vector<int> page(missing.begin() + qsizetype(from), missing.begin() + qsizetype(to));
            while (q.next()) {
                auto it = rowOfKey.constFind(q.value(m_keyColumn).toLongLong());
                if (it != rowOfKey.constEnd())
                    m_cache.insert(*it, rowOf(q, columns));
            }
            q.finish();
            // A row deleted since the keys were read shows empty instead of being asked for again.
            for (int r : page)
                if (!m_cache.contains(r))
                    m_cache.insert(r, QVariantList());
            m_pages.push_back(std::move(page));
        }
    } catch (const SqlError &e) {
        qWarning("list page read failed: %s", qPrintable(e.text()));
        for (int r : missing)
            if (!m_cache.contains(r))
                m_cache.insert(r, QVariantList());
        m_pages.push_back(missing);
    }
    // Forget the rows read longest ago, but never the ones just asked for.
    while (m_cache.size() > kMaxCachedRows && m_pages.size() > 1) {
        for (int r : m_pages.front())
            m_cache.remove(r);
        m_pages.pop_front();
    }
}

QVariant ListDataset::rowKey(int row) const
{
    if (row < 0 || row >= m_count)
        return {};
    if (!m_windowed)
        return m_keyColumn >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].value(m_keyColumn) : QVariant();
    readKeysUpTo(row + 1);
    return size_t(row) < m_keys.size() ? QVariant(m_keys[size_t(row)]) : QVariant();
}

const std::vector<int> &ListDataset::keyOrder() const
{
    if (!m_keyOrderBuilt) {
        m_keyOrder.clear();
        if (!std::is_sorted(m_keys.begin(), m_keys.end())) {
            m_keyOrder.resize(m_keys.size());
            std::iota(m_keyOrder.begin(), m_keyOrder.end(), 0);
            std::sort(m_keyOrder.begin(), m_keyOrder.end(),
                      [this](int a, int b) { return m_keys[size_t(a)] < m_keys[size_t(b)]; });
        }
        m_keyOrderBuilt = true;
    }
    return m_keyOrder;
}

int ListDataset::keyPosition(qint64 key) const
{
    const std::vector<int> &order = keyOrder();
    if (order.empty()) {
        auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        return it != m_keys.end() && *it == key ? int(it - m_keys.begin()) : -1;
    }
    auto it = std::lower_bound(order.begin(), order.end(), key,
                               [this](int row, qint64 k) { return m_keys[size_t(row)] < k; });
    return it != order.end() && m_keys[size_t(*it)] == key ? *it : -1;
}

int ListDataset::rowOfKey(const QVariant &key) const
{
    if (!key.isValid() || key.isNull() || m_keyColumn < 0)
        return -1;
    if (!m_windowed) {
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (m_rows[r].value(m_keyColumn) == key)
                return int(r);
        return -1;
    }
    bool ok = false;
    const qint64 k = key.toLongLong(&ok);
    if (!ok)
        return -1;
    if (m_reader) {
        // Among the keys read so far, or else ask whether the row is still in the list at all
        // before reading the rest.
        auto it = std::find(m_keys.begin(), m_keys.end(), k);
        if (it != m_keys.end())
            return int(it - m_keys.begin());
        try {
            if (scalar(m_db, wrapped(QStringLiteral("count(*)"), QStringLiteral("\"rowid\" = ?")), m_query.args + QVariantList{k})
                    .toInt() == 0)
                return -1;
        } catch (const SqlError &) {
        }
        readAll();
    }
    const int r = keyPosition(k);
    return r < m_count ? r : -1;
}

QString ListDataset::quoted(int column) const
{
    QString name = m_record.fieldName(column);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString ListDataset::wrapped(const QString &select, const QString &where) const
{
    QString s = QStringLiteral("select %1 from (%2)").arg(select, m_body);
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    return s;
}

std::vector<double> ListDataset::sums(const QStringList &fields) const
{
    std::vector<double> out(size_t(fields.size()), 0.0);
    QStringList exact, plain;
    QList<int> at;
    for (int i = 0; i < fields.size(); ++i) {
        const int c = fieldIndex(fields[i]);
        if (c < 0)
            continue;
        exact << exactSumSql(quoted(c));
        plain << QStringLiteral("total(%1)").arg(quoted(c));
        at << i;
    }
    if (at.isEmpty() || m_sql.isEmpty())
        return out;
    QSqlQuery q;
    try {
        q = run(m_db, wrapped(exact.join(QLatin1Char(','))), m_query.args);
    } catch (const SqlError &) {
        // An integer column too large for the scaled sum is summed plainly.
        q = run(m_db, wrapped(plain.join(QLatin1Char(','))), m_query.args);
    }
    if (q.next())
        for (int i = 0; i < at.size(); ++i) {
            const QVariant v = q.value(i);
            out[size_t(at[i])] = v.isNull() ? 0.0 : v.toDouble();
        }
    return out;
}

void ListDataset::readColumn(int column, const std::function<void(int, const QVariant &)> &use) const
{
    if (!m_windowed) {
        for (size_t r = 0; r < m_rows.size(); ++r)
            use(int(r), m_rows[r].value(column));
        return;
    }
    readAll();
    // In the list's own order, so each key is normally the next row's.
    QSqlQuery q;
    int keyAt = 0, valueAt = 1;
    try {
        q = run(m_db, QStringLiteral("select \"rowid\", %1 from (%2)").arg(quoted(column), m_sql), m_query.args);
    } catch (const SqlError &) {
        q = run(m_db, m_sql, m_query.args); // a column the outer query cannot name
        keyAt = m_keyColumn;
        valueAt = column;
    }
    size_t expected = 0;
    while (q.next()) {
        const qint64 key = q.value(keyAt).toLongLong();
        int row = expected < m_keys.size() && m_keys[expected] == key ? int(expected) : keyPosition(key);
        if (row < 0 || row >= m_count)
            continue;
        use(row, q.value(valueAt));
        expected = size_t(row) + 1;
    }
}

std::vector<int> ListDataset::sortedRows(const QList<SortKey> &keys) const
{
    readAll();
    const int n = m_count;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    QList<SortKey> used;
    for (const SortKey &k : keys)
        if (k.column >= 0 && k.column < m_record.count())
            used << k;
    if (used.isEmpty() || n < 2)
        return order;
    const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<SortColumn> columns;
    for (const SortKey &k : used) {
        SortColumnBuilder b(n);
        readColumn(k.column, [&b](int row, const QVariant &v) { b.add(row, v); });
        columns.push_back(b.finish(collator));
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int k = 0; k < used.size(); ++k) {
            const int c = columns[size_t(k)].compare(a, b);
            if (c != 0)
                return used[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return false;
    });
    return order;
}

std::vector<char> ListDataset::rowsShowing(const QString &text, const QList<int> &columns) const
{
    std::vector<char> hit(size_t(m_count), 0);
    if (text.isEmpty() || columns.isEmpty())
        return hit;
    const auto shows = [&text](const QVariant &v) { return gridText(v).contains(text, Qt::CaseInsensitive); };
    if (!m_windowed) {
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (int c : columns)
                if (shows(m_rows[r].value(c))) {
                    hit[r] = 1;
                    break;
                }
        return hit;
    }
    readAll();
    if (!needsUnicodeFolding(text)) {
        // Numbers are matched as they are shown (15 significant digits); the tiny ones that the
        // grid writes in fixed form are taken as candidates and checked by the caller.
        QStringList conditions;
        QVariantList args = m_query.args;
        for (int c : columns) {
            const QString q = quoted(c);
            conditions << QStringLiteral("instr(lower(case when typeof(%1)='real' then printf('%.15g',%1) else %1 end),?)>0"
                                         " or (typeof(%1)='real' and %1<>0 and abs(%1)<0.0001)")
                              .arg(q);
            args << text.toLower();
        }
        try {
            QSqlQuery q = run(m_db, wrapped(QStringLiteral("\"rowid\""), conditions.join(QStringLiteral(" or "))), args);
            while (q.next()) {
                const int r = keyPosition(q.value(0).toLongLong());
                if (r >= 0 && r < m_count)
                    hit[size_t(r)] = 1;
            }
            return hit;
        } catch (const SqlError &) {
            // A column the outer query cannot name: look at every row below.
        }
    }
    const auto read = rowReader(nullptr, columns);
    for (int r = 0; r < m_count; ++r) {
        const QVariantList row = read(r);
        for (const QVariant &v : row)
            if (shows(v)) {
                hit[size_t(r)] = 1;
                break;
            }
    }
    return hit;
}

std::function<QVariantList(int)> ListDataset::rowReader(std::shared_ptr<const std::vector<int>> order,
                                                        const QList<int> &columns) const
{
    struct State {
        const ListDataset *ds;
        int generation;
        std::shared_ptr<const std::vector<int>> order;
        QList<int> columns;
        std::unique_ptr<QSqlQuery> stream;
        int keyAt = 0;      // the stream's key column
        QList<int> at;      // and its columns of the row
        int next = 0;       // the row the stream gives next
        bool streamOk = true;
        std::unique_ptr<QSqlQuery> batchQuery;
        int batchStart = -1;
        std::vector<QVariantList> batch;
    };
    auto st = std::make_shared<State>();
    st->ds = this;
    st->generation = m_generation;
    st->order = order && !order->empty() ? std::move(order) : nullptr;
    st->columns = columns;
    return [st](int r) -> QVariantList {
        const ListDataset *ds = st->ds;
        if (st->generation != ds->m_generation || r < 0 || r >= ds->m_count)
            return QVariantList();
        const int row = st->order ? (*st->order)[size_t(r)] : r;
        if (!ds->m_windowed)
            return row < int(ds->m_rows.size()) ? pick(ds->m_rows[size_t(row)], st->columns) : QVariantList();
        // The list's own order: one forward-only query, as long as it is read front to back.
        // It reads the key and the columns asked for, where the outer query can name them.
        if (!st->order && st->streamOk && r == st->next) {
            try {
                if (!st->stream) {
                    QStringList select{QStringLiteral("\"rowid\"")};
                    for (int c : st->columns)
                        select << ds->quoted(c);
                    try {
                        st->stream = std::make_unique<QSqlQuery>(run(
                            ds->m_db, QStringLiteral("select %1 from (%2)").arg(select.join(QLatin1Char(',')), ds->m_sql),
                            ds->m_query.args));
                        st->keyAt = 0;
                        for (int i = 0; i < st->columns.size(); ++i)
                            st->at << i + 1;
                    } catch (const SqlError &) {
                        st->stream = std::make_unique<QSqlQuery>(run(ds->m_db, ds->m_sql, ds->m_query.args));
                        st->keyAt = ds->m_keyColumn;
                        st->at = st->columns;
                    }
                }
                if (st->stream->next()) {
                    ds->readKeysUpTo(r + 1);
                    const bool same = size_t(r) < ds->m_keys.size() &&
                                      st->stream->value(st->keyAt).toLongLong() == ds->m_keys[size_t(r)];
                    if (same) {
                        ++st->next;
                        QVariantList out;
                        out.reserve(st->at.size());
                        for (int c : st->at)
                            out << st->stream->value(c);
                        return out;
                    }
                }
            } catch (const SqlError &) {
            }
            // The table changed under the list: read by key from here on.
            st->streamOk = false;
            st->stream.reset();
        }
        // Pages by key, in the order shown.
        if (st->batchStart < 0 || r < st->batchStart || r >= st->batchStart + int(st->batch.size())) {
            ds->readAll();
            st->batchStart = r;
            const int end = std::min(ds->m_count, r + kExportBatch);
            st->batch.assign(size_t(end - r), QVariantList());
            try {
                if (!st->batchQuery) {
                    st->batchQuery = std::make_unique<QSqlQuery>(ds->m_db);
                    st->batchQuery->setForwardOnly(true);
                    if (!st->batchQuery->prepare(
                            ds->wrapped(QStringLiteral("*"), QStringLiteral("\"rowid\" in (%1)").arg(marks(kExportBatch)))))
                        throw SqlError(st->batchQuery->lastError().text());
                }
                QSqlQuery &q = *st->batchQuery;
                QHash<qint64, int> at;
                int b = 0;
                for (const QVariant &a : ds->m_query.args)
                    q.bindValue(b++, a);
                for (int i = r; i < r + kExportBatch; ++i) {
                    const int row2 = i < end ? (st->order ? (*st->order)[size_t(i)] : i) : -1;
                    if (row2 >= 0 && size_t(row2) < ds->m_keys.size()) {
                        at.insert(ds->m_keys[size_t(row2)], i - r);
                        q.bindValue(b++, ds->m_keys[size_t(row2)]);
                    } else {
                        q.bindValue(b++, QVariant());
                    }
                }
                if (!q.exec())
                    throw SqlError(q.lastError().text());
                while (q.next()) {
                    auto it = at.constFind(q.value(ds->m_keyColumn).toLongLong());
                    if (it == at.constEnd())
                        continue;
                    QVariantList out;
                    out.reserve(st->columns.size());
                    for (int c : st->columns)
                        out << q.value(c);
                    st->batch[size_t(*it)] = std::move(out);
                }
                q.finish();
            } catch (const SqlError &e) {
                qWarning("list read failed: %s", qPrintable(e.text()));
            }
        }
        QVariantList out = st->batch[size_t(r - st->batchStart)];
        if (out.isEmpty())
            for (int i = 0; i < st->columns.size(); ++i)
                out << QVariant();
        return out;
    };
}

} // namespace salon
