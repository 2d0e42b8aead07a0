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

    QLineEdit *numberEdit; // 编号, read-only
    QLineEdit *nameEdit; // 姓名
    QLineEdit *passwordEdit; // 密码: empty keeps the stored one
    QLineEdit *repeatEdit; // 重复密码
    PermissionBoxes *permissionBoxes;
    QPushButton *selectAllButton;
    QPushButton *saveButton;
    QPushButton *closeButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadOperator();
    void loadPermissions();
    void toggleAll();
    void saveChanges();
};

extern Txiugaicaozuoyuan *xiugaicaozuoyuan;
