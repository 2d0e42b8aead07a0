/*
 * Provides the parts that member windows share: an address drop-down filled from members'
 * addresses, the opening size of a member list window, and MemberTypeBlock. The block owns the
 * type list and two discount lists. load reads the operator's permission and the type names;
 * showTypes fills the list; a type chosen by the user runs takeTypeDiscounts and then afterChoice.
 * readForSave checks the block before a save. A window with no types on file is closed, after the
 * member-type list is offered when the operator may open it.
 */
#include "members/memberfields.h"

#include "data/dm1frm.h"
#include "data/permissions.h"
#include "data/session.h"
#include "common/choicelists.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/formparts.h"
#include "common/opener.h"
#include "common/sql.h"
#include "members/membertypes.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>

namespace salon {

DropDownBox *makeAddressBox(QWidget *parent, const char *objectName, int minimumWidth)
{
    auto *box = new DropDownBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setMinimumWidth(minimumWidth);
    // The address list is a stored callback, so it queries DM1's database when the box calls it,
    // not once here.
    box->fill = [] { return memberAddresses(DM1->db()); };
    return box;
}

QSize listWindowHint(const QWidget *window, const QSize &layoutHint, const QList<GridColumn> &columns)
{
    // The grid's columns, its vertical scroll bar and the window's margins.
    int width = 60;
    for (const GridColumn &c : columns)
        width += c.width;
    // When the window has no screen, the width stays uncapped.
    if (const QScreen *s = window->screen())
        width = std::min(width, s->availableGeometry().width() - 40);
    return layoutHint.expandedTo(QSize(width, 520));
}

// The block is a QObject child of the window, so it lives as long as the window; its widgets are
// placed in box.
MemberTypeBlock::MemberTypeBlock(QWidget *window, QWidget *box, Names names, int minimumWidth,
                                 std::function<void()> closeWindow)
    : QObject(window), m_window(window), m_closeWindow(std::move(closeWindow))
{
    typeBox = makeTypedList(box, names.type, minimumWidth);
    serviceDiscountBox = makeTypedList(box, names.serviceDiscount, minimumWidth);
    goodsDiscountBox = makeTypedList(box, names.goodsDiscount, minimumWidth);
    typesButton = makeButton(box, "BitBtn4", QStringLiteral("设置会员类型"));
    // activated fires only when the user picks an item, not for typed text or setCurrentIndex, so
    // a typed type or showTypes changes no discounts.
    connect(typeBox, &QComboBox::activated, this, [this] {
        try {
            takeTypeDiscounts();
        } catch (const SqlError &ex) {
            plainMessage(m_window, ex.text());
            return;
        }
        // afterChoice is optional, and it is skipped when the discount query has failed.
        if (afterChoice)
            afterChoice();
    });
    connect(typesButton, &QPushButton::clicked, this, &MemberTypeBlock::openMemberTypes);
}

QStringList MemberTypeBlock::load()
{
    const QSqlDatabase db = DM1->db();
    // The button follows the permission again on every load.
    typesButton->setEnabled(hasPermission(db, currentOperatorNo(), QStringLiteral("会员类型设置")));
    const QStringList types = memberTypeNames(db);
    // The window is still being shown: it closes from the event loop.
    if (types.isEmpty())
        QTimer::singleShot(0, this, &MemberTypeBlock::closeWithoutTypes);
    // An empty list is still returned, so the caller can finish filling the window before it
    // closes.
    return types;
}

void MemberTypeBlock::showTypes(const QStringList &types, const QString &type)
{
    // Signals are blocked while the list is refilled, so no listener sees the intermediate
    // selections.
    const QSignalBlocker block(typeBox);
    typeBox->clear();
    typeBox->addItems(types);
    // findText returns -1 for a name not in the list, which leaves no item selected; setEditText
    // still shows the name as text.
    typeBox->setCurrentIndex(typeBox->findText(type));
    typeBox->setEditText(type);
}

void MemberTypeBlock::takeTypeDiscounts()
{
    QSqlQuery q = run(DM1->db(), QStringLiteral("select 服务折扣, 商品折扣 from 会员类型 where 会员类型=?"),
                      {typeBox->currentText()});
    // For a type that is not on file, both discount lists stay as they were.
    if (q.next()) {
        refillDiscounts(serviceDiscountBox, gridText(q.value(0)));
        refillDiscounts(goodsDiscountBox, gridText(q.value(1)));
    }
}

std::optional<MemberTypeChoice> MemberTypeBlock::readForSave()
{
    MemberTypeChoice c;
    c.type = typeBox->currentText();
    try {
        // The check goes to the database, not to the list, so a typed name passes only when a type
        // of that name is on file.
        if (!memberTypeExists(DM1->db(), c.type)) {
            error(m_window, QStringLiteral("请您正确选择会员类型！"));
            typeBox->setFocus();
            return std::nullopt;
        }
    } catch (const SqlError &ex) {
        plainMessage(m_window, ex.text());
        return std::nullopt;
    }
    const auto service = readDiscount(m_window, serviceDiscountBox, QStringLiteral("服务折扣必须大于0或者小于等于10！"));
    if (!service)
        return std::nullopt;
    const auto goods = readDiscount(m_window, goodsDiscountBox, QStringLiteral("商品折扣必须大于0或者小于等于10！"));
    if (!goods)
        return std::nullopt;
    // The discounts are copied only after all three checks pass; each earlier return has already
    // shown its refusal.
    c.serviceDiscount = *service;
    c.goodsDiscount = *goods;
    return c;
}

void MemberTypeBlock::closeWithoutTypes()
{
    error(m_window, QStringLiteral("请您正确设置会员类型信息！"));
    // When the operator may not open the member-type list, the window simply closes after the
    // message.
    if (typesButton->isEnabled())
        openMemberTypes();
    else
        m_closeWindow();
}

// The window closes when the list returns, so that it reads the types afresh next time.
void MemberTypeBlock::openMemberTypes()
{
    // The member-type list is asked to open first, and then this window closes.
    askOpener(&WindowOpener::openMemberTypes);
    m_closeWindow();
}

} // namespace salon
