/*
 * Builds the member-list window: a row with the navigation buttons and the points-ratio box, then
 * the quick-filter box, then a grid bound to DM1's Members dataset. The constructor builds the
 * widgets and then wires them. prepare runs through onFirstShow and loads the ratio, lists the
 * members, refills the filter fields and enables the add and exchange buttons by the operator's
 * permissions. Typing in the filter re-queries the list. Edit, delete and exchange act on the
 * grid's current row and pass it to the xiugaihuiyuan and duihuan dialogs or to salon functions.
 * Each action catches its own SqlError and shows it as a plain message.
 */
#include "members/xinhuiyuanfrm.h"

#include "data/dm1frm.h"
#include "data/session.h"
#include "data/permissions.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/opener.h"
#include "common/exportgrid.h"
#include "common/formparts.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "members/duihuanfrm.h"
#include "members/memberfields.h"
#include "members/members.h"
#include "members/xiugaihuiyuanfrm.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace salon;

namespace {

// Title of the error boxes raised while validating the points ratio in setPointsRatio.
const QString kSystemTitle = QStringLiteral("系统提示");

// Each entry holds a header, an empty second field and a width. The same list feeds the grid and
// listWindowHint, so changing a width also changes the window's size hint.
const QList<GridColumn> kMemberColumns = {{QStringLiteral("会员卡号"), QString(), 90},
                                          {QStringLiteral("会员姓名"), QString(), 70},
                                          // Wide enough for an 18-digit ID and a mobile number.
                                          {QStringLiteral("身份证号"), QString(), 150},
                                          {QStringLiteral("联系电话"), QString(), 100},
                                          {QStringLiteral("地址"), QString(), 130},
                                          {QStringLiteral("会员类型"), QString(), 65},
                                          {QStringLiteral("服务折扣"), QString(), 60},
                                          {QStringLiteral("商品折扣"), QString(), 65},
                                          {QStringLiteral("起用日期"), QString(), 90},
                                          {QStringLiteral("卡内金额"), QString(), 70},
                                          {QStringLiteral("积分"), QString(), 65}};

} // namespace

Txinhuiyuan::Txinhuiyuan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("xinhuiyuan"));
    setWindowTitle(QStringLiteral("会员卡档案管理"));
    // Two rows above the list, so that the filter box stays whole on a 1024-wide screen.
    auto *top = new QHBoxLayout;
    top->addWidget(buildNavigation());
    top->addWidget(buildRatioBox());
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildFilterBox());
    layout->addWidget(buildMemberList(), 1);
    connectActions();
    // prepare is not called here but handed to onFirstShow, so its database reads and permission
    // checks follow that timing rather than construction.
    onFirstShow(this, [this] { prepare(); });
}

// The window's hint comes from listWindowHint, which gets the plain QWidget hint and the column
// list.
QSize Txinhuiyuan::sizeHint() const { return listWindowHint(this, QWidget::sizeHint(), kMemberColumns); }

QWidget *Txinhuiyuan::buildNavigation()
{
    auto *navigation = new QGroupBox(QStringLiteral("操作导航"), this);
    navigation->setObjectName(QStringLiteral("GroupBox1"));
    addButton = makeButton(navigation, "BitBtn5", QStringLiteral("新增会员"));
    editButton = makeButton(navigation, "BitBtn1", QStringLiteral("修改会员"));
    deleteButton = makeButton(navigation, "BitBtn2", QStringLiteral("删除会员"));
    exchangeButton = makeButton(navigation, "BitBtn6", QStringLiteral("积分兑换"));
    exportButton = makeButton(navigation, "BitBtn3", QStringLiteral("EXCEL"));
    exitButton = makeButton(navigation, "BitBtn4", QStringLiteral("退出"));
    auto *navigationLayout = new QHBoxLayout(navigation);
    // The order of this list sets the left-to-right order of the buttons in the box.
    for (QPushButton *b : {addButton, editButton, deleteButton, exchangeButton, exportButton, exitButton})
        navigationLayout->addWidget(b);
    return navigation;
}

QWidget *Txinhuiyuan::buildRatioBox()
{
    auto *ratioGroup = new QGroupBox(QStringLiteral("积分比例设置"), this);
    ratioGroup->setObjectName(QStringLiteral("GroupBox2"));
    ratioEdit = new QLineEdit(ratioGroup);
    ratioEdit->setObjectName(QStringLiteral("Edit2"));
    ratioEdit->setFixedWidth(60);
    ratioButton = makeButton(ratioGroup, "BitBtn7", QStringLiteral("确定"));
    auto *ratioLayout = new QHBoxLayout(ratioGroup);
    ratioLayout->addWidget(new QLabel(QStringLiteral("消费"), ratioGroup));
    ratioLayout->addWidget(ratioEdit);
    // "元积 1 分": so much money spent earns one point.
    auto *ratioText = new QLabel(QStringLiteral("元积 <span style=\"color:red;\">1</span> 分"), ratioGroup);
    ratioText->setTextFormat(Qt::RichText);
    ratioLayout->addWidget(ratioText);
    ratioLayout->addWidget(ratioButton);
    return ratioGroup;
}

QWidget *Txinhuiyuan::buildFilterBox()
{
    auto *filterGroup = new QGroupBox(QStringLiteral("快速筛选"), this);
    filterGroup->setObjectName(QStringLiteral("GroupBox3"));
    // Only the offered columns can be searched, so the box takes no typed text. Its items come
    // when the window opens: it is sized for the longest of them now.
    filterFieldBox = new QComboBox(filterGroup);
    filterFieldBox->setObjectName(QStringLiteral("ComboBox3"));
    filterFieldBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterFieldBox->addItems(memberFilterFields());
    // Fixing the minimum width at the hint measured now keeps the box at least that wide after
    // prepare clears and refills it.
    filterFieldBox->setMinimumWidth(filterFieldBox->sizeHint().width());
    filterEdit = new QLineEdit(filterGroup);
    filterEdit->setObjectName(QStringLiteral("Edit7"));
    filterEdit->setMinimumWidth(200);
    auto *filterLayout = new QHBoxLayout(filterGroup);
    filterLayout->addWidget(filterFieldBox);
    filterLayout->addWidget(new QLabel(QStringLiteral("包含"), filterGroup));
    filterLayout->addWidget(filterEdit, 1);
    return filterGroup;
}

QWidget *Txinhuiyuan::buildMemberList()
{
    auto *listGroup = new QGroupBox(QStringLiteral("会员列表"), this);
    listGroup->setObjectName(QStringLiteral("GroupBox4"));
    memberGrid = new DataGrid(listGroup);
    memberGrid->setObjectName(QStringLiteral("DBGridEh1"));
    memberGrid->setColumns(kMemberColumns);
    // Footers: the member count sits under 会员姓名, and the sums of 卡内金额 and 积分 sit under their
    // columns, with each caption text in the column to its left.
    memberGrid->setFooterText(QStringLiteral("会员卡号"), QStringLiteral("合计数量"));
    memberGrid->setFooterCount(QStringLiteral("会员姓名"));
    memberGrid->setFooterText(QStringLiteral("起用日期"), QStringLiteral("总金额"));
    memberGrid->setFooterSum(QStringLiteral("卡内金额"));
    memberGrid->setFooterSum(QStringLiteral("积分"));
    memberGrid->view()->horizontalHeader()->setToolTip(QStringLiteral("单击列头可实现排序"));
    // The grid's current row in this shared dataset is the row that edit, delete and exchange all
    // act on.
    memberGrid->setModel(DM1->dataset(Dataset::Members));
    // The grid scrolls sideways rather than widen the window past a small screen.
    memberGrid->setMinimumSize(480, 200);
    exchangeItem = new QAction(QStringLiteral("积分兑换"), memberGrid);
    exchangeItem->setObjectName(QStringLiteral("N1"));
    // With ActionsContextMenu, a right-click on the view shows its actions, and exchangeItem is
    // the only one added.
    memberGrid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    memberGrid->view()->addAction(exchangeItem);
    auto *listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(memberGrid);
    return listGroup;
}

void Txinhuiyuan::connectActions()
{
    connect(addButton, &QPushButton::clicked, this, [] {
        // The card-issue window is reached through askOpener and is not held by this class.
        askOpener(&WindowOpener::openCardIssue);
    });
    connect(editButton, &QPushButton::clicked, this, &Txinhuiyuan::editMember);
    // Activating a row edits it, just as the edit button does.
    connect(memberGrid, &DataGrid::rowActivated, this, &Txinhuiyuan::editMember);
    connect(deleteButton, &QPushButton::clicked, this, &Txinhuiyuan::deleteMember);
    connect(exchangeButton, &QPushButton::clicked, this, &Txinhuiyuan::exchangePoints);
    // The pop-up item obeys the button's permission.
    connect(exchangeItem, &QAction::triggered, this, [this] {
        if (exchangeButton->isEnabled())
            exchangePoints();
    });
    connect(exportButton, &QPushButton::clicked, this, &Txinhuiyuan::exportList);
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ratioButton, &QPushButton::clicked, this, &Txinhuiyuan::setPointsRatio);
    // The ratio is saved either by the button or by Enter in the field.
    connect(ratioEdit, &QLineEdit::returnPressed, this, &Txinhuiyuan::setPointsRatio);
    // Every change to the text re-runs the query, which is why prepare blocks this signal when it
    // clears the field.
    connect(filterEdit, &QLineEdit::textChanged, this, &Txinhuiyuan::filterMembers);
}

void Txinhuiyuan::prepare()
{
    try {
        // The stored ratio is read as a scalar and shown through gridText.
        ratioEdit->setText(gridText(scalar(DM1->db(), QStringLiteral("select 积分比例 from 积分比例"))));
        listAllMembers();
        filterFieldBox->clear();
        filterFieldBox->addItems(memberFilterFields());
        filterFieldBox->setCurrentIndex(0);
        {
            // Without the blocker, clearing the field would emit textChanged and run
            // filterMembers, listing all members a second time right after listAllMembers.
            const QSignalBlocker block(filterEdit);
            filterEdit->clear();
        }
        // Only add and exchange are gated here. Delete is checked later through
        // allowedForAdministrator, and edit is not gated at all.
        const QString op = currentOperatorNo();
        addButton->setEnabled(hasPermission(DM1->db(), op, QStringLiteral("新增会员")));
        exchangeButton->setEnabled(hasPermission(DM1->db(), op, QStringLiteral("积分兑换(兑换记录查询)")));
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
}

void Txinhuiyuan::filterMembers()
{
    try {
        // An empty filter lists everyone. Otherwise the chosen field names the column searched:
        // with 会员姓名 chosen and "张" typed, the call becomes listMembersLike("会员姓名", "张").
        if (filterEdit->text().isEmpty())
            listAllMembers();
        else
            listMembersLike(filterFieldBox->currentText(), filterEdit->text());
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
}

void Txinhuiyuan::editMember()
{
    // Nothing happens when there is no current row or no xiugaihuiyuan instance exists. exec
    // blocks until that dialog closes.
    if (memberGrid->currentRow() < 0 || !xiugaihuiyuan)
        return;
    xiugaihuiyuan->setCard(memberGrid->currentValue(QStringLiteral("会员卡号")).toString());
    xiugaihuiyuan->exec();
}

void Txinhuiyuan::deleteMember()
{
    // The administrator check comes before the row check, so it is asked even when no row is
    // selected.
    if (!salon::allowedForAdministrator(this, salon::AdminAction::Delete))
        return;
    if (memberGrid->currentRow() < 0)
        return;
    // Both the key and the card are read before the modal question, and both are passed to
    // salon::deleteMember.
    const QVariant rowid = memberGrid->currentKey();
    const QString card = memberGrid->currentValue(QStringLiteral("会员卡号")).toString();
    if (!ask(this, QStringLiteral("删除提醒"), QStringLiteral("确实要删除当前会员？该操作不可恢复，请仔细核对！")))
        return;
    try {
        salon::deleteMember(DM1->db(), rowid, card);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        // A failed delete stops here, with no reopen and no success message.
        return;
    }
    try {
        // A failed reopen is reported, but the success message still follows because the delete
        // has already gone through.
        reopenMemberList();
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
    }
    info(this, QStringLiteral("该会员卡及与该卡关联的历史记录删除成功！"));
}

void Txinhuiyuan::setPointsRatio()
{
    const QString text = ratioEdit->text().trimmed();
    // The trimmed text is written back, so the field shows exactly what is validated and saved.
    ratioEdit->setText(text);
    if (text.isEmpty()) {
        error(this, QStringLiteral("积分比例不能为空!"), kSystemTitle);
        ratioEdit->setFocus();
        return;
    }
    const std::optional<double> ratio = parseNumber(text);
    if (!ratio) {
        // parseNumber gives nullopt for text it cannot read, and notANumberMessage builds the
        // refusal from that text.
        error(this, notANumberMessage(text), kSystemTitle);
        ratioEdit->setFocus();
        return;
    }
    // Points are money ÷ ratio: any form of zero would make every later bill fail.
    if (*ratio == 0) {
        error(this, QStringLiteral("积分比例不能等于0!"), kSystemTitle);
        ratioEdit->setFocus();
        return;
    }
    try {
        salon::setPointsRatio(DM1->db(), *ratio);
    } catch (const SqlError &ex) {
        plainMessage(this, ex.text());
        return;
    }
    info(this, QStringLiteral("积分比例设置成功！"));
}

// The exchange works on the current member; with no row the dialog opens empty and its 保存 refuses.
void Txinhuiyuan::exchangePoints()
{
    // Without a duihuan instance the exchange does nothing.
    if (!duihuan)
        return;
    // With no current row an empty card is passed.
    const QString card =
        memberGrid->currentRow() < 0 ? QString() : gridText(memberGrid->currentValue(QStringLiteral("会员卡号")));
    duihuan->exchangeFor(card);
}

// Exports the whole grid under the title 会员档案.
void Txinhuiyuan::exportList() { ExportGrid(this, memberGrid, QStringLiteral("会员档案"), false); }
