// The dialog "导入会员档案": members imported in bulk from a sheet of an .xls workbook.
#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tdaoru : public QDialog {
    Q_OBJECT
public:
    explicit Tdaoru(QWidget *parent = nullptr);

    QLabel *noteLabel;          // the three numbered lines, naming the default password
    QLineEdit *pathEdit;        // 文件路径
    QToolButton *browseButton;  // "..."
    QLineEdit *sheetEdit;       // 工作表名称
    QPushButton *importButton;  // 开始导入
    QPushButton *exitButton;    // 退出

    void chooseFile();
    void startImport();

protected:
    void showEvent(QShowEvent *e) override;
};
