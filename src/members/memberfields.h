// The fields the card-issue window and the member-edit dialog share.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QPushButton;
class QSize;
class QWidget;

namespace salon {

class DropDownBox;
struct GridColumn;

// The size a list window of the members opens at: its layout's, widened to show the columns of its
// grid where the screen has room, and tall enough for a page of rows within the main window of a
// 768-high screen.
QSize listWindowHint(const QWidget *window, const QSize &layoutHint, const QList<GridColumn> &columns);

// The address list: it offers the addresses members already have.
DropDownBox *makeAddressBox(QWidget *parent, const char *objectName, int minimumWidth);

// A member type and its two discounts as a save takes them.
struct MemberTypeChoice {
    QString type;
    double serviceDiscount = 10;
    double goodsDiscount = 10;
};

// The member-type part of a window: the type list, its two discount lists and the button
// "设置会员类型" that opens the member-type list. A type chosen from the list brings its discounts;
// one typed by hand changes none. closeWindow closes the window the block stands in.
class MemberTypeBlock : public QObject {
public:
    struct Names {
        const char *type, *serviceDiscount, *goodsDiscount;
    };
    MemberTypeBlock(QWidget *window, QWidget *box, Names names, int minimumWidth, std::function<void()> closeWindow);

    QComboBox *typeBox;
    QComboBox *serviceDiscountBox;
    QComboBox *goodsDiscountBox;
    QPushButton *typesButton; // 设置会员类型

    // Runs after a type chosen from the list has brought its discounts.
    std::function<void()> afterChoice;

    // When the window opens: the button follows the operator's permission "会员类型设置", and
    // the type names are read. With none on file the window says so and closes from the event
    // loop, offering the member-type list first when the operator may open it. Throws SqlError.
    QStringList load();
    // Puts the type names into the list, showing type.
    void showTypes(const QStringList &types, const QString &type);
    // Shows the discounts of the type in the list (the first type when a window opens).
    void takeTypeDiscounts();
    // The checks a save makes of the block, in their order: the type is on file, then each
    // discount is a number in (0, 10]. A refusal is shown, focuses its field and gives nullopt.
    std::optional<MemberTypeChoice> readForSave();

private:
    void closeWithoutTypes();
    void openMemberTypes();

    QWidget *m_window;
    std::function<void()> m_closeWindow;
};

} // namespace salon
