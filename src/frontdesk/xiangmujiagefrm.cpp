/*
 * Maintains the service price list. New items are typed into the EntryGrid on the left; the
 * right-hand DataGrid shows the stored list, optionally filtered by name. Every list query goes
 * through openList, which remembers its source and arguments so that reopenList can refresh after
 * a save, edit or delete without losing the current filter. Editing is done in the shared
 * xiugaileixing dialog, and the list reloads only when that dialog reports a saved change.
 */
#include "frontdesk/xiangmujiagefrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/entrygrids.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "frontdesk/pricelist.h"
#include "frontdesk/xiugaileixingfrm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Builds a query for every column of the given source, ordered by rowid, so items appear in the
// order they were stored.
ListQuery items(const QString &from, const QVariantList &args = {})
{
    return {.columns = QStringLiteral("*"), .from = from, .args = args, .order = QStringLiteral("rowid")};
}

const QString kAllItems = QStringLiteral("服务项目");
// The single placeholder is filled in by filterItems.
const QString kFilteredItems = QStringLiteral("服务项目 where 服务项目 like ?");

auto *itemList() { return DM1->dataset(Dataset::PriceList); }

} // namespace

Txiangmujiage::Txiangmujiage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xiangmujiage"));

    newItemsBox = new QGroupBox(QStringLiteral("新增服务项目/价格"), this);
    newItemsBox->setObjectName(QStringLiteral("GroupBox1"));
    newItemsGrid = new EntryGrid(entryGridLayout(EntryGridKind::PriceList), newItemsBox);
    newItemsGrid->setObjectName(QStringLiteral("AdvStringGrid1"));
    newItemsGrid->setDatabase(DM1->db());
    newItemsGrid->setMinimumSize(35 + 250 + 70 + 24, 300);
    auto *g1 = new QVBoxLayout(newItemsBox);
    g1->addWidget(newItemsGrid);

    listBox = new QGroupBox(QStringLiteral("全部服务项目/价格列表"), this);
    listBox->setObjectName(QStringLiteral("GroupBox2"));
    itemGrid = new DataGrid(listBox);
    itemGrid->setObjectName(QStringLiteral("DBGridEh1"));
    itemGrid->setColumns({{QStringLiteral("服务项目"), QString(), 250}, {QStringLiteral("价格"), QString(), 100}});
    itemGrid->setFooterText(QStringLiteral("服务项目"), QStringLiteral("合计数量"));
    itemGrid->setFooterCount(QStringLiteral("价格"));
    itemGrid->setToolTip(QStringLiteral("单击列头可排序！"));
    // The minimum width is the two column widths, 250 and 100, plus 24, which comes to 374.
    itemGrid->setMinimumWidth(250 + 100 + 24);
    auto *g2 = new QVBoxLayout(listBox);
    g2->addWidget(itemGrid);

    filterBox = new QGroupBox(QStringLiteral("检索服务项目"), this);
    filterBox->setObjectName(QStringLiteral("GroupBox3"));
    filterEdit = new QLineEdit(filterBox);
    filterEdit->setObjectName(QStringLiteral("Edit1"));
    showAllButton = new QPushButton(QStringLiteral("显示全部"), filterBox);
    showAllButton->setObjectName(QStringLiteral("BitBtn5"));
    auto *g3 = new QHBoxLayout(filterBox);
    g3->addWidget(filterEdit, 1);
    g3->addWidget(showAllButton);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(80);
        return b;
    };
    saveButton = button("BitBtn1", QStringLiteral("保存"));
    closeButton = button("BitBtn2", QStringLiteral("退出"));
    editButton = button("BitBtn3", QStringLiteral("修改"));
    deleteButton = button("BitBtn4", QStringLiteral("删除"));

    auto *left = new QVBoxLayout;
    left->addWidget(newItemsBox, 1);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addStretch();
    leftButtons->addWidget(saveButton);
    leftButtons->addWidget(closeButton);
    leftButtons->addStretch();
    left->addLayout(leftButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(listBox, 1);
    right->addWidget(filterBox);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addStretch();
    rightButtons->addWidget(editButton);
    rightButtons->addWidget(deleteButton);
    rightButtons->addStretch();
    right->addLayout(rightButtons);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right);

    // Each keystroke runs a new query, so the list follows the text as it is typed.
    connect(filterEdit, &QLineEdit::textChanged, this, &Txiangmujiage::filterItems);
    connect(saveButton, &QPushButton::clicked, this, &Txiangmujiage::saveNewItems);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(editButton, &QPushButton::clicked, this, &Txiangmujiage::editItem);
    connect(deleteButton, &QPushButton::clicked, this, &Txiangmujiage::deleteItem);
    connect(showAllButton, &QPushButton::clicked, this, &Txiangmujiage::showAllItems);
    // Activating a row opens the same edit dialog as the 修改 button.
    connect(itemGrid, &DataGrid::rowActivated, this, [this] { editItem(); });
    onFirstShow(this, [this] { loadList(); });
}

void Txiangmujiage::loadList()
{
    // Row and column indices start at 1, so (1, 1) is the first data cell, which is where the name
    // is typed.
    newItemsGrid->setUp();
    newItemsGrid->goToCell(1, 1);
    newItemsGrid->setFocus();
    {
        // Blocking signals stops clear() from firing textChanged, which would call filterItems and
        // run a "%%" filtered query before the full list opens.
        const QSignalBlocker block(filterEdit);
        filterEdit->clear();
    }
    openList(kAllItems);
    // The model is set after the dataset is opened.
    itemGrid->setModel(itemList());
}

void Txiangmujiage::openList(const QString &from, const QVariantList &args)
{
    // The source and arguments are stored before the query runs, so a later reopenList repeats
    // them even if this query failed.
    m_listFrom = from;
    m_listArgs = args;
    try {
        openDataset(itemList(), DM1->db(), items(from, args));
    } catch (const SqlError &e) {
        plainMessage(this, e.text());
    }
}

void Txiangmujiage::reopenList()
{
    // Before any list has been opened m_listFrom is empty, and the refresh falls back to the full
    // list.
    openList(m_listFrom.isEmpty() ? kAllItems : m_listFrom, m_listArgs);
}

void Txiangmujiage::filterItems()
{
    // For example, typing 烫 binds "%烫%", which matches the text anywhere in the name. An empty
    // filter binds "%%".
    openList(kFilteredItems, {QStringLiteral("%") + filterEdit->text() + QStringLiteral("%")});
}

void Txiangmujiage::showAllItems()
{
    openList(kAllItems);
}

// The save runs in three passes: completeness and duplicate names, then price parsing, then one
// addServiceItems call. Any refusal focuses the cell at fault and saves nothing.
void Txiangmujiage::saveNewItems()
{
    EntryGrid *grid = newItemsGrid;
    const QSqlDatabase db = DM1->db();

    // Completeness and duplicates row by row, in one pass; a name repeated within the grid
    // is refused like a stored one, so the save never stops half-way on the unique key.
    QSet<QString> names;
    try {
        for (int r = 1; r <= grid->dataRowCount(); ++r) {
            if (grid->rowStarted(r) && !grid->rowComplete(r)) {
                error(this, QStringLiteral("请将表格填写完整！"));
                grid->goToRow(r);
                grid->setFocus();
                return;
            }
            const QString name = grid->text(r, 1);
            // A row with an empty name has already passed the started-but-incomplete check above,
            // so it is skipped.
            if (name.isEmpty())
                continue;
            // For example, if rows 1 and 3 both hold 洗发, row 3 is refused even when neither name
            // is stored yet.
            if (names.contains(name) || serviceItemExists(db, name)) {
                error(this, kServiceItemExists);
                grid->goToRow(r);
                grid->setFocus();
                return;
            }
            names.insert(name);
        }
    } catch (const SqlError &e) {
        plainMessage(this, e.text());
        return;
    }

    // When emptyTest returns false, the save stops here.
    if (!grid->emptyTest())
        return;

    QList<NewServiceItem> items;
    for (int r : grid->filledRows()) {
        const QString price = grid->text(r, 2);
        // "abc" fails to parse and gets notANumberMessage. "-5" parses but is refused with
        // kNegativePrice. Either way the price cell (column 2) gets the focus.
        const std::optional<double> value = parseNumber(price);
        if (!value || *value < 0) {
            error(this, value ? kNegativePrice : notANumberMessage(price));
            grid->goToCell(r, 2);
            grid->setFocus();
            return;
        }
        items.append({grid->text(r, 1), *value});
    }

    try {
        addServiceItems(db, items);
    } catch (const PriceListRefused &e) {
        error(this, e.text());
        return;
    } catch (const SqlError &e) {
        plainMessage(this, e.text());
        return;
    }
    info(this, QStringLiteral("增加服务项目/价格成功！"));
    grid->clearAfterSave();
    grid->setFocus();
    // The list is refreshed with the current filter kept.
    reopenList();
}

void Txiangmujiage::editItem()
{
    // Nothing happens while the shared edit dialog is null or no row is selected.
    if (!xiugaileixing || itemGrid->currentRow() < 0)
        return;
    // A change shows in the list as it stands, filter and all.
    if (xiugaileixing->edit(itemGrid->currentValue(QStringLiteral("服务项目")).toString(),
                            gridText(itemGrid->currentValue(QStringLiteral("价格")))))
        reopenList();
}

void Txiangmujiage::deleteItem()
{
    // The administrator check runs before a selected row is required.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    if (itemGrid->currentRow() < 0)
        return;
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实删除该服务项目/价格？该操作不可恢复！请谨慎操作！")))
        return;
    try {
        // The item is deleted by its name, read from the current row.
        deleteServiceItem(DM1->db(), itemGrid->currentValue(QStringLiteral("服务项目")).toString());
    } catch (const SqlError &e) {
        plainMessage(this, e.text());
        return;
    }
    reopenList();
}
