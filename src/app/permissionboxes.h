// The group "权限列表" with the 33 permission check boxes shared by the three operator windows.
#pragma once
#include "app/operators.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <array>

class PermissionBoxes : public QGroupBox {
    Q_OBJECT
public:
    explicit PermissionBoxes(QWidget *parent = nullptr);

    salon::PermissionTicks ticks() const;
    void setTicks(const salon::PermissionTicks &ticks);
    void setAll(bool ticked);
    // The 全选/全不选 toggle: its caption is its only state.
    static void toggleAll(PermissionBoxes *boxes, QPushButton *button);

    std::array<QCheckBox *, 33> boxes{}; // objectNames CheckBox1 … CheckBox33
};

class QLineEdit;
// The body of the add and modify windows, laid out on host: the group "基本信息" with 编号, 姓名,
// 密码, 重复密码 (Edit1 … Edit4), the 33 boxes with the 全选 button (Button1), and 保存 (BitBtn1)
// and 退出 (BitBtn3). Enter moves 编号 → 姓名 → 密码 → 重复密码 → 保存.
struct OperatorForm {
    QLineEdit *numberEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *passwordEdit = nullptr;
    QLineEdit *repeatEdit = nullptr;
    PermissionBoxes *boxes = nullptr;
    QPushButton *selectAllButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *closeButton = nullptr;
};
OperatorForm buildOperatorForm(QWidget *host);
