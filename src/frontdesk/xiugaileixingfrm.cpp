/*
 * Edits one price-list item's name and price in a modal dialog. edit() preloads the fields,
 * remembers the original name in EditedItemName, and returns whether exec() was accepted. saveItem
 * validates the fields, then calls updateServiceItem with the old name, the new name and the
 * price, and accepts only on success. Enter moves focus from the name to the price and then to the
 * save button.
 */
#include "frontdesk/xiugaileixingfrm.h"

#include "data/dm1frm.h"
#include "common/dialogs.h"
#include "common/placement.h"
#include "common/dropdownbox.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "frontdesk/pricelist.h"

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

    editBox = new QGroupBox(QStringLiteral("修改服务项目/价格"), this);
    editBox->setObjectName(QStringLiteral("GroupBox1"));
    itemBox = new DropDownBox(editBox);
    itemBox->setObjectName(QStringLiteral("ComboBox2"));
    itemBox->setMinimumWidth(220);
    // The drop-down list is filled with the distinct stored names, in rowid order.
    itemBox->fill = [] {
        QStringList names;
        QSqlQuery q = run(DM1->db(), QStringLiteral("select distinct 服务项目 from 服务项目 order by rowid"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    priceEdit = new QLineEdit(editBox);
    priceEdit->setObjectName(QStringLiteral("Edit1"));
    // The validator accepts only digits, '-' and '.', in any order, so text like "1-.2" gets
    // through. Whether it is a number is decided later by parseNumber.
    priceEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-.0-9]*")), priceEdit));

    auto *grid = new QGridLayout(editBox);
    grid->addWidget(new QLabel(QStringLiteral("服务项目"), editBox), 0, 0);
    grid->addWidget(itemBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("价格"), editBox), 1, 0);
    grid->addWidget(priceEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), editBox), 1, 2);
    grid->setColumnStretch(1, 1);

    saveButton = new QPushButton(QStringLiteral("保存修改"), this);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    closeButton = new QPushButton(QStringLiteral("退出"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn2"));
    // Enter moves between the fields; it must never press a button by itself.
    for (QPushButton *b : {saveButton, closeButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(editBox);
    v->addLayout(buttons);

    connect(itemBox->lineEdit(), &QLineEdit::returnPressed, priceEdit, [this] { priceEdit->setFocus(); });
    connect(itemBox, &QComboBox::activated, priceEdit, [this] { priceEdit->setFocus(); });
    connect(priceEdit, &QLineEdit::returnPressed, saveButton, [this] { saveButton->setFocus(); });
    connect(saveButton, &QPushButton::clicked, this, &Txiugaileixing::saveItem);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool Txiugaileixing::edit(const QString &name, const QString &price)
{
    // Clearing the selection first keeps a list entry from replacing the name that is set next.
    itemBox->setCurrentIndex(-1);
    itemBox->setEditText(name);
    // The original name is kept so the update can find the stored row even when the name is
    // changed.
    EditedItemName = name;
    priceEdit->setText(price);
    return exec() == QDialog::Accepted;
}

void Txiugaileixing::showEvent(QShowEvent *e)
{
    // The dialog is centred before the base showEvent, so it appears already in place.
    salon::centreOnDesktop(this);
    QDialog::showEvent(e);
    itemBox->setFocus();
}

void Txiugaileixing::saveItem()
{
    // For an editable box, currentText is whatever text has been typed.
    const QString name = itemBox->currentText();
    const QString priceText = priceEdit->text();
    if (name.isEmpty()) {
        error(this, QStringLiteral("服务项目不能为空！"));
        itemBox->setFocus();
        return;
    }
    if (priceText.isEmpty()) {
        error(this, QStringLiteral("价格不能为空！"));
        priceEdit->setFocus();
        return;
    }
    // An empty price was refused above, so a failure here means the text is not a number.
    const std::optional<double> price = parseNumber(priceText);
    if (!price) {
        error(this, notANumberMessage(priceText));
        priceEdit->setFocus();
        return;
    }
    try {
        updateServiceItem(DM1->db(), EditedItemName, name, *price);
    } catch (const PriceListRefused &e) {
        error(this, e.text());
        // Only a name clash clears the name field for retyping; other refusals leave both fields
        // as they are.
        if (e.text() == kServiceItemExists) {
            itemBox->setEditText(QString());
            itemBox->setFocus();
        }
        return;
    } catch (const SqlError &e) {
        plainMessage(this, e.text());
        return;
    }
    info(this, QStringLiteral("服务项目/价格成功！"));
    // The opener refreshes its list on the accepted result.
    accept();
}
