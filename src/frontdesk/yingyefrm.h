// The window "前台营业": the front-desk checkout, where one service bill at a time is built and saved.
#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

class QAction;
class QButtonGroup;
class QLayout;

namespace salon {
class DataGrid;
class DropDownBox;
class EntryGrid;
struct CheckoutLine;
struct PrintSettings;
}

class Tyingye : public QWidget {
    Q_OBJECT
public:
    explicit Tyingye(QWidget *parent = nullptr);

    // The size the child frame opens with; a smaller client area gets a smaller frame, the grid
    // giving way.
    QSize sizeHint() const override { return QSize(1020, 700); }

    // The number the next save uses, as shown in the bill-number label.
    qint64 billNo() const { return m_billNo; }

    QLabel *billNoLabel;            // 营业单号
    QGroupBox *customerTypeGroup;   // 顾客类型
    QRadioButton *memberRadio;      // 会员
    QRadioButton *walkInRadio;      // 散客

    QGroupBox *memberGroup;         // 会员信息
    QLineEdit *cardNoEdit;
    QLineEdit *memberNameEdit;
    QLineEdit *memberPhoneEdit;
    QLineEdit *addressEdit;
    QLineEdit *memberTypeEdit;
    QLineEdit *balanceEdit;

    QGroupBox *walkInGroup;         // 散客信息
    QLineEdit *walkInNameEdit;
    QLineEdit *walkInPhoneEdit;

    QDateEdit *businessDateEdit;

    QLineEdit *serviceItemEdit;
    QLineEdit *priceEdit;
    QComboBox *discountBox;
    QSpinBox *quantitySpin;
    QComboBox *salespersonBox;
    salon::DropDownBox *noteBox;
    QPushButton *addLineButton;
    QPushButton *removeLineButton;

    salon::EntryGrid *billLines;
    QAction *clearLineItem;         // 清除本行

    QLineEdit *totalEdit;
    QGroupBox *paymentGroup;        // 付款情况
    QRadioButton *paidRadio;        // 已付款
    QRadioButton *unpaidRadio;      // 未付款

    QGroupBox *memberSearchGroup;   // 模糊查找会员
    QComboBox *memberSearchField;
    QLineEdit *memberSearchEdit;
    QPushButton *memberSearchButton;
    QGroupBox *memberResultsPanel;  // 请双击选中的会员
    salon::DataGrid *memberResults;
    QPushButton *hideMemberResultsButton;

    QGroupBox *walkInSearchGroup;   // 模糊查找散客
    QComboBox *walkInSearchField;
    QLineEdit *walkInSearchEdit;
    QPushButton *walkInSearchButton;
    QGroupBox *walkInResultsPanel;  // 请双击选中的散客
    salon::DataGrid *walkInResults;
    QPushButton *hideWalkInResultsButton;

    QToolButton *debtSettingButton; // 设置是否允许欠款
    QPushButton *saveButton;
    QPushButton *exitButton;
    QPushButton *reprintButton;     // 单据补打
    QPushButton *drawerButton;      // 开钱箱
    QLabel *waitLabel;              // 请稍候！...

    // Handlers, public so that tests and the keyboard reach the same paths.
    void lookUpCard();
    void saveBill();
    void reprintBill();
    void openDrawer();
    void addLine();
    void removeLine();
    void clearLine();
    void pickServiceItem();
    void searchMembers();
    void searchWalkIns();
    void recomputeTotal();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLayout *buildBillHead();
    QWidget *buildMemberGroup();
    QWidget *buildWalkInGroup();
    QLayout *buildSearches();
    QLayout *buildLineEntry();
    QWidget *buildBillGrid();
    QLayout *buildBillFoot();
    void connectActions();
    void setUp();
    void showNextBillNo();
    void switchCustomerType();
    void choosePayment();
    void setDebtRule();
    void takeSearchedMember();
    void takeSearchedWalkIn();
    void placeResultPanels();
    void clearForNextBill();
    void printBill(qint64 billNo, int noticeMs, const salon::PrintSettings &settings);
    // Reads the bill's lines from the grid; false (with the message shown) when a number is not one.
    bool readLines(QList<salon::CheckoutLine> &lines);

    QButtonGroup *m_customerTypes = nullptr;
    QButtonGroup *m_payments = nullptr;
    qint64 m_billNo = 1;
    bool m_setUp = false; // the customer type's handler waits for the first show's set-up
    bool m_totalQueued = false;
};
