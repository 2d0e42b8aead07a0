/*
 * The goods sale window: choose member or walk-in customer, confirm the member by card and
 * password, enter lines, apply a discount and save. On first show, prepare() fetches the next sale
 * number and resets the form. A line is filled either by Enter on its barcode or by
 * double-clicking in the picker overlay. Leaving a cell runs workOutAmounts, which updates the
 * line amount and the total, then calls applyDiscount for the amount to pay. saveSale checks the
 * card again, converts every number, calls sellGoods, then offers a receipt and clears the form.
 * State kept between calls: m_saleNo, m_pickerRow (the row the picker fills) and m_shownAtSave
 * (read later by receiptFor).
 */
#include "stock/peijianxiaoshoufrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/discount.h"
#include "common/entrygrids.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/placement.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "members/cards.h"
#include "reports/peijianxiaoshoureceipt.h"
#include "stock/goods.h"
#include "stock/stockentry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace salon;

namespace {

// These messages are shared by the card check, the member lookup and the save.
const QString kLostCard = QStringLiteral("此卡号已经挂失，不能使用!");
const QString kWrongCard = QStringLiteral("卡号不正确！");
const QString kWrongPassword = QStringLiteral("密码不正确！");

// A null value gives empty text, so a missing price or stock leaves the cell blank instead of
// showing 0.
QString numberText(const QVariant &v) { return v.isNull() ? QString() : formatNumber(v.toDouble()); }

// Grid columns.
enum { Barcode = 1, Name, Unit, OnHand, Price, Quantity, Amount, Salesperson };

} // namespace

Tpeijianxiaoshou::Tpeijianxiaoshou(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("peijianxiaoshou"));
    setWindowTitle(QStringLiteral("商品销售"));

    // Built top to bottom: the order of making is also the order of the Tab key.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildCustomerRow());
    layout->addLayout(buildNameRow());
    layout->addWidget(buildLineEntry(), 1);
    layout->addLayout(buildPaymentRow());

    connectHandlers();
    // Database work is deferred until the window is first shown.
    onFirstShow(this, [this] {
        prepare();
        centreOnDesktop(this);
    });
}

QLayout *Tpeijianxiaoshou::buildCustomerRow()
{
    customerType = new QGroupBox(QStringLiteral("顾客类型"), this);
    customerType->setObjectName(QStringLiteral("RzRadioGroup1"));
    memberChoice = new QRadioButton(QStringLiteral("会员"), customerType);
    walkInChoice = new QRadioButton(QStringLiteral("散客"), customerType);
    auto *choices = new QButtonGroup(customerType);
    choices->addButton(memberChoice, 0);
    choices->addButton(walkInChoice, 1);
    auto *typeLayout = new QVBoxLayout(customerType);
    typeLayout->addWidget(memberChoice);
    typeLayout->addWidget(walkInChoice);

    // Builds memberBox here because the row below adds it to the layout.
    buildMemberBox();

    auto *dateBox = new QGroupBox(QStringLiteral("销售日期"), this);
    dateBox->setObjectName(QStringLiteral("GroupBox3"));
    saleDate = makeDateField(dateBox, "DateTimePicker1", 120);
    auto *dateLayout = new QVBoxLayout(dateBox);
    dateLayout->addWidget(saleDate);
    dateLayout->addStretch();

    auto *row = new QHBoxLayout;
    row->addWidget(customerType);
    row->addWidget(memberBox, 1);
    row->addWidget(dateBox);
    return row;
}

void Tpeijianxiaoshou::buildMemberBox()
{
    memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    memberBox->setObjectName(QStringLiteral("GroupBox2"));
    cardEdit = makeLineEdit(memberBox, "Edit3", 130);
    passwordEdit = makeLineEdit(memberBox, "Edit7", 110);
    passwordEdit->setEchoMode(QLineEdit::Password);
    balanceEdit = makeLineEdit(memberBox, "Edit5", 90, true);
    memberTypeEdit = makeLineEdit(memberBox, "Edit10", 130);
    addressEdit = makeLineEdit(memberBox, "Edit9", 110);
    auto *grid = new QGridLayout(memberBox);
    grid->addWidget(new QLabel(QStringLiteral("卡号"), memberBox), 0, 0);
    grid->addWidget(cardEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码"), memberBox), 0, 2);
    grid->addWidget(passwordEdit, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("卡内金额"), memberBox), 0, 4);
    grid->addWidget(balanceEdit, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("会员类型"), memberBox), 1, 0);
    grid->addWidget(memberTypeEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("地址"), memberBox), 1, 2);
    grid->addWidget(addressEdit, 1, 3, 1, 3);
    // Enter in the password field runs lookUpMember.
    auto *hint = new QLabel(QStringLiteral("输入密码后按小键盘的“确认”键或者回车！"), memberBox);
    hint->setStyleSheet(QStringLiteral("color: blue;"));
    grid->addWidget(hint, 2, 0, 1, 6);
}

QLayout *Tpeijianxiaoshou::buildNameRow()
{
    nameEdit = makeLineEdit(this, "Edit4", 130);
    phoneEdit = makeLineEdit(this, "Edit6", 130);
    auto *saleNoCaption = new QLabel(QStringLiteral("单号："), this);
    saleNoLabel = new QLabel(this);
    saleNoLabel->setObjectName(QStringLiteral("Label16"));
    saleNoLabel->setMinimumWidth(110);
    for (QLabel *l : {saleNoCaption, saleNoLabel})
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 12pt;"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("顾客姓名"), this));
    row->addWidget(nameEdit);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("电话"), this));
    row->addWidget(phoneEdit);
    row->addStretch();
    row->addWidget(saleNoCaption);
    row->addWidget(saleNoLabel);
    return row;
}

QWidget *Tpeijianxiaoshou::buildLineEntry()
{
    m_gridArea = new QWidget(this);
    // The entry grid's columns follow the goods sale layout; the enum above gives their indexes,
    // and row 0 is not a data row.
    lines = new EntryGrid(entryGridLayout(EntryGridKind::GoodsSale), m_gridArea);
    lines->setObjectName(QStringLiteral("AdvStringGrid1"));
    lines->setDatabase(DM1->db());
    // Width: all columns plus a 24-pixel margin.
    lines->setMinimumSize(columnsWidth(lines) + 24, 330);
    auto *gridLayout = new QVBoxLayout(m_gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(lines);

    // The picker and the wait notice are children of m_gridArea but not of its layout, so they
    // float over the grid; placeOverlays positions them.
    buildPicker();
    waitNotice = makeWaitNotice(m_gridArea, NoticeSize::Large);
    return m_gridArea;
}

void Tpeijianxiaoshou::buildPicker()
{
    picker = new QGroupBox(m_gridArea);
    picker->setObjectName(QStringLiteral("GroupBox1"));
    picker->setAutoFillBackground(true);
    pickerGrid = new DataGrid(picker);
    pickerGrid->setObjectName(QStringLiteral("DBGridEh1"));
    pickerGrid->setColumns({{QStringLiteral("商品名称"), QString(), 150},
                            {QStringLiteral("单位"), QString(), 60},
                            {QStringLiteral("数量"), QStringLiteral("库存数量"), 70}});
    pickerGrid->setToolTip(QStringLiteral("请双击选中的配件！"));
    pickerGrid->setModel(DM1->dataset(Dataset::GoodsPicker));
    auto *filterBox = new QGroupBox(QStringLiteral("快速筛选"), picker);
    filterBox->setObjectName(QStringLiteral("GroupBox4"));
    pickerFilter = makeLineEdit(filterBox, "Edit11", 120);
    hidePickerButton = makeButton(picker, "Button1", QStringLiteral("隐藏"));
    auto *filterLayout = new QHBoxLayout(filterBox);
    filterLayout->addWidget(new QLabel(QStringLiteral("商品名称包含"), filterBox));
    filterLayout->addWidget(pickerFilter, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(filterBox, 1);
    bottom->addWidget(hidePickerButton, 0, Qt::AlignBottom);
    auto *pickerLayout = new QVBoxLayout(picker);
    pickerLayout->addWidget(pickerGrid, 1);
    pickerLayout->addLayout(bottom);
    // Fixed size; the picker stays hidden until a column click opens it.
    picker->resize(330, 310);
    picker->hide();
}

QLayout *Tpeijianxiaoshou::buildPaymentRow()
{
    totalEdit = makeLineEdit(this, "Edit1", 100, true);
    discountBox = new QComboBox(this);
    discountBox->setObjectName(QStringLiteral("ComboBox2"));
    discountBox->setEditable(true);
    // A typed discount is not added to the list, but it still counts as currentText.
    discountBox->setInsertPolicy(QComboBox::NoInsert);
    discountBox->setMinimumWidth(80);
    payEdit = makeLineEdit(this, "Edit8", 100);
    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 90);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 90);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("合计金额"), this));
    row->addWidget(totalEdit);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("折扣"), this));
    row->addWidget(discountBox);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("折后金额"), this));
    row->addWidget(payEdit);
    row->addStretch();
    row->addWidget(saveButton);
    row->addWidget(exitButton);
    return row;
}

void Tpeijianxiaoshou::connectHandlers()
{
    connect(memberChoice, &QRadioButton::clicked, this, &Tpeijianxiaoshou::chooseCustomerType);
    connect(walkInChoice, &QRadioButton::clicked, this, &Tpeijianxiaoshou::chooseCustomerType);
    // Enter on the card only checks for a lost card; the full check runs on Enter in the password
    // field.
    connect(cardEdit, &QLineEdit::returnPressed, this, &Tpeijianxiaoshou::checkCardNotLost);
    connect(passwordEdit, &QLineEdit::returnPressed, this, &Tpeijianxiaoshou::lookUpMember);
    connect(nameEdit, &QLineEdit::returnPressed, phoneEdit, [this] { phoneEdit->setFocus(); });
    connect(phoneEdit, &QLineEdit::returnPressed, saveButton, [this] { saveButton->setFocus(); });
    // Enter looks up the barcode only in the barcode column.
    connect(lines, &EntryGrid::enterPressed, this, [this](int row, int col) {
        if (col == Barcode)
            lookUpBarcode(row);
    });
    connect(lines, &EntryGrid::columnClicked, this, &Tpeijianxiaoshou::openPicker);
    // The grid receives workOutAmounts' result, which is false when a price, quantity or amount
    // cannot be read as a number.
    lines->beforeLeaveCell = [this](int row, int) { return workOutAmounts(row); };
    connect(pickerFilter, &QLineEdit::textChanged, this, &Tpeijianxiaoshou::filterPicker);
    connect(pickerGrid, &DataGrid::rowActivated, this, &Tpeijianxiaoshou::takePickedGoods);
    connect(hidePickerButton, &QPushButton::clicked, picker, &QWidget::hide);
    // Every change to the discount text recalculates the amount to pay.
    connect(discountBox, &QComboBox::currentTextChanged, this, &Tpeijianxiaoshou::applyDiscount);
    connect(saveButton, &QPushButton::clicked, this, &Tpeijianxiaoshou::saveSale);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Tpeijianxiaoshou::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeOverlays();
}

void Tpeijianxiaoshou::placeOverlays()
{
    // The picker opens under the name column, the notice in the middle of the grid.
    const int left = lines->entryLayout().columns[0].width + lines->entryLayout().columns[1].width;
    // The left edge is clamped so the picker stays inside the area and never goes below 0. For
    // example, left 150, area 400 and picker 330 give min(150, 70) = 70.
    picker->move(qMin(left, qMax(0, m_gridArea->width() - picker->width())), 22);
    // Centred in the grid area.
    waitNotice->move((m_gridArea->width() - waitNotice->width()) / 2, (m_gridArea->height() - waitNotice->height()) / 2);
}

void Tpeijianxiaoshou::prepare()
{
    showNextSaleNo();
    saleDate->setDate(today());
    for (QLineEdit *e : {cardEdit, nameEdit, balanceEdit, phoneEdit, passwordEdit, addressEdit, memberTypeEdit})
        e->clear();
    memberChoice->setChecked(true);
    memberBox->setEnabled(true);
    lines->setUp();
    totalEdit->clear();
    payEdit->clear();
    picker->hide();
    {
        // Blocked so that rebuilding the list does not run applyDiscount part way through.
        const QSignalBlocker block(discountBox);
        discountBox->clear();
        discountBox->addItems(discountItems());
        discountBox->setCurrentIndex(0);
    }
    // Only an administrator may change the sale date.
    saleDate->setEnabled(isAdministrator());
    cardEdit->setFocus();
}

void Tpeijianxiaoshou::showNextSaleNo()
{
    try {
        m_saleNo = nextSaleNumber(DM1->db());
    } catch (const SqlError &ex) {
        // On failure the number and its label are emptied, so no stale number stays visible.
        m_saleNo.clear();
        saleNoLabel->clear();
        error(this, ex.text());
        return;
    }
    saleNoLabel->setText(m_saleNo);
}

void Tpeijianxiaoshou::resetDiscount()
{
    // Set back without working out the amount to pay again, which waits for the next change.
    const QSignalBlocker block(discountBox);
    discountBox->setCurrentIndex(0);
    // The discount goes back to the first entry with edit text "10"; the amount to pay is not
    // recalculated here.
    discountBox->setEditText(QStringLiteral("10"));
}

void Tpeijianxiaoshou::chooseCustomerType()
{
    if (isMemberSale()) {
        memberBox->setEnabled(true);
        cardEdit->setFocus();
        resetDiscount();
        return;
    }
    // For a walk-in customer, all member fields and the name and phone fields are cleared, and the
    // member box is disabled after the focus moves.
    for (QLineEdit *e : {cardEdit, passwordEdit, balanceEdit, memberTypeEdit, addressEdit, nameEdit, phoneEdit})
        e->clear();
    nameEdit->setFocus();
    resetDiscount();
    memberBox->setEnabled(false);
}

void Tpeijianxiaoshou::checkCardNotLost()
{
    try {
        // A lost card clears the field and keeps the focus there; otherwise the focus moves to the
        // password field.
        if (isLostCard(DM1->db(), cardText(cardEdit->text()))) {
            error(this, kLostCard);
            cardEdit->clear();
            return;
        }
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    passwordEdit->setFocus();
}

std::optional<SaleMember> Tpeijianxiaoshou::confirmMember(const QString &card)
{
    SaleMember m;
    // Only the Confirmed outcome goes on to fill the fields; each failure shows its message and
    // moves the focus to the field to correct.
    switch (confirmSaleCard(DM1->db(), card, passwordEdit->text(), &m)) {
    case SaleCard::Unknown:
        error(this, kWrongCard);
        cardEdit->setFocus();
        return std::nullopt;
    case SaleCard::WrongPassword:
        error(this, kWrongPassword);
        passwordEdit->setFocus();
        return std::nullopt;
    case SaleCard::Lost:
        error(this, kLostCard);
        cardEdit->clear();
        cardEdit->setFocus();
        return std::nullopt;
    case SaleCard::Confirmed:
        break;
    }
    // Only name, phone and balance are filled here. Address and member type are filled by
    // lookUpMember alone, so the recheck in saveSale leaves them as they are.
    showText(nameEdit, m.name);
    showText(phoneEdit, m.phone);
    showText(balanceEdit, numberText(m.balance));
    return m;
}

void Tpeijianxiaoshou::lookUpMember()
{
    std::optional<SaleMember> m;
    try {
        // confirmMember's database calls can throw, so the whole lookup is inside the try block.
        m = confirmMember(cardText(cardEdit->text()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    if (!m)
        return;
    saveButton->setFocus();
    showText(addressEdit, m->address);
    showText(memberTypeEdit, m->type);
    {
        // The member's goods discount is set with signals blocked; applyDiscount then runs exactly
        // once.
        const QSignalBlocker block(discountBox);
        discountBox->setEditText(numberText(m->goodsDiscount));
    }
    applyDiscount();
}

void Tpeijianxiaoshou::lookUpBarcode(int row)
{
    // Four empty strings, so an unknown barcode empties the name, unit, stock and price cells. If
    // several goods share the barcode, the one with the lowest rowid wins.
    QStringList values(4);
    try {
        QSqlQuery q = run(DM1->db(),
                          QStringLiteral("select 商品名称,单位,数量,售价 from 商品管理 where 条形码=? order by rowid limit 1"),
                          {lines->text(row, Barcode)});
        if (q.next())
            values = {q.value(0).toString(), q.value(1).toString(), numberText(q.value(2)), numberText(q.value(3))};
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    // Name + i walks Name, Unit, OnHand and Price in query order, so the stock 数量 goes into
    // OnHand.
    for (int i = 0; i < 4; ++i)
        lines->setText(row, Name + i, values[i]);
    lines->setText(row, Salesperson, currentOperatorNo());
    // After the lookup the cursor moves to the quantity cell.
    lines->goToCell(row, Quantity);
}

void Tpeijianxiaoshou::openPicker(int row)
{
    // Remembers the row that takePickedGoods will fill.
    m_pickerRow = row;
    placeOverlays();
    picker->show();
    picker->raise();
    {
        // Clearing the filter is blocked so filterPicker does not run; the list then starts from
        // the line's current name.
        const QSignalBlocker block(pickerFilter);
        pickerFilter->clear();
    }
    listPickerGoods(lines->text(row, Name));
}

void Tpeijianxiaoshou::filterPicker()
{
    listPickerGoods(pickerFilter->text());
}

void Tpeijianxiaoshou::listPickerGoods(const QString &part)
{
    try {
        openDataset(DM1->dataset(Dataset::GoodsPicker), DM1->db(),
                    {.columns = QStringLiteral("rowid, *"),
                     .from = QStringLiteral("商品管理 where 商品名称 like ? escape '\\'"),
                     .args = {likeContaining(part)},
                     .order = QStringLiteral("rowid")});
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
    }
}

void Tpeijianxiaoshou::takePickedGoods()
{
    // Only data rows are filled; they start at 1, as in the loop in workOutAmounts.
    if (pickerGrid->currentRow() < 0 || m_pickerRow < 1)
        return;
    const int row = m_pickerRow;
    lines->setText(row, Barcode, pickerGrid->currentValue(QStringLiteral("条形码")).toString());
    lines->setText(row, Name, pickerGrid->currentValue(QStringLiteral("商品名称")).toString());
    lines->setText(row, Unit, pickerGrid->currentValue(QStringLiteral("单位")).toString());
    lines->setText(row, OnHand, numberText(pickerGrid->currentValue(QStringLiteral("数量"))));
    lines->setText(row, Price, numberText(pickerGrid->currentValue(QStringLiteral("售价"))));
    lines->setText(row, Salesperson, currentOperatorNo());
    lines->goToCell(row, Quantity);
    lines->setFocus();
    picker->hide();
}

bool Tpeijianxiaoshou::workOutAmounts(int row)
{
    // The line amount is recalculated only when both cells are filled. For example, price 25 and
    // quantity 3 give 75.
    if (lines->filled(row, Price) && lines->filled(row, Quantity)) {
        const std::optional<double> price = parseNumber(lines->text(row, Price));
        const std::optional<double> quantity = parseNumber(lines->text(row, Quantity));
        if (!price || !quantity) {
            // The message names the cell that failed to parse: the quantity if the price parsed,
            // otherwise the price.
            error(this, notANumberMessage(lines->text(row, price ? Quantity : Price)));
            return false;
        }
        lines->setText(row, Amount, formatNumber(*price * *quantity));
    }
    // The total covers every data row that has an amount, not just the edited row.
    double total = 0;
    for (int r = 1; r <= lines->dataRowCount(); ++r) {
        if (!lines->filled(r, Amount))
            continue;
        const std::optional<double> amount = parseNumber(lines->text(r, Amount));
        if (!amount) {
            error(this, notANumberMessage(lines->text(r, Amount)));
            return false;
        }
        total += *amount;
    }
    totalEdit->setText(formatNumber(total));
    applyDiscount();
    return true;
}

void Tpeijianxiaoshou::applyDiscount()
{
    const std::optional<double> total = parseNumber(totalEdit->text());
    const std::optional<double> discount = parseNumber(discountBox->currentText());
    // If either text does not parse, the amount to pay keeps its last value.
    if (total && discount)
        payEdit->setText(formatNumber(afterDiscount(*total, *discount)));
}

void Tpeijianxiaoshou::saveSale()
{
    // Print settings are read before anything is saved.
    const PrintSettings printSettings = readPrintSettings();
    const QSqlDatabase db = DM1->db();
    const QString card = cardText(cardEdit->text());
    const bool member = isMemberSale();

    try {
        // Lost cards are checked again at save time, also for walk-in sales, using whatever text
        // is in the card field.
        if (isLostCard(db, card)) {
            error(this, kLostCard);
            for (QLineEdit *e : {cardEdit, passwordEdit, nameEdit, phoneEdit, balanceEdit, addressEdit, memberTypeEdit})
                e->clear();
            return;
        }
        // The password is tested at every save, also when Enter confirmed it before.
        if (member && !confirmMember(card))
            return;
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text(), MsgIcon::Error);
        return;
    }
    // The grid's own tests can stop the save before any number is converted.
    if (!lines->saveTests())
        return;

    // Every number is converted before anything is written.
    GoodsSale sale;
    for (int r : lines->filledRows()) {
        double numbers[3];
        for (int c : {Price, Quantity, Amount}) {
            const std::optional<double> v = readNumberCell(this, lines, r, c);
            if (!v)
                return;
            // Price, Quantity and Amount are consecutive enum values, so c - Price gives indexes
            // 0, 1 and 2. readNumberCell reports a bad cell itself, and nothing has been written
            // yet.
            numbers[c - Price] = *v;
        }
        SaleLine l;
        l.barcode = lines->text(r, Barcode);
        l.name = lines->text(r, Name);
        l.unit = lines->text(r, Unit);
        l.price = numbers[0];
        l.quantity = numbers[1];
        l.amount = numbers[2];
        l.salesperson = lines->text(r, Salesperson);
        sale.lines.append(l);
    }
    // The discount is stored as trimmed text, but only if it parses as a number.
    sale.discount = discountBox->currentText().trimmed();
    if (!parseNumber(sale.discount)) {
        error(this, notANumberMessage(discountBox->currentText()));
        discountBox->setFocus();
        return;
    }
    const std::optional<double> paid = parseNumber(payEdit->text());
    if (!paid) {
        error(this, notANumberMessage(payEdit->text()));
        payEdit->setFocus();
        return;
    }
    sale.member = member;
    // A walk-in sale is saved with an empty card.
    sale.card = member ? card : QString();
    sale.customer = nameEdit->text();
    sale.paid = *paid;
    sale.date = dateText(saleDate->date());
    sale.time = nowTimeText();
    sale.operatorNo = currentOperatorNo();
    // The receipt prints these as they stand now; the sale's lines do not keep them.
    m_shownAtSave = {phoneEdit->text(), totalEdit->text(), payEdit->text()};

    // The notice is positioned for the current size before it is shown.
    placeOverlays();
    showWaitNotice(waitNotice);
    QString saleNo;
    try {
        // sellGoods returns the number the sale was saved under; the label then shows that number.
        saleNo = sellGoods(db, sale);
    } catch (const SqlError &ex) {
        waitNotice->hide();
        plainMessage(this, ex.text());
        // After a failure the form stays filled for another try, and a fresh next number is
        // fetched.
        showNextSaleNo();
        return;
    }
    waitNotice->hide();
    m_saleNo = saleNo;
    saleNoLabel->setText(saleNo);

    // The sale is committed: the question reports it, and printing can no longer undo it.
    if (askToPrint(this, kAskPrintGoodsSale))
        printReceipt(saleNo, printSettings);
    clearForNextSale();
}

GoodsSaleReceipt Tpeijianxiaoshou::receiptFor(const QString &saleNo) const
{
    // The receipt combines the saved rows with the phone, total and paid texts captured at save.
    return readGoodsSaleReceipt(DM1->db(), saleNo, m_shownAtSave);
}

void Tpeijianxiaoshou::printReceipt(const QString &saleNo, const PrintSettings &settings)
{
    GoodsSaleReceipt r;
    try {
        r = receiptFor(saleNo);
    } catch (const SqlError &ex) {
        // The message says the sale was saved, even though the receipt failed.
        error(this, QStringLiteral("商品销售已保存，但小票无法打印：") + ex.text());
        return;
    }
    // The lambda builds the receipt for whatever width printing asks for.
    PrintReceipt(this, [&r](ReceiptWidth w) { return buildGoodsSaleReceipt(r, w); }, settings);
}

void Tpeijianxiaoshou::clearForNextSale()
{
    lines->clearAfterSave();
    for (QLineEdit *e : {totalEdit, cardEdit, nameEdit, balanceEdit, phoneEdit, passwordEdit, addressEdit, memberTypeEdit})
        e->clear();
    memberChoice->setChecked(true);
    resetDiscount();
    payEdit->clear();
    memberBox->setEnabled(true);
    // A new sale number is fetched only after the form is cleared.
    showNextSaleNo();
}
