// The modify-operator dialog "修改操作人员", created at start-up and shown for the operator picked in the list.
#pragma once
#include "app/permissionboxes.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Txiugaicaozuoyuan : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaicaozuoyuan(QWidget *parent = nullptr);

    QString EditedOperatorNo; // set by the list before showing

    QLineEdit *Edit1; // 编号, read-only
    QLineEdit *Edit2; // 姓名
    QLineEdit *Edit3; // 密码: empty keeps the stored one
    QLineEdit *Edit4; // 重复密码
    PermissionBoxes *Boxes;
    QPushButton *Button1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn3;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void LoadPermissionBoxes();
    void Button1Click();
    void BitBtn1Click();
};

extern Txiugaicaozuoyuan *xiugaicaozuoyuan;
