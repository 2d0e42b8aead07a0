// Operator passwords are kept as Argon2id hashes (libsodium, interactive costs) of the text with
// A–Z folded, so the login stays blind to the case of those letters.
#pragma once
#include <QString>

namespace salon {
QString foldAsciiCase(const QString &s);
QString hashPassword(const QString &plain);
// True when plain matches stored. An empty stored value holds the empty password; a hash whose
// costs exceed the program's own is refused without being computed; the PBKDF2 hashes of
// earlier versions (at most 20,000 rounds) still verify.
bool verifyPassword(const QString &plain, const QString &stored);
// True for a hash that is not Argon2id at the program's own costs (to be rewritten at the next login).
bool passwordNeedsRehash(const QString &stored);
} // namespace salon
