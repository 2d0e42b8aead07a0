#include "common/datagrid.h"

#include "common/dialogs.h"
#include "common/listdataset.h"
#include "common/listworker.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace salon {

ColumnKind columnKindOf(const QString &field)
{
    auto ends = [&field](const char *tail) { return field.endsWith(QString::fromUtf8(tail)); };
    if (ends("姓名"))
        return ColumnKind::PersonName;
    if (field.contains(QStringLiteral("卡号")))
        return ColumnKind::CardNo;
    if (ends("单号") || field == QStringLiteral("编号"))
        return ColumnKind::BillNo;
    if (field == QStringLiteral("条形码"))
        return ColumnKind::Barcode;
    if (ends("日期"))
        return ColumnKind::Date;
    if (ends("时间"))
        return ColumnKind::Time;
    if (ends("金额") || ends("价") || ends("价格") || ends("积分"))
        return ColumnKind::Money;
    if (field.contains(QStringLiteral("电话")))
        return ColumnKind::Phone;
    if (field == QStringLiteral("身份证号"))
        return ColumnKind::IdNumber;
    if (field == QStringLiteral("服务项目") || field == QStringLiteral("商品名称") || field == QStringLiteral("原料名称"))
        return ColumnKind::Name;
    return ColumnKind::Text;
}

// The kind's pattern with every 9 put for each digit in turn, the widest taken, and a pixel for
// the fractions a drawn text rounds up.
int everydayWidth(const QFontMetrics &fm, ColumnKind kind)
{
    const char *pattern = nullptr;
    switch (kind) {
    case ColumnKind::CardNo: pattern = "9999999999999999999"; break;
    case ColumnKind::BillNo: pattern = "999999999999"; break;
    case ColumnKind::Barcode: pattern = "9999999999999"; break;
    case ColumnKind::Date: pattern = "9999-99-99"; break;
    case ColumnKind::Time: pattern = "99:99:99"; break;
    case ColumnKind::Money: pattern = "-99999.99"; break;
    case ColumnKind::Phone: pattern = "9999-99999999"; break;
    case ColumnKind::IdNumber: pattern = "99999999999999999X"; break;
    case ColumnKind::Name:
        return fm.horizontalAdvance(QString(10, QChar(0x6C49))) + 1; // ten Chinese characters
    case ColumnKind::PersonName:
        return fm.horizontalAdvance(QString(5, QChar(0x6C49))) + 1;
    case ColumnKind::Auto:
    case ColumnKind::Text: return 0;
    }
    int widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(pattern).replace(QLatin1Char('9'), QLatin1Char(d))));
    return widest + 1;
}

namespace {

// The footer's cells leave this much room on each side of their text.
constexpr int kFooterInset = 3;

// Bound values alike in type as well: SQLite binds 1 and '1' apart, so they read other rows.
bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].metaType() != b[i].metaType() || a[i] != b[i])
            return false;
    return true;
}

} // namespace

void openDataset(ListDataset *dataset, const QSqlDatabase &db, const ListQuery &query) { dataset->open(db, query); }

// Rows of the dataset in the order the operator chose. Unsorted, a view row is the dataset's
// row; sorted, the order is built by the dataset from the sort columns alone.
class DataGridProxy : public QAbstractTableModel {
public:
    struct Key {
        int column;
        Qt::SortOrder order;
    };

    explicit DataGridProxy(QObject *parent) : QAbstractTableModel(parent) {}

    void setSource(ListDataset *m)
    {
        beginResetModel();
        if (m_src)
            QObject::disconnect(m_src, nullptr, this, nullptr);
        m_src = m;
        if (m_src) {
            connect(m_src, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
                m_inReset = true;
                beginResetModel();
            });
            connect(m_src, &QAbstractItemModel::modelReset, this, [this] {
                rebuild();
                endResetModel();
                m_inReset = false;
            });
            // The rows of a long list come as its keys are read in the background; a sorted list
            // has read them all, unless the table changed meanwhile. Rows read while this model
            // is itself being reset are simply there when it ends.
            connect(m_src, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
                if (m_inReset)
                    return;
                if (m_order)
                    beginResetModel();
                else
                    beginInsertRows(QModelIndex(), first, last);
            });
            connect(m_src, &QAbstractItemModel::rowsInserted, this, [this] {
                if (m_inReset)
                    return;
                if (m_order) {
                    rebuild();
                    endResetModel();
                } else {
                    endInsertRows();
                }
            });
            connect(m_src, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
                if (m_inReset)
                    return;
                if (m_order)
                    beginResetModel();
                else
                    beginRemoveRows(QModelIndex(), first, last);
            });
            connect(m_src, &QAbstractItemModel::rowsRemoved, this, [this] {
                if (m_inReset)
                    return;
                if (m_order) {
                    rebuild();
                    endResetModel();
                } else {
                    endRemoveRows();
                }
            });
            connect(m_src, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        }
        rebuild();
        endResetModel();
    }

    // Throws SqlError when the sort columns cannot be read; the order is then left as it was.
    void setKeys(const QList<Key> &keys)
    {
        // The look-up of the order being replaced goes first, for room to sort in.
        m_inverse = std::vector<int>();
        std::shared_ptr<std::vector<int>> order = sorted(keys);
        m_keys = keys;
        m_sorting = true;
        beginResetModel();
        m_order = std::move(order);
        m_inverse = std::vector<int>();
        endResetModel();
        m_sorting = false;
    }
    const QList<Key> &keys() const { return m_keys; }
    // The dataset whose rows are shown (until a reset has ended, the one before).
    ListDataset *source() const { return m_src; }
    // True while a reset only puts the same rows in another order.
    bool sorting() const { return m_sorting; }
    // The rows in the order shown; null when that is the dataset's own order.
    std::shared_ptr<const std::vector<int>> order() const { return m_order; }
    // A sort that failed while the dataset was reset, to be shown to the operator.
    QString takeError() { return std::exchange(m_error, QString()); }
    // A long list reset while sorted shows in its own order until it is sorted again (never
    // inside the reset, which a sort off the window's thread would hold open).
    bool takeResortPending() { return std::exchange(m_resortPending, false); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_src ? 0 : m_src->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_src ? 0 : m_src->columnCount();
    }

    int sourceRow(int row) const
    {
        if (row < 0 || row >= rowCount())
            return -1;
        return m_order ? (size_t(row) < m_order->size() ? (*m_order)[size_t(row)] : -1) : row;
    }
    int proxyRow(int srcRow) const
    {
        if (srcRow < 0 || srcRow >= rowCount())
            return -1;
        if (!m_order)
            return srcRow;
        if (m_inverse.size() != m_order->size()) {
            m_inverse.assign(m_order->size(), -1);
            for (size_t i = 0; i < m_order->size(); ++i)
                m_inverse[size_t((*m_order)[i])] = int(i);
        }
        return size_t(srcRow) < m_inverse.size() ? m_inverse[size_t(srcRow)] : -1;
    }
    QVariant sourceValue(int srcRow, int column) const { return m_src ? m_src->value(srcRow, column) : QVariant(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_src || !index.isValid())
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignments.value(index.column(), Qt::AlignCenter));
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole)
            return {};
        const int src = sourceRow(index.row());
        if (m_order && !m_src->isInMemory(src)) {
            // A sorted list reads the rows around the one asked for in the order shown.
            const int start = index.row() / kViewPage * kViewPage;
            std::vector<int> rows;
            for (int r = start; r < start + kViewPage && r < rowCount(); ++r)
                rows.push_back(sourceRow(r));
            m_src->fetchRows(rows);
        }
        const QVariant v = sourceValue(src, index.column());
        if (role == Qt::EditRole)
            return v;
        QString text = gridText(v);
        // The whole text of a cell drawn cut; over a whole one, the grid's own hint.
        if (role == Qt::ToolTipRole && !(isCut && isCut(index.column(), text)))
            return {};
        return text;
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
    std::function<bool(int column, const QString &text)> isCut;

private:
    static constexpr int kViewPage = 128;

    std::shared_ptr<std::vector<int>> sorted(const QList<Key> &keys) const
    {
        QList<ListDataset::SortKey> used;
        for (const Key &k : keys)
            if (m_src && k.column >= 0 && k.column < m_src->columnCount())
                used << ListDataset::SortKey{k.column, k.order};
        if (used.isEmpty())
            return nullptr;
        return std::make_shared<std::vector<int>>(m_src->sortedRows(used));
    }

    // After a reset: the same sort over the new rows.
    void rebuild()
    {
        m_inverse = std::vector<int>();
        if (m_src && !m_keys.isEmpty() && m_src->isLong()) {
            m_order.reset();
            m_resortPending = true;
            return;
        }
        try {
            m_order = sorted(m_keys);
        } catch (const SqlError &e) {
            m_order.reset();
            m_keys.clear();
            m_error = e.text();
        }
    }

    QPointer<ListDataset> m_src;
    QList<Key> m_keys;
    std::shared_ptr<std::vector<int>> m_order;
    mutable std::vector<int> m_inverse;
    bool m_sorting = false;
    bool m_inReset = false;
    bool m_resortPending = false;
    QString m_error;
};

// The grid's table, which tells when it has drawn its rows.
class DataGridView : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QTableView::paintEvent(e);
        if (painted)
            painted();
    }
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
        if (m_grid->m_footerDue)
            m_grid->scheduleFooter();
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
            const QRect cell(x0 + h->sectionViewportPosition(s) + kFooterInset, 0, h->sectionSize(s) - 2 * kFooterInset,
                             height());
            p.drawText(cell, int(m_grid->m_footers[i].align | Qt::AlignVCenter), m_grid->m_footerTexts.value(i));
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    m_proxy = new DataGridProxy(this);
    m_proxy->isCut = [this](int column, const QString &text) {
        return m_view->fontMetrics().horizontalAdvance(text) + cellMargins() >
               m_view->horizontalHeader()->sectionSize(column);
    };
    auto *view = new DataGridView(this);
    // The footer is due once the rows are drawn: a short list's is summed right then, so it
    // shows with the rows; a long list's is started off the window's thread.
    view->painted = [this] {
        if (m_footerDue)
            computeFooter(false);
        scheduleRowCheck();
    };
    m_view = view;
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_proxy);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // Every row is as high as the default: the view never measures the rows of a long list.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_footer = new DataGridFooter(this);
    m_footer->setObjectName(QStringLiteral("footer"));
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
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::onAboutToReset);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::onReset);
    // Rows of a long list as its keys are read; dropped when it has been read to its end.
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { onRowsChanged(first, last); });
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, [this] { onRowsChanged(0, -1); });

    auto *find = new QShortcut(QKeySequence::Find, m_view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::openFind);
}

DataGrid::~DataGrid()
{
    // The dataset no longer shown here may let go of its rows; this grid does not follow that.
    QObject::disconnect(m_proxy, nullptr, this, nullptr);
    ListDataset *shown = m_model;
    m_model = nullptr;
    m_proxy->setSource(nullptr);
    if (shown)
        shown->removeViewer();
}

void DataGrid::setModel(ListDataset *model)
{
    ListDataset *before = m_model;
    m_model = model;
    m_keepKey = QVariant();
    m_pendingKey = QVariant();
    m_topAfterResort = false;
    m_proxy->setSource(model);
    if (model == before)
        return;
    if (model)
        model->addViewer();
    if (before)
        before->removeViewer();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    m_widths.clear();
    m_rowNeeds.clear();
    applyColumns();
}

void DataGrid::setFitColumns(bool fit)
{
    m_fit = fit;
    applyColumns();
}

int DataGrid::leastWidth(const QString &field) const
{
    const int s = sourceColumn(field);
    return s < 0 || m_view->isColumnHidden(s) ? 0 : leastWidth(s);
}

// As a cell's size hint has it: the room between the style's margins, and the grid line.
int DataGrid::cellMargins() const
{
    return 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) +
           (m_view->showGrid() ? 1 : 0);
}

int DataGrid::leastWidth(int section) const
{
    if (!m_model)
        return 0;
    const QString field = m_model->record().fieldName(section);
    ColumnKind kind = m_kinds.value(section, ColumnKind::Auto);
    if (kind == ColumnKind::Auto)
        kind = columnKindOf(field);
    // A field named otherwise may be titled for what it holds (会员姓名 shown as 顾客姓名).
    if (kind == ColumnKind::Text && m_proxy->titles.contains(section))
        kind = columnKindOf(m_proxy->titles.value(section));
    const int margins = cellMargins();
    const int sample = everydayWidth(m_view->fontMetrics(), kind);
    int least = sample > 0 ? sample + margins : 0;
    least = std::max(least, m_view->horizontalHeader()->sectionSizeHint(section));
    least = std::max(least, m_rowNeeds.value(field));
    for (int i = 0; i < m_footers.size() && i < m_footerTexts.size(); ++i)
        if (m_footers[i].field == field && !m_footerTexts[i].isEmpty())
            least = std::max(least, m_footer->fontMetrics().horizontalAdvance(m_footerTexts[i]) + 2 * kFooterInset + 1);
    return least;
}

// Fitted grids: the visible columns fill the view's width in proportion to their own widths,
// giving up width first where they have more than their contents need.
void DataGrid::fitToWidth() const
{
    if (!m_fit || !m_model)
        return;
    QHeaderView *h = m_view->horizontalHeader();
    const QList<int> cols = visibleSourceColumns();
    if (cols.isEmpty())
        return;
    const int room = m_view->viewport()->width();
    QList<int> base, least;
    long long baseSum = 0, leastSum = 0;
    for (int c : cols) {
        least << leastWidth(c);
        base << std::max(m_fitWidths.value(c, h->defaultSectionSize()), least.last());
        baseSum += base.last();
        leastSum += least.last();
    }
    QList<int> widths;
    if (room <= leastSum) {
        widths = least;
    } else if (room < baseSum) {
        for (int i = 0; i < cols.size(); ++i)
            widths << least[i] + int((base[i] - least[i]) * (room - leastSum) / (baseSum - leastSum));
    } else {
        for (int i = 0; i < cols.size(); ++i)
            widths << int(base[i] * room / baseSum);
    }
    if (room > leastSum) {
        // What the rounding left goes to the last column, so the columns end at the view's edge.
        int used = 0;
        for (int w : widths)
            used += w;
        widths.last() += room - used;
    }
    for (int i = 0; i < cols.size(); ++i)
        if (h->sectionSize(cols[i]) != widths[i])
            h->resizeSection(cols[i], widths[i]);
}

// A footer text wider than its column widens the column (a fitted grid fits again).
void DataGrid::widenForFooter() const
{
    if (!m_model)
        return;
    if (m_fit) {
        fitToWidth();
        return;
    }
    QHeaderView *h = m_view->horizontalHeader();
    for (const Footer &f : m_footers) {
        const int s = sourceColumn(f.field);
        if (s < 0 || h->isSectionHidden(s))
            continue;
        const int least = leastWidth(s);
        if (h->sectionSize(s) < least)
            h->resizeSection(s, least);
    }
}

// A number is never drawn cut: it is a value the database gave as a number, or a text of digits
// with signs, points and separators alone (card numbers, phone numbers).
static bool drawnAsNumber(const QVariant &v, const QString &text)
{
    if (isNumericValue(v))
        return true;
    bool digit = false;
    for (QChar ch : text) {
        if (ch.isDigit())
            digit = true;
        else if (!QStringView(u"-+.:/ ").contains(ch))
            return false;
    }
    return digit;
}

// After a paint, never inside it: the rows just drawn are in memory, so measuring them reads nothing.
void DataGrid::scheduleRowCheck()
{
    if (m_rowCheckQueued)
        return;
    m_rowCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rowCheckQueued = false;
        widenForRows();
    });
}

// A column too narrow for a number in the rows shown widens to it (a fitted grid fits again).
void DataGrid::widenForRows()
{
    if (!m_model || rowCount() == 0)
        return;
    const QWidget *vp = m_view->viewport();
    const int top = m_view->rowAt(0);
    if (top < 0)
        return;
    int bottom = m_view->rowAt(vp->height() - 1);
    if (bottom < 0)
        bottom = rowCount() - 1;
    const QFontMetrics fm = m_view->fontMetrics();
    const int margins = cellMargins() + 1; // and a pixel for the fractions a drawn text rounds up
    QHeaderView *h = m_view->horizontalHeader();
    bool wider = false;
    for (int c : visibleSourceColumns()) {
        const QString field = m_model->record().fieldName(c);
        int need = 0;
        for (int r = top; r <= bottom; ++r) {
            const int src = m_proxy->sourceRow(r);
            if (src < 0 || !m_model->isInMemory(src))
                continue;
            const QVariant v = m_model->value(src, c);
            const QString text = gridText(v);
            if (drawnAsNumber(v, text))
                need = std::max(need, fm.horizontalAdvance(text) + margins);
        }
        if (need > m_rowNeeds.value(field)) {
            m_rowNeeds.insert(field, need);
            if (!m_fit && h->sectionSize(c) < need)
                h->resizeSection(c, need);
            wider = true;
        }
    }
    if (wider && m_fit)
        fitToWidth();
}

void DataGrid::setKeyField(const QString &field)
{
    m_keyField = field;
    applyColumns();
}

int DataGrid::sourceColumn(const QString &field) const
{
    return m_model ? m_model->fieldIndex(field) : -1;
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
    m_sectionFields.clear();
    m_kinds.clear();
    m_fitWidths.clear();
    if (!m_model)
        return;
    QHeaderView *h = m_view->horizontalHeader();
    // Widths are given below once the headings are known; each at least what its contents need.
    QHash<int, int> wanted;
    const int n = m_model->columnCount();
    const QSqlRecord rec = m_model->record();
    for (int c = 0; c < n; ++c)
        m_sectionFields << rec.fieldName(c);
    // The header keeps its sections' widths over a reset with as many columns: each section is
    // given its own field's width, or else the default one.
    if (m_columns.isEmpty()) {
        for (int c = 0; c < n; ++c) {
            m_view->setColumnHidden(c, rec.fieldName(c).compare(m_keyField, Qt::CaseInsensitive) == 0);
            h->moveSection(h->visualIndex(c), c);
            wanted.insert(c, m_widths.value(rec.fieldName(c), h->defaultSectionSize()));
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
            m_kinds.insert(s, col.kind);
            const int width = m_fit ? col.width : m_widths.value(col.field, col.width);
            wanted.insert(s, width > 0 ? width : h->defaultSectionSize());
        }
    }
    emit m_proxy->headerDataChanged(Qt::Horizontal, 0, qMax(0, n - 1));
    if (m_fit) {
        m_fitWidths = wanted;
        fitToWidth();
    } else {
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            h->resizeSection(it.key(), std::max(it.value(), leastWidth(it.key())));
    }
    m_footer->update();
}

void DataGrid::setFooterText(const QString &field, const QString &text, Qt::Alignment align)
{
    m_footers << Footer{field, Footer::Text, [text] { return text; }, align};
    updateFooter();
}

void DataGrid::setFooterCount(const QString &field)
{
    m_footers << Footer{field, Footer::Count, {}, Qt::AlignCenter};
    updateFooter();
}

void DataGrid::setFooterSum(const QString &field)
{
    m_footers << Footer{field, Footer::Sum, {}, Qt::AlignCenter};
    updateFooter();
}

void DataGrid::setFooterValue(const QString &field, std::function<QString()> compute)
{
    m_footers << Footer{field, Footer::Value, std::move(compute), Qt::AlignCenter};
    updateFooter();
}

void DataGrid::clearFooter()
{
    m_footers.clear();
    updateFooter();
}

QString DataGrid::footerText(const QString &field) const
{
    if (m_footerDue || m_footerPending)
        computeFooter(true);
    for (int i = 0; i < m_footers.size(); ++i)
        if (m_footers[i].field == field)
            return m_footerTexts.value(i);
    return QString();
}

// Texts, and the count of a list read to its end, at once; sums, values and the count of a long
// list (SQL) once the first rows have been drawn, so the rows show first.
void DataGrid::updateFooter()
{
    ++m_footerGeneration; // totals still being read belong to the rows before
    m_footerPending = false;
    m_footerTexts.clear();
    bool due = false;
    for (const Footer &f : m_footers) {
        QString text;
        if (m_model && f.kind == Footer::Text)
            text = f.compute();
        else if (m_model && f.kind == Footer::Count && !m_model->isReading())
            text = QString::number(rowCount());
        else if (m_model)
            due = true;
        m_footerTexts << text;
    }
    m_footerDue = due;
    m_footer->setVisible(!m_footers.isEmpty());
    widenForFooter();
    m_footer->update(); // its paint, or the rows', asks for the sums
    if (!due)
        emit const_cast<DataGrid *>(this)->footerUpdated();
}

void DataGrid::scheduleFooter() const
{
    if (m_footerQueued)
        return;
    m_footerQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_footerQueued = false;
        if (m_footerDue)
            computeFooter(false);
    });
}

// Values at once; the count and sums at once too (now), or for a long list off the window's
// thread, shown when they come unless the list has been opened again meanwhile.
void DataGrid::computeFooter(bool now) const
{
    m_footerDue = false;
    m_footerPending = false;
    if (!m_model)
        return;
    QStringList sumFields;
    bool count = false;
    for (const Footer &f : m_footers) {
        if (f.kind == Footer::Sum)
            sumFields << f.field;
        else if (f.kind == Footer::Count && m_model->isReading())
            count = true;
    }
    QString failure;
    if (!sumFields.isEmpty() || count) {
        auto totals = m_model->totalsReader(sumFields, count);
        if (!now && m_model->isLong()) {
            m_footerPending = true;
            auto *self = const_cast<DataGrid *>(this);
            const int generation = ++m_footerGeneration;
            // The keys wait meanwhile: two long reads of one database at once take each other's time.
            QPointer<ListDataset> held = m_model;
            held->holdReading(true);
            auto release = [held] {
                if (held)
                    held->holdReading(false);
            };
            startOffThread<ListTotals>(
                m_model->database(), self, std::move(totals),
                [self, generation, release](ListTotals t) {
                    release();
                    if (generation != self->m_footerGeneration)
                        return;
                    self->m_footerPending = false;
                    self->showTotals(t);
                    emit self->footerUpdated();
                },
                [self, generation, release](std::exception_ptr e) {
                    release();
                    if (generation != self->m_footerGeneration)
                        return;
                    self->m_footerPending = false;
                    try {
                        std::rethrow_exception(e);
                    } catch (const SqlError &ex) {
                        self->showError(ex.text());
                    } catch (const std::exception &ex) {
                        self->showError(QString::fromUtf8(ex.what()));
                    }
                    emit self->footerUpdated();
                });
        } else {
            ++m_footerGeneration; // totals still being read are not needed any more
            try {
                showTotals(totals(m_model->database()));
            } catch (const SqlError &e) {
                failure = e.text();
                showTotals({-1, {}});
            }
        }
    }
    for (int i = 0; i < m_footers.size() && i < m_footerTexts.size(); ++i) {
        const Footer &f = m_footers[i];
        if (f.kind == Footer::Value) {
            // A value that fails shows nothing and says why; it never unwinds into the signal
            // that reset the list.
            try {
                m_footerTexts[i] = f.compute();
            } catch (const SqlError &e) {
                m_footerTexts[i].clear();
                failure = e.text();
            } catch (const std::exception &e) {
                m_footerTexts[i].clear();
                failure = QString::fromUtf8(e.what());
            }
        }
    }
    widenForFooter();
    m_footer->update();
    if (!failure.isEmpty())
        showError(failure);
    if (!m_footerPending)
        emit const_cast<DataGrid *>(this)->footerUpdated();
}

void DataGrid::showTotals(const ListTotals &totals) const
{
    size_t nextSum = 0;
    for (int i = 0; i < m_footers.size() && i < m_footerTexts.size(); ++i) {
        const Footer &f = m_footers[i];
        if (f.kind == Footer::Sum) {
            m_footerTexts[i] = nextSum < totals.sums.size() ? formatNumber(totals.sums[nextSum]) : QString();
            ++nextSum;
        } else if (f.kind == Footer::Count && m_model && m_model->isReading()) {
            m_footerTexts[i] = totals.count >= 0 ? QString::number(totals.count) : QString();
        }
    }
    // Totals read off the window's thread come after the first paint: their columns widen now.
    widenForFooter();
    m_footer->update();
}

void DataGrid::showError(const QString &text) const
{
    // After the current call, never inside a reset or a paint.
    QTimer::singleShot(0, this, [this, text] { error(window(), text, QStringLiteral("错误")); });
}

void DataGrid::refresh()
{
    if (!m_model || m_model->query().isEmpty())
        return;
    try {
        m_model->open(m_model->database(), m_model->query());
    } catch (const SqlError &e) {
        showError(e.text());
    }
}

void DataGrid::onAboutToReset()
{
    const QModelIndex cur = m_view->currentIndex();
    if (cur.isValid())
        m_lastViewRow = cur.row();
    if (m_proxy->sorting()) {
        // Taken as the sorted rows come, not as the sort starts: keys read while a long list is
        // sorted may have put the grid on its kept row meanwhile.
        m_rowBeforeSort = cur.isValid() ? m_proxy->sourceRow(cur.row()) : -1;
    } else {
        // The list shown until now and the row stood on in it, from the dataset still shown
        // (setModel may already have named another).
        ListDataset *shown = m_proxy->source();
        const bool listed = shown && !shown->query().isEmpty();
        m_listBefore = listed ? shown : nullptr;
        m_statementBefore = listed ? shown->query().statement() : QString();
        m_argsBefore = listed ? shown->query().args : QVariantList();
        m_keepKey = shown && cur.isValid() ? shown->rowKey(m_proxy->sourceRow(cur.row())) : QVariant();
        // Still waiting for the row kept over the reset before, and not moved meanwhile.
        if (m_pendingKey.isValid() && cur.isValid() && cur.row() == m_pendingRow)
            m_keepKey = m_pendingKey;
        m_pendingKey = QVariant();
    }
    // The header forgets its sections on a reset; the widths the operator set are kept under the
    // fields the sections showed (the dataset may already hold another statement).
    if (!m_fit) {
        const QHeaderView *h = m_view->horizontalHeader();
        for (int c = 0; c < h->count() && c < m_sectionFields.size(); ++c)
            if (!h->isSectionHidden(c))
                m_widths.insert(m_sectionFields[c], h->sectionSize(c));
    }
}

void DataGrid::onReset()
{
    applyColumns();
    const QString sortError = m_proxy->takeError();
    if (!sortError.isEmpty())
        showError(sortError);
    if (m_proxy->keys().isEmpty())
        m_view->horizontalHeader()->setSortIndicatorShown(false);
    // A new order of the same rows leaves counts and sums as they are; a long list is not summed again.
    bool newList = false;
    if (!m_proxy->sorting()) {
        updateFooter();
        newList = !m_model || !m_listBefore || m_listBefore != m_model ||
                  m_model->query().statement() != m_statementBefore || !sameValues(m_model->query().args, m_argsBefore);
        const int n = rowCount();
        if (n > 0 && newList) {
            // Another period or filter: its first rows, not wherever the row stood on before
            // happens to fall in it.
            standAtTop();
        } else if (n > 0) {
            // The row the operator stood on, wherever it went; else the same place in the list,
            // until the row's key has been read.
            const int keep = m_keepKey.isValid() ? viewRow(m_model->rowOfKey(m_keepKey)) : -1;
            const int row = keep >= 0 ? keep : qBound(0, m_lastViewRow, n - 1);
            const QList<int> cols = visibleSourceColumns();
            m_view->setCurrentIndex(m_proxy->index(row, cols.isEmpty() ? 0 : cols.first()));
            if (keep < 0 && m_keepKey.isValid() && m_model->isReading()) {
                m_pendingKey = m_keepKey;
                m_pendingRow = row;
            }
        }
        m_keepKey = QVariant();
    }
    if (m_proxy->takeResortPending()) {
        if (newList)
            m_topAfterResort = true;
        QTimer::singleShot(0, this, &DataGrid::resort);
    }
}

// Rows added as a long list's keys come in, or dropped at the end of its reading.
void DataGrid::onRowsChanged(int first, int last)
{
    if (!m_model)
        return;
    if (m_pendingKey.isValid()) {
        const QModelIndex cur = m_view->currentIndex();
        if (!cur.isValid() || cur.row() != m_pendingRow) {
            m_pendingKey = QVariant(); // the operator has moved meanwhile
        } else {
            for (int r = first; r <= last; ++r) {
                if (m_model->rowKey(m_proxy->sourceRow(r)) == m_pendingKey) {
                    m_pendingKey = QVariant();
                    const QList<int> cols = visibleSourceColumns();
                    m_view->setCurrentIndex(m_proxy->index(r, cols.isEmpty() ? 0 : cols.first()));
                    break;
                }
            }
        }
        if (!m_model->isReading())
            m_pendingKey = QVariant();
    }
    if (m_model->isReading())
        return;
    // The count of the whole list, now that it is known.
    for (int i = 0; i < m_footers.size() && i < m_footerTexts.size(); ++i)
        if (m_footers[i].kind == Footer::Count)
            m_footerTexts[i] = QString::number(rowCount());
    widenForFooter();
    m_footer->update();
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
    return m_model->value(modelRow, c);
}

QVariant DataGrid::currentValue(const QString &field) const { return value(currentRow(), field); }
QVariant DataGrid::currentKey() const { return currentValue(m_keyField); }

void DataGrid::sortBy(const QString &field, Qt::SortOrder order, bool add)
{
    const int c = sourceColumn(field);
    if (c < 0)
        return;
    if (m_view->currentIndex().row() != m_pendingRow)
        m_pendingKey = QVariant();
    QList<DataGridProxy::Key> keys = add ? m_proxy->keys() : QList<DataGridProxy::Key>{};
    keys.removeIf([c](const DataGridProxy::Key &k) { return k.column == c; });
    keys << DataGridProxy::Key{c, order};
    try {
        m_proxy->setKeys(keys);
    } catch (const SqlError &e) {
        showError(e.text());
        return;
    }
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    m_view->horizontalHeader()->setSortIndicator(keys.first().column, keys.first().order);
    standAfterSort();
}

// A long list opened again while sorted: sorted again once it shows.
void DataGrid::resort()
{
    // A new list still on its first row stands on the first row of the sorted order.
    const bool top = std::exchange(m_topAfterResort, false) && m_view->currentIndex().row() == 0;
    if (!m_model || m_proxy->keys().isEmpty())
        return;
    if (m_view->currentIndex().row() != m_pendingRow)
        m_pendingKey = QVariant();
    try {
        m_proxy->setKeys(m_proxy->keys());
    } catch (const SqlError &e) {
        showError(e.text());
        return;
    }
    if (top)
        standAtTop();
    else
        standAfterSort();
}

void DataGrid::standAtTop()
{
    if (rowCount() == 0)
        return;
    const QList<int> cols = visibleSourceColumns();
    m_view->setCurrentIndex(m_proxy->index(0, cols.isEmpty() ? 0 : cols.first()));
    m_view->scrollToTop();
}

// On the row stood on until the sort, or the row kept over a reset whose key is read now.
void DataGrid::standAfterSort()
{
    int keep = m_rowBeforeSort;
    if (m_pendingKey.isValid()) {
        const int kept = m_model->rowOfKey(m_pendingKey);
        m_pendingKey = QVariant();
        if (kept >= 0)
            keep = kept;
    }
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
    std::vector<char> candidates;
    try {
        candidates = m_model->rowsShowing(text, cols);
    } catch (const SqlError &e) {
        showError(e.text());
        return false;
    }
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1;
    for (int i = 1; i <= n; ++i) {
        const int r = (start + i) % n;
        const int src = m_proxy->sourceRow(r);
        if (src < 0 || size_t(src) >= candidates.size() || !candidates[size_t(src)])
            continue;
        for (int c : cols) {
            if (gridText(m_proxy->sourceValue(src, c)).contains(text, Qt::CaseInsensitive)) {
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
    if (o == m_view->viewport() && e->type() == QEvent::Resize && m_fit)
        fitToWidth();
    if (o == m_view->viewport() && e->type() == QEvent::Paint && m_footerDue)
        scheduleFooter();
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
    // The reader first: a long list still being read is read to its end, and then counted.
    if (m_model)
        t.row = m_model->rowReader(m_proxy->order(), cols);
    else
        t.row = [](int) { return QVariantList(); };
    t.count = rowCount();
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
