// The logged-in operator's own password change "修改密码".
#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class Txiugaimima : public QWidget {
    Q_OBJECT
public:
    explicit Txiugaimima(QWidget *parent = nullptr);

    QLabel *operatorLabel;    // the operator number
    QLineEdit *oldPasswordEdit;  // 旧密码
    QLineEdit *newPasswordEdit;  // 新密码
    QLineEdit *repeatPasswordEdit;  // 确认新密码
    QPushButton *saveButton;
    QPushButton *closeButton;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearFields();
    void changePassword();

};
