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

    QLineEdit *numberEdit; // 编号
    QLineEdit *nameEdit; // 姓名
    QLineEdit *passwordEdit; // 密码
    QLineEdit *repeatEdit; // 重复密码
    PermissionBoxes *permissionBoxes;
    QPushButton *selectAllButton;
    QPushButton *saveButton;
    QPushButton *closeButton;

signals:
    // An operator was saved; the operator list shows it.
    void operatorAdded();

private:
    void clearFields();
    void ClearInputs();
    void toggleAll();
    void saveOperator();
    void refuse(const QString &text, QLineEdit *clear1, QLineEdit *clear2 = nullptr);

};
