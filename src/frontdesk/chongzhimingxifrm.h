// The recharges behind the salesperson sums, shown modally.
#pragma once
#include <QDialog>

namespace salon { class DataGrid; }

class Tchongzhimingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tchongzhimingxi(QWidget *parent = nullptr);

    salon::DataGrid *lines;

protected:
    void showEvent(QShowEvent *e) override;
};
