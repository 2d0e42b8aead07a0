// The window "商品库存查询": every goods row with its stock and the stock's value, with the
// administrator's correction and removal of a row.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace salon { class DataGrid; }

class Tpeijiankucun : public QDialog {
    Q_OBJECT
public:
    explicit Tpeijiankucun(QWidget *parent = nullptr);

    salon::DataGrid *stockGrid;
    QLineEdit *costTotalEdit;    // 合计进价: Σ 进价 × 数量
    QLineEdit *saleTotalEdit;    // 合计售价: Σ 售价 × 数量
    QPushButton *editButton;     // 修改
    QPushButton *deleteButton;   // 删除
    QPushButton *refreshButton;  // 数据刷新
    QPushButton *exportButton;   // EXCEL
    QPushButton *exitButton;     // 退出
    QMenu *gridMenu;             // "修改库存信息"

    // Reads the list again, keeping the row the operator chose; then the totals.
    void refreshList();
    void editChosenRow();
    void deleteChosenRow();
    void exportList();

private:
    void showTotals();

};
