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

    QLineEdit *Edit1;     // 会员类型名称
    QComboBox *ComboBox1; // 服务折扣
    QComboBox *ComboBox2; // 商品折扣
    QPushButton *BitBtn1; // 保存
    QPushButton *BitBtn2; // 退出

    void BitBtn1Click();
    void Edit1Exit();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow();
    void resetFields();
};

extern Txinleibie *xinleibie;
