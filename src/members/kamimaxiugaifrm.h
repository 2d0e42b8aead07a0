// The window "会员卡密码修改": a member changes the card password at the counter with the old one.
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QWidget>

class Tkamimaxiugai : public QWidget {
    Q_OBJECT
public:
    explicit Tkamimaxiugai(QWidget *parent = nullptr);

    QLineEdit *cardEdit;
    QLabel *nameLabel;
    QLabel *phoneLabel;
    QLabel *typeLabel;
    QLabel *addressLabel;
    QLineEdit *oldPasswordEdit;
    QLineEdit *newPasswordEdit;
    QLineEdit *confirmPasswordEdit;
    QPushButton *saveButton;   // 确定
    QPushButton *exitButton;

    // Enter in the card field: the lost-card test and the member shown.
    void lookUpCard();
    // 确定: the old password checked, the new one stored on the card looked up.
    void changePassword();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QLayout *buildForm();
    QWidget *buildMemberBox();
    void clearForm();
    void clearMember();
    // Editing the card number after the look-up asks for the look-up again.
    void forgetCard();

    QString m_card; // the card looked up; empty when none is
};
