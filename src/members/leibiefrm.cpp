#include "members/leibiefrm.h"

#include "app/dm1frm.h"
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
auto *ADOQuery42() { return DM1->dataset(Dataset::MemberTypes); }
} // namespace

Tleibie::Tleibie(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("leibie"));
    setWindowTitle(QStringLiteral("会员类型设置"));
    auto *box = new QGroupBox(QStringLiteral("会员类型列表"), this);
    auto *boxLayout = new QVBoxLayout(box);
    DBGridEh1 = new DataGrid(box);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({{QStringLiteral("会员类型"), QString(), 195},
                           {QStringLiteral("服务折扣"), QString(), 85},
                           {QStringLiteral("商品折扣"), QString(), 65}});
    DBGridEh1->setModel(ADOQuery42());
    DBGridEh1->setMinimumSize(370, 260);
    boxLayout->addWidget(DBGridEh1);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("新增"));
    BitBtn2 = button("BitBtn2", QStringLiteral("修改"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除"));
    BitBtn4 = button("BitBtn4", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tleibie::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tleibie::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tleibie::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

    try {
        reopenList();
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
    }
}

void Tleibie::reopenList()
{
    openDataset(ADOQuery42(), DM1->db(), QStringLiteral("select rowid, * from 会员类型 order by rowid"));
}

void Tleibie::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
}

void Tleibie::BitBtn1Click()
{
    if (!xinleibie)
        return;
    xinleibie->exec();
}

void Tleibie::BitBtn2Click()
{
    if (!kaleibiexiugai)
        return;
    kaleibiexiugai->fill(gridText(DBGridEh1->currentValue(QStringLiteral("会员类型"))),
                         gridText(DBGridEh1->currentValue(QStringLiteral("服务折扣"))),
                         gridText(DBGridEh1->currentValue(QStringLiteral("商品折扣"))));
    kaleibiexiugai->exec();
}

void Tleibie::BitBtn3Click()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    if (!dialogs().question(this, QStringLiteral("删除提示"), QStringLiteral("确实删除当前会员类型？该操作不可恢复！")))
        return;
    try {
        deleteMemberType(DM1->db(), DBGridEh1->currentKey());
        reopenList();
    } catch (const SqlError &ex) {
        salon::error(this, ex.text(), QStringLiteral("错误"));
        return;
    }
    info(this, QStringLiteral("删除当前会员类型成功！"));
}
