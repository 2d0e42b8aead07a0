/*
 * Builds the raw-material purchase window: a purchase date, an entry grid of purchase lines, and
 * save and close buttons. Clicking a grid column calls fillLastPrice. It looks up 进价 for the
 * material named in column 1 with the unit in column 2, and writes the result into column 3.
 * savePurchase first runs the grid's own checks. It then reads every filled row's price (column 3)
 * and quantity (column 4) into a list. Only when all of them read as numbers does it pass the
 * list, the date and the current operator number to saveRawPurchase.
 */
#include "stock/yuanliaojinhuofrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/entrygrids.h"
#include "common/formparts.h"
#include "common/placement.h"
#include "common/sql.h"
#include "stock/rawmaterials.h"
#include "stock/stockentry.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace salon;

Tyuanliaojinhuo::Tyuanliaojinhuo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yuanliaojinhuo"));
    setWindowTitle(QStringLiteral("原料进货"));

    auto *dateBox = new QGroupBox(QStringLiteral("进货日期"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox1"));
    purchaseDate = makeDateField(dateBox, "DateTimePicker1", 120);
    auto *dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(purchaseDate);

    lines = new EntryGrid(entryGridLayout(EntryGridKind::Purchase), this);
    lines->setObjectName(QStringLiteral("AdvStringGrid1"));
    lines->setDatabase(DM1->db());
    lines->setMinimumSize(columnsWidth(lines) + 24, 420);

    savingNotice = makeWaitNotice(this, NoticeSize::Plain);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 80);
    closeButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);

    auto *top = new QHBoxLayout;
    top->addWidget(dateBox);
    top->addStretch();
    auto *buttons = centredButtonRow({saveButton, closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lines, 1);
    layout->addLayout(buttons);

    connect(lines, &EntryGrid::columnClicked, this, &Tyuanliaojinhuo::fillLastPrice);
    connect(saveButton, &QPushButton::clicked, this, &Tyuanliaojinhuo::savePurchase);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Date, grid set-up and focus are done in prepare, at the first show, not while the widgets
    // are still being built.
    onFirstShow(this, [this] { prepare(); });
}

void Tyuanliaojinhuo::prepare()
{
    centreOnDesktop(this);
    purchaseDate->setDate(today());
    lines->setUp();
    // The cursor starts on row 1, column 1, which holds the material name that fillLastPrice looks
    // up.
    lines->goToCell(1, 1);
    lines->setFocus();
}

void Tyuanliaojinhuo::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    const QRect g = lines->geometry();
    // The wait notice is re-centred over the grid's new geometry on every resize.
    centreWaitNotice(savingNotice, g);
}

void Tyuanliaojinhuo::fillLastPrice(int row)
{
    try {
        QSqlQuery q = run(DM1->db(), QStringLiteral("select 进价 from 原料管理 where 原料名称=? and 单位=?"),
                          {lines->text(row, 1), lines->text(row, 2)});
        // When no row matches the name and unit, the cell is emptied rather than left with an
        // older value. When several rows match, the first one returned is used.
        lines->setText(row, 3, q.next() ? gridText(q.value(0)) : QString());
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
    }
}

void Tyuanliaojinhuo::savePurchase()
{
    if (!lines->saveTests())
        return;
    // Every price and quantity is read before anything is written.
    QList<RawPurchaseLine> purchase;
    for (int r : lines->filledRows()) {
        // Name, unit and the column-5 text are taken as typed. Price and quantity start at 0 and
        // are filled from columns 3 and 4 by the loop below.
        RawPurchaseLine line{lines->text(r, 1), lines->text(r, 2), 0, 0, lines->text(r, 5)};
        for (const auto &[col, value] : {std::pair{3, &line.price}, std::pair{4, &line.quantity}}) {
            const std::optional<double> number = readNumberCell(this, lines, r, col);
            // One unreadable cell ends the save: nothing has been written yet, and the grid keeps
            // its rows.
            if (!number)
                return;
            *value = *number;
        }
        purchase << line;
    }

    showWaitNotice(savingNotice);
    try {
        saveRawPurchase(DM1->db(), purchase, dateText(purchaseDate->date()), salon::currentOperatorNo());
    } catch (const SqlError &e) {
        // The notice is hidden on both paths. After a failure the lines stay in the grid so the
        // save can be tried again.
        savingNotice->hide();
        plainMessage(this, e.text());
        return;
    }
    savingNotice->hide();
    info(this, QStringLiteral("原料进货成功！"));
    // The grid is cleared only after a successful save.
    lines->clearAfterSave();
}
