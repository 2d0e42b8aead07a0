// The salesperson list: the names of table 业务员, with adding and deleting.
#pragma once
#include "common/datagrid.h"

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

class Tyewuyuan : public QDialog {
    Q_OBJECT
public:
    explicit Tyewuyuan(QWidget *parent = nullptr);

    QGroupBox *listGroup;
    salon::DataGrid *salespersonGrid;
    QPushButton *addButton;
    QPushButton *deleteButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadList();
    void addSalesperson();
    void deleteSalesperson();
};
