// The dialog "积分兑换": a member spends points; lives for the whole run and is shown for one card.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class Tduihuan : public QDialog {
    Q_OBJECT
public:
    explicit Tduihuan(QWidget *parent = nullptr);

    QLineEdit *cardEdit;     // read-only
    QLineEdit *nameEdit;     // read-only
    QLineEdit *phoneEdit;    // read-only
    QLineEdit *pointsEdit;   // read-only: the points held
    QLineEdit *exchangeEdit; // the points to exchange
    QPlainTextEdit *noteEdit;
    QPushButton *saveButton;
    QPushButton *exitButton;

    // Fills the dialog with the member of card, read afresh, and shows it modally. An empty or
    // unknown card leaves the member fields empty, and 保存 then refuses.
    int exchangeFor(const QString &card);
    // Fills the fields for card without showing the dialog.
    void fillFor(const QString &card);
    // 保存: the checks, then the exchange in one transaction.
    void saveExchange();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
};

extern Tduihuan *duihuan;
