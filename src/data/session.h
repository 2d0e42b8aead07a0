// Who is logged in, and the administrator test every window asks.
#pragma once
#include <QObject>
#include <QString>

class QWidget;

namespace salon {

// The administrator's operator number.
inline const QString kAdministrator = QStringLiteral("0001");

// The logged-in operator, set by a confirmed login and kept for the whole run.
class Session : public QObject {
    Q_OBJECT
public:
    static Session &instance();

    const QString &operatorNo() const { return m_operatorNo; }
    // The password exactly as typed at the confirmed login; read by the screen lock only.
    const QString &loginPassword() const { return m_password; }

    void logIn(const QString &operatorNo, const QString &password);
    void logOut();

signals:
    // Another operator is logged in (or nobody); the main window applies permissions on it.
    void operatorChanged(const QString &operatorNo);

private:
    QString m_operatorNo;
    QString m_password;
};

inline const QString &currentOperatorNo() { return Session::instance().operatorNo(); }
inline bool isAdministrator() { return currentOperatorNo() == kAdministrator; }

// What only the administrator may do; each has its own refusal text.
enum class AdminAction {
    Delete,           // deletions of records and items
    Modify,           // the goods stock edit
    Setting,          // whether debts are allowed
    CardPasswordRead, // reading back a member's card password
};

// The refusal shown to anyone else, with its title.
QString administratorOnlyText(AdminAction action);
QString administratorOnlyTitle(AdminAction action);

// True for the administrator; otherwise shows the refusal over parent and returns false.
bool allowedForAdministrator(QWidget *parent, AdminAction action);

} // namespace salon
