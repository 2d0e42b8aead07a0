/*
 * Shows every member type in a modal list and runs the add, change and delete actions on it.
 * listTypes reopens DM1's MemberTypes dataset, which the grid displays, and runs at construction
 * and after each action. Adding and changing run the global Txinleibie and Tkaleibiexiugai dialogs
 * with exec. Deleting asks first and then removes the row identified by the grid's current key.
 */
#include "members/leibiefrm.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/sql.h"
#include "members/kaleibiexiugaifrm.h"
#include "members/membertypes.h"
#include "members/xinleibiefrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {
// Every caller goes through DM1 here, so the grid and listTypes work on the same dataset object.
auto *memberTypeList() { return DM1->dataset(Dataset::MemberTypes); }
} // namespace

Tleibie::Tleibie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("leibie"));
    setWindowTitle(QStringLiteral("会员类型设置"));
    auto *box = new QGroupBox(QStringLiteral("会员类型列表"), this);
    auto *boxLayout = new QVBoxLayout(box);
    typeGrid = new DataGrid(box);
    typeGrid->setObjectName(QStringLiteral("DBGridEh1"));
    typeGrid->setColumns({{QStringLiteral("会员类型"), QString(), 195},
                           {QStringLiteral("服务折扣"), QString(), 85},
                           {QStringLiteral("商品折扣"), QString(), 65}});
    typeGrid->setModel(memberTypeList());
    typeGrid->setMinimumSize(370, 260);
    boxLayout->addWidget(typeGrid);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, focusing a button does not make it the one that Enter presses.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };
    addButton = button("BitBtn1", QStringLiteral("新增"));
    editButton = button("BitBtn2", QStringLiteral("修改"));
    deleteButton = button("BitBtn3", QStringLiteral("删除"));
    closeButton = button("BitBtn4", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {addButton, editButton, deleteButton, closeButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &Tleibie::addMemberType);
    connect(editButton, &QPushButton::clicked, this, &Tleibie::editMemberType);
    connect(deleteButton, &QPushButton::clicked, this, &Tleibie::deleteChosenType);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The list is read at construction and then after each action, not on each show.
    listTypes();
}

void Tleibie::listTypes()
{
    try {
        openDataset(memberTypeList(), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("会员类型"), .order = QStringLiteral("rowid")});
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
    }
}

void Tleibie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
}

void Tleibie::addMemberType()
{
    // Nothing happens when the global dialog has not been created.
    if (!xinleibie)
        return;
    // The dialog stays open for several types: the list follows each one saved.
    const QMetaObject::Connection follow =
        connect(xinleibie, &Txinleibie::memberTypeAdded, this, &Tleibie::listTypes);
    xinleibie->exec();
    disconnect(follow);
}

void Tleibie::editMemberType()
{
    if (!kaleibiexiugai)
        return;
    // The grid's current row supplies the name and both discounts, and gridText turns each cell
    // value into text for the dialog's fields.
    kaleibiexiugai->fill(gridText(typeGrid->currentValue(QStringLiteral("会员类型"))),
                         gridText(typeGrid->currentValue(QStringLiteral("服务折扣"))),
                         gridText(typeGrid->currentValue(QStringLiteral("商品折扣"))));
    // Also when the dialog found the type gone: the list shows what is left.
    kaleibiexiugai->exec();
    listTypes();
}

void Tleibie::deleteChosenType()
{
    // A negative row means no type is selected, so no question is asked.
    if (typeGrid->currentRow() < 0)
        return;
    if (!dialogs().question(this, QStringLiteral("删除提示"), QStringLiteral("确实删除当前会员类型？该操作不可恢复！")))
        return;
    bool deleted = false;
    try {
        // The key is read after the question, so the row removed is the one that was current when
        // the answer was given.
        deleted = deleteMemberType(DM1->db(), typeGrid->currentKey());
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
        return;
    }
    // The list is reread before any message, whether the row was deleted or was already gone.
    listTypes();
    if (!deleted) {
        error(this, QStringLiteral("该会员类型已经不存在！"));
        return;
    }
    info(this, QStringLiteral("删除当前会员类型成功！"));
}
