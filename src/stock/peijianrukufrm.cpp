/*
 * Builds the goods stock-in dialog: an entry grid of delivery lines, a date, and save and exit
 * buttons. Clicking a column of a line fills that line's name, unit and prices from the first 商品管理
 * row with its typed barcode. Saving checks the grid, converts every line's numbers, then writes
 * the whole delivery through takeIntoStock under a wait notice. The grid is cleared only when the
 * write succeeds.
 */
#include "stock/peijianrukufrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/entrygrids.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/sql.h"
#include "stock/goods.h"
#include "stock/stockentry.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace salon;

Tpeijianruku::Tpeijianruku(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("peijianruku"));
    setWindowTitle(QStringLiteral("商品入库"));

    auto *dateBox = new QGroupBox(QStringLiteral("入库日期"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox1"));
    stockInDate = makeDateField(dateBox, "DateTimePicker1", 130);
    auto *dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(stockInDate);
    dateLayout->addStretch();

    lines = new EntryGrid(entryGridLayout(EntryGridKind::StockIn), this);
    lines->setObjectName(QStringLiteral("AdvStringGrid1"));
    lines->setDatabase(DM1->db());
    lines->setMinimumSize(columnsWidth(lines) + 24, 420);

    waitNotice = makeWaitNotice(this, NoticeSize::Large);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(dateBox);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lines, 1);
    layout->addLayout(buttons);

    connect(lines, &EntryGrid::columnClicked, this, &Tpeijianruku::fillLineFromBarcode);
    connect(saveButton, &QPushButton::clicked, this, &Tpeijianruku::saveDelivery);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    onFirstShow(this, [this] {
        prepare();
        centreOnDesktop(this);
    });
}

// The wait notice is centred over the grid again after the base class has handled the resize.
void Tpeijianruku::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeNotice();
}

void Tpeijianruku::placeNotice()
{
    const QRect g = lines->geometry();
    centreWaitNotice(waitNotice, g);
}

void Tpeijianruku::prepare()
{
    stockInDate->setDate(today());
    lines->setUp();
    // The cursor starts in the first data row's column 1, the barcode column that
    // fillLineFromBarcode and saveDelivery read.
    lines->goToCell(1, 1);
    lines->setFocus();
}

void Tpeijianruku::fillLineFromBarcode(int row)
{
    // Four empty texts by default, so a barcode with no stock row clears the name, unit and both
    // prices.
    QStringList values(4);
    try {
        QSqlQuery q = run(DM1->db(),
                          QStringLiteral("select 商品名称,单位,进价,售价 from 商品管理 where 条形码=? order by rowid limit 1"),
                          {lines->text(row, 1)});
        if (q.next()) {
            values = {q.value(0).toString(), q.value(1).toString(), formatNumber(q.value(2).toDouble()),
                      formatNumber(q.value(3).toDouble())};
            for (int i : {2, 3})
                if (q.value(i).isNull())
                    values[i] = QString();
        }
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    // Columns 2 to 5 receive the name, unit, 进价 and 售价, the same columns saveDelivery reads back.
    for (int i = 0; i < 4; ++i)
        lines->setText(row, 2 + i, values[i]);
}

void Tpeijianruku::saveDelivery()
{
    if (!lines->saveTests())
        return;

    // Every number is converted before anything is written, so a bad one loses nothing.
    QList<StockInLine> delivery;
    for (int r = 1; r <= lines->dataRowCount(); ++r) {
        // Lines lacking a barcode (column 1) or a name (column 2) are skipped, not refused.
        if (!lines->filled(r, 1) || !lines->filled(r, 2))
            continue;
        double numbers[3];
        for (int c = 4; c <= 6; ++c) {
            // Columns 4, 5 and 6 give cost, price and quantity; readNumberCell reports a bad cell
            // itself, and returning leaves the whole delivery unwritten.
            const std::optional<double> v = readNumberCell(this, lines, r, c);
            if (!v)
                return;
            numbers[c - 4] = *v;
        }
        delivery.append({lines->text(r, 1), lines->text(r, 2), lines->text(r, 3), numbers[0], numbers[1], numbers[2],
                         lines->text(r, 7)});
    }

    // The notice is placed over the grid's current geometry before it is shown.
    placeNotice();
    showWaitNotice(waitNotice);
    try {
        takeIntoStock(DM1->db(), delivery, dateText(stockInDate->date()), currentOperatorNo());
    } catch (const SqlError &ex) {
        // The notice is hidden on both paths before the message appears.
        waitNotice->hide();
        plainMessage(this, ex.text());
        return;
    }
    waitNotice->hide();
    info(this, QStringLiteral("商品入库成功！"));
    // The grid is cleared only after success; a failed save keeps every typed line for another
    // try.
    lines->clearAfterSave();
}
