// Card passwords: the look-up of a swiped card, the change at the counter and the administrator's
// read-back. Passwords are compared exactly (case and blanks count) and stored as typed.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// What the password windows show of a member; never the password.
struct CardHolder {
    QString name;
    QString phone;
    QString type;
    QString address;
};

enum class CardLookUp { Found, Lost, Missing };

// A lost card first, then the member of the card; fills holder when found.
CardLookUp lookUpCard(const QSqlDatabase &db, const QString &card, CardHolder *holder = nullptr);

enum class PasswordChange { Changed, WrongOldPassword, CardGone };

enum class PasswordCheck { Matches, Differs, CardGone };

// Whether password is the stored password of the card, exactly. CardGone when the card is lost or
// no member holds it.
PasswordCheck checkCardPassword(const QSqlDatabase &db, const QString &card, const QString &password);

// Sets the password of one card in one transaction, after checking the old password against the
// stored one inside it. CardGone when the card is no longer a member's or has been lost since it
// was looked up. Throws SqlError when the database refuses or the update touches other than one row.
PasswordChange changeCardPassword(const QSqlDatabase &db, const QString &card, const QString &oldPassword,
                                  const QString &newPassword);

// The stored password of one card that is not lost: for the administrator's read-back window only.
// The result is Lost or Missing, with no password, for a lost or unknown card.
struct StoredPassword {
    CardLookUp result = CardLookUp::Missing;
    QString password;
};
StoredPassword readCardPassword(const QSqlDatabase &db, const QString &card);

} // namespace salon
