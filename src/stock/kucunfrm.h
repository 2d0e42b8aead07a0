// The window "原料库存查询": the stock of every raw material with its purchase value; export and deletion.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace salon { class DataGrid; }

class Tkucun : public QDialog {
    Q_OBJECT
public:
    explicit Tkucun(QWidget *parent = nullptr);

    salon::DataGrid *stockList;
    QLabel *totalLabel;     // 合计进价
    QLineEdit *totalEdit;
    QPushButton *deleteButton;
    QPushButton *exportButton;
    QPushButton *closeButton;

    void deleteChosenStock();
    void exportList();

private:
    void openList();
    // Writes the purchase value of the stock into the total field and, as the walk over the list
    // always did, leaves the last row current.
    void showStockTotal();

};
