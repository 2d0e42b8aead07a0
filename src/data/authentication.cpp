/*
 * Checks a typed password against the operator's stored hash and, on a match, replaces a hash that
 * passwordNeedsRehash flags with a fresh one. A failed rewrite is swallowed, so the login still
 * succeeds.
 */
#include "data/authentication.h"

#include "common/passwordhash.h"
#include "common/sql.h"

namespace salon {

namespace {

void upgradeHash(const QSqlDatabase &db, const QString &operatorNo, const QString &typed,
                 const QString &stored)
{
    if (!passwordNeedsRehash(stored))
        return;
    try {
        // Matching the old hash as well means a password changed in the meantime is not
        // overwritten.
        run(db, QStringLiteral("update 操作员 set 密码=? where 操作员=? and 密码=?"),
            {hashPassword(typed), operatorNo, stored});
    } catch (const SqlError &) {
    }
}

} // namespace

bool authenticate(const QSqlDatabase &db, const QString &operatorNo, const QString &typed)
{
    const QVariant stored = scalar(db, QStringLiteral("select 密码 from 操作员 where 操作员=?"), {operatorNo});
    if (!stored.isValid() || !verifyPassword(typed, stored.toString()))
        return false;
    upgradeHash(db, operatorNo, typed, stored.toString());
    return true;
}

} // namespace salon
