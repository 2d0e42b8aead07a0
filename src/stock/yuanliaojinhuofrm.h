// The window "原料进货": raw-material purchase lines typed in a grid and saved into the stock.
#pragma once
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace salon { class EntryGrid; }

class Tyuanliaojinhuo : public QDialog {
    Q_OBJECT
public:
    explicit Tyuanliaojinhuo(QWidget *parent = nullptr);

    salon::EntryGrid *lines;
    QDateEdit *purchaseDate;
    QLabel *savingNotice;   // "请稍候！...." while the save runs
    QPushButton *saveButton;
    QPushButton *closeButton;

    void savePurchase();
    // Shows the material's last purchase price in the 进价 cell of the row (empty when unknown).
    void fillLastPrice(int row);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void prepare();
};
