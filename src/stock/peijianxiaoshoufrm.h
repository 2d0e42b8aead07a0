// The window "商品销售": goods sold from stock to a member (from the card, after the password)
// or to a walk-in customer (cash), with points, the payment journal and the receipt.
#pragma once
#include "stock/goods.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

class QLayout;

namespace salon { class DataGrid; class EntryGrid; struct PrintSettings; }

class Tpeijianxiaoshou : public QDialog {
    Q_OBJECT
public:
    explicit Tpeijianxiaoshou(QWidget *parent = nullptr);

    QGroupBox *customerType;         // 顾客类型: 会员 or 散客
    QRadioButton *memberChoice;
    QRadioButton *walkInChoice;
    QGroupBox *memberBox;            // 会员信息
    QLineEdit *cardEdit;             // 卡号
    QLineEdit *passwordEdit;         // 密码
    QLineEdit *balanceEdit;          // 卡内金额
    QLineEdit *memberTypeEdit;       // 会员类型
    QLineEdit *addressEdit;          // 地址
    QLineEdit *nameEdit;             // 顾客姓名
    QLineEdit *phoneEdit;            // 电话
    QDateEdit *saleDate;             // 销售日期
    QLabel *saleNoLabel;             // the sale number after "单号："
    salon::EntryGrid *lines;
    QLabel *waitNotice;              // shown while the sale is written
    QGroupBox *picker;               // the goods picker laid over the grid
    salon::DataGrid *pickerGrid;
    QLineEdit *pickerFilter;         // 商品名称包含
    QPushButton *hidePickerButton;   // 隐藏
    QLineEdit *totalEdit;            // 合计金额: sum of the lines' 金额
    QComboBox *discountBox;          // 折扣 in 折 for the whole sale
    QLineEdit *payEdit;              // 折后金额: the amount to pay, editable
    QPushButton *saveButton;
    QPushButton *exitButton;

    bool isMemberSale() const { return memberChoice->isChecked(); }
    QString saleNo() const { return m_saleNo; }

    void chooseCustomerType();
    // Enter in the card box: a lost card is refused, otherwise on to the password.
    void checkCardNotLost();
    // Enter in the password box: the member is read and the password tested.
    void lookUpMember();
    // Enter in the barcode column: fills the row from the goods carrying its barcode.
    void lookUpBarcode(int row);
    void openPicker(int row);
    void filterPicker();
    void takePickedGoods();
    // 金额 of a row from its price and quantity, then the total and the amount to pay.
    // False (after a message) when a cell is not a number: the current cell then stays.
    bool workOutAmounts(int row);
    // The amount to pay from the total and the discount; nothing happens when either is not a number.
    void applyDiscount();
    void saveSale();
    // The receipt of the sale just saved: what the database keeps of it, with the phone, total and
    // amount paid as the window showed them at the save. Throws SqlError.
    salon::GoodsSaleReceipt receiptFor(const QString &saleNo) const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QLayout *buildCustomerRow();    // customer type, member box, sale date
    void buildMemberBox();
    QLayout *buildNameRow();        // customer name, phone, sale number
    QWidget *buildLineEntry();      // the grid with the picker and the notice laid over it
    void buildPicker();
    QLayout *buildPaymentRow();     // total, discount, amount to pay, buttons
    void connectHandlers();
    void prepare();
    void showNextSaleNo();
    // The member of the card when the typed password is its own, with name, phone and balance shown;
    // otherwise tells the operator and puts the focus where to mend it. Throws SqlError.
    std::optional<salon::SaleMember> confirmMember(const QString &card);
    void clearForNextSale();
    void resetDiscount();
    void printReceipt(const QString &saleNo, const salon::PrintSettings &settings);
    void placeOverlays();
    // The goods whose name contains part, into the picker.
    void listPickerGoods(const QString &part);

    QString m_saleNo;
    int m_pickerRow = 0;
    salon::SaleAsShown m_shownAtSave;
    QWidget *m_gridArea = nullptr;
};
