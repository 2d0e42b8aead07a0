// The window "原料支出": raw materials taken out of stock under one consumption number per save.
#pragma once
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace salon {
class DataGrid;
class EntryGrid;
}

class Tyuanliaozhichu : public QDialog {
    Q_OBJECT
public:
    explicit Tyuanliaozhichu(QWidget *parent = nullptr);

    salon::EntryGrid *lines;
    QGroupBox *picker;              // the material picker over the right part of the lines
    salon::DataGrid *pickerList;
    QLineEdit *pickerFilter;        // 原料名称包含
    QPushButton *hidePickerButton;
    QDateEdit *consumptionDate;
    QLabel *savingNotice;           // "请稍候！...." while the save runs
    QPushButton *saveButton;
    QPushButton *closeButton;

    void saveConsumption();
    // Shows the picker with the materials whose name contains the row's name cell.
    void openPicker(int row);
    void filterPicker();
    // Writes the picked material's name, unit and stock into the current row.
    void takeMaterial(int modelRow);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void prepare();
    void listMaterials(const QString &part);
    void placeOverlays();
};
