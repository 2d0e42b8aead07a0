#include "app/yewuyuanfrm.h"

#include "app/dm1frm.h"
#include "app/xinyewufrm.h"
#include "common/dialogs.h"
#include "common/sql.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QScreen>
#include <QVBoxLayout>

using namespace salon;

namespace {

QSqlQueryModel *salespersons() { return DM1->dataset(QStringLiteral("ADOQuery34")); }

// Centres the cells of the one column.
class CentredModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QSortFilterProxyModel::data(index, role);
    }
};

} // namespace

void reopenSalespersonList()
{
    QSqlQueryModel *m = salespersons();
    QSqlQuery q(DM1->db());
    q.prepare(QStringLiteral("select * from 业务员 order by rowid"));
    if (!q.exec()) {
        m->clear();
        error(nullptr, q.lastError().text(), QStringLiteral("错误"));
        return;
    }
    m->setQuery(std::move(q));
    while (m->canFetchMore())
        m->fetchMore();
}

Tyewuyuan::Tyewuyuan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yewuyuan"));
    setWindowTitle(QStringLiteral("业务员档案管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("业务员列表"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh1 = new QTableView(GroupBox1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    m_sorted = new CentredModel(this);
    m_sorted->setSourceModel(salespersons());
    m_sorted->setDynamicSortFilter(true);
    m_sorted->setSortLocaleAware(true);
    DBGridEh1->setModel(m_sorted);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    DBGridEh1->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    DBGridEh1->verticalHeader()->setDefaultSectionSize(24);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setMinimumSize(220, 280);
    auto *gridLayout = new QVBoxLayout(GroupBox1);
    gridLayout->addWidget(DBGridEh1);

    BitBtn1 = new QPushButton(QStringLiteral("新增"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tyewuyuan::headingClicked);
    // Whoever reopens the dataset (the add dialog too) leaves a current row behind.
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &Tyewuyuan::keepCurrentRow);
    connect(m_sorted, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!DBGridEh1->currentIndex().isValid())
            keepCurrentRow();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &Tyewuyuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tyewuyuan::BitBtn2Click);
}

void Tyewuyuan::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // Centred on the desktop.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void Tyewuyuan::FormShow()
{
    m_wantedRow = 0;
    reopenSalespersonList();
    DBGridEh1->setFocus();
}

void Tyewuyuan::keepCurrentRow()
{
    const int rows = m_sorted->rowCount();
    if (rows == 0)
        return;
    const int row = qBound(0, m_wantedRow, rows - 1);
    DBGridEh1->setCurrentIndex(m_sorted->index(row, 0));
    m_wantedRow = 0;
}

void Tyewuyuan::headingClicked(int section)
{
    // Every click turns the order round, starting ascending.
    QHeaderView *h = DBGridEh1->horizontalHeader();
    const bool ascending = m_sorted->sortColumn() != section || m_sorted->sortOrder() == Qt::DescendingOrder;
    const Qt::SortOrder order = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    const QString keep = currentName();
    m_sorted->sort(section, order);
    h->setSortIndicatorShown(true);
    h->setSortIndicator(section, order);
    // The same person stays current after the sort.
    for (int r = 0; r < m_sorted->rowCount(); ++r)
        if (m_sorted->index(r, 0).data().toString() == keep) {
            DBGridEh1->setCurrentIndex(m_sorted->index(r, 0));
            break;
        }
}

QString Tyewuyuan::currentName() const
{
    const QModelIndex view = DBGridEh1->currentIndex();
    if (!view.isValid())
        return QString();
    const QModelIndex source = m_sorted->mapToSource(view);
    return salespersons()->record(source.row()).value(0).toString();
}

void Tyewuyuan::BitBtn1Click()
{
    if (xinyewu)
        xinyewu->exec();
}

void Tyewuyuan::BitBtn2Click()
{
    if (m_sorted->rowCount() == 0)
        return;
    const QModelIndex view = DBGridEh1->currentIndex();
    if (!view.isValid())
        return;
    const QString name = currentName();
    if (!ask(this, QStringLiteral("删除询问"), QStringLiteral("确实删除该业务员？该操作不可恢复！")))
        return;
    try {
        run(DM1->db(), QStringLiteral("delete from 业务员 where 业务员 = ?"), {name});
    } catch (const SqlError &e) {
        error(this, e.text(), QStringLiteral("错误"));
        return;
    }
    // The row after the deleted one becomes current, as the list shows it.
    m_wantedRow = view.row();
    reopenSalespersonList();
    info(this, QStringLiteral("删除成功！"));
}
