// The dialog "设置是否允许欠款": whether the checkout may leave a bill unpaid.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

class Tshezhiqiankuan : public QDialog {
    Q_OBJECT
public:
    explicit Tshezhiqiankuan(QWidget *parent = nullptr);

    QGroupBox *choiceGroup;
    QRadioButton *allowRadio;    // 允许欠款
    QRadioButton *refuseRadio;   // 不允许欠款
    QPushButton *saveButton;
    QPushButton *exitButton;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void saveSetting();
};

extern Tshezhiqiankuan *shezhiqiankuan;
