// The login dialog; it stays alive for the whole run and holds who is logged in.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

class Tloginform : public QDialog {
    Q_OBJECT
public:
    explicit Tloginform(QWidget *parent = nullptr);

    const QString &CurrentOperatorNo() const { return m_operatorNo; }
    // The password exactly as typed at the confirmed login; read by the screen lock only.
    const QString &LoginPassword() const { return m_loginPassword; }
    int LoginFailures() const { return m_failures; }

    QComboBox *operatorBox;
    QLineEdit *nameEdit;
    QLineEdit *passwordEdit;
    QPushButton *loginButton;
    QPushButton *quitButton;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void prepare();
    void operatorTextChanged();
    void leaveOperatorBox(QWidget *next);
    void logIn();
    void lookUpName();
    void applyPermissions();
    void upgradeHash(const QString &number, const QString &typed, const QString &stored);
    int matchingEntry(const QString &text) const;

    QString m_operatorNo;
    QString m_loginPassword;
    int m_failures = 0;
    int m_selected = -1;   // the entry the text stands for; -1 when the text matches none
    bool m_filling = false;
};

extern Tloginform *loginform;
