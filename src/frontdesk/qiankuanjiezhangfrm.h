// The dialog "欠款结账": finds unpaid business lines, and settles the ticked ones in cash or from a card.
#pragma once
#include "reports/qiankuanjiezhangreceipt.h"

#include <QDialog>
#include <QString>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tqiankuanjiezhang : public QDialog {
    Q_OBJECT
public:
    explicit Tqiankuanjiezhang(QWidget *parent = nullptr);

    // Search
    QDateEdit *debtFromDate;
    QDateEdit *debtToDate;
    QComboBox *searchColumnBox;     // 会员卡号, 顾客姓名, 联系电话, 营业单号
    QLineEdit *searchValueEdit;
    QCheckBox *allDatesBox;         // 显示全部欠款日期
    QCheckBox *allColumnsBox;       // 显示全部其他条件
    QPushButton *searchButton;
    QPushButton *settleButton;      // 补收欠款: opens the payment panel
    QPushButton *exitButton;

    // The debt list
    QCheckBox *tickAllBox;
    QDateEdit *settlementDate;
    QLabel *debtTotalLabel;
    QTreeWidget *debtLines;

    // The payment panel
    QGroupBox *paymentPanel;
    QLabel *amountLabel;            // the amount to settle
    QRadioButton *cashChoice;       // 现金支付
    QRadioButton *cardChoice;       // 会员卡支付
    QGroupBox *cardGroup;
    QLineEdit *cardNoEdit;
    QLineEdit *cardPasswordEdit;
    QLineEdit *memberNameEdit;
    QLineEdit *memberPhoneEdit;
    QLineEdit *balanceEdit;
    QPushButton *saveButton;
    QPushButton *cancelButton;

    // The list's columns, in order; the first shows the line's id with its check box.
    static const QStringList &listColumns();
    // The 营业单号 of the first line listed by the last search that listed any (written by a card
    // settlement into 会员刷卡记录).
    const QString &firstListedBillNo() const { return m_firstListedBillNo; }
    // The voucher of the last settlement saved in this window, as offered for printing.
    const salon::DebtVoucher &lastVoucher() const { return m_voucher; }

    void searchDebts();
    void openPayment();
    void saveSettlement();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLayout *buildSearchArea();
    QWidget *buildDebtList();
    QWidget *buildPaymentPanel();
    void connectActions();
    void openWindow();
    void widenColumns();
    double tickedDebtTotal(QList<qint64> *ids = nullptr) const;
    void recalcDebtTotal();
    void tickAll(bool ticked);
    void choosePaymentKind();
    void checkCardNumber();
    enum class CardStep { Enter, Save };
    std::optional<double> confirmCard(CardStep step);
    void clearMemberFields();
    void showError(const QString &text, const QString &title = QStringLiteral("提示"));

    QButtonGroup *m_paymentKinds = nullptr;
    QString m_firstListedBillNo;
    salon::DebtVoucher m_voucher;
    double m_shownAmount = 0;       // what amountLabel shows
    bool m_filling = false;
};
