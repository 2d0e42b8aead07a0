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

    QLabel *Label1;    // the operator number
    QLineEdit *Edit2;  // 旧密码
    QLineEdit *Edit3;  // 新密码
    QLineEdit *Edit4;  // 确认新密码
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow();
    void BitBtn1Click();

    bool m_shown = false;
};
