/*
 * A dialog that corrects the purchase price, sale price and quantity of one 商品管理 stock row.
 * editRow fills the three fields and remembers the rowid. saveRow checks the fields and passes
 * their numbers to correctStockRow. Enter walks through the fields in order and presses save from
 * the last one, and each showing centres the dialog and starts on the purchase price.
 */
#include "stock/xiugaikucunfrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "stock/goods.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

Txiugaikucun *xiugaikucun = nullptr;

using namespace salon;

Txiugaikucun::Txiugaikucun(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xiugaikucun"));
    setWindowTitle(QStringLiteral("修改库存商品信息"));
    setModal(true);

    // Only backspace, "-", "." and digits can be typed.
    static const QRegularExpression typed(QStringLiteral("[-.0-9]*"));
    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setValidator(new QRegularExpressionValidator(typed, e));
        e->setMinimumWidth(150);
        e->installEventFilter(this);
        return e;
    };
    costEdit = field("Edit1");
    priceEdit = field("Edit2");
    quantityEdit = field("Edit3");

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("进价"), this), 0, 0);
    grid->addWidget(costEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("售价"), this), 1, 0);
    grid->addWidget(priceEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("数量"), this), 2, 0);
    grid->addWidget(quantityEdit, 2, 1);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 80);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);
    auto *buttons = centredButtonRow({saveButton, exitButton});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, &Txiugaikucun::saveRow);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaikucun::editRow(qint64 rowid, const QString &cost, const QString &price, const QString &quantity)
{
    // The rowid is kept for saveRow, which writes whatever the fields hold at that time to this
    // row.
    m_rowid = rowid;
    costEdit->setText(cost);
    priceEdit->setText(price);
    quantityEdit->setText(quantity);
}

void Txiugaikucun::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centreOnDesktop(this);
    // Every showing starts again on the first field.
    costEdit->setFocus();
}

bool Txiugaikucun::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == costEdit)
                priceEdit->setFocus();
            else if (o == priceEdit)
                quantityEdit->setFocus();
            else if (o == quantityEdit)
                saveButton->click();
            // Enter is consumed in each of the three fields, so it never reaches the dialog's own
            // Enter handling, which could press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Txiugaikucun::saveRow()
{
    struct Field {
        QLineEdit *edit;
        QString emptyMessage;
    };
    const Field fields[] = {{costEdit, QStringLiteral("必须输入进价，没有请写0!")},
                            {priceEdit, QStringLiteral("必须输入售价，没有请写0!")},
                            {quantityEdit, QStringLiteral("必须输入数量!")}};
    // All empty fields are reported before any number is parsed. For example, with 进价 set to abc
    // and 数量 empty, the first message asks for 数量.
    for (const Field &f : fields) {
        if (f.edit->text().trimmed().isEmpty()) {
            error(this, f.emptyMessage);
            f.edit->setFocus();
            return;
        }
    }
    // values keeps the order of fields (cost, price, quantity), which is the order correctStockRow
    // takes.
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const QString text = fields[i].edit->text().trimmed();
        const std::optional<double> v = parseNumber(text);
        if (!v) {
            error(this, notANumberMessage(text));
            fields[i].edit->setFocus();
            return;
        }
        values[i] = *v;
    }
    try {
        correctStockRow(DM1->db(), m_rowid, values[0], values[1], values[2]);
    } catch (const SqlError &ex) {
        // On failure the dialog stays open with the typed values, ready for another try.
        error(this, ex.text());
        return;
    }
    info(this, QStringLiteral("库存商品信息修改成功！请返回“商品库存查询”里点“数据刷新”刷新合计金额！"));
    // The dialog closes with an accepted result only after a successful write.
    accept();
}
