// The dialog "新增会员类型": adds member types one after another.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Txinleibie : public QDialog {
    Q_OBJECT
public:
    explicit Txinleibie(QWidget *parent = nullptr);

    QLineEdit *nameEdit;     // 会员类型名称
    QComboBox *serviceDiscountBox; // 服务折扣
    QComboBox *goodsDiscountBox; // 商品折扣
    QPushButton *saveButton; // 保存
    QPushButton *closeButton; // 退出

    void saveMemberType();
    void checkName();

signals:
    // A type was saved; the dialog stays open for the next one.
    void memberTypeAdded();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearFields();
    void resetFields();
};

extern Txinleibie *xinleibie;
