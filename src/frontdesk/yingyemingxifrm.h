// The service lines behind the salesperson sums, shown modally.
#pragma once
#include <QDialog>

namespace salon { class DataGrid; }

class Tyingyemingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tyingyemingxi(QWidget *parent = nullptr);

    salon::DataGrid *lines;

protected:
    void showEvent(QShowEvent *e) override;
};
