// The window "会员卡挂失(换卡)": confirms a lost card with its password and moves the member to a new number.
#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QWidget>

class Tguashi : public QWidget {
    Q_OBJECT
public:
    explicit Tguashi(QWidget *parent = nullptr);

    QLineEdit *cardEdit;       // the lost card's number
    QLineEdit *passwordEdit;   // its password
    QPushButton *confirmButton; // 继续
    QLineEdit *nameEdit;
    QLineEdit *idNumberEdit;
    QLineEdit *balanceEdit;
    QLineEdit *phoneEdit;
    QLineEdit *startDateEdit;
    QLineEdit *newCardEdit;
    QPushButton *saveButton;
    QPushButton *exitButton;

    // 继续: checks the card and its password and shows the member.
    void confirmCard();
    // 保存: moves the confirmed member to the new number.
    void replaceConfirmedCard();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QWidget *buildNoteBox();
    QLayout *buildForm();
    void clearForm();
    // Editing the card or the password after 继续 asks for 继续 again.
    void forgetConfirmation();

    bool m_confirmed = false;
    QString m_confirmedCard;
    QString m_confirmedPassword;
};
