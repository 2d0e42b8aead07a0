/*
 * A modal picker that lists the service items with their prices and returns the one the operator
 * double-clicks or activates with Enter. Every show clears the filter and the previous pick and
 * lists all items. Each keystroke in the filter requeries the items whose names contain the text.
 * The name and price are kept on each entry apart from its numbered label. The keyboard alone can
 * reach a pick, because Enter or Down in the filter moves focus to the list.
 */
#include "frontdesk/danxuanxiangmufrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/placement.h"
#include "common/sql.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

// The shared instance pointer starts null; nothing here sets it.
Tdanxuanxiangmu *danxuanxiangmu = nullptr;

using namespace salon;

namespace {
// Item data roles that hold the raw name and price, apart from the numbered label shown.
constexpr int kNameRole = Qt::UserRole;
constexpr int kPriceRole = Qt::UserRole + 1;
}

Tdanxuanxiangmu::Tdanxuanxiangmu(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("danxuanxiangmu"));
    setWindowTitle(QStringLiteral("选择服务项目"));
    setModal(true);

    listGroup = new QGroupBox(QStringLiteral("请双击合适的服务项目"), this);
    listGroup->setObjectName(QStringLiteral("GroupBox1"));
    itemList = new QListWidget(listGroup);
    itemList->setObjectName(QStringLiteral("ListView1"));
    // List style: entries run down a column and wrap into the next one.
    itemList->setViewMode(QListView::ListMode);
    itemList->setFlow(QListView::TopToBottom);
    itemList->setWrapping(true);
    itemList->setResizeMode(QListView::Adjust);
    itemList->setSpacing(2);
    itemList->setUniformItemSizes(false);
    auto *lg = new QVBoxLayout(listGroup);
    lg->addWidget(itemList);

    auto *filterGroup = new QGroupBox(QStringLiteral("快速检索"), this);
    filterGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto *filterLabel = new QLabel(QStringLiteral("服务项目包含"), filterGroup);
    filterEdit = new QLineEdit(filterGroup);
    filterEdit->setObjectName(QStringLiteral("Edit1"));
    showAllButton = makeButton(filterGroup, "BitBtn1", QStringLiteral("显示全部"));
    auto *fg = new QHBoxLayout(filterGroup);
    fg->addWidget(filterLabel);
    fg->addWidget(filterEdit, 1);
    fg->addWidget(showAllButton);

    auto *main = new QVBoxLayout(this);
    main->addWidget(listGroup, 1);
    main->addWidget(filterGroup);
    resize(560, 420);

    filterEdit->installEventFilter(this);
    connect(filterEdit, &QLineEdit::textChanged, this, &Tdanxuanxiangmu::fillList);
    // 显示全部 lists every item by passing an empty filter; the filter text stays as typed.
    connect(showAllButton, &QPushButton::clicked, this, [this] { fillList(QString()); });
    // A double click, or Enter on the chosen entry, picks it.
    connect(itemList, &QListWidget::itemActivated, this, &Tdanxuanxiangmu::pick);
}

void Tdanxuanxiangmu::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    {
        // Signals are blocked while the filter is cleared, so textChanged does not fill the list
        // once more just before the fillList call below.
        const QSignalBlocker block(filterEdit);
        filterEdit->clear();
    }
    // The previous pick is dropped, so a dialog closed without picking reports both values as
    // empty.
    m_name.clear();
    m_price.clear();
    fillList(QString());
    filterEdit->setFocus();
}

void Tdanxuanxiangmu::fillList(const QString &filter)
{
    itemList->clear();
    try {
        // The filter matches anywhere in the name through like '%filter%', so 发 finds both 洗发 and
        // 发型; items with the same name keep rowid order.
        QSqlQuery q = filter.isEmpty()
                          ? run(DM1->db(), QStringLiteral("select 服务项目, 价格 from 服务项目 order by 服务项目, rowid"))
                          : run(DM1->db(),
                                QStringLiteral("select 服务项目, 价格 from 服务项目 where 服务项目 like ? "
                                               "order by 服务项目, rowid"),
                                {QStringLiteral("%") + filter + QStringLiteral("%")});
        // Entry numbers start at 1 and follow the query's order.
        int n = 0;
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString price = gridText(q.value(1));
            // The label is position, name and price text; for example, the third row, 洗发 at 20,
            // reads 3-洗发--20.
            auto *item = new QListWidgetItem(
                QStringLiteral("%1-%2--%3").arg(QString::number(++n), name, price), itemList);
            item->setData(kNameRole, name);
            item->setData(kPriceRole, price);
        }
    } catch (const SqlError &ex) {
        // On a query error the message is shown, and the list keeps only the rows read before the
        // error.
        plainMessage(this, ex.text());
    }
    // Makes the first entry current without selecting it; an empty result leaves no current row.
    if (itemList->count() > 0)
        itemList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void Tdanxuanxiangmu::pick(QListWidgetItem *item)
{
    // A null item picks nothing, and the dialog stays open.
    if (!item)
        return;
    m_name = item->data(kNameRole).toString();
    m_price = item->data(kPriceRole).toString();
    // Both values are stored before accept, so the caller can read them once exec returns.
    accept();
}

bool Tdanxuanxiangmu::eventFilter(QObject *o, QEvent *e)
{
    // From the filter, Enter or Down goes to the list, so the keyboard alone can pick.
    if (o == filterEdit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // With an empty list these keys stay with the edit. Otherwise focus moves to the list and
        // its first entry is selected, and the key is consumed so the edit does not act on it as
        // well.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && itemList->count() > 0) {
            itemList->setFocus();
            itemList->setCurrentRow(0);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
