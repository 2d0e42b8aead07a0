// The login dialog: 系统登陆. A confirmed login sets the session's operator (data/session.h).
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
    int matchingEntry(const QString &text) const;

    int m_failures = 0;
    int m_selected = -1;   // the entry the text stands for; -1 when the text matches none
    bool m_filling = false;
};

extern Tloginform *loginform;
