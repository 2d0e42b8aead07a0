/*
 * Builds the raw-material consumption window: a date, an entry grid of lines, and a picker panel
 * that floats over the grid's right edge. Clicking a grid column opens the picker with materials
 * whose name contains that row's name cell. Typing in the filter box relists by that text, and
 * activating a picker row copies its name, unit and stock into the current grid row.
 * saveConsumption reads each filled row's quantity from column 4. Only when all of them read as
 * numbers does it hand the lines, date and operator number to saveRawConsumption. placeOverlays
 * keeps the picker and the wait notice on the grid at first show and on every resize.
 */
#include "stock/yuanliaozhichufrm.h"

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
#include <QHBoxLayout>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {
// The picker's model and listMaterials share this dataset, so reopening it changes what the picker
// shows.
auto rawPicker() { return DM1->dataset(Dataset::RawPicker); }
} // namespace

Tyuanliaozhichu::Tyuanliaozhichu(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yuanliaozhichu"));
    setWindowTitle(QStringLiteral("原料支出"));

    auto *dateLabel = new QLabel(QStringLiteral("支出日期"), this);
    consumptionDate = makeDateField(this, "DateTimePicker1", 120);
    dateLabel->setBuddy(consumptionDate);

    lines = new EntryGrid(entryGridLayout(EntryGridKind::Consumption), this);
    lines->setObjectName(QStringLiteral("AdvStringGrid1"));
    lines->setDatabase(DM1->db());
    lines->setMinimumSize(columnsWidth(lines) + 30, 420);

    picker = new QGroupBox(this);
    picker->setObjectName(QStringLiteral("GroupBox1"));
    picker->setAutoFillBackground(true);
    pickerList = new DataGrid(picker);
    pickerList->setObjectName(QStringLiteral("DBGridEh1"));
    // The picker's 数量 column is titled 库存数量. It is the stock on hand that takeMaterial copies into
    // column 3.
    pickerList->setColumns({{QStringLiteral("原料名称"), {}, 150}, {QStringLiteral("单位"), {}, 60},
                            {QStringLiteral("数量"), QStringLiteral("库存数量"), 70}});
    pickerList->setToolTip(QStringLiteral("请双击选中的配件！"));
    pickerList->setModel(rawPicker());
    auto *filterBox = new QGroupBox(QStringLiteral("快速筛选"), picker);
    filterBox->setObjectName(QStringLiteral("GroupBox2"));
    pickerFilter = new QLineEdit(filterBox);
    pickerFilter->setObjectName(QStringLiteral("Edit11"));
    auto *filterLabel = new QLabel(QStringLiteral("原料名称包含"), filterBox);
    filterLabel->setBuddy(pickerFilter);
    auto *filterLayout = new QHBoxLayout(filterBox);
    filterLayout->addWidget(filterLabel);
    filterLayout->addWidget(pickerFilter, 1);
    hidePickerButton = makeButton(picker, "Button1", QStringLiteral("隐藏"));
    auto *pickerLayout = new QVBoxLayout(picker);
    pickerLayout->addWidget(pickerList, 1);
    pickerLayout->addWidget(filterBox);
    auto *hideRow = new QHBoxLayout;
    hideRow->addStretch();
    hideRow->addWidget(hidePickerButton);
    pickerLayout->addLayout(hideRow);
    // The width is the three column widths, 150+60+70=280, plus 36. The height is replaced by the
    // grid's height in placeOverlays.
    picker->resize(150 + 60 + 70 + 36, 400);
    picker->hide();

    savingNotice = makeWaitNotice(this, NoticeSize::Plain);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 80);
    closeButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 80);

    auto *top = new QHBoxLayout;
    top->addWidget(dateLabel);
    top->addWidget(consumptionDate);
    top->addStretch();
    auto *buttons = centredButtonRow({saveButton, closeButton});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lines, 1);
    layout->addLayout(buttons);

    connect(lines, &EntryGrid::columnClicked, this, &Tyuanliaozhichu::openPicker);
    connect(pickerFilter, &QLineEdit::textChanged, this, &Tyuanliaozhichu::filterPicker);
    connect(pickerList, &DataGrid::rowActivated, this, &Tyuanliaozhichu::takeMaterial);
    connect(hidePickerButton, &QPushButton::clicked, picker, &QWidget::hide);
    connect(saveButton, &QPushButton::clicked, this, &Tyuanliaozhichu::saveConsumption);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    onFirstShow(this, [this] { prepare(); });
}

void Tyuanliaozhichu::prepare()
{
    centreOnDesktop(this);
    consumptionDate->setDate(today());
    lines->setUp();
    picker->hide();
    placeOverlays();
}

void Tyuanliaozhichu::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeOverlays();
}

void Tyuanliaozhichu::placeOverlays()
{
    const QRect g = lines->geometry();
    // Right-aligns the picker with the grid. For a grid spanning x 10..709 and a picker 316 wide,
    // left = 709 - 316 + 1 = 394, so the picker's right edge is also 709. It takes the grid's top
    // and full height.
    picker->setGeometry(g.right() - picker->width() + 1, g.top(), picker->width(), g.height());
    // Raising keeps the picker drawn above the grid it overlaps.
    picker->raise();
    centreWaitNotice(savingNotice, g);
}

void Tyuanliaozhichu::listMaterials(const QString &part)
{
    try {
        // The part is wrapped in % for a "contains" match and bound as an argument. An empty part
        // lists every material, in rowid order.
        openDataset(rawPicker(), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"),
                     .from = QStringLiteral("原料管理 where 原料名称 like ?"),
                     .args = {QStringLiteral("%") + part + QStringLiteral("%")},
                     .order = QStringLiteral("rowid")});
    } catch (const SqlError &e) {
        plainMessage(this, e.text(), MsgIcon::Error);
    }
}

void Tyuanliaozhichu::openPicker(int row)
{
    placeOverlays();
    picker->show();
    {
        // Without the blocker, clear() would emit textChanged and run filterPicker, listing all
        // materials once more just before the real list below.
        const QSignalBlocker block(pickerFilter);
        pickerFilter->clear();
    }
    // The filter box starts empty while the list is narrowed by the row's name cell. Typing then
    // relists by the filter text alone.
    listMaterials(lines->text(row, 1));
    pickerList->view()->setFocus();
}

void Tyuanliaozhichu::filterPicker()
{
    listMaterials(pickerFilter->text());
}

void Tyuanliaozhichu::takeMaterial(int modelRow)
{
    const int row = lines->currentDataRow();
    // A current data row of 0 or a negative model row returns with the grid unchanged and the
    // picker still open.
    if (row == 0 || modelRow < 0)
        return;
    lines->setText(row, 1, gridText(pickerList->value(modelRow, QStringLiteral("原料名称"))));
    lines->setText(row, 2, gridText(pickerList->value(modelRow, QStringLiteral("单位"))));
    // Column 3 receives the stock on hand. The amount taken is typed into column 4, which
    // saveConsumption reads.
    lines->setText(row, 3, gridText(pickerList->value(modelRow, QStringLiteral("数量"))));
    picker->hide();
    lines->setFocus();
}

void Tyuanliaozhichu::saveConsumption()
{
    if (!lines->saveTests())
        return;
    // Every quantity is read before anything is written.
    QList<RawConsumptionLine> consumption;
    for (int r : lines->filledRows()) {
        // Only column 4 is parsed. The stock shown in column 3 is not part of the saved line.
        const std::optional<double> quantity = readNumberCell(this, lines, r, 4);
        // One unreadable quantity stops the save before anything is written, and the grid keeps
        // its rows.
        if (!quantity)
            return;
        consumption << RawConsumptionLine{lines->text(r, 1), lines->text(r, 2), *quantity, lines->text(r, 5)};
    }

    showWaitNotice(savingNotice);
    try {
        saveRawConsumption(DM1->db(), consumption, dateText(consumptionDate->date()),
                           salon::currentOperatorNo());
    } catch (const SqlError &e) {
        // The notice is hidden on both paths. After a failure the lines stay so the save can be
        // retried.
        savingNotice->hide();
        plainMessage(this, e.text());
        return;
    }
    savingNotice->hide();
    info(this, QStringLiteral("原料支出成功！"));
    // Clearing happens only after a successful save.
    lines->clearAfterSave();
}
