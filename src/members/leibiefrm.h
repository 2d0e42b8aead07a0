// The member type list "会员类型设置": a modal list with add, change and delete.
#pragma once
#include <QDialog>
#include <QPushButton>

namespace salon { class DataGrid; }

class Tleibie : public QDialog {
    Q_OBJECT
public:
    explicit Tleibie(QWidget *parent = nullptr);

    salon::DataGrid *DBGridEh1;
    QPushButton *BitBtn1; // 新增
    QPushButton *BitBtn2; // 修改
    QPushButton *BitBtn3; // 删除
    QPushButton *BitBtn4; // 退出

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Reopens the list's dataset ADOQuery42 on every member type.
    static void reopenList();

protected:
    void showEvent(QShowEvent *e) override;
};
