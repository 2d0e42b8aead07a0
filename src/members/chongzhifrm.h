// The window "会员充值": puts money on a member card that was looked up, with a voucher.
#pragma once
#include "reports/chongzhireceipt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class Tchongzhi : public QWidget {
    Q_OBJECT
public:
    explicit Tchongzhi(QWidget *parent = nullptr);

    QLineEdit *cardEdit;
    QLineEdit *nameEdit;         // read-only, from the look-up
    QLineEdit *balanceEdit;      // read-only: the balance before the recharge
    QLineEdit *amountEdit;       // 本次充值: credited to the card
    QLineEdit *paidEdit;         // 实收金额: the cash taken
    QComboBox *salespersonBox;
    QDateEdit *dateEdit;
    QLabel *operatorLabel;
    QPushButton *saveButton;
    QPushButton *exitButton;

    // The card the last look-up confirmed; empty while none is.
    const QString &confirmedCard() const { return m_card; }
    // What the voucher of the last save printed, or would have printed.
    const salon::RechargeVoucher &lastVoucher() const { return m_lastVoucher; }

    void lookUpCard();
    void saveRecharge();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildRechargeBox();
    QWidget *buildNoteBox();
    void prepare();
    void forgetCard();

    QString m_card;
    salon::RechargeVoucher m_lastVoucher;
};
