// Operators and their permission rows: the writes of the operator windows, each in one transaction.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace salon {

// The 33 permission check boxes of the operator windows, in box order; the caption of a box is
// the name stored in 权限清单.quanxianming.
extern const std::array<const char *, 33> kPermissionBoxes;
using PermissionTicks = std::array<bool, 33>;

// Which boxes the operator holds (one look-up per box, as the list shows them).
PermissionTicks loadPermissionTicks(const QSqlDatabase &db, const QString &operatorNo);

// Inserts the operator (password hashed) with one permission row per ticked box. Throws SqlError.
void insertOperator(const QSqlDatabase &db, const QString &operatorNo, const QString &name,
                    const QString &password, const PermissionTicks &ticks);

// Updates the name, and the password only when one is given, and rewrites the permission rows.
// Throws SqlError, also when the operator no longer exists.
void updateOperator(const QSqlDatabase &db, const QString &operatorNo, const QString &name,
                    const std::optional<QString> &newPassword, const PermissionTicks &ticks);

// Deletes the operator's permission rows and then the operator row. Throws SqlError.
void deleteOperator(const QSqlDatabase &db, const QString &operatorNo);

// Inside a running transaction: reads the largest xuhao M once, deletes the operator's
// permission rows and writes box K, when ticked, with xuhao M + K.
void writePermissionRows(const QSqlDatabase &db, const QString &operatorNo, const PermissionTicks &ticks);

// The own password change: true when typed matches the operator's stored hash (a missing row
// holds the empty password).
bool oldPasswordMatches(const QSqlDatabase &db, const QString &operatorNo, const QString &typed);
// Stores the hash of the new password; false when the operator's row no longer exists.
bool setOwnPassword(const QSqlDatabase &db, const QString &operatorNo, const QString &newPassword);

} // namespace salon
