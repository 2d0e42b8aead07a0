// The operator list "操作人员设置": operators (never the administrator) and the selected one's permissions.
#pragma once
#include "app/permissionboxes.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

namespace salon {
class DataGrid;
}

// Runs the operator list's dataset ADOQuery888 again; the add and modify windows call it after a save.

class Tcaozuorenyuan : public QWidget {
    Q_OBJECT
public:
    explicit Tcaozuorenyuan(QWidget *parent = nullptr);

    salon::DataGrid *operatorGrid;
    PermissionBoxes *permissionBoxes;
    QPushButton *addButton; // 新增
    QPushButton *editButton; // 修改
    QPushButton *deleteButton; // 删除
    QPushButton *closeButton; // 退出

    // The operator number of the row the operator sees as current; empty with an empty list.
    QString selectedOperator() const;

private:
    void loadList();
    void reloadList();
    void LoadPermissionBoxes();
    void moveToFirstRow();
    void addOperator();
    void editOperator();
    void deleteChosenOperator();

};
