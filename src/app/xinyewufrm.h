// The add-salesperson dialog; it lives for the whole run and is emptied each time it is shown.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Txinyewu : public QDialog {
    Q_OBJECT
public:
    explicit Txinyewu(QWidget *parent = nullptr);

    QLineEdit *nameEdit;
    QPushButton *saveButton;
    QPushButton *closeButton;

signals:
    // A salesperson was saved; the salesperson list shows it.
    void salespersonAdded();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearFields();
    void ClearInputs();
    void saveSalesperson();
};

extern Txinyewu *xinyewu;
