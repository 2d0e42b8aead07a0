// The goods sale lines behind the salesperson sums, shown modally.
#pragma once
#include <QDialog>

namespace salon { class DataGrid; }

class Tshangpinmingxi : public QDialog {
    Q_OBJECT
public:
    explicit Tshangpinmingxi(QWidget *parent = nullptr);

    salon::DataGrid *lines;

protected:
    void showEvent(QShowEvent *e) override;
};
