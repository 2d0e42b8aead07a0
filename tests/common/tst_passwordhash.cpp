// Operator password hashes: Argon2id with the A–Z folding, earlier PBKDF2 hashes, and stored
// costs that are never trusted beyond the program's own.
#include "common/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QtTest>

#include <sodium.h>

using namespace salon;

namespace {

QString legacyHash(const QString &plain, int rounds)
{
    const QByteArray salt("0123456789abcdef");
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, foldAsciiCase(plain).toUtf8(),
                                                              salt, rounds, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

} // namespace

class TestPasswordHash : public QObject {
    Q_OBJECT
private slots:
    void argon2idVerifiesWithFolding();
    void inflatedCostsAreRefusedAtOnce_data();
    void inflatedCostsAreRefusedAtOnce();
    void costsJustAboveOursAreRefusedForTheRightPassword();
    void earlierHashesStillVerify();
};

void TestPasswordHash::argon2idVerifiesWithFolding()
{
    const QString hash = hashPassword(QStringLiteral("aB1密"));
    QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash));
    QVERIFY(!hash.contains(QStringLiteral("aB1")));
    QVERIFY(hash != hashPassword(QStringLiteral("aB1密"))); // salted
    QVERIFY(!passwordNeedsRehash(hash));
    for (const char *same : {"aB1密", "AB1密", "ab1密"})
        QVERIFY2(verifyPassword(QString::fromUtf8(same), hash), same);
    for (const char *other : {"aB1", "aB1密 ", "xB1密", ""})
        QVERIFY2(!verifyPassword(QString::fromUtf8(other), hash), other);
    // The empty password: hashed, or a row stored without one.
    QVERIFY(verifyPassword(QString(), hashPassword(QString())));
    QVERIFY(verifyPassword(QString(), QString()));
    QVERIFY(!verifyPassword(QStringLiteral("x"), QString()));
}

void TestPasswordHash::inflatedCostsAreRefusedAtOnce_data()
{
    // The hash of "pw" with its cost fields replaced: any stored cost above the program's own.
    QTest::addColumn<QString>("costs");
    QTest::newRow("passes") << "m=65536,t=200,p=1";
    QTest::newRow("memory") << "m=4194304,t=2,p=1";
    QTest::newRow("lanes") << "m=65536,t=2,p=64";
    QTest::newRow("all") << "m=4294967295,t=4294967295,p=255";
    QTest::newRow("not a number") << "m=65536,t=2x,p=1";
    QTest::newRow("PBKDF2 rounds") << "";
}

void TestPasswordHash::inflatedCostsAreRefusedAtOnce()
{
    QFETCH(QString, costs);
    QString stored;
    if (costs.isEmpty()) {
        stored = legacyHash(QStringLiteral("pw"), 20000).replace(QStringLiteral("$20000$"), QStringLiteral("$20000000$"));
    } else {
        QStringList parts = hashPassword(QStringLiteral("pw")).split(QLatin1Char('$'));
        parts[3] = costs;
        stored = parts.join(QLatin1Char('$'));
    }
    // Far beyond the program's costs: computed, these would take minutes or gigabytes (and the
    // test run would hit its time limit); refused, they return at once.
    QVERIFY(!verifyPassword(QStringLiteral("pw"), stored));
    QVERIFY(passwordNeedsRehash(stored));
}

// A hash of the right password one step above the program's costs would verify if computed; it is
// refused, so no stored cost beyond the program's own is ever computed.
void TestPasswordHash::costsJustAboveOursAreRefusedForTheRightPassword()
{
    const QByteArray plain = foldAsciiCase(QStringLiteral("pw")).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    QVERIFY(sodium_init() >= 0);
    QCOMPARE(crypto_pwhash_str(out, plain.constData(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE + 1,
                               crypto_pwhash_MEMLIMIT_INTERACTIVE),
             0);
    const QString passes = QString::fromLatin1(out);
    QVERIFY(crypto_pwhash_str_verify(out, plain.constData(), plain.size()) == 0);
    QVERIFY(!verifyPassword(QStringLiteral("pw"), passes));
    QVERIFY(passwordNeedsRehash(passes));

    QVERIFY(!verifyPassword(QStringLiteral("pw"), legacyHash(QStringLiteral("pw"), 20001)));
}

void TestPasswordHash::earlierHashesStillVerify()
{
    const QString legacy = legacyHash(QStringLiteral("Old1"), 20000);
    QVERIFY(verifyPassword(QStringLiteral("OLD1"), legacy));
    QVERIFY(!verifyPassword(QStringLiteral("old2"), legacy));
    QVERIFY(passwordNeedsRehash(legacy));
    QVERIFY(!passwordNeedsRehash(QString()));
}

QTEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
