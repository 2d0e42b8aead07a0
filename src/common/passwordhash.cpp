/*
 * Hashes and checks operator passwords. Each password is first passed through foldAsciiCase, then
 * hashed into libsodium's Argon2id string format at the program's interactive costs.
 * verifyPassword routes a stored value by its shape: an empty value stands for the empty password,
 * a four-part pbkdf2-sha256 value goes to the PBKDF2 check, and any other value must be an
 * Argon2id string whose cost fields pass argon2CostsWithinOurs before libsodium runs.
 * passwordNeedsRehash applies the same cost check, so legacy values and values at other costs are
 * marked for rewriting. sodium_init runs once, on first use, through sodiumReady.
 */
#include "common/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

#include <sodium.h>

namespace salon {
namespace {

// The program's own costs; a stored hash asking for more is refused without being computed.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// In bytes, while the m field of a stored string is in KiB, hence the division by 1024 when they
// are compared.
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Hashes written before Argon2id: "pbkdf2-sha256$rounds$salt$key", at most this many rounds.
const char kLegacyScheme[] = "pbkdf2-sha256";
constexpr int kLegacyRounds = 20000;

bool sodiumReady()
{
    // A function-local static is initialised once, even with several threads. sodium_init returns
    // 1 when already initialised and -1 on failure, so only -1 counts as not ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // ORing the XOR of every byte visits the whole array, so the time taken does not depend on
    // where the first difference lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": true when its memory (KiB), passes and lanes
// are within the program's own.
bool argon2CostsWithinOurs(const QString &stored)
{
    // The leading '$' yields an empty first part, so a well-formed string splits into exactly six
    // parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != QLatin1String("argon2id"))
        return false;
    unsigned long long m = 0, t = 0, p = 0;
    for (const QString &field : parts[3].split(QLatin1Char(','))) {
        bool ok = false;
        // mid(2) drops the "m=" prefix. The ok, size and '=' checks refuse "m=", "mx5" and
        // non-digit values. A repeated field keeps its last value, and a missing one stays 0 and
        // fails below.
        const unsigned long long v = field.mid(2).toULongLong(&ok);
        if (!ok || field.size() < 3 || field[1] != QLatin1Char('='))
            return false;
        if (field.startsWith(QLatin1String("m=")))
            m = v;
        else if (field.startsWith(QLatin1String("t=")))
            t = v;
        else if (field.startsWith(QLatin1String("p=")))
            p = v;
        else
            return false;
    }
    // Each of the three fields must be present and nonzero, and exactly one lane is accepted.
    return m > 0 && m <= kMemLimit / 1024 && t > 0 && t <= kOpsLimit && p == 1;
}

bool verifyLegacy(const QString &plain, const QStringList &parts)
{
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // Only 1 to 20000 rounds are derived, so a stored row cannot demand an unbounded PBKDF2 run.
    if (!ok || rounds <= 0 || rounds > kLegacyRounds)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // The key is asked for at the stored length (16–64 bytes), so the result compares byte for
    // byte with the stored key.
    if (salt.isEmpty() || expected.size() < 16 || expected.size() > 64)
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, foldAsciiCase(plain).toUtf8(),
                                                              salt, rounds, expected.size());
    return constantTimeEqual(key, expected);
}

} // namespace

// Only a–z change: "abé1" becomes "ABé1". Non-ASCII letters, including full-width ones, are left
// as they are.
QString foldAsciiCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return r;
}

QString hashPassword(const QString &plain)
{
    if (!sodiumReady())
        qFatal("libsodium cannot start");
    const QByteArray folded = foldAsciiCase(plain).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Fails when the memory limit cannot be allocated. out is NUL-terminated, which fromLatin1
    // relies on.
    if (crypto_pwhash_str(out, folded.constData(), static_cast<unsigned long long>(folded.size()), kOpsLimit,
                          kMemLimit) != 0)
        qFatal("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &plain, const QString &stored)
{
    // A row written without a password (NULL or empty) holds the empty password.
    if (stored.isEmpty())
        return plain.isEmpty();
    const QStringList legacy = stored.split(QLatin1Char('$'));
    // Exactly four '$'-separated parts with the scheme name first. Argon2id strings begin with
    // '$', so they never match here.
    if (legacy.size() == 4 && legacy[0] == QLatin1String(kLegacyScheme))
        return verifyLegacy(plain, legacy);
    const QByteArray str = stored.toLatin1();
    // str_verify needs the string to fit in STRBYTES with its terminator. Checking the costs first
    // refuses a row claiming a huge memory cost before any allocation.
    if (str.size() >= crypto_pwhash_STRBYTES || !argon2CostsWithinOurs(stored) || !sodiumReady())
        return false;
    const QByteArray folded = foldAsciiCase(plain).toUtf8();
    return crypto_pwhash_str_verify(str.constData(), folded.constData(),
                                    static_cast<unsigned long long>(folded.size())) == 0;
}

bool passwordNeedsRehash(const QString &stored)
{
    // An empty stored value keeps meaning "no password", so it is never rewritten.
    if (stored.isEmpty())
        return false;
    const QByteArray str = stored.toLatin1();
    // Legacy PBKDF2 values, oversized strings and strings at other costs all return true, so the
    // next login rewrites them.
    if (str.size() >= crypto_pwhash_STRBYTES || !argon2CostsWithinOurs(stored) || !sodiumReady())
        return true;
    // The libsodium call returns 1 when the costs differ and -1 for a malformed string; both count
    // as needing a rehash.
    return crypto_pwhash_str_needs_rehash(str.constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace salon
