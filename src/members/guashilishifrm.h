// The window "全部挂失(换卡)历史记录": every recorded card loss, with export.
#pragma once
#include <QPushButton>
#include <QWidget>

namespace salon { class DataGrid; }

class Tguashilishi : public QWidget {
    Q_OBJECT
public:
    explicit Tguashilishi(QWidget *parent = nullptr);

    salon::DataGrid *lossList;
    QPushButton *exportButton;
    QPushButton *exitButton;

    // Lists every row of 挂失记录.
    void listLosses();
    void exportList();
};
