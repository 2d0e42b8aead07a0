/*
 * Builds and runs the front-desk checkout window 营业. A bill is made of lines entered one at a time
 * into an entry grid, for a member found by card or by search, or for a walk-in customer. The
 * build* methods lay the window out, connectActions wires the keys and buttons, and setUp runs on
 * first show: it puts every field into its starting state and sets m_setUp, which gates the
 * customer-type switch. Enter walks through the entry fields via eventFilter and ends in addLine.
 * saveBill checks the card, password, numbers and balance, hands a CheckoutBill to
 * salon::saveBill, then clears the window and may open the drawer and print a receipt.
 */
#include "frontdesk/yingyefrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "common/cashdrawer.h"
#include "common/choicelists.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/discount.h"
#include "common/dropdownbox.h"
#include "common/entrygrids.h"
#include "common/formparts.h"
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/printreceipt.h"
#include "common/sql.h"
#include "frontdesk/checkout.h"
#include "frontdesk/danxuanxiangmufrm.h"
#include "frontdesk/mimafrm.h"
#include "frontdesk/shezhiqiankuanfrm.h"
#include "members/cardpasswords.h"
#include "members/cards.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

using namespace salon;

namespace {

// The same text appears in waitLabel and in the timed notice shown around saving and printing.
const QString kWait = QStringLiteral("请稍候！...");

// The searchable columns, offered in this order; the chosen text names the column.
const QStringList kMemberSearchFields{QStringLiteral("联系电话"), QStringLiteral("会员姓名"), QStringLiteral("会员卡号")};
// Walk-ins have no card column, because searchWalkIns looks them up by name or phone in past 营业记录
// rows.
const QStringList kWalkInSearchFields{QStringLiteral("联系电话"), QStringLiteral("顾客姓名")};

// True only for key presses of Return or the keypad Enter. eventFilter uses it to pick out the
// keys that move focus.
bool isEnter(QEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Changes one colour role on a copy of the widget's palette and sets the copy back, leaving the
// other roles as they were.
void paint(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

// Only layout and wiring happen here. The database work of setUp, such as the next bill number and
// the salesperson list, waits for the first show.
Tyingye::Tyingye(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("yingye"));

    auto *customer = new QHBoxLayout;
    customer->setSpacing(6);
    // The member, walk-in and search columns share the width in the ratio 4:2:3.
    customer->addWidget(buildMemberGroup(), 4);
    customer->addWidget(buildWalkInGroup(), 2);
    customer->addLayout(buildSearches(), 3);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);
    main->setSpacing(4);
    main->addLayout(buildBillHead());
    main->addLayout(customer);
    main->addLayout(buildLineEntry());
    main->addWidget(buildBillGrid(), 1);
    main->addLayout(buildBillFoot());

    connectActions();
    onFirstShow(this, [this] { setUp(); });
}

// 营业单号, 顾客类型 and the business date.
QLayout *Tyingye::buildBillHead()
{
    auto *billNoCaption = new QLabel(QStringLiteral("营业单号："), this);
    billNoLabel = new QLabel(this);
    billNoLabel->setObjectName(QStringLiteral("Label8"));
    billNoLabel->setMinimumWidth(90);
    QFont f = billNoLabel->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    billNoLabel->setFont(f);
    billNoCaption->setFont(f);
    paint(billNoLabel, QPalette::WindowText, Qt::red);

    customerTypeGroup = new QGroupBox(QStringLiteral("顾客类型"), this);
    customerTypeGroup->setObjectName(QStringLiteral("RzRadioGroup1"));
    memberRadio = new QRadioButton(QStringLiteral("会员"), customerTypeGroup);
    walkInRadio = new QRadioButton(QStringLiteral("散客"), customerTypeGroup);
    // Ids 0 and 1 are what idToggled reports. The handler in connectActions ignores the id and
    // reads the radio buttons instead.
    m_customerTypes = new QButtonGroup(this);
    m_customerTypes->addButton(memberRadio, 0);
    m_customerTypes->addButton(walkInRadio, 1);
    auto *types = new QHBoxLayout(customerTypeGroup);
    types->setContentsMargins(10, 0, 10, 2);
    types->addWidget(memberRadio);
    types->addWidget(walkInRadio);

    businessDateEdit = makeDateField(this, "DateTimePicker2", 120);

    auto *head = new QHBoxLayout;
    head->addWidget(billNoCaption);
    head->addWidget(billNoLabel);
    head->addSpacing(16);
    head->addWidget(customerTypeGroup);
    head->addSpacing(16);
    head->addWidget(new QLabel(QStringLiteral("日期"), this));
    head->addWidget(businessDateEdit);
    head->addStretch();
    return head;
}

// 会员信息: the card with its hint, then the member as read, three rows in all.
QWidget *Tyingye::buildMemberGroup()
{
    memberGroup = new QGroupBox(QStringLiteral("会员信息"), this);
    memberGroup->setObjectName(QStringLiteral("GroupBox1"));
    cardNoEdit = makeLineEdit(memberGroup, "Edit1");
    memberNameEdit = makeLineEdit(memberGroup, "Edit2");
    memberPhoneEdit = makeLineEdit(memberGroup, "Edit6");
    addressEdit = makeLineEdit(memberGroup, "Edit17", 0, true);
    memberTypeEdit = makeLineEdit(memberGroup, "Edit18", 0, true);
    balanceEdit = makeLineEdit(memberGroup, "Edit3", 0, true);
    auto *cardHint = new QLabel(QStringLiteral("请您刷卡或者输入卡号回车！"), memberGroup);
    paint(cardHint, QPalette::WindowText, Qt::red);

    auto *g = new QGridLayout(memberGroup);
    g->setContentsMargins(6, 2, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    g->addWidget(caption(QStringLiteral("卡号"), memberGroup), 0, 0);
    g->addWidget(cardNoEdit, 0, 1, 1, 3);
    g->addWidget(cardHint, 0, 4, 1, 2);
    g->addWidget(caption(QStringLiteral("姓名"), memberGroup), 1, 0);
    g->addWidget(memberNameEdit, 1, 1);
    g->addWidget(caption(QStringLiteral("电话"), memberGroup), 1, 2);
    g->addWidget(memberPhoneEdit, 1, 3);
    g->addWidget(caption(QStringLiteral("卡内余额"), memberGroup), 1, 4);
    g->addWidget(balanceEdit, 1, 5);
    g->addWidget(caption(QStringLiteral("会员类型"), memberGroup), 2, 0);
    g->addWidget(memberTypeEdit, 2, 1);
    g->addWidget(caption(QStringLiteral("地址"), memberGroup), 2, 2);
    g->addWidget(addressEdit, 2, 3, 1, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    memberGroup->setMinimumWidth(380);
    return memberGroup;
}

// 散客信息: the walk-in customer's name and phone.
QWidget *Tyingye::buildWalkInGroup()
{
    walkInGroup = new QGroupBox(QStringLiteral("散客信息"), this);
    walkInGroup->setObjectName(QStringLiteral("GroupBox2"));
    walkInNameEdit = makeLineEdit(walkInGroup, "Edit7");
    walkInPhoneEdit = makeLineEdit(walkInGroup, "Edit9");
    auto *g = new QGridLayout(walkInGroup);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(3);
    g->addWidget(caption(QStringLiteral("姓名"), walkInGroup), 0, 0);
    g->addWidget(walkInNameEdit, 0, 1);
    g->addWidget(caption(QStringLiteral("联系电话"), walkInGroup), 1, 0);
    g->addWidget(walkInPhoneEdit, 1, 1);
    g->setRowStretch(2, 1);
    walkInGroup->setMinimumWidth(170);
    return walkInGroup;
}

// The member and walk-in searches, one above the other; their result panels lie over them when shown.
QLayout *Tyingye::buildSearches()
{
    // Returns the group box and hands back its combo box, text field and button through the
    // reference parameters, so one lambda builds both the member search and the walk-in search.
    auto searchGroup = [this](const QString &title, const char *name, QComboBox *&field, QLineEdit *&text,
                              QPushButton *&go, const char *fieldName, const char *textName, const char *goName) {
        auto *g = new QGroupBox(title, this);
        g->setObjectName(QLatin1String(name));
        field = new QComboBox(g);
        field->setObjectName(QLatin1String(fieldName));
        text = makeLineEdit(g, textName, 60);
        go = makeButton(g, goName, QStringLiteral("查找"), 56);
        go->setToolTip(QStringLiteral("查找"));
        auto *l = new QHBoxLayout(g);
        l->setContentsMargins(6, 2, 6, 4);
        l->setSpacing(4);
        l->addWidget(field);
        l->addWidget(new QLabel(QStringLiteral("包含"), g));
        l->addWidget(text, 1);
        l->addWidget(go);
        return g;
    };
    memberSearchGroup = searchGroup(QStringLiteral("模糊查找会员"), "GroupBox3", memberSearchField, memberSearchEdit,
                                    memberSearchButton, "ComboBox1", "Edit8", "BitBtn9");
    walkInSearchGroup = searchGroup(QStringLiteral("模糊查找散客"), "GroupBox4", walkInSearchField, walkInSearchEdit,
                                    walkInSearchButton, "ComboBox4", "Edit19", "BitBtn8");

    // Each panel fills its own background so that it covers the searches beneath it, and it starts
    // hidden. It belongs to no layout: placeResultPanels sets its geometry.
    auto resultPanel = [this](const QString &title, const char *name, DataGrid *&grid, const char *gridName,
                              QPushButton *&hide, const char *hideName) {
        auto *p = new QGroupBox(title, this);
        p->setObjectName(QLatin1String(name));
        p->setAutoFillBackground(true);
        grid = new DataGrid(p);
        grid->setObjectName(QLatin1String(gridName));
        hide = makeButton(p, hideName, QStringLiteral("隐藏"), 76);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(6, 4, 6, 4);
        l->setSpacing(3);
        l->addWidget(grid, 1);
        auto *b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(hide);
        l->addLayout(b);
        p->hide();
        return p;
    };
    memberResultsPanel = resultPanel(QStringLiteral("请双击选中的会员"), "GroupBox5", memberResults, "DBGridEh5",
                                     hideMemberResultsButton, "Button1");
    memberResults->setColumns({{QStringLiteral("会员卡号"), QString(), 80},
                               {QStringLiteral("会员姓名"), QString(), 65},
                               {QStringLiteral("联系电话"), QString(), 100}});
    memberResults->setFitColumns(true);
    walkInResultsPanel = resultPanel(QStringLiteral("请双击选中的散客"), "GroupBox6", walkInResults, "DBGridEh1",
                                     hideWalkInResultsButton, "Button2");
    walkInResults->setColumns({{QStringLiteral("顾客姓名"), QString(), 65}, {QStringLiteral("联系电话"), QString(), 170}});

    auto *searches = new QVBoxLayout;
    searches->setSpacing(2);
    searches->addWidget(memberSearchGroup);
    searches->addWidget(walkInSearchGroup);
    searches->addStretch();
    return searches;
}

// The entry boxes of the next line, captions above them, with 添加 and 删除.
QLayout *Tyingye::buildLineEntry()
{
    serviceItemEdit = makeLineEdit(this, "Edit16");
    serviceItemEdit->setToolTip(QStringLiteral("双击选择服务项目"));
    priceEdit = makeLineEdit(this, "Edit12");
    discountBox = makeTypedList(this, "ComboBox2");
    quantitySpin = new QSpinBox(this);
    quantitySpin->setObjectName(QStringLiteral("AdvSpinEdit1"));
    // The spin box allows negative values, but addLine raises any value of 1 or below to 1 before
    // it writes a line.
    quantitySpin->setRange(-9999, 9999);
    salespersonBox = makeTypedList(this, "ComboBox3");
    noteBox = new DropDownBox(this);
    noteBox->setObjectName(QStringLiteral("ComboBox5"));
    addLineButton = makeButton(this, "BitBtn3", QStringLiteral("添加"), 70);
    removeLineButton = makeButton(this, "BitBtn4", QStringLiteral("删除"), 70);

    auto *entry = new QGridLayout;
    entry->setHorizontalSpacing(6);
    entry->setVerticalSpacing(1);
    const QList<QPair<QString, QWidget *>> fields{
        {QStringLiteral("服务项目(双击)"), serviceItemEdit}, {QStringLiteral("价格(填写）"), priceEdit},
        {QStringLiteral("折扣"), discountBox},            {QStringLiteral("数量(选择)"), quantitySpin},
        {QStringLiteral("业务员(选择)"), salespersonBox},  {QStringLiteral("备注"), noteBox}};
    // There is one stretch per entry of fields, in the same order, because the loop indexes both
    // arrays by i. A new field therefore needs a new stretch as well.
    const int stretches[] = {5, 2, 2, 2, 3, 4};
    for (int i = 0; i < fields.size(); ++i) {
        entry->addWidget(new QLabel(fields[i].first, this), 0, i);
        entry->addWidget(fields[i].second, 1, i);
        entry->setColumnStretch(i, stretches[i]);
    }
    // 添加 and 删除 sit on the row of the entry boxes, right after the last field column.
    entry->addWidget(addLineButton, 1, int(fields.size()));
    entry->addWidget(removeLineButton, 1, int(fields.size()) + 1);
    return entry;
}

// The bill's lines: the entry grid with its pop-up item 清除本行. It takes the height that is left.
QWidget *Tyingye::buildBillGrid()
{
    // The entry grid is used through columns 1 to 8: item, price, quantity, amount, discount,
    // discounted amount, salesperson and note, as addLine writes them.
    billLines = new EntryGrid(entryGridLayout(EntryGridKind::Checkout), this);
    billLines->setObjectName(QStringLiteral("AdvStringGrid1"));
    billLines->setDatabase(DM1->db());
    // The title, the headings and a few lines; narrower than the columns, it scrolls sideways.
    billLines->setMinimumSize(480, 150);
    // With ActionsContextMenu, 清除本行 appears in the grid's right-click menu and acts on the current
    // data row.
    clearLineItem = new QAction(QStringLiteral("清除本行"), billLines);
    clearLineItem->setObjectName(QStringLiteral("N1"));
    billLines->addAction(clearLineItem);
    billLines->setContextMenuPolicy(Qt::ActionsContextMenu);
    return billLines;
}

// 合计金额, 付款情况, the debt setting and the buttons, always under the grid.
QLayout *Tyingye::buildBillFoot()
{
    auto *totalCaption = new QLabel(QStringLiteral("合计金额："), this);
    totalEdit = makeLineEdit(this, "Edit4", 110, true);
    totalEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = totalEdit->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    totalEdit->setFont(f);
    totalCaption->setFont(f);
    paint(totalEdit, QPalette::Text, Qt::red);

    paymentGroup = new QGroupBox(QStringLiteral("付款情况"), this);
    paymentGroup->setObjectName(QStringLiteral("RzRadioGroup2"));
    paidRadio = new QRadioButton(QStringLiteral("已付款"), paymentGroup);
    unpaidRadio = new QRadioButton(QStringLiteral("未付款"), paymentGroup);
    m_payments = new QButtonGroup(this);
    m_payments->addButton(paidRadio, 0);
    m_payments->addButton(unpaidRadio, 1);
    auto *pl = new QHBoxLayout(paymentGroup);
    pl->setContentsMargins(10, 0, 10, 2);
    pl->addWidget(paidRadio);
    pl->addWidget(unpaidRadio);

    debtSettingButton = new QToolButton(this);
    debtSettingButton->setObjectName(QStringLiteral("SpeedButton1"));
    debtSettingButton->setText(QStringLiteral("设置是否允许欠款"));
    QFont bold = debtSettingButton->font();
    bold.setBold(true);
    debtSettingButton->setFont(bold);
    paint(debtSettingButton, QPalette::ButtonText, Qt::red);

    saveButton = makeButton(this, "BitBtn1", QStringLiteral("保存"), 70);
    exitButton = makeButton(this, "BitBtn2", QStringLiteral("退出"), 70);
    reprintButton = makeButton(this, "BitBtn5", QStringLiteral("单据补打"), 70);
    drawerButton = makeButton(this, "BitBtn7", QStringLiteral("开钱箱"), 70);
    waitLabel = new QLabel(kWait, this);
    waitLabel->setObjectName(QStringLiteral("Label12"));
    waitLabel->hide();

    auto *foot = new QHBoxLayout;
    foot->setSpacing(6);
    foot->addWidget(totalCaption);
    foot->addWidget(totalEdit);
    foot->addWidget(new QLabel(QStringLiteral("元"), this));
    foot->addSpacing(8);
    foot->addWidget(paymentGroup);
    foot->addWidget(debtSettingButton);
    foot->addStretch();
    foot->addWidget(waitLabel);
    foot->addWidget(saveButton);
    foot->addWidget(exitButton);
    foot->addWidget(reprintButton);
    foot->addWidget(drawerButton);
    return foot;
}

// The keys of the fields, the note list, and what each control does.
void Tyingye::connectActions()
{
    // These ten widgets pass their events through eventFilter, which handles Enter for each of
    // them and a double-click on serviceItemEdit.
    for (QWidget *w : std::initializer_list<QWidget *>{cardNoEdit, walkInNameEdit, serviceItemEdit, priceEdit,
                                                       discountBox, quantitySpin, salespersonBox, noteBox,
                                                       memberSearchEdit, walkInSearchEdit})
        w->installEventFilter(this);

    // Each time the list is filled it is rebuilt from the distinct non-empty notes in 营业记录, so
    // notes from earlier bills are offered.
    noteBox->fill = [] {
        QStringList notes;
        QSqlQuery q = run(DM1->db(), QStringLiteral("select distinct 备注 from 营业记录"));
        while (q.next())
            if (const QString n = q.value(0).toString(); !n.isEmpty())
                notes << n;
        return notes;
    };

    // Only the button that becomes checked triggers the switch. Before setUp ends, m_setUp is
    // false, so setUp's own memberRadio->setChecked(true) does not run switchCustomerType.
    connect(m_customerTypes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && m_setUp)
            switchCustomerType();
    });
    // idClicked comes only from user clicks, not from setChecked, so choosePayment's own reset to
    // 已付款 does not call it again.
    connect(m_payments, &QButtonGroup::idClicked, this, [this] { choosePayment(); });
    // Choosing from a list moves focus along the same chain as Enter does, and choosing a note
    // adds the line.
    connect(discountBox, &QComboBox::activated, this, [this] { quantitySpin->setFocus(); });
    connect(salespersonBox, &QComboBox::activated, this, [this] { noteBox->setFocus(); });
    connect(noteBox, &QComboBox::activated, this, [this] { addLine(); });
    connect(addLineButton, &QPushButton::clicked, this, &Tyingye::addLine);
    connect(removeLineButton, &QPushButton::clicked, this, &Tyingye::removeLine);
    connect(clearLineItem, &QAction::triggered, this, &Tyingye::clearLine);
    connect(billLines, &QTableWidget::currentCellChanged, this, &Tyingye::recomputeTotal);
    connect(billLines, &QTableWidget::itemChanged, this, [this] {
        // Many cells change at once when the grid is cleared: add them up once afterwards.
        if (m_totalQueued)
            return;
        // The flag keeps at most one recompute queued. The zero-delay timer runs it after the
        // current event, so clearing a grid that changes forty cells adds up the total once rather
        // than forty times.
        m_totalQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_totalQueued = false;
            recomputeTotal();
        });
    });
    connect(memberSearchButton, &QPushButton::clicked, this, &Tyingye::searchMembers);
    connect(walkInSearchButton, &QPushButton::clicked, this, &Tyingye::searchWalkIns);
    // A double-click and row activation both take the current result row.
    connect(memberResults, &DataGrid::doubleClicked, this, &Tyingye::takeSearchedMember);
    connect(memberResults, &DataGrid::rowActivated, this, &Tyingye::takeSearchedMember);
    connect(walkInResults, &DataGrid::doubleClicked, this, &Tyingye::takeSearchedWalkIn);
    connect(walkInResults, &DataGrid::rowActivated, this, &Tyingye::takeSearchedWalkIn);
    connect(hideMemberResultsButton, &QPushButton::clicked, memberResultsPanel, &QWidget::hide);
    connect(hideWalkInResultsButton, &QPushButton::clicked, walkInResultsPanel, &QWidget::hide);
    connect(debtSettingButton, &QToolButton::clicked, this, &Tyingye::setDebtRule);
    connect(saveButton, &QPushButton::clicked, this, &Tyingye::saveBill);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(reprintButton, &QPushButton::clicked, this, &Tyingye::reprintBill);
    connect(drawerButton, &QPushButton::clicked, this, &Tyingye::openDrawer);
}

// The result panels lie outside any layout, so their rectangle is worked out again whenever the
// window is shown or resized.
void Tyingye::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    placeResultPanels();
}

void Tyingye::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    placeResultPanels();
}

// The result panels cover the search column and reach down over the bill's right-hand columns,
// so that a short window still shows several results.
void Tyingye::placeResultPanels()
{
    const QRect column = memberSearchGroup->geometry().united(walkInSearchGroup->geometry());
    // The bottom edge reaches 300 pixels below the search column's top, but no lower than the
    // column's own bottom and no lower than the grid's bottom. For example, with a top of 10, a
    // column bottom of 120 and a grid bottom of 500, bottom = max(120, min(310, 500)) = 310 and
    // the height is 301. With a grid bottom of 200 the result is max(120, 200) = 200.
    const int bottom = std::max(column.bottom(), std::min(column.top() + 300, billLines->geometry().bottom()));
    const QRect r(column.left(), column.top(), column.width(), bottom - column.top() + 1);
    memberResultsPanel->setGeometry(r);
    walkInResultsPanel->setGeometry(r);
}

void Tyingye::setUp()
{
    // setUp returns every field to its starting state. It runs on first show, and its last step
    // sets m_setUp.
    quantitySpin->setValue(1);
    waitLabel->hide();
    billLines->setUp();
    showNextBillNo();
    for (QLineEdit *e : {cardNoEdit, memberNameEdit, balanceEdit, totalEdit, memberPhoneEdit, walkInNameEdit,
                         walkInPhoneEdit, memberSearchEdit, walkInSearchEdit, priceEdit, serviceItemEdit, addressEdit,
                         memberTypeEdit})
        e->clear();
    businessDateEdit->setDate(today());
    walkInSearchField->clear();
    walkInSearchField->addItems(kWalkInSearchFields);
    walkInSearchField->setCurrentIndex(0);
    walkInResultsPanel->hide();
    memberSearchField->clear();
    memberSearchField->addItems(kMemberSearchFields);
    memberSearchField->setCurrentIndex(0);
    noteBox->clear();
    memberResultsPanel->hide();
    // On the first call m_setUp is still false, so checking this radio does not switch the groups.
    // The enabled states are therefore set explicitly below.
    memberRadio->setChecked(true);
    paidRadio->setChecked(true);
    memberGroup->setEnabled(true);
    walkInGroup->setEnabled(false);
    discountBox->clear();
    discountBox->addItems(discountItems());
    // With index -1 and empty text the discount starts blank, and addLine writes "10" into it when
    // it is still blank.
    discountBox->setCurrentIndex(-1);
    discountBox->setEditText(QString());
    cardNoEdit->setFocus();

    salespersonBox->clear();
    // If the salesperson list cannot be read, the message is shown and setUp goes on with an empty
    // list.
    try {
        salespersonBox->addItems(salespersonNames(DM1->db()));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    salespersonBox->setCurrentIndex(-1);
    // The current operator number is preset as the salesperson text, and it stays there until the
    // user changes it.
    salespersonBox->setEditText(salon::currentOperatorNo());
    // Only an administrator can change the business date. Otherwise saveBill sets it to today
    // before saving.
    businessDateEdit->setEnabled(salon::isAdministrator());
    m_setUp = true;
}

void Tyingye::showNextBillNo()
{
    try {
        // If this fails, m_billNo keeps its previous value and the label shows that value.
        m_billNo = nextBillNo(DM1->db());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    billNoLabel->setText(QString::number(m_billNo));
}

void Tyingye::switchCustomerType()
{
    // For a walk-in, every member field is cleared and the member group disabled, so member
    // details cannot carry over into a walk-in bill. The discount goes back to the first list item
    // in both branches.
    if (walkInRadio->isChecked()) {
        for (QLineEdit *e : {cardNoEdit, memberNameEdit, balanceEdit, memberPhoneEdit, addressEdit, memberTypeEdit})
            e->clear();
        discountBox->setCurrentIndex(0);
        walkInGroup->setEnabled(true);
        memberGroup->setEnabled(false);
        walkInNameEdit->setFocus();
    } else {
        memberGroup->setEnabled(true);
        walkInGroup->setEnabled(false);
        walkInNameEdit->clear();
        walkInPhoneEdit->clear();
        cardNoEdit->setFocus();
        discountBox->setCurrentIndex(0);
    }
}

void Tyingye::lookUpCard()
{
    // The card text is normalised once by cardText; this same text is checked, looked up and
    // written back into the field.
    const QString card = cardText(cardNoEdit->text());
    const QSqlDatabase db = DM1->db();
    try {
        // A lost card is refused before any lookup, and its number is cleared from the field.
        if (isLostCard(db, card)) {
            error(this, kLostCard);
            cardNoEdit->clear();
            return;
        }
        QSqlQuery q = run(db,
                          QStringLiteral("select 会员姓名, 联系电话, 卡内金额, 地址, 会员类型, 服务折扣 "
                                         "from 会员信息 where 会员卡号=?"),
                          {card});
        // An unknown card leaves the member fields as they were and keeps the focus on the card
        // field.
        if (!q.next()) {
            error(this, QStringLiteral("卡号不正确！"));
            cardNoEdit->setFocus();
            return;
        }
        cardNoEdit->setText(card);
        showText(memberNameEdit, q.value(0).toString());
        showText(memberPhoneEdit, q.value(1).toString());
        showText(balanceEdit, gridText(q.value(2)));
        showText(addressEdit, q.value(3).toString());
        showText(memberTypeEdit, q.value(4).toString());
        // The member's 服务折扣 becomes the edit text with index -1, so it need not be one of the list
        // items.
        discountBox->setCurrentIndex(-1);
        discountBox->setEditText(gridText(q.value(5)));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // Focus moves on to the service item only after a successful lookup.
    serviceItemEdit->setFocus();
}

void Tyingye::searchMembers()
{
    // The column name comes only from the fixed list. An index of -1 or one out of range falls
    // back to the first entry, 联系电话.
    const QString field = kMemberSearchFields.value(memberSearchField->currentIndex(), kMemberSearchFields.first());
    auto ds = DM1->dataset(Dataset::CheckoutMemberSearch);
    memberResults->setModel(ds);
    try {
        // Never the card password: the list shows and searches only what the front desk needs.
        openDataset(ds, DM1->db(),
                    {.columns = QStringLiteral("rowid, 会员卡号, 会员姓名, 联系电话, 卡内金额, 地址, 会员类型, 服务折扣"),
                     .from = QStringLiteral("会员信息 where %1 like ?").arg(field),
                     .args = {QStringLiteral("%") + memberSearchEdit->text() + QStringLiteral("%")},
                     .order = QStringLiteral("rowid")});
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // The other panel is hidden, and this one is placed, shown and raised above the searches. The
    // first row is made current so that Enter takes it at once.
    walkInResultsPanel->hide();
    placeResultPanels();
    memberResultsPanel->show();
    memberResultsPanel->raise();
    if (memberResults->rowCount() > 0)
        memberResults->setCurrentRow(0);
    memberResults->setFocus();
}

void Tyingye::takeSearchedMember()
{
    // With no rows or no current row the fields stay unchanged. The panel is hidden either way.
    const int row = memberResults->currentRow();
    if (memberResults->rowCount() > 0 && row >= 0) {
        auto text = [&](const char *field) { return gridText(memberResults->value(row, QString::fromUtf8(field))); };
        cardNoEdit->setText(text("会员卡号"));
        showText(memberNameEdit, text("会员姓名"));
        showText(balanceEdit, text("卡内金额"));
        showText(memberPhoneEdit, text("联系电话"));
        showText(addressEdit, text("地址"));
        showText(memberTypeEdit, text("会员类型"));
        discountBox->setCurrentIndex(-1);
        discountBox->setEditText(text("服务折扣"));
    }
    memberResultsPanel->hide();
}

void Tyingye::searchWalkIns()
{
    // This uses the same fallback to the first field as the member search.
    const QString field = kWalkInSearchFields.value(walkInSearchField->currentIndex(), kWalkInSearchFields.first());
    auto ds = DM1->dataset(Dataset::CheckoutWalkInSearch);
    walkInResults->setModel(ds);
    try {
        // Grouping by name and phone turns repeated visits into one row per pair, and ordering by
        // min(rowid) lists the pairs in the order they first appeared.
        openDataset(ds, DM1->db(),
                    {.columns = QStringLiteral("顾客姓名, 联系电话"),
                     .from = QStringLiteral("营业记录 where %1 like ? group by 顾客姓名, 联系电话").arg(field),
                     .args = {QStringLiteral("%") + walkInSearchEdit->text() + QStringLiteral("%")},
                     .order = QStringLiteral("min(rowid)")});
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    memberResultsPanel->hide();
    placeResultPanels();
    walkInResultsPanel->show();
    walkInResultsPanel->raise();
    if (walkInResults->rowCount() > 0)
        walkInResults->setCurrentRow(0);
    walkInResults->setFocus();
}

void Tyingye::takeSearchedWalkIn()
{
    const int row = walkInResults->currentRow();
    if (walkInResults->rowCount() > 0 && row >= 0) {
        showText(walkInNameEdit, gridText(walkInResults->value(row, QStringLiteral("顾客姓名"))));
        showText(walkInPhoneEdit, gridText(walkInResults->value(row, QStringLiteral("联系电话"))));
    }
    walkInResultsPanel->hide();
}

void Tyingye::pickServiceItem()
{
    try {
        // An invalid result, meaning no row at all, is taken as an empty 服务项目 table, and the
        // picker is not opened.
        if (!scalar(DM1->db(), QStringLiteral("select 1 from 服务项目 limit 1")).isValid()) {
            error(this, QStringLiteral("您还没有设置“服务项目”，请点“系统设置”→“服务项目/价格设置”来设置！"));
            return;
        }
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    // Without the picker dialog nothing happens.
    if (!danxuanxiangmu)
        return;
    danxuanxiangmu->exec();
    // The picked name and price, trimmed, replace whatever the fields held. Focus moves to the
    // discount if a name came back, and otherwise stays on the item box.
    serviceItemEdit->setText(danxuanxiangmu->pickedItemName().trimmed());
    priceEdit->setText(danxuanxiangmu->pickedItemPrice().trimmed());
    if (!serviceItemEdit->text().isEmpty())
        discountBox->setFocus();
    else
        serviceItemEdit->setFocus();
}

void Tyingye::addLine()
{
    // A quantity of 0 or below becomes 1.
    if (quantitySpin->value() <= 1)
        quantitySpin->setValue(1);
    if (serviceItemEdit->text().trimmed().isEmpty()) {
        serviceItemEdit->setFocus();
        error(this, QStringLiteral("请您选择“服务项目”！"));
        return;
    }
    if (priceEdit->text().trimmed().isEmpty()) {
        priceEdit->setFocus();
        error(this, QStringLiteral("请您填写价格！"));
        return;
    }
    // A blank discount becomes "10". The discount counts in tenths, so 10 keeps the full amount.
    if (discountBox->currentText().trimmed().isEmpty()) {
        discountBox->setCurrentIndex(-1);
        discountBox->setEditText(QStringLiteral("10"));
    }
    // Both numbers are tested before a cell is written, so a bad one leaves no half line.
    const std::optional<double> price = parseNumber(priceEdit->text());
    if (!price) {
        priceEdit->setFocus();
        error(this, notANumberMessage(priceEdit->text()));
        return;
    }
    const std::optional<double> discount = parseNumber(discountBox->currentText());
    if (!discount) {
        discountBox->setFocus();
        error(this, notANumberMessage(discountBox->currentText()));
        return;
    }

    // The line goes into the first data row whose columns 1 to 5 are all empty. If every row is
    // used, row stays 0 and nothing is written, but the entry fields are still reset below.
    int row = 0;
    for (int r = 1; r <= billLines->dataRowCount() && row == 0; ++r) {
        bool free = true;
        for (int c = 1; c <= 5 && free; ++c)
            free = !billLines->filled(r, c);
        if (free)
            row = r;
    }
    if (row > 0) {
        const int quantity = quantitySpin->value();
        // For example, price 50, quantity 2 and discount 8 give an amount of 100 in column 4 and 8
        // / 10 × 100 = 80 in column 6.
        const double amount = quantity * *price;
        billLines->setText(row, 1, serviceItemEdit->text().trimmed());
        billLines->setText(row, 2, priceEdit->text().trimmed());
        billLines->setText(row, 3, QString::number(quantity));
        billLines->setText(row, 4, formatNumber(amount));
        billLines->setText(row, 5, discountBox->currentText().trimmed());
        billLines->setText(row, 6, formatNumber(*discount / 10 * amount));
        billLines->setText(row, 7, salespersonBox->currentText().trimmed());
        billLines->setText(row, 8, noteBox->currentText().trimmed());
        recomputeTotal();
    }
    // Whether or not a row was found, the item, price and quantity are reset. The discount,
    // salesperson and note stay for the next line.
    serviceItemEdit->setFocus();
    priceEdit->clear();
    serviceItemEdit->clear();
    quantitySpin->setValue(1);
}

void Tyingye::removeLine()
{
    // A current data row of 0 means no data row is selected.
    const int row = billLines->currentDataRow();
    if (row == 0)
        return;
    if (!ask(this, QStringLiteral("提示"), QStringLiteral("确实要删除选中的项目？")))
        return;
    billLines->removeDataRow(row);
    recomputeTotal();
}

// Unlike removeLine, clearing asks for no confirmation and empties the row's cells in place.
void Tyingye::clearLine()
{
    const int row = billLines->currentDataRow();
    if (row == 0)
        return;
    billLines->clearRow(row);
    recomputeTotal();
}

// Adds column 6, the discounted amounts, over all data rows. Empty cells and cells that do not
// parse are skipped, so lines of 80 and 45.5 give 125.5.
void Tyingye::recomputeTotal()
{
    double sum = 0;
    bool any = false;
    for (int r = 1; r <= billLines->dataRowCount(); ++r) {
        const QString cell = billLines->text(r, 6);
        if (cell.isEmpty())
            continue;
        if (const std::optional<double> v = parseNumber(cell)) {
            sum += *v;
            any = true;
        }
    }
    // An empty bill shows no total rather than the last one.
    totalEdit->setText(any ? formatNumber(sum) : QString());
}

// Acts only when 未付款 is chosen. If debts are not allowed, the choice goes back to 已付款; if the
// setting cannot be read, it stays 未付款 and the error is shown.
void Tyingye::choosePayment()
{
    if (!unpaidRadio->isChecked())
        return;
    bool allowed = true;
    try {
        allowed = debtsAllowed(DM1->db());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    if (!allowed) {
        paidRadio->setChecked(true);
        error(this, kDebtsNotAllowed);
    }
}

// Requires administrator rights. Afterwards payment always returns to 已付款, so a changed rule is
// checked the next time 未付款 is clicked.
void Tyingye::setDebtRule()
{
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Setting))
        return;
    if (shezhiqiankuan)
        shezhiqiankuan->exec();
    paidRadio->setChecked(true);
}

// Appends one CheckoutLine per filled row. Columns 2 to 6 must all parse, and numbers is indexed
// by column, so numbers[0] and numbers[1] stay unused. At the first bad cell it shows a message,
// moves the cursor to that cell and returns false, and lines may already hold the earlier rows.
bool Tyingye::readLines(QList<CheckoutLine> &lines)
{
    for (int r : billLines->filledRows()) {
        double numbers[7] = {};
        for (int c = 2; c <= 6; ++c) {
            const QString cell = billLines->text(r, c).trimmed();
            const std::optional<double> v = parseNumber(cell);
            if (!v) {
                error(this, notANumberMessage(cell));
                billLines->goToCell(r, c);
                billLines->setFocus();
                return false;
            }
            numbers[c] = *v;
        }
        CheckoutLine l;
        l.item = billLines->text(r, 1).trimmed();
        l.price = numbers[2];
        l.quantity = numbers[3];
        l.amount = numbers[4];
        l.discount = numbers[5];
        l.discounted = numbers[6];
        l.salesperson = billLines->text(r, 7).trimmed();
        l.note = billLines->text(r, 8).trimmed();
        lines.append(l);
    }
    return true;
}

void Tyingye::saveBill()
{
    // The print settings and the drawer port are read before the save, so the receipt and the
    // drawer use the values from the start.
    const PrintSettings printSettings = readPrintSettings();
    const QString port = readSetting(QStringLiteral("打印端口"));
    const QSqlDatabase db = DM1->db();
    // A bill counts as a member bill only while the member radio is checked and the member group
    // is enabled.
    const bool member = memberRadio->isChecked() && memberGroup->isEnabled();
    const bool paid = !unpaidRadio->isChecked();
    // The card is read once; the tests, the password and the save all use this text.
    const QString card = cardText(cardNoEdit->text());

    try {
        // The lost-card test runs for any non-empty card text, whatever the customer type.
        if (!card.isEmpty() && isLostCard(db, card)) {
            error(this, kLostCard);
            for (QLineEdit *e : {cardNoEdit, memberNameEdit, balanceEdit, memberPhoneEdit})
                e->clear();
            cardNoEdit->setFocus();
            return;
        }
        // The name, phone and balance are reloaded from 会员信息, so the balance test below uses the
        // amount now stored.
        if (member) {
            // An empty card is looked up like any other and is nobody's card.
            QSqlQuery q = run(db, QStringLiteral("select 会员姓名, 联系电话, 卡内金额 from 会员信息 where 会员卡号=?"),
                              {card});
            if (!q.next()) {
                error(this, QStringLiteral("卡号不正确！"));
                cardNoEdit->setFocus();
                return;
            }
            showText(memberNameEdit, q.value(0).toString());
            showText(memberPhoneEdit, q.value(1).toString());
            showText(balanceEdit, gridText(q.value(2)));
        }
        if (member && paid) {
            // If mima is null, a temporary prompt is created; own deletes it when the block ends.
            std::unique_ptr<Tmima> own;
            Tmima *prompt = mima;
            if (!prompt) {
                own = std::make_unique<Tmima>(this);
                prompt = own.get();
            }
            prompt->exec();
            // Any check result other than Matches refuses the bill.
            if (checkCardPassword(db, card, prompt->enteredPassword()) != PasswordCheck::Matches) {
                error(this, QStringLiteral("密码不正确，无法使用！"));
                return;
            }
        }
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }

    // saveTests runs first and then readLines; either can stop the save, each with its own
    // message.
    if (!billLines->saveTests())
        return;
    QList<CheckoutLine> lines;
    if (!readLines(lines))
        return;
    // The total is recomputed so the total field matches the lines about only to be saved.
    recomputeTotal();
    if (memberGroup->isEnabled() && cardNoEdit->text().isEmpty() && balanceEdit->text().isEmpty()) {
        error(this, QStringLiteral("会员消费请刷卡！"));
        cardNoEdit->setFocus();
        return;
    }

    // The total is taken from the lines as read, not from the total field, and a paid member bill
    // is refused when it exceeds the balance.
    const double total = billTotal(lines);
    if (member && paid) {
        // An empty balance (NULL in the table) is no money, as the save counts it.
        const std::optional<double> balance =
            balanceEdit->text().isEmpty() ? std::optional<double>(0) : parseStoredNumber(balanceEdit->text());
        if (!balance) {
            error(this, notANumberMessage(balanceEdit->text()));
            return;
        }
        if (total > shownAmount(*balance)) {
            error(this, kBalanceTooLow);
            return;
        }
    }

    // A date nobody may change follows the calendar, also when the window stays open overnight.
    if (!businessDateEdit->isEnabled())
        businessDateEdit->setDate(today());

    // A walk-in bill carries no card, and its name and phone come from the walk-in fields.
    CheckoutBill bill;
    bill.billNo = m_billNo;
    bill.member = member;
    bill.paid = paid;
    bill.card = member ? card : QString();
    bill.name = member ? memberNameEdit->text() : walkInNameEdit->text();
    bill.phone = member ? memberPhoneEdit->text() : walkInPhoneEdit->text();
    bill.date = dateText(businessDateEdit->date());
    bill.time = nowTimeText();
    bill.operatorNo = salon::currentOperatorNo();
    bill.lines = lines;

    try {
        // On a BillRefused error whose text is kDebtsNotAllowed, payment returns to 已付款. After
        // either kind of error the bill number is read again and the lines stay in the grid.
        salon::saveBill(db, bill);
    } catch (const BillRefused &ex) {
        error(this, ex.text());
        if (ex.text() == kDebtsNotAllowed)
            paidRadio->setChecked(true);
        showNextBillNo();
        return;
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        showNextBillNo();
        return;
    }

    // Committed. From here on nothing can undo the bill; the window is ready for the next one
    // before the drawer, the notice and the receipt.
    const qint64 saved = bill.billNo;
    clearForNextBill();
    // The drawer opens only for paid walk-in bills.
    if (!member && paid)
        OpenCashDrawer(port);
    waitLabel->show();
    dialogs().notice(this, kWait, 2000);
    waitLabel->hide();
    // Printing is offered after a 2-second notice; the receipt itself waits only 100 ms.
    if (askToPrint(this, kAskPrintCheckout))
        printBill(saved, 100, printSettings);
}

// Empties the grid and the customer fields but keeps the customer type, discount, salesperson and
// note. Focus goes to the first field of the current customer type, and payment returns to 已付款.
void Tyingye::clearForNextBill()
{
    billLines->clearAfterSave();
    for (QLineEdit *e : {cardNoEdit, memberNameEdit, balanceEdit, totalEdit, memberPhoneEdit, addressEdit,
                         memberTypeEdit, walkInNameEdit, walkInPhoneEdit})
        e->clear();
    if (walkInRadio->isChecked())
        walkInNameEdit->setFocus();
    else
        cardNoEdit->setFocus();
    paidRadio->setChecked(true);
    showNextBillNo();
}

// After a notice of noticeMs milliseconds, the receipt is read by bill number. A read error shows
// its message and prints nothing. PrintReceipt builds the text through the lambda for whatever
// width it uses.
void Tyingye::printBill(qint64 billNo, int noticeMs, const PrintSettings &settings)
{
    waitLabel->show();
    dialogs().notice(this, kWait, noticeMs);
    waitLabel->hide();
    BillReceipt receipt;
    try {
        receipt = readBillReceipt(DM1->db(), billNo);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    PrintReceipt(this, [&receipt](ReceiptWidth w) { return buildBillReceipt(receipt, w); }, settings);
}

void Tyingye::reprintBill()
{
    // Cancelling or entering nothing ends here; text that is not a whole number shows a message.
    const std::optional<QString> typed =
        dialogs().inputText(this, QStringLiteral("请输入"), QStringLiteral("请输入营业单号          "), QString());
    if (!typed || typed->isEmpty())
        return;
    bool ok = false;
    const qint64 number = typed->trimmed().toLongLong(&ok);
    if (!ok) {
        error(this, notANumberMessage(*typed));
        return;
    }
    const PrintSettings settings = readPrintSettings();
    // If the width setting is not recognised, nothing is printed and this method shows no message.
    if (!receiptWidthFromSetting(settings.width))
        return;
    printBill(number, 1000, settings);
}

void Tyingye::openDrawer()
{
    OpenCashDrawer(readSetting(QStringLiteral("打印端口")));
}

bool Tyingye::eventFilter(QObject *o, QEvent *e)
{
    // A double-click in the service item box opens the picker and is consumed.
    if (o == serviceItemEdit && e->type() == QEvent::MouseButtonDblClick) {
        pickServiceItem();
        return true;
    }
    if (!isEnter(e))
        return QWidget::eventFilter(o, e);

    if (o == cardNoEdit) {
        lookUpCard();
    } else if (o == walkInNameEdit) {
        walkInPhoneEdit->setFocus();
    } else if (o == serviceItemEdit) {
        // From the keyboard: Enter in the empty box opens the picker.
        if (serviceItemEdit->text().trimmed().isEmpty())
            pickServiceItem();
        else
            priceEdit->setFocus();
    } else if (o == priceEdit) {
        discountBox->setFocus();
    } else if (o == discountBox) {
        quantitySpin->setFocus();
    } else if (o == quantitySpin) {
        // interpretText commits the typed value before focus leaves, so the quantity read by
        // addLine is the one typed.
        quantitySpin->interpretText();
        salespersonBox->setFocus();
    } else if (o == salespersonBox) {
        noteBox->setFocus();
    } else if (o == noteBox) {
        addLine();
    } else if (o == memberSearchEdit) {
        searchMembers();
    } else if (o == walkInSearchEdit) {
        searchWalkIns();
    } else {
        return QWidget::eventFilter(o, e);
    }
    // Returning true swallows Enter for every widget handled above, so no default Enter action
    // runs as well.
    return true;
}
