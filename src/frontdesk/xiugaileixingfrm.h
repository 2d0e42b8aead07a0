// The dialog "修改服务项目/价格": renames or reprices one service item of the price list.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace salon { class DropDownBox; }

class Txiugaileixing : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaileixing(QWidget *parent = nullptr);

    // The name of the item being edited, set by the caller with the name box before showing.
    QString EditedItemName;

    QGroupBox *editBox;
    salon::DropDownBox *itemBox; // 服务项目
    QLineEdit *priceEdit;               // 价格
    QPushButton *saveButton;           // 保存修改
    QPushButton *closeButton;           // 退出

protected:
    void showEvent(QShowEvent *e) override;

private:
    void saveItem();
};

extern Txiugaileixing *xiugaileixing;
