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

    std::array<QCheckBox *, 33> CheckBox{}; // CheckBox1 … CheckBox33
};

class QLineEdit;
// The group "基本信息" of the add and modify windows: 编号, 姓名, 密码, 重复密码 as Edit1 … Edit4.
QGroupBox *operatorFieldsGroup(QWidget *parent, std::array<QLineEdit *, 4> &edits);
