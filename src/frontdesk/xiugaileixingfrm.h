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

    // Shows the dialog modally on the item name with its price; true when a change was saved.
    bool edit(const QString &name, const QString &price);

    // The name of the item being edited.
    QString EditedItemName;

    QGroupBox *editBox;
    salon::DropDownBox *itemBox; // 服务项目
    QLineEdit *priceEdit;        // 价格
    QPushButton *saveButton;     // 保存修改
    QPushButton *closeButton;    // 退出

protected:
    void showEvent(QShowEvent *e) override;

private:
    void saveItem();
};

extern Txiugaileixing *xiugaileixing;
