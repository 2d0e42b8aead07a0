// The prompt "请输入储值卡密码": asks the card password for a paid member bill.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Tmima : public QDialog {
    Q_OBJECT
public:
    explicit Tmima(QWidget *parent = nullptr);

    // The password exactly as typed when the prompt was confirmed; empty otherwise.
    const QString &enteredPassword() const { return m_entered; }

    QLineEdit *passwordEdit;
    QPushButton *confirmButton;
    QPushButton *exitButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void confirm();

    QString m_entered;
};

extern Tmima *mima;
