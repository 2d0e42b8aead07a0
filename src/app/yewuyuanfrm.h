// The salesperson list: the names of table 业务员, with adding and deleting.
#pragma once
#include "common/datagrid.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

// Closes and reopens the list's dataset ADOQuery34 ("select * from 业务员", with the rowid).
void reopenSalespersonList();

class Tyewuyuan : public QDialog {
    Q_OBJECT
public:
    explicit Tyewuyuan(QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    salon::DataGrid *DBGridEh1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
};
