#include "frontdesk/xiugaileixingfrm.h"

#include "app/dm1frm.h"
#include "common/dialogs.h"
#include "common/placement.h"
#include "common/dropdownbox.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "frontdesk/xiangmujiagefrm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace salon;

Txiugaileixing *xiugaileixing = nullptr;

Txiugaileixing::Txiugaileixing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaileixing"));
    setWindowTitle(QStringLiteral("修改服务项目/价格"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    GroupBox1 = new QGroupBox(QStringLiteral("修改服务项目/价格"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComboBox2 = new DropDownBox(GroupBox1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(220);
    ComboBox2->fill = [] {
        QStringList names;
        QSqlQuery q = run(DM1->db(), QStringLiteral("select distinct 服务项目 from 服务项目 order by rowid"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), Edit1));

    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("服务项目"), GroupBox1), 0, 0);
    grid->addWidget(ComboBox2, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("价格"), GroupBox1), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), GroupBox1), 1, 2);
    grid->setColumnStretch(1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("保存修改"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter moves between the fields; it must never press a button by itself.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(buttons);

    connect(ComboBox2->lineEdit(), &QLineEdit::returnPressed, Edit1, [this] { Edit1->setFocus(); });
    connect(ComboBox2, &QComboBox::activated, Edit1, [this] { Edit1->setFocus(); });
    connect(Edit1, &QLineEdit::returnPressed, BitBtn1, [this] { BitBtn1->setFocus(); });
    connect(BitBtn1, &QPushButton::clicked, this, &Txiugaileixing::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaileixing::showEvent(QShowEvent *e)
{
    salon::centreOnDesktop(this);
    QDialog::showEvent(e);
    ComboBox2->setFocus();
}

void Txiugaileixing::BitBtn1Click()
{
    const QString name = ComboBox2->currentText();
    const QString priceText = Edit1->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("服务项目不能为空！"));
        ComboBox2->setFocus();
        return;
    }
    if (priceText.isEmpty()) {
        error(this, QStringLiteral("价格不能为空！"));
        Edit1->setFocus();
        return;
    }
    const std::optional<double> price = parseNumber(priceText);
    if (!price) {
        error(this, notANumberMessage(priceText));
        Edit1->setFocus();
        return;
    }
    try {
        if (serviceItemExists(DM1->db(), name) && name != EditedItemName) {
            error(this, QStringLiteral("该服务项目已经存在！"));
            ComboBox2->setEditText(QString());
            ComboBox2->setFocus();
            return;
        }
        updateServiceItem(DM1->db(), EditedItemName, name, *price);
    } catch (const SqlError &e) {
        dialogs().message(this, QApplication::applicationDisplayName(), e.text(), MsgIcon::None);
        return;
    }
    info(this, QStringLiteral("服务项目/价格成功！"));
    try {
        reopenServiceItemList();
    } catch (const SqlError &e) {
        dialogs().message(this, QApplication::applicationDisplayName(), e.text(), MsgIcon::None);
    }
    accept();
}
