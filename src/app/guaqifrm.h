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

    QGroupBox *lockBox;
    QLabel *passwordLabel;      // "密码"
    QLineEdit *passwordEdit;
    QPushButton *leaveButton; // 离开
    QPushButton *cancelButton; // 取消
    QPushButton *wakeButton; // 唤醒

public slots:
    void reject() override;
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void prepare();
    void lock();
    void unlock();

    bool m_locked = false;
    bool m_unlocking = false;
};
