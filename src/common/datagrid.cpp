#include "common/datagrid.h"

#include "common/dialogs.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QGuiApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace salon {

QString gridText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v.toDouble());
    default:
        return v.toString();
    }
}

void openDataset(QSqlQueryModel *dataset, const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw SqlError(q.lastError().text());
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw SqlError(q.lastError().text());
    dataset->setQuery(std::move(q));
    if (dataset->lastError().isValid())
        throw SqlError(dataset->lastError().text());
}

namespace {

// Reads one column of a fully fetched dataset row by row, straight from its query when the
// dataset's columns are the query's: the dataset's own data() copies a field description per cell.
template <class F>
void readColumn(const QSqlQueryModel *m, int column, int rows, F &&use)
{
    QSqlQuery q = m->query();
    const bool direct = q.isActive() && q.isSelect() && q.record().count() == m->columnCount();
    for (int r = 0; r < rows; ++r)
        use(r, direct ? (q.seek(r) ? q.value(column) : QVariant()) : m->data(m->index(r, column)));
}

// One sort key's column read once for the whole sort. The order is: nulls first, numbers by
// value, anything else by its text in Chinese (pinyin) order, equal texts by their code points.
// Texts are ranked once per distinct value with collation keys, so a long list compares integers.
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

SortColumn readSortColumn(const QSqlQueryModel *m, int column, int n, const QCollator &collator)
{
    SortColumn c;
    c.kind.resize(size_t(n));
    c.number.resize(size_t(n));
    std::vector<QString> texts(static_cast<size_t>(n));
    bool anyText = false, anyNumber = false;
    readColumn(m, column, n, [&](int i, const QVariant &v) {
        if (v.isNull()) {
            c.kind[size_t(i)] = SortColumn::Null;
        } else if (isNumericValue(v)) {
            c.kind[size_t(i)] = SortColumn::Number;
            c.number[size_t(i)] = v.toDouble();
            anyNumber = true;
        } else {
            c.kind[size_t(i)] = SortColumn::Text;
            texts[size_t(i)] = v.toString();
            anyText = true;
        }
    });
    if (!anyText)
        return c;
    // A number meets a text by its text.
    if (anyNumber)
        readColumn(m, column, n, [&](int i, const QVariant &v) {
            if (c.kind[size_t(i)] == SortColumn::Number)
                texts[size_t(i)] = v.toString();
        });
    QHash<QString, int> index;
    std::vector<QString> distinct;
    c.rank.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (c.kind[size_t(i)] == SortColumn::Null)
            continue;
        auto it = index.constFind(texts[size_t(i)]);
        if (it == index.constEnd()) {
            it = index.insert(texts[size_t(i)], int(distinct.size()));
            distinct.push_back(texts[size_t(i)]);
        }
        c.rank[size_t(i)] = *it;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (const QString &t : distinct)
        keys.push_back(collator.sortKey(t));
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int k = keys[size_t(a)].compare(keys[size_t(b)]);
        return k != 0 ? k < 0 : QString::compare(distinct[size_t(a)], distinct[size_t(b)]) < 0;
    });
    std::vector<int> rankOf(distinct.size());
    for (size_t r = 0; r < order.size(); ++r)
        rankOf[size_t(order[r])] = int(r);
    for (int i = 0; i < n; ++i)
        if (c.kind[size_t(i)] != SortColumn::Null)
            c.rank[size_t(i)] = rankOf[size_t(c.rank[size_t(i)])];
    return c;
}

} // namespace

// Rows of the dataset in the order the operator chose; fetches every row on each reset.
class DataGridProxy : public QAbstractTableModel {
public:
    struct Key {
        int column;
        Qt::SortOrder order;
    };

    explicit DataGridProxy(QObject *parent) : QAbstractTableModel(parent) {}

    void setSource(QSqlQueryModel *m)
    {
        beginResetModel();
        if (m_src)
            QObject::disconnect(m_src, nullptr, this, nullptr);
        m_src = m;
        if (m_src) {
            connect(m_src, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
                beginResetModel();
                m_resetting = true;
            });
            connect(m_src, &QAbstractItemModel::modelReset, this, [this] {
                fetchAll();
                rebuild();
                m_resetting = false;
                endResetModel();
            });
            connect(m_src, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
                if (m_resetting)
                    return;
                beginInsertRows(QModelIndex(), int(m_order.size()), int(m_order.size()) + last - first);
                for (int r = first; r <= last; ++r)
                    m_order.push_back(r);
                endInsertRows();
            });
            connect(m_src, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
            fetchAll();
        }
        rebuild();
        endResetModel();
    }

    void fetchAll()
    {
        const bool was = m_resetting;
        m_resetting = true; // rows fetched here are taken by rebuild()
        // Stops as soon as a fetch brings nothing (a model without an active query says it has more).
        while (m_src && m_src->canFetchMore()) {
            const int before = m_src->rowCount();
            m_src->fetchMore();
            if (m_src->rowCount() == before)
                break;
        }
        m_resetting = was;
    }

    void setKeys(const QList<Key> &keys)
    {
        m_keys = keys;
        m_sorting = true;
        beginResetModel();
        rebuild();
        endResetModel();
        m_sorting = false;
    }
    const QList<Key> &keys() const { return m_keys; }
    // True while a reset only puts the same rows in another order.
    bool sorting() const { return m_sorting; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_order.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_src ? 0 : m_src->columnCount();
    }

    int sourceRow(int row) const { return row >= 0 && row < m_order.size() ? m_order[row] : -1; }
    int proxyRow(int srcRow) const { return srcRow >= 0 && srcRow < m_inverse.size() ? m_inverse[srcRow] : -1; }
    QVariant sourceValue(int srcRow, int column) const { return m_src->data(m_src->index(srcRow, column)); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_src || !index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignments.value(index.column(), Qt::AlignCenter));
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return gridText(sourceValue(m_order[index.row()], index.column()));
        if (role == Qt::EditRole)
            return sourceValue(m_order[index.row()], index.column());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (!m_src)
            return {};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && titles.contains(section))
            return titles.value(section);
        if (o == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return m_src->headerData(section, o, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QHash<int, QString> titles;
    QHash<int, Qt::Alignment> alignments;

private:
    void rebuild()
    {
        const int n = m_src ? m_src->rowCount() : 0;
        m_order.resize(n);
        for (int i = 0; i < n; ++i)
            m_order[i] = i;
        QList<Key> keys;
        for (const Key &k : m_keys)
            if (m_src && k.column >= 0 && k.column < m_src->columnCount())
                keys << k;
        if (!keys.isEmpty() && n > 1) {
            // Read the key columns once; the comparisons then stay in memory.
            const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
            std::vector<SortColumn> columns;
            for (const Key &k : keys)
                columns.push_back(readSortColumn(m_src, k.column, n, collator));
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                for (int k = 0; k < keys.size(); ++k) {
                    const int c = columns[size_t(k)].compare(a, b);
                    if (c != 0)
                        return keys[k].order == Qt::AscendingOrder ? c < 0 : c > 0;
                }
                return false;
            });
        }
        m_inverse.resize(n);
        for (int i = 0; i < n; ++i)
            m_inverse[m_order[i]] = i;
    }

    QSqlQueryModel *m_src = nullptr;
    QList<Key> m_keys;
    QList<int> m_order;
    QList<int> m_inverse;
    bool m_resetting = false;
    bool m_sorting = false;
};

// The footer row under the grid, its cells lined up with the columns.
class DataGridFooter : public QWidget {
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 0));
        QTableView *v = m_grid->m_view;
        QHeaderView *h = v->horizontalHeader();
        const int x0 = v->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
        p.setClipRect(QRect(x0, 0, v->viewport()->width(), height()));
        p.setPen(QColor(128, 128, 128));
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s))
                continue;
            const int left = x0 + h->sectionViewportPosition(s);
            p.drawLine(left + h->sectionSize(s) - 1, 0, left + h->sectionSize(s) - 1, height());
        }
        p.setPen(Qt::black);
        for (int i = 0; i < m_grid->m_footers.size(); ++i) {
            const int s = m_grid->sourceColumn(m_grid->m_footers[i].field);
            if (s < 0 || h->isSectionHidden(s))
                continue;
            const QRect cell(x0 + h->sectionViewportPosition(s) + 3, 0, h->sectionSize(s) - 6, height());
            p.drawText(cell, int(m_grid->m_footers[i].align | Qt::AlignVCenter), m_grid->m_footerTexts.value(i));
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_proxy = new DataGridProxy(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_proxy);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_footer = new DataGridFooter(this);
    m_footer->hide();

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_view);
    l->addWidget(m_footer);

    QHeaderView *h = m_view->horizontalHeader();
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(h, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid())
                    m_lastViewRow = cur.row();
                emit currentRowChanged(cur.isValid() ? m_proxy->sourceRow(cur.row()) : -1);
            });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid())
            emit rowActivated(m_proxy->sourceRow(i.row()));
    });
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex cur = m_view->currentIndex();
        if (cur.isValid())
            m_lastViewRow = cur.row();
        // The header forgets its sections on a reset; the widths the operator set are kept by field.
        if (m_model && !m_fit) {
            const QHeaderView *h = m_view->horizontalHeader();
            const QSqlRecord rec = m_model->record();
            for (int c = 0; c < h->count() && c < rec.count(); ++c)
                if (!h->isSectionHidden(c))
                    m_widths.insert(rec.fieldName(c), h->sectionSize(c));
        }
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onReset);

    auto *find = new QShortcut(QKeySequence::Find, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::openFind);
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QSqlQueryModel *model)
{
    m_model = model;
    m_proxy->setSource(model);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_widths.clear();
    applyColumns();
}

void DataGrid::setFitColumns(bool fit)
{
    m_fit = fit;
    m_view->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
}

void DataGrid::setKeyField(const QString &field)
{
    m_keyField = field;
    applyColumns();
}

int DataGrid::sourceColumn(const QString &field) const
{
    return m_model ? m_model->record().indexOf(field) : -1;
}

QList<int> DataGrid::visibleSourceColumns() const
{
    QList<int> cols;
    const QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int s = h->logicalIndex(v);
        if (!h->isSectionHidden(s))
            cols << s;
    }
    return cols;
}

void DataGrid::applyColumns()
{
    m_proxy->titles.clear();
    m_proxy->alignments.clear();
    if (!m_model)
        return;
    QHeaderView *h = m_view->horizontalHeader();
    const int n = m_model->columnCount();
    const QSqlRecord rec = m_model->record();
    if (m_columns.isEmpty()) {
        for (int c = 0; c < n; ++c) {
            m_view->setColumnHidden(c, rec.fieldName(c).compare(m_keyField, Qt::CaseInsensitive) == 0);
            h->moveSection(h->visualIndex(c), c);
            if (!m_fit && m_widths.contains(rec.fieldName(c)))
                h->resizeSection(c, m_widths.value(rec.fieldName(c)));
        }
    } else {
        for (int c = 0; c < n; ++c)
            m_view->setColumnHidden(c, true);
        int pos = 0;
        for (const GridColumn &col : m_columns) {
            const int s = sourceColumn(col.field);
            if (s < 0)
                continue;
            m_view->setColumnHidden(s, false);
            h->moveSection(h->visualIndex(s), pos++);
            if (!col.title.isEmpty())
                m_proxy->titles.insert(s, col.title);
            m_proxy->alignments.insert(s, col.align);
            const int width = m_widths.value(col.field, col.width);
            if (width > 0 && !m_fit)
                h->resizeSection(s, width);
        }
    }
    emit m_proxy->headerDataChanged(Qt::Horizontal, 0, qMax(0, n - 1));
    m_footer->update();
}

void DataGrid::setFooterText(const QString &field, const QString &text, Qt::Alignment align)
{
    m_footers << Footer{field, [text] { return text; }, align};
    updateFooter();
}

void DataGrid::setFooterCount(const QString &field)
{
    m_footers << Footer{field, [this] { return QString::number(rowCount()); }, Qt::AlignCenter};
    updateFooter();
}

void DataGrid::setFooterSum(const QString &field)
{
    m_footers << Footer{field,
                        [this, field] {
                            const int c = sourceColumn(field);
                            // Compensated addition: a long list of cents adds up to what a person would get.
                            double sum = 0, carry = 0;
                            if (c >= 0)
                                readColumn(m_model, c, m_model->rowCount(), [&](int, const QVariant &value) {
                                    const double v = value.toDouble();
                                    const double t = sum + v;
                                    carry += std::abs(sum) >= std::abs(v) ? (sum - t) + v : (v - t) + sum;
                                    sum = t;
                                });
                            return formatNumber(sum + carry);
                        },
                        Qt::AlignCenter};
    updateFooter();
}

void DataGrid::setFooterValue(const QString &field, std::function<QString()> compute)
{
    m_footers << Footer{field, std::move(compute), Qt::AlignCenter};
    updateFooter();
}

void DataGrid::clearFooter()
{
    m_footers.clear();
    updateFooter();
}

QString DataGrid::footerText(const QString &field) const
{
    for (int i = 0; i < m_footers.size(); ++i)
        if (m_footers[i].field == field)
            return m_footerTexts.value(i);
    return QString();
}

void DataGrid::updateFooter()
{
    m_footerTexts.clear();
    for (const Footer &f : m_footers)
        m_footerTexts << (m_model ? f.compute() : QString());
    m_footer->setVisible(!m_footers.isEmpty());
    m_footer->update();
}

void DataGrid::refresh()
{
    if (m_model)
        m_proxy->setSource(m_model);
}

void DataGrid::onReset()
{
    applyColumns();
    // A new order of the same rows leaves counts and sums as they are; a long list is not summed again.
    if (!m_proxy->sorting())
        updateFooter();
    const int n = rowCount();
    if (n > 0) {
        const int row = qBound(0, m_lastViewRow, n - 1);
        const QList<int> cols = visibleSourceColumns();
        m_view->setCurrentIndex(m_proxy->index(row, cols.isEmpty() ? 0 : cols.first()));
    }
}

int DataGrid::rowCount() const { return m_proxy->rowCount(); }
int DataGrid::modelRow(int viewRow) const { return m_proxy->sourceRow(viewRow); }
int DataGrid::viewRow(int modelRow) const { return m_proxy->proxyRow(modelRow); }

int DataGrid::currentRow() const
{
    const QModelIndex cur = m_view->currentIndex();
    return cur.isValid() ? m_proxy->sourceRow(cur.row()) : -1;
}

bool DataGrid::setCurrentRow(int modelRow)
{
    const int r = m_proxy->proxyRow(modelRow);
    if (r < 0)
        return false;
    const QList<int> cols = visibleSourceColumns();
    m_view->setCurrentIndex(m_proxy->index(r, cols.isEmpty() ? 0 : cols.first()));
    return true;
}

QVariant DataGrid::value(int modelRow, const QString &field) const
{
    const int c = sourceColumn(field);
    if (c < 0 || modelRow < 0 || modelRow >= m_model->rowCount())
        return {};
    return m_model->data(m_model->index(modelRow, c));
}

QVariant DataGrid::currentValue(const QString &field) const { return value(currentRow(), field); }
QVariant DataGrid::currentKey() const { return currentValue(m_keyField); }

void DataGrid::sortBy(const QString &field, Qt::SortOrder order, bool add)
{
    const int c = sourceColumn(field);
    if (c < 0)
        return;
    const int keep = currentRow();
    QList<DataGridProxy::Key> keys = add ? m_proxy->keys() : QList<DataGridProxy::Key>{};
    keys.removeIf([c](const DataGridProxy::Key &k) { return k.column == c; });
    keys << DataGridProxy::Key{c, order};
    m_proxy->setKeys(keys);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(keys.first().column, keys.first().order);
    if (keep >= 0)
        setCurrentRow(keep);
}

void DataGrid::onHeaderClicked(int section)
{
    if (!m_model)
        return;
    const bool add = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (const DataGridProxy::Key &k : m_proxy->keys())
        if (k.column == section && k.order == Qt::AscendingOrder)
            order = Qt::DescendingOrder;
    sortBy(m_model->record().fieldName(section), order, add);
}

bool DataGrid::findNext(const QString &text)
{
    const int n = rowCount();
    if (n == 0 || text.isEmpty())
        return false;
    const QList<int> cols = visibleSourceColumns();
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    for (int i = 1; i <= n; ++i) {
        const int r = (start + i) % n;
        for (int c : cols) {
            if (gridText(m_proxy->sourceValue(m_proxy->sourceRow(r), c)).contains(text, Qt::CaseInsensitive)) {
                m_view->setCurrentIndex(m_proxy->index(r, c));
                return true;
            }
        }
    }
    return false;
}

void DataGrid::openFind()
{
    const auto text = dialogs().inputText(window(), QStringLiteral("查找"), QStringLiteral("查找内容："), QString());
    if (text && !text->isEmpty() && !findNext(*text))
        info(window(), QStringLiteral("没有找到“%1”！").arg(*text));
}

bool DataGrid::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_view->viewport() && e->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    if (o == m_view && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && currentRow() >= 0) {
            emit rowActivated(currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

GridRows DataGrid::exportRows() const
{
    GridRows t;
    const QList<int> cols = visibleSourceColumns();
    for (int c : cols)
        t.headings << m_proxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    t.count = rowCount();
    t.row = [this, cols](int r) {
        QVariantList row;
        row.reserve(cols.size());
        const int s = m_proxy->sourceRow(r);
        for (int c : cols)
            row << m_proxy->sourceValue(s, c);
        return row;
    };
    return t;
}

GridTable DataGrid::exportTable() const
{
    const GridRows src = exportRows();
    GridTable t;
    t.headings = src.headings;
    t.rows.reserve(src.count);
    for (int r = 0; r < src.count; ++r)
        t.rows << src.row(r);
    return t;
}

GridRows GridTable::source() const
{
    return {headings, int(rows.size()), [this](int r) { return rows[r]; }};
}

} // namespace salon
