// The window "会员密码忘记，重新找回": the administrator reads back the password of one card.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class Tzhaohuimima : public QWidget {
    Q_OBJECT
public:
    explicit Tzhaohuimima(QWidget *parent = nullptr);

    QLineEdit *cardEdit;
    QLineEdit *passwordEdit; // read-only: the stored password of the card in cardEdit
    QPushButton *exitButton;

    // Enter in the card field: shows that card's password, to the administrator only.
    void showPassword();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};
