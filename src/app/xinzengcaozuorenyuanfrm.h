// The add-operator window "新增操作人员": number, name, password and the 33 permission boxes.
#pragma once
#include "app/permissionboxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class Txinzengcaozuorenyuan : public QWidget {
    Q_OBJECT
public:
    explicit Txinzengcaozuorenyuan(QWidget *parent = nullptr);

    QLineEdit *Edit1; // 编号
    QLineEdit *Edit2; // 姓名
    QLineEdit *Edit3; // 密码
    QLineEdit *Edit4; // 重复密码
    PermissionBoxes *Boxes;
    QPushButton *Button1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn3;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void ClearInputs();
    void Button1Click();
    void BitBtn1Click();
    void refuse(const QString &text, QLineEdit *clear1, QLineEdit *clear2 = nullptr);

    bool m_shown = false;
};
