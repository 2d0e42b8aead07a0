// The dialog "修改库存商品信息": the administrator sets the prices and the stock on hand of one goods row.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Txiugaikucun : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaikucun(QWidget *parent = nullptr);

    QLineEdit *costEdit;      // 进价
    QLineEdit *priceEdit;     // 售价
    QLineEdit *quantityEdit;  // 数量
    QPushButton *saveButton;
    QPushButton *exitButton;

    // Prepares the dialog for the stock row with this rowid, showing its current values.
    void editRow(qint64 rowid, const QString &cost, const QString &price, const QString &quantity);
    qint64 editedRow() const { return m_rowid; }

    void saveRow();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    qint64 m_rowid = -1;
};

// Lives for the whole run; created at start-up after the main window.
extern Txiugaikucun *xiugaikucun;
