// The card-issue window "新增会员": a new member with a card, a first charge and its voucher.
#pragma once
#include "reports/xinkafafangreceipt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace salon {
class DropDownBox;
class MemberTypeBlock;
}

class Txinkafafang : public QWidget {
    Q_OBJECT
public:
    explicit Txinkafafang(QWidget *parent = nullptr);

    QDateEdit *dateEdit;
    QLineEdit *cardEdit;
    QLineEdit *nameEdit;
    QLineEdit *idNumberEdit;
    QLineEdit *phoneEdit;
    salon::DropDownBox *addressBox;
    QComboBox *typeBox;
    QComboBox *serviceDiscountBox;
    QComboBox *goodsDiscountBox;
    QLineEdit *chargeEdit;       // 首次充值: credited to the card
    QLineEdit *paidEdit;         // 实收金额: the cash taken
    QComboBox *salespersonBox;
    QLineEdit *passwordEdit;
    QLineEdit *confirmPasswordEdit;
    QPushButton *saveButton;
    QPushButton *exitButton;
    QPushButton *memberListButton;
    QPushButton *memberTypesButton;
    QPushButton *importButton;

    // What the voucher of the last save printed, or would have printed.
    const salon::NewMemberVoucher &lastVoucher() const { return m_lastVoucher; }

    void saveCard();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildMemberBox();
    void buildButtons();
    void connectFields();
    void prepare();
    void checkCard();
    void clearForNextCard();
    void refuse(const QString &text, QWidget *focus);

    salon::MemberTypeBlock *m_types;
    salon::NewMemberVoucher m_lastVoucher;
};
