// Operator passwords are kept as salted PBKDF2 hashes of the text with A–Z folded,
// so the login stays blind to the case of those letters.
#pragma once
#include <QString>

namespace salon {
QString foldAsciiCase(const QString &s);
QString hashPassword(const QString &plain);
bool verifyPassword(const QString &plain, const QString &stored);
} // namespace salon
