// The member type list "会员类型设置": a modal list with add, change and delete.
#pragma once
#include <QDialog>
#include <QPushButton>

namespace salon { class DataGrid; }

class Tleibie : public QDialog {
    Q_OBJECT
public:
    explicit Tleibie(QWidget *parent = nullptr);

    salon::DataGrid *typeGrid;
    QPushButton *addButton; // 新增
    QPushButton *editButton; // 修改
    QPushButton *deleteButton; // 删除
    QPushButton *closeButton; // 退出

    void addMemberType();
    void editMemberType();
    void deleteChosenType();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Reads every member type into the list again.
    void listTypes();
};
