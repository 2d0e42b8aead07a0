// The window "商品入库": a delivery of goods typed line by line and taken into stock in one save.
#pragma once
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace salon { class EntryGrid; }

class Tpeijianruku : public QDialog {
    Q_OBJECT
public:
    explicit Tpeijianruku(QWidget *parent = nullptr);

    QDateEdit *stockInDate;      // 入库日期
    salon::EntryGrid *lines;     // 条形码, 商品名称, 单位, 进价, 售价, 数量, 备注
    QLabel *waitNotice;          // shown while the save runs
    QPushButton *saveButton;
    QPushButton *exitButton;

    // Fills 商品名称, 单位, 进价 and 售价 of a row from the goods carrying its barcode (emptied when none).
    void fillLineFromBarcode(int row);
    void saveDelivery();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void prepare();
    void placeNotice();

};
