// The dialog "会员类型修改": changes the two discounts of a member type; the name stays.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Tkaleibiexiugai : public QDialog {
    Q_OBJECT
public:
    explicit Tkaleibiexiugai(QWidget *parent = nullptr);

    // Puts a type's name and discounts into the fields before the dialog is shown.
    void fill(const QString &name, const QString &service, const QString &goods);

    QLineEdit *nameEdit;     // 会员类型名称, read-only
    QComboBox *serviceDiscountBox; // 服务折扣
    QComboBox *goodsDiscountBox; // 商品折扣
    QPushButton *saveButton; // 保存
    QPushButton *closeButton; // 退出

    // 保存: a saved change closes the dialog with Accepted.
    void saveChanges();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void loadMemberType();
};

extern Tkaleibiexiugai *kaleibiexiugai;
