#include "common/listdataset.h"

#include "common/listworker.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace salon {

QString ListQuery::unordered() const { return QStringLiteral("select %1 from %2").arg(columns, from); }

QString ListQuery::statement() const
{
    return order.trimmed().isEmpty() ? unordered() : unordered() + QStringLiteral(" order by ") + order;
}

ListQuery groupedSums(const QString &table, const QString &group, const QString &amount, const QString &sumName,
                      const QString &condition, const QVariantList &args)
{
    const QString also = condition.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(condition);
    const QString sum = exactSumSql(amount);
    // The groups' values walked in index order (min, then the next above it), then each one's
    // sum; a group without rows in the period is left out, as grouping leaves it out, and NULL,
    // which no comparison finds, is summed on its own.
    const QString walk = QStringLiteral("with recursive 组值(值) as (select min(%2) from %1 union all "
                                        "select (select min(%2) from %1 where %2 > 值) from 组值 where 值 is not null) ")
                             .arg(table, group);
    const QString nullGroup = QStringLiteral(" union all select %2, %3 from %1 where %2 is null%4 group by %2")
                                  .arg(table, group, sum, also);
    const QString from = QStringLiteral("(%1select 值 as %3, (select %4 from %2 where %3 = 值%5) as %6 from 组值 "
                                        "where 值 is not null and exists (select 1 from %2 where %3 = 值%5)%7)")
                             .arg(walk, table, group, sum, also, sumName, nullGroup);
    QVariantList all;
    for (int i = 0; i < (condition.isEmpty() ? 0 : 3); ++i)
        all += args;
    ListQuery q{.columns = group + QStringLiteral(", ") + sumName, .from = from, .args = all, .order = group};

    // The slices: runs of consecutive values, one per core, NULL's group first in the first.
    q.slices = [=, columns = q.columns](const QSqlDatabase &db) {
        std::vector<ListQuery> slices;
        std::vector<QVariant> values;
        QSqlQuery v = run(db, walk + QStringLiteral("select 值 from 组值 where 值 is not null"));
        while (v.next())
            values.push_back(v.value(0));
        const int cores = std::clamp(QThread::idealThreadCount(), 1, 8);
        if (cores < 2 || values.size() < 2)
            return slices;
        const size_t per = (values.size() + size_t(cores) - 1) / size_t(cores);
        for (size_t first = 0; first < values.size(); first += per) {
            const size_t n = std::min(per, values.size() - first);
            QVariantList bound(values.begin() + qsizetype(first), values.begin() + qsizetype(first + n));
            bound += args;
            const QString marks = QStringList(qsizetype(n), QStringLiteral("?")).join(QLatin1Char(','));
            QString part = QStringLiteral("select %2, %3 as %4 from %1 where %2 in (%5)%6 group by %2")
                               .arg(table, group, sum, sumName, marks, also);
            if (first == 0) {
                part += nullGroup;
                bound += args;
            }
            slices.push_back({.columns = columns, .from = QLatin1Char('(') + part + QLatin1Char(')'), .args = bound, .order = group});
        }
        return slices;
    };
    return q;
}

namespace {

constexpr int kFirstRows = 256;      // read with the statement itself when it is opened
constexpr int kPageRows = 128;       // rows read together by key
constexpr int kMaxCachedRows = 4096; // rows kept in memory by a windowed list
constexpr int kExportBatch = 512;    // rows read together by key for a sorted export
constexpr int kSliceMs = 15;         // a background slice of key reading
int s_keysAtOnce = 20000;
int s_rowsInPlace = 50000;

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

QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The keys in their order, folded into one number: the same list read twice gives the same.
quint64 checksumOf(quint64 sum, qint64 key) { return sum * 1099511628211ULL + quint64(key) + 0x9e3779b97f4a7c15ULL; }

// Memory let go of in the middle of the heap (or in a worker thread's) goes back to the system.
void giveBackMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The same once what is being let go of now (a closing window, its grids and lists) has gone.
void giveBackMemoryLater()
{
    static bool queued = false;
    if (queued || !QCoreApplication::instance())
        return;
    queued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        queued = false;
        giveBackMemory();
    });
}

// The distinct texts of a column, each held once in one buffer, found again by hash: a long
// list repeats few values, and a column of many different ones costs a few bytes per value.
class DistinctTexts {
public:
    int indexOf(QStringView text)
    {
        if (m_slots.empty() || (m_start.size() + 1) * 4 > m_slots.size() * 3)
            grow();
        const size_t h = qHash(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const int at = m_slots[s];
            if (at < 0) {
                const int index = int(m_start.size());
                m_start.push_back(quint32(m_pool.size()));
                m_length.push_back(quint32(text.size()));
                m_pool.insert(m_pool.end(), text.utf16(), text.utf16() + text.size());
                m_slots[s] = index;
                return index;
            }
            if (this->text(at) == text)
                return at;
        }
    }
    int size() const { return int(m_start.size()); }
    QStringView text(int i) const
    {
        return QStringView(m_pool.data() + m_start[size_t(i)], qsizetype(m_length[size_t(i)]));
    }
    // The place of every text in Chinese (pinyin) order, equal ones by their code points.
    std::vector<int> ranks(const QCollator &collator) const
    {
        std::vector<int> order(m_start.size());
        std::iota(order.begin(), order.end(), 0);
        bool digitsOnly = true;
        for (char16_t c : m_pool)
            if (c < u'0' || c > u'9') {
                digitsOnly = false;
                break;
            }
        if (digitsOnly) {
            // Digits collate in their own order, position by position: the code points' order,
            // without a collation key per value (phone and card numbers).
            std::sort(order.begin(), order.end(), [this](int a, int b) { return text(a) < text(b); });
        } else {
            // Collation keys compare fast but weigh a hundred bytes each: made for a block of texts
            // at a time, the sorted blocks then merged by comparing their texts.
            constexpr size_t kBlock = 65536;
            std::vector<size_t> bounds;
            for (size_t from = 0; from < order.size(); from += kBlock) {
                const size_t to = std::min(order.size(), from + kBlock);
                bounds.push_back(from);
                std::vector<QCollatorSortKey> keys;
                keys.reserve(to - from);
                for (size_t i = from; i < to; ++i)
                    keys.push_back(collator.sortKey(text(int(i)).toString()));
                std::sort(order.begin() + qsizetype(from), order.begin() + qsizetype(to), [&](int a, int b) {
                    const int k = keys[size_t(a) - from].compare(keys[size_t(b) - from]);
                    return k != 0 ? k < 0 : text(a) < text(b);
                });
            }
            bounds.push_back(order.size());
            if (bounds.size() > 2)
                order = merged(order, bounds, collator);
        }
        std::vector<int> rank(order.size());
        for (size_t r = 0; r < order.size(); ++r)
            rank[size_t(order[r])] = int(r);
        return rank;
    }

private:
    // The sorted blocks [bounds[i], bounds[i + 1]) of order merged into one.
    std::vector<int> merged(const std::vector<int> &order, const std::vector<size_t> &bounds,
                            const QCollator &collator) const
    {
        auto before = [&](int a, int b) {
            const int k = collator.compare(text(a), text(b));
            return k != 0 ? k < 0 : text(a) < text(b);
        };
        std::vector<size_t> next(bounds.begin(), bounds.end() - 1);
        auto later = [&](size_t x, size_t y) { return before(order[next[y]], order[next[x]]); };
        std::vector<size_t> heads; // blocks by their next text, the first on top
        for (size_t b = 0; b < next.size(); ++b)
            heads.push_back(b);
        std::make_heap(heads.begin(), heads.end(), later);
        std::vector<int> out;
        out.reserve(order.size());
        while (!heads.empty()) {
            std::pop_heap(heads.begin(), heads.end(), later);
            const size_t b = heads.back();
            out.push_back(order[next[b]]);
            if (++next[b] < bounds[b + 1])
                std::push_heap(heads.begin(), heads.end(), later);
            else
                heads.pop_back();
        }
        return out;
    }

    void grow()
    {
        std::vector<int> table(std::max<size_t>(64, m_slots.size() * 2), -1);
        const size_t mask = table.size() - 1;
        for (int i = 0; i < size(); ++i) {
            size_t s = qHash(text(i)) & mask;
            while (table[s] >= 0)
                s = (s + 1) & mask;
            table[s] = i;
        }
        m_slots.swap(table);
    }

    std::vector<char16_t> m_pool;
    std::vector<quint32> m_start, m_length;
    std::vector<int> m_slots; // open addressing; -1: free
};

// One sort key's column read once for the whole sort. The order is: nulls first, numbers by
// value, anything else by its text in Chinese (pinyin) order, equal texts by their code points;
// a number meets a text by its text. Texts are ranked once per distinct value, so a long list
// compares integers.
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

// Builds the column from (row, value) pairs given in any order, growing with the rows given.
// Numbers and texts take their room only when the column holds some.
class SortColumnBuilder {
public:
    explicit SortColumnBuilder(int rows = 0) : m_rows(size_t(rows)) { m_c.kind.assign(m_rows, SortColumn::Null); }

    void add(int row, const QVariant &v)
    {
        if (row < 0)
            return;
        if (size_t(row) >= m_rows)
            resize(std::max(size_t(row) + 1, m_rows + m_rows / 2));
        if (v.isNull())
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
        if (v.typeId() == QMetaType::QString)
            m_textOf[size_t(row)] = m_texts.indexOf(*static_cast<const QString *>(v.constData()));
        else
            m_textOf[size_t(row)] = m_texts.indexOf(v.toString());
    }

    SortColumn finish(int rows, const QCollator &collator)
    {
        resize(size_t(rows));
        if (m_textOf.empty())
            return std::move(m_c);
        const size_t n = m_rows;
        if (!m_c.number.empty())
            for (size_t i = 0; i < n; ++i)
                if (m_c.kind[i] == SortColumn::Number)
                    m_textOf[i] = m_texts.indexOf(QVariant(m_c.number[i]).toString());
        const std::vector<int> rankOf = m_texts.ranks(collator);
        m_texts = DistinctTexts();
        // Numbers meet numbers by value still, and anything else by this rank.
        m_c.rank = std::move(m_textOf);
        for (size_t i = 0; i < n; ++i)
            if (m_c.kind[i] != SortColumn::Null)
                m_c.rank[i] = rankOf[size_t(m_c.rank[i])];
        return std::move(m_c);
    }

private:
    void resize(size_t rows)
    {
        m_rows = rows;
        m_c.kind.resize(rows, SortColumn::Null);
        if (!m_c.number.empty())
            m_c.number.resize(rows, 0.0);
        if (!m_textOf.empty())
            m_textOf.resize(rows, -1);
    }

    size_t m_rows;
    SortColumn m_c;
    std::vector<int> m_textOf;
    DistinctTexts m_texts;
};

// The rows 0..n-1 in the order of the columns; equal rows keep their order (by their place,
// which costs no second buffer as a stable sort would).
std::vector<int> orderBy(const std::vector<SortColumn> &columns, const std::vector<Qt::SortOrder> &orders, int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < columns.size(); ++k) {
            const int c = columns[k].compare(a, b);
            if (c != 0)
                return orders[k] == Qt::AscendingOrder ? c < 0 : c > 0;
        }
        return a < b;
    });
    return order;
}

// True when lower() in SQLite (ASCII only) would not fold text as Qt does.
bool needsUnicodeFolding(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f && c.toLower() != c.toUpper())
            return true;
    return false;
}

// The statement read with its key first and then the columns asked for, on any connection: by
// an outer query naming them, or (a column it cannot name) the statement itself.
struct KeyedRead {
    QSqlQuery query;
    int keyAt = 0;
    QList<int> at;
};

KeyedRead readKeyed(const QSqlDatabase &db, const QString &sql, const QVariantList &args, const QStringList &names,
                    int keyColumn, const QList<int> &columns)
{
    QStringList select{QStringLiteral("\"rowid\"")};
    for (const QString &n : names)
        select << quotedName(n);
    KeyedRead r;
    try {
        r.query = run(db, QStringLiteral("select %1 from (%2)").arg(select.join(QLatin1Char(',')), sql), args);
        for (int i = 0; i < names.size(); ++i)
            r.at << i + 1;
    } catch (const SqlError &) {
        r.query = run(db, sql, args);
        r.keyAt = keyColumn;
        r.at = columns;
    }
    return r;
}

// What a sort read off the window's thread gives back: the order, and the number and checksum of
// the keys it read, to be sure it read the same list.
struct OffThreadSort {
    std::vector<int> order;
    int rows = 0;
    quint64 checksum = 0;
};

} // namespace

void ListDataset::Keys::widen()
{
    m_wideKeys.assign(m_narrow.begin(), m_narrow.end());
    m_narrow = std::vector<quint32>();
    m_wide = true;
}

void ListDataset::Keys::push_back(qint64 key)
{
    if (!m_wide && (key < 0 || key > qint64(UINT_MAX)))
        widen();
    if (m_wide)
        m_wideKeys.push_back(key);
    else
        m_narrow.push_back(quint32(key));
}

void ListDataset::Keys::set(size_t i, qint64 key)
{
    if (!m_wide && (key < 0 || key > qint64(UINT_MAX)))
        widen();
    if (m_wide)
        m_wideKeys[i] = key;
    else
        m_narrow[i] = quint32(key);
}

void ListDataset::Keys::resize(size_t n)
{
    if (m_wide)
        m_wideKeys.resize(n);
    else
        m_narrow.resize(n);
}

void ListDataset::Keys::clear()
{
    m_wide = false;
    m_narrow = std::vector<quint32>();
    m_wideKeys = std::vector<qint64>();
}

void ListDataset::Keys::shrink_to_fit()
{
    m_narrow.shrink_to_fit();
    m_wideKeys.shrink_to_fit();
}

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
int ListDataset::setRowsWorkedInPlace(int rows) { return std::exchange(s_rowsInPlace, qMax(0, rows)); }

ListDataset::ListDataset(QObject *parent) : QAbstractTableModel(parent) {}

ListDataset::~ListDataset()
{
    if (m_keys.size() + m_rows.size() * 8 > 100000)
        giveBackMemoryLater();
}

void ListDataset::reset()
{
    ++m_generation;
    const bool big = m_keys.size() + m_rows.size() * 8 > 100000;
    m_reader.reset();
    m_pageQuery.reset();
    m_query = ListQuery();
    m_sql.clear();
    m_body.clear();
    m_record = QSqlRecord();
    m_keyColumn = -1;
    m_dormant = false;
    m_windowed = false;
    m_complete = true;
    m_count = 0;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_keys.clear();
    m_keyOrder.clear();
    m_keyOrder.shrink_to_fit();
    m_keyOrderBuilt = false;
    m_rereading = false;
    m_cache.clear();
    m_cache.squeeze();
    m_pages.clear();
    if (big)
        giveBackMemory();
}

void ListDataset::close()
{
    beginResetModel();
    reset();
    m_db = QSqlDatabase();
    endResetModel();
}

void ListDataset::addViewer()
{
    if (m_viewers++ > 0)
        return;
    if (m_dormant) {
        try {
            open(m_db, m_query);
        } catch (const SqlError &e) {
            qWarning("list could not be opened again: %s", qPrintable(e.text()));
        }
        return;
    }
    // The rest of the keys, in the background now that a grid shows the list.
    if (isReading()) {
        ensureReader();
        queueSlice();
    }
}

void ListDataset::holdReading(bool hold)
{
    m_holds = std::max(0, m_holds + (hold ? 1 : -1));
    if (m_holds == 0 && m_reader && m_viewers > 0)
        queueSlice();
}

void ListDataset::removeViewer()
{
    if (m_viewers > 0 && --m_viewers == 0)
        release();
}

// No grid shows a long list any more: its rows and keys go, its query stays for the next one.
// A short list held whole stays as it is.
void ListDataset::release()
{
    if (m_query.isEmpty() || m_dormant || !m_windowed)
        return;
    const QSqlDatabase db = m_db;
    ListQuery query = m_query;
    beginResetModel();
    reset();
    m_db = db;
    m_query = std::move(query);
    m_dormant = true;
    endResetModel();
    giveBackMemoryLater();
}

namespace {

// The rows of a statement read whole: a list that selects no rowid (a sum per salesperson or
// operator over a long history) is read so, off the window's thread while it repaints.
struct HeldRows {
    QSqlRecord record;
    std::vector<QVariantList> rows;
};

bool mayHaveKeys(const ListQuery &query)
{
    if (query.columns.contains(QLatin1String("rowid"), Qt::CaseInsensitive))
        return true;
    // "*" (or "t.*") as an item of its own may bring a column named rowid.
    for (const QString &item : query.columns.split(QLatin1Char(',')))
        if (item.trimmed() == QLatin1String("*") || item.trimmed().endsWith(QLatin1String(".*")))
            return true;
    return false;
}

} // namespace

void ListDataset::open(const QSqlDatabase &db, ListQuery query)
{
    // A list that cannot be windowed is read whole before anything changes here; what the
    // program's connection has written in a transaction not yet committed only it can read.
    std::optional<HeldRows> held;
    if (!mayHaveKeys(query) && !inTransaction(db)) {
        try {
            held = waitOffThread<HeldRows>(db, [&query](const QSqlDatabase &own) {
                auto read = [](const QSqlDatabase &from, const ListQuery &part) {
                    HeldRows h;
                    QSqlQuery q = run(from, part.statement(), part.args);
                    h.record = q.record();
                    while (q.next())
                        h.rows.push_back(rowOf(q, h.record.count()));
                    return h;
                };
                const std::vector<ListQuery> slices = query.slices ? query.slices(own) : std::vector<ListQuery>();
                if (slices.empty())
                    return read(own, query);
                std::vector<HeldRows> parts(slices.size());
                runSideBySide(own, int(parts.size()), [&](int i, const QSqlDatabase &from) {
                    parts[size_t(i)] = read(from, slices[size_t(i)]);
                });
                HeldRows h;
                h.record = parts.front().record;
                for (HeldRows &p : parts)
                    std::move(p.rows.begin(), p.rows.end(), std::back_inserter(h.rows));
                return h;
            });
        } catch (const SqlError &) {
            beginResetModel();
            reset();
            m_db = db;
            endResetModel();
            throw;
        }
    }
    beginResetModel();
    reset();
    m_db = db;
    m_query = std::move(query);
    if (held) {
        m_sql = m_query.statement();
        m_body = m_query.unordered();
        m_record = held->record;
        m_keyColumn = m_record.indexOf(QStringLiteral("rowid"));
        m_rows = std::move(held->rows);
        m_count = int(m_rows.size());
        endResetModel();
        return;
    }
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
            m_complete = false;
            std::vector<int> page;
            for (size_t i = 0; i < first.size(); ++i) {
                m_keys.push_back(first[i][m_keyColumn].toLongLong());
                m_cache.insert(int(i), std::move(first[i]));
                page.push_back(int(i));
            }
            m_pages.push_back(std::move(page));
            // The list shows with its first rows, never waiting for a count: a shorter list's
            // keys are read now, a longer one's in the background while a grid shows it.
            m_reader = std::make_unique<KeyReader>(db, m_sql, args);
            if (!readKeysUpTo(s_keysAtOnce))
                finishReading(true);
            else if (m_viewers > 0)
                queueSlice();
            else
                m_reader.reset(); // read on when a grid shows the list
            if (m_windowed)
                m_count = int(m_keys.size());
        }
    } catch (const SqlError &) {
        reset();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ListDataset::ensureReader() const
{
    if (!isReading() || m_reader)
        return;
    try {
        // From the start again: the keys already read are compared as they come.
        m_reader = std::make_unique<KeyReader>(m_db, m_sql, m_query.args);
    } catch (const SqlError &e) {
        qWarning("list keys could not be read: %s", qPrintable(e.text()));
        m_complete = true;
    }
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
            // connection), after which the list is read whole.
            r->ended = true;
            r->failed = more;
            r->broken = !more && r->query.lastError().isValid();
            return false;
        }
        const qint64 key = v.toLongLong();
        if (r->next < m_keys.size()) {
            // One of the rows already known, read again: a row that changed place since drops its values.
            if (m_keys[r->next] != key) {
                m_keys.set(r->next, key);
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
    while (t.elapsed() < kSliceMs) {
        if (!readKeysUpTo(int(m_reader->next) + 4096)) {
            finishReading(false);
            return;
        }
    }
    publishRows();
    queueSlice();
}

// On a timer, not as a posted call: posted calls run before a pending paint, timers after it.
void ListDataset::queueSlice()
{
    QTimer::singleShot(1, this, [this, g = m_generation] {
        if (g == m_generation && m_viewers > 0 && m_holds == 0)
            readSlice();
    });
}

// The keys read so far become rows of the list.
void ListDataset::publishRows() const
{
    const int n = int(m_keys.size());
    if (n <= m_count)
        return;
    auto *self = const_cast<ListDataset *>(this);
    self->beginInsertRows(QModelIndex(), m_count, n - 1);
    m_count = n;
    self->endInsertRows();
}

bool ListDataset::readKeysFor(int ms)
{
    if (!isReading())
        return false;
    ensureReader();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!m_reader || !readKeysUpTo(int(m_reader->next) + 4096)) {
            finishReading(false);
            return false;
        }
    }
    publishRows();
    return true;
}

void ListDataset::readAll() const
{
    if (!isReading())
        return;
    ensureReader();
    while (readKeysUpTo(INT_MAX)) {
    }
    finishReading(false);
}

void ListDataset::finishReading(bool inReset) const
{
    auto *self = const_cast<ListDataset *>(this);
    if (!m_reader) {
        m_complete = true;
        return;
    }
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
            if (inReset) {
                while (readKeysUpTo(INT_MAX)) {
                }
                finishReading(true);
            } else if (m_viewers > 0) {
                self->queueSlice();
            }
            return;
        } catch (const SqlError &e) {
            qWarning("list keys could not be read again: %s", qPrintable(e.text()));
        }
    }
    m_complete = true;
    if (failed || hasRepeatedKeys()) {
        // Keys must name one row each; a statement that repeats a rowid or selects something
        // else under that name is read whole instead.
        if (!inReset)
            self->beginResetModel();
        holdAll();
        if (!inReset) {
            self->endResetModel();
            emit self->readingFinished();
        }
        return;
    }
    // The rows the statement gave, as many as it gave, even if the table changed meanwhile; and
    // no room kept for more.
    m_keys.resize(std::min(m_keys.size(), read));
    m_keys.shrink_to_fit();
    const int n = int(m_keys.size());
    if (inReset) {
        m_count = n;
        return;
    }
    if (n > m_count) {
        publishRows();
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
    bool ascending = true;
    for (size_t i = 1; i < m_keys.size(); ++i) {
        if (m_keys[i] == m_keys[i - 1])
            return true;
        if (m_keys[i] < m_keys[i - 1]) {
            ascending = false;
            break;
        }
    }
    if (ascending)
        return false;
    std::vector<qint64> sorted(m_keys.size());
    for (size_t i = 0; i < m_keys.size(); ++i)
        sorted[i] = m_keys[i];
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

void ListDataset::holdAll() const
{
    m_windowed = false;
    m_complete = true;
    m_reader.reset();
    m_pageQuery.reset();
    m_keys.clear();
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

bool ListDataset::isLong() const { return m_windowed && (isReading() || m_count > s_rowsInPlace); }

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
    for (int r : rows)
        if (r >= 0 && r < m_count && size_t(r) < m_keys.size() && !m_cache.contains(r))
            missing.push_back(r);
    if (missing.empty())
        return;
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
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
                if (i < to) {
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
    return size_t(row) < m_keys.size() ? QVariant(m_keys[size_t(row)]) : QVariant();
}

const std::vector<int> &ListDataset::keyOrder() const
{
    if (!m_keyOrderBuilt) {
        m_keyOrder.clear();
        bool ascending = true;
        for (size_t i = 1; ascending && i < m_keys.size(); ++i)
            ascending = m_keys[i - 1] <= m_keys[i];
        if (!ascending) {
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
        size_t lo = 0, hi = m_keys.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (m_keys[mid] < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo < m_keys.size() && m_keys[lo] == key ? int(lo) : -1;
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
    if (isReading()) {
        // Among the keys read so far: the keys are still growing, so no look-up order is built.
        const size_t known = std::min(size_t(m_count), m_keys.size());
        for (size_t i = 0; i < known; ++i)
            if (m_keys[i] == k)
                return int(i);
        return -1;
    }
    const int r = keyPosition(k);
    return r < m_count ? r : -1;
}

QString ListDataset::quoted(int column) const { return quotedName(m_record.fieldName(column)); }

QString ListDataset::wrapped(const QString &select, const QString &where) const
{
    QString s = QStringLiteral("select %1 from (%2)").arg(select, m_body);
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    return s;
}

std::function<ListTotals(const QSqlDatabase &)> ListDataset::totalsReader(const QStringList &fields, bool withCount) const
{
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
    if (withCount) {
        exact.prepend(QStringLiteral("count(*)"));
        plain.prepend(QStringLiteral("count(*)"));
    }
    const int fieldCount = int(fields.size());
    if (!m_windowed) {
        // A list held whole is summed where it is, not by running its statement (an aggregate
        // over a long history) again: scaled to whole ten-thousandths, added in its order and
        // rounded once, as the exact sum in SQL does.
        std::vector<int> columns;
        for (const QString &f : fields)
            columns.push_back(fieldIndex(f));
        ListTotals held;
        held.count = withCount ? m_count : -1;
        for (int c : columns) {
            double scaled = 0;
            if (c >= 0)
                for (const QVariantList &row : m_rows) {
                    const QVariant &v = row[c];
                    if (v.isNull())
                        continue;
                    bool ok = true;
                    const double x = isNumericValue(v) ? v.toDouble() : v.toString().toDouble(&ok);
                    if (ok)
                        scaled += x * 10000;
                }
            held.sums.push_back(std::round(scaled) / 10000.0);
        }
        return [held](const QSqlDatabase &) { return held; };
    }
    const bool empty = m_body.isEmpty() || exact.isEmpty();
    // Copies only: the reader may run on another thread.
    return [body = m_body, args = m_query.args, exact, plain, at, withCount, fieldCount,
            empty](const QSqlDatabase &db) -> ListTotals {
        ListTotals t;
        t.sums.assign(size_t(fieldCount), 0.0);
        if (withCount)
            t.count = 0;
        if (empty)
            return t;
        QSqlQuery q;
        try {
            q = run(db, QStringLiteral("select %1 from (%2)").arg(exact.join(QLatin1Char(',')), body), args);
        } catch (const SqlError &) {
            // A column the scaled sum cannot take is summed plainly.
            q = run(db, QStringLiteral("select %1 from (%2)").arg(plain.join(QLatin1Char(',')), body), args);
        }
        if (q.next()) {
            const int first = withCount ? 1 : 0;
            if (withCount)
                t.count = q.value(0).toInt();
            for (int i = 0; i < at.size(); ++i) {
                const QVariant v = q.value(first + i);
                t.sums[size_t(at[i])] = v.isNull() ? 0.0 : v.toDouble();
            }
        }
        return t;
    };
}

std::vector<double> ListDataset::sums(const QStringList &fields) const
{
    return totalsReader(fields, false)(m_db).sums;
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
    KeyedRead read = readKeyed(m_db, m_sql, m_query.args, {m_record.fieldName(column)}, m_keyColumn, {column});
    size_t expected = 0;
    while (read.query.next()) {
        const qint64 key = read.query.value(read.keyAt).toLongLong();
        int row = expected < m_keys.size() && m_keys[expected] == key ? int(expected) : keyPosition(key);
        if (row < 0 || row >= m_count)
            continue;
        use(row, read.query.value(read.at.first()));
        expected = size_t(row) + 1;
    }
}

quint64 ListDataset::keysChecksum() const
{
    quint64 sum = 0;
    for (size_t i = 0; i < size_t(m_count) && i < m_keys.size(); ++i)
        sum = checksumOf(sum, m_keys[i]);
    return sum;
}

std::vector<int> ListDataset::sortedRows(const QList<SortKey> &keys) const
{
    QList<SortKey> used;
    for (const SortKey &k : keys)
        if (k.column >= 0 && k.column < m_record.count())
            used << k;
    if (used.isEmpty() || (!isReading() && m_count < 2)) {
        std::vector<int> order(static_cast<size_t>(m_count));
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    if (isLong())
        return sortedOffThread(used);
    return sortedInPlace(used);
}

std::vector<int> ListDataset::sortedInPlace(const QList<SortKey> &keys) const
{
    readAll();
    const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::vector<SortColumn> columns;
    std::vector<Qt::SortOrder> orders;
    for (const SortKey &k : keys) {
        SortColumnBuilder b(m_count);
        readColumn(k.column, [&b](int row, const QVariant &v) { b.add(row, v); });
        columns.push_back(b.finish(m_count, collator));
        orders.push_back(k.order);
    }
    return orderBy(columns, orders, m_count);
}

// The sort columns are read and sorted with a connection of their own on a thread of their own;
// the list is then the same list if its keys are (else it is sorted here, as it now stands).
std::vector<int> ListDataset::sortedOffThread(const QList<SortKey> &keys) const
{
    QStringList names;
    QList<int> columns;
    std::vector<Qt::SortOrder> orders;
    for (const SortKey &k : keys) {
        names << m_record.fieldName(k.column);
        columns << k.column;
        orders.push_back(k.order);
    }
    OffThreadSort sorted = waitOffThread<OffThreadSort>(
        m_db, [sql = m_sql, args = m_query.args, names, columns, orders, keyColumn = m_keyColumn,
               expected = m_count](const QSqlDatabase &own) {
            const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
            KeyedRead read = readKeyed(own, sql, args, names, keyColumn, columns);
            // As long as the rows known, so the columns need not grow while they are read.
            std::vector<SortColumnBuilder> builders;
            for (int i = 0; i < columns.size(); ++i)
                builders.emplace_back(expected);
            OffThreadSort out;
            int row = 0;
            while (read.query.next()) {
                const qint64 key = read.query.value(read.keyAt).toLongLong();
                out.checksum = checksumOf(out.checksum, key);
                for (int i = 0; i < columns.size(); ++i)
                    builders[size_t(i)].add(row, read.query.value(read.at[i]));
                ++row;
            }
            read.query.finish();
            out.rows = row;
            std::vector<SortColumn> sortColumns;
            for (SortColumnBuilder &b : builders)
                sortColumns.push_back(b.finish(row, collator));
            builders.clear();
            out.order = orderBy(sortColumns, orders, row);
            return out;
        });
    // The keys went on being read here meanwhile; the rest now, to be sure the list is the same.
    readAll();
    std::vector<int> order;
    if (sorted.rows == m_count && sorted.checksum == keysChecksum())
        order = std::move(sorted.order);
    sorted = OffThreadSort();
    giveBackMemory();
    if (order.empty() && m_count > 0)
        return sortedInPlace(keys); // the table changed while it was read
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
                    hit[size_t(r)] = 1;
                    break;
                }
        return hit;
    }
    readAll();
    hit.assign(size_t(m_count), 0);
    QStringList names;
    for (int c : columns)
        names << m_record.fieldName(c);
    // The keys of the rows that show the text, found with SQL where it can (numbers matched as
    // they are shown, 15 significant digits; the tiny ones the grid writes in fixed form taken as
    // candidates and checked by the caller), or else by reading every row.
    auto find = [sql = m_sql, body = m_body, args = m_query.args, names, columns, text,
                 keyColumn = m_keyColumn](const QSqlDatabase &db) {
        std::vector<qint64> keys;
        if (!needsUnicodeFolding(text)) {
            QStringList conditions;
            QVariantList bound = args;
            for (const QString &n : names) {
                const QString q = quotedName(n);
                conditions << QStringLiteral("instr(lower(case when typeof(%1)='real' then printf('%.15g',%1) else %1 end),?)>0"
                                             " or (typeof(%1)='real' and %1<>0 and abs(%1)<0.0001)")
                                  .arg(q);
                bound << text.toLower();
            }
            try {
                QSqlQuery q = run(db, QStringLiteral("select \"rowid\" from (%1) where %2").arg(body, conditions.join(QStringLiteral(" or "))),
                                  bound);
                while (q.next())
                    keys.push_back(q.value(0).toLongLong());
                return keys;
            } catch (const SqlError &) {
                // A column the outer query cannot name: look at every row below.
            }
        }
        KeyedRead read = readKeyed(db, sql, args, names, keyColumn, columns);
        while (read.query.next())
            for (int at : read.at)
                if (gridText(read.query.value(at)).contains(text, Qt::CaseInsensitive)) {
                    keys.push_back(read.query.value(read.keyAt).toLongLong());
                    break;
                }
        return keys;
    };
    const std::vector<qint64> keys =
        isLong() ? waitOffThread<std::vector<qint64>>(m_db, find) : find(m_db);
    for (qint64 k : keys) {
        const int r = keyPosition(k);
        if (r >= 0 && r < m_count)
            hit[size_t(r)] = 1;
    }
    return hit;
}

std::function<QVariantList(int)> ListDataset::rowReader(std::shared_ptr<const std::vector<int>> order,
                                                        const QList<int> &columns) const
{
    readAll();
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
                    QStringList names;
                    for (int c : st->columns)
                        names << ds->m_record.fieldName(c);
                    KeyedRead read = readKeyed(ds->m_db, ds->m_sql, ds->m_query.args, names, ds->m_keyColumn, st->columns);
                    st->stream = std::make_unique<QSqlQuery>(std::move(read.query));
                    st->keyAt = read.keyAt;
                    st->at = read.at;
                }
                if (st->stream->next()) {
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
