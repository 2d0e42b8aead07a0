// The screen lock "暂时离开": once locked it lets nothing through but the password typed at login.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tguaqi : public QDialog {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget *parent = nullptr);

    bool isLocked() const { return m_locked; }

    QGroupBox *GroupBox1;
    QLabel *Label1;      // "密码"
    QLineEdit *Edit1;
    QPushButton *BitBtn1; // 离开
    QPushButton *BitBtn2; // 取消
    QPushButton *BitBtn3; // 唤醒

public slots:
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();

    bool m_locked = false;
    bool m_unlocking = false;
};
