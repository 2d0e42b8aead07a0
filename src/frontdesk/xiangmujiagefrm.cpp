#include "frontdesk/xiangmujiagefrm.h"

#include "app/dm1frm.h"
#include "app/loginfrm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/entrygrids.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "frontdesk/xiugaileixingfrm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

using namespace salon;

namespace {

const QString kAllItems = QStringLiteral("select * from 服务项目 order by rowid");
const QString kFilteredItems = QStringLiteral("select * from 服务项目 where 服务项目 like ? order by rowid");

auto *itemList() { return DM1->dataset(Dataset::PriceList); }

} // namespace

bool serviceItemExists(const QSqlDatabase &db, const QString &name)
{
    return scalar(db, QStringLiteral("select count(*) from 服务项目 where 服务项目 = ?"), {name}).toInt() > 0;
}

void addServiceItems(const QSqlDatabase &db, const QList<NewServiceItem> &items)
{
    Transaction t(db);
    for (const NewServiceItem &item : items)
        run(db, QStringLiteral("insert into 服务项目(服务项目, 价格) values (?, ?)"), {item.name, item.price});
    t.commit();
}

void updateServiceItem(const QSqlDatabase &db, const QString &oldName, const QString &newName, double price)
{
    Transaction t(db);
    run(db, QStringLiteral("update 服务项目 set 服务项目 = ?, 价格 = ? where 服务项目 = ?"), {newName, price, oldName});
    t.commit();
}

void openServiceItemList(const QString &sql, const QVariantList &args)
{
    auto *list = itemList();
    list->setProperty("statement", sql);
    list->setProperty("arguments", args);
    openDataset(list, DM1->db(), sql, args);
}

void reopenServiceItemList()
{
    auto *list = itemList();
    const QString sql = list->property("statement").toString();
    openServiceItemList(sql.isEmpty() ? kAllItems : sql, list->property("arguments").toList());
}

Txiangmujiage::Txiangmujiage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xiangmujiage"));

    GroupBox1 = new QGroupBox(QStringLiteral("新增服务项目/价格"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvStringGrid1 = new EntryGrid(entryGridSpec(EntryGridKind::PriceList), GroupBox1);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setDatabase(DM1->db());
    AdvStringGrid1->setMinimumSize(35 + 250 + 70 + 24, 440);
    auto *g1 = new QVBoxLayout(GroupBox1);
    g1->addWidget(AdvStringGrid1);

    GroupBox2 = new QGroupBox(QStringLiteral("全部服务项目/价格列表"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    DBGridEh1 = new DataGrid(GroupBox2);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({{QStringLiteral("服务项目"), QString(), 250}, {QStringLiteral("价格"), QString(), 100}});
    DBGridEh1->setFooterText(QStringLiteral("服务项目"), QStringLiteral("合计数量"));
    DBGridEh1->setFooterCount(QStringLiteral("价格"));
    DBGridEh1->setToolTip(QStringLiteral("单击列头可排序！"));
    DBGridEh1->setMinimumWidth(250 + 100 + 24);
    auto *g2 = new QVBoxLayout(GroupBox2);
    g2->addWidget(DBGridEh1);

    GroupBox3 = new QGroupBox(QStringLiteral("检索服务项目"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Edit1 = new QLineEdit(GroupBox3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn5 = new QPushButton(QStringLiteral("显示全部"), GroupBox3);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    auto *g3 = new QHBoxLayout(GroupBox3);
    g3->addWidget(Edit1, 1);
    g3->addWidget(BitBtn5);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(80);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("退出"));
    BitBtn3 = button("BitBtn3", QStringLiteral("修改"));
    BitBtn4 = button("BitBtn4", QStringLiteral("删除"));

    auto *left = new QVBoxLayout;
    left->addWidget(GroupBox1, 1);
    auto *leftButtons = new QHBoxLayout;
    leftButtons->addStretch();
    leftButtons->addWidget(BitBtn1);
    leftButtons->addWidget(BitBtn2);
    leftButtons->addStretch();
    left->addLayout(leftButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox2, 1);
    right->addWidget(GroupBox3);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addStretch();
    rightButtons->addWidget(BitBtn3);
    rightButtons->addWidget(BitBtn4);
    rightButtons->addStretch();
    right->addLayout(rightButtons);

    auto *main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right);
    resize(sizeHint());

    connect(Edit1, &QLineEdit::textChanged, this, &Txiangmujiage::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Txiangmujiage::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn3, &QPushButton::clicked, this, &Txiangmujiage::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Txiangmujiage::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Txiangmujiage::BitBtn5Click);
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] { BitBtn3Click(); });
}

void Txiangmujiage::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Txiangmujiage::FormShow()
{
    AdvStringGrid1->setUp();
    AdvStringGrid1->goToCell(1, 1);
    AdvStringGrid1->setFocus();
    {
        const QSignalBlocker block(Edit1);
        Edit1->clear();
    }
    openList(kAllItems);
    DBGridEh1->setModel(itemList());
}

void Txiangmujiage::openList(const QString &sql, const QVariantList &args)
{
    try {
        openServiceItemList(sql, args);
    } catch (const SqlError &e) {
        showError(e.text());
    }
}

void Txiangmujiage::showError(const QString &text)
{
    dialogs().message(this, QApplication::applicationDisplayName(), text, MsgIcon::None);
}

void Txiangmujiage::Edit1Change()
{
    openList(kFilteredItems, {QStringLiteral("%") + Edit1->text() + QStringLiteral("%")});
}

void Txiangmujiage::BitBtn5Click()
{
    openList(kAllItems);
}

void Txiangmujiage::BitBtn1Click()
{
    EntryGrid *grid = AdvStringGrid1;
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
            if (name.isEmpty())
                continue;
            if (names.contains(name) || serviceItemExists(db, name)) {
                error(this, QStringLiteral("该服务项目已经存在！"));
                grid->goToRow(r);
                grid->setFocus();
                return;
            }
            names.insert(name);
        }
    } catch (const SqlError &e) {
        showError(e.text());
        return;
    }

    if (!grid->emptyTest())
        return;

    QList<NewServiceItem> items;
    for (int r : grid->filledRows()) {
        const QString price = grid->text(r, 2);
        const std::optional<double> value = parseNumber(price);
        if (!value) {
            error(this, notANumberMessage(price));
            grid->goToCell(r, 2);
            grid->setFocus();
            return;
        }
        items.append({grid->text(r, 1), *value});
    }

    try {
        addServiceItems(db, items);
    } catch (const SqlError &e) {
        showError(e.text());
        return;
    }
    info(this, QStringLiteral("增加服务项目/价格成功！"));
    grid->clearAfterSave();
    grid->setFocus();
    try {
        reopenServiceItemList();
    } catch (const SqlError &e) {
        showError(e.text());
    }
}

void Txiangmujiage::BitBtn3Click()
{
    if (!xiugaileixing || DBGridEh1->currentRow() < 0)
        return;
    const QString name = DBGridEh1->currentValue(QStringLiteral("服务项目")).toString();
    xiugaileixing->ComboBox2->setCurrentIndex(-1);
    xiugaileixing->ComboBox2->setEditText(name);
    xiugaileixing->EditedItemName = name;
    xiugaileixing->Edit1->setText(gridText(DBGridEh1->currentValue(QStringLiteral("价格"))));
    xiugaileixing->exec();
}

void Txiangmujiage::BitBtn4Click()
{
    if (loginform->CurrentOperatorNo() != QLatin1String("0001")) {
        error(this, QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！"));
        return;
    }
    if (DBGridEh1->currentRow() < 0)
        return;
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实删除该服务项目/价格？该操作不可恢复！请谨慎操作！")))
        return;
    try {
        run(DM1->db(), QStringLiteral("delete from 服务项目 where 服务项目 = ?"),
            {DBGridEh1->currentValue(QStringLiteral("服务项目"))});
        reopenServiceItemList();
    } catch (const SqlError &e) {
        showError(e.text());
    }
}
