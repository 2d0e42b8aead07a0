// Operator login: the password check against the stored hash.
#pragma once
#include <QSqlDatabase>
#include <QString>

namespace salon {

// True when typed is the operator's password. A hash of an earlier kind (or lower costs) is
// rewritten while the password is at hand; the login does not depend on that write. A missing
// operator never matches. Throws SqlError when the operator cannot be read.
bool authenticate(const QSqlDatabase &db, const QString &operatorNo, const QString &typed);

} // namespace salon
