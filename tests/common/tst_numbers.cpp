// Typed numbers and their limits, the 15-digit number text, Round2, exact sums, the INI file and
// password hashes.
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/passwordhash.h"
#include "common/sql.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace salon;

// Each private slot is a QtTest case; a slot named X_data adds rows that QtTest runs one at a time
// through the slot X, whose QFETCH reads the row's columns by name.
class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void round2_data();
    void round2();
    void format_data();
    void format();
    void wholeCentsReadAsFifteenDigits();
    void parse_data();
    void parse();
    void sumsAreExact();
    void iniKeepsOrderAndReplacesInPlace();
    void iniReadsDefaultsAndOtherSections();
    void passwordsFoldOnlyAsciiLetters();
};

// Rows pin half-up rounding to two decimals on the value as written, not on the binary double:
// 1.005 and 2.675 are stored just below the half, yet must give 1.01 and 2.68, and -0.125 goes
// away from zero to -0.13.
void TestNumbers::round2_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("carry to whole") << 0.995 << 1.0;
    QTest::newRow("binary below half") << 1.005 << 1.01;
    QTest::newRow("2.675") << 2.675 << 2.68;
    QTest::newRow("negative half") << -0.125 << -0.13;
    QTest::newRow("below a cent") << 0.004 << 0.0;
    QTest::newRow("half a cent") << 0.005 << 0.01;
    QTest::newRow("tiny") << 1e-9 << 0.0;
    QTest::newRow("large") << 123456.785 << 123456.79;
    QTest::newRow("already two") << 12.34 << 12.34;
    QTest::newRow("zero") << 0.0 << 0.0;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and dividing by 1.0 keeps it so; the row
    // checks that this residue still rounds to 0.3.
    QTest::newRow("sum noise") << (0.1 + 0.2) / 1.0 << 0.3;
    QTest::newRow("third") << 10.0 / 3.0 << 3.33;
}

void TestNumbers::round2()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(Round2(in), out);
}

// Rows fix formatNumber's text: no trailing zeros or dot, at most ten decimals (1/3 gives
// 0.3333333333), no exponent form for small values, and float residues such as 0.1 + 0.2 - 0.3,
// about 5.55e-17, shown as 0.
void TestNumbers::format_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("decimal") << 12.5 << "12.5";
    QTest::newRow("whole") << 3.0 << "3";
    QTest::newRow("float noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("third: ten decimals at most") << 1.0 / 3.0 << "0.3333333333";
    QTest::newRow("difference residue") << 100.1 - 100 << "0.1";
    QTest::newRow("hundred million") << 1e8 << "100000000";
    QTest::newRow("small") << 0.00001 << "0.00001";
    // 123456789012.345 has fifteen significant digits and must come back whole, with none dropped.
    QTest::newRow("fifteen digits") << 123456789012.345 << "123456789012.345";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero must print without its sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("sum residue") << 0.1 + 0.2 - 0.3 << "0";
    QTest::newRow("refunds equal takings") << (19.9 + 0.7 + 3.3) - 19.9 - 0.7 - 3.3 << "0";
    QTest::newRow("tenth decimal kept") << 0.0000000001 << "0.0000000001";
    QTest::newRow("small fixed form") << 0.0000003 << "0.0000003";
    QTest::newRow("large with decimals") << 98765.4321 << "98765.4321";
}

// Each value is checked three ways that must agree: the returned string, and the text appended to
// a QString and to a QByteArray. The leading x proves that appendNumber adds to existing text
// rather than replacing it.
void TestNumbers::format()
{
    QFETCH(double, in);
    QFETCH(QString, out);
    QCOMPARE(formatNumber(in), out);
    QString appended = QStringLiteral("x");
    appendNumber(appended, in);
    QCOMPARE(appended, QStringLiteral("x") + out);
    QByteArray bytes("x");
    appendNumber(bytes, in);
    QCOMPARE(QString::fromUtf8(bytes), QStringLiteral("x") + out);
}

void TestNumbers::wholeCentsReadAsFifteenDigits()
{
    // Amounts in whole cents take a short way; their text is what 15 significant digits give.
    QRandomGenerator rng(20261212);
    QList<double> values;
    // Every seventh cent from -1000.00 upward: c starts at -100000, so the values run -1000,
    // -999.93, -999.86 and so on up to 1000.
    for (qint64 c = -100000; c <= 100000; c += 7)
        values << c / 100.0;
    for (int i = 0; i < 100000; ++i) {
        // generateDouble lies in [0, 1), so c falls in [-1e13, 1e13) cents, amounts up to 1e11
        // either way. Each round also adds c in tenths and a product of 38 and a random count of
        // tenths from 0 to 9.9, divided by 10, which gives 0 to 37.62.
        const qint64 c = qint64(rng.generateDouble() * 2e13) - qint64(1e13);
        values << c / 100.0 << 38.0 * (rng.bounded(100) / 10.0) / 10.0 << c / 10.0;
    }
    // Edge amounts: 999999999999.99 has exactly fifteen significant digits, and 0.3 and 33.44 are
    // not exact in binary.
    values << 0.01 << -0.01 << 0.1 << 999999999999.99 << -999999999999.99 << 0.3 << 33.44 << 1e11;
    for (double v : values) {
        // Zero comes up whenever rng.bounded(100) returns 0, and it is compared with the literal
        // "0" instead of Qt's %g text.
        const QString expected = v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15);
        QCOMPARE(formatNumber(v), expected);
        QString appended;
        appendNumber(appended, v);
        QCOMPARE(appended, expected);
        QByteArray bytes;
        appendNumber(bytes, v);
        // Reading the bytes as Latin-1 is enough because number text holds only ASCII digits, sign
        // and dot.
        QCOMPARE(QString::fromLatin1(bytes), expected);
    }
}

// Rows split refusals in two: text that is no number at all, and well-formed numbers refused only
// for their size. The limit is eight digits before the dot, so 99999999.99 passes while 100000000
// fails.
void TestNumbers::parse_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("out");
    QTest::addColumn<bool>("tooLarge"); // refused for its size alone
    QTest::newRow("blanks") << " 12.5 " << true << 12.5 << false;
    QTest::newRow("negative") << "-3" << true << -3.0 << false;
    QTest::newRow("leading dot") << ".5" << true << 0.5 << false;
    QTest::newRow("trailing dot") << "5." << true << 5.0 << false;
    QTest::newRow("letters") << "abc" << false << 0.0 << false;
    QTest::newRow("empty") << "" << false << 0.0 << false;
    QTest::newRow("comma") << "1,5" << false << 0.0 << false;
    QTest::newRow("two dots") << "1.2.3" << false << 0.0 << false;
    QTest::newRow("infinity") << "inf" << false << 0.0 << false;
    QTest::newRow("nan") << "nan" << false << 0.0 << false;
    QTest::newRow("quote") << "1' or '1'='1" << false << 0.0 << false;
    QTest::newRow("eight digits") << "99999999.99" << true << 99999999.99 << false;
    QTest::newRow("eight digits negative") << "-99999999.999" << true << -99999999.999 << false;
    QTest::newRow("nine digits") << "100000000" << false << 0.0 << true;
    QTest::newRow("1e308") << "1e308" << false << 0.0 << true;
    QTest::newRow("-9e15") << "-9e15" << false << 0.0 << true;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
    QTest::newRow("beyond 2^53") << "9007199254740993" << false << 0.0 << true;
    // 1e999 overflows a double to infinity, so the stored-number check below refuses it, while it
    // accepts every other oversized row, all of which are finite.
    QTest::newRow("overflow") << "1e999" << false << 0.0 << true;
}

void TestNumbers::parse()
{
    QFETCH(QString, in);
    QFETCH(bool, ok);
    QFETCH(double, out);
    QFETCH(bool, tooLarge);
    const auto v = parseNumber(in);
    QCOMPARE(v.has_value(), ok);
    if (ok)
        QCOMPARE(*v, out);
    // Each refusal has its own message, chosen by the tooLarge column, and the message quotes the
    // input exactly as typed.
    if (!ok)
        QCOMPARE(notANumberMessage(in), tooLarge ? QStringLiteral("“%1”超出了允许的范围（整数部分最多8位）").arg(in)
                                                 : QStringLiteral("“%1”不是有效的数字").arg(in));
    // A number the program wrote itself is read at any finite size.
    QCOMPARE(parseStoredNumber(in).has_value(), ok || (tooLarge && in != QLatin1String("1e999")));
}

void TestNumbers::sumsAreExact()
{
    // A thousand lines of 1234.56 added as doubles make 1234560.00000003.
    ExactSum sum;
    // ExactSum must land on exactly 1234560, where plain double addition drifts.
    for (int i = 0; i < 1000; ++i)
        sum.add(1234.56);
    QCOMPARE(sum.value(), 1234560.0);
    // Taking the same thousand amounts away brings the sum back to zero, so the 0.1 and 0.2 added
    // after it must read as 0.3, with no leftover from the million-sized total.
    for (int i = 0; i < 1000; ++i)
        sum.add(-1234.56);
    sum.add(0.1);
    sum.add(0.2);
    QCOMPARE(formatNumber(sum.value()), QStringLiteral("0.3"));
    // A sum that was never added to is 0.
    ExactSum none;
    QCOMPARE(none.value(), 0.0);

    // The same in SQL; no row with a value sums to NULL, as sum() does.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sums"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    run(db, QStringLiteral("create table t(g, x)"));
    // On the empty table the exact-sum expression gives NULL, as SQLite's sum() does.
    QCOMPARE(scalar(db, QStringLiteral("select %1 from t").arg(exactSumSql(QStringLiteral("x")))).isNull(), true);
    // The recursive CTE counts i from 1 to 5000. Odd i go to group 1 with 33.33, and even i go to
    // group 0 with 1234.56, 2500 rows each. Group 0 sums to 2500 × 1234.56 = 3086400, and group 1
    // sums to 2500 × 33.33 = 83325.
    run(db, QStringLiteral("with recursive c(i) as (select 1 union all select i+1 from c where i<5000) "
                           "insert into t select i % 2, case when i % 2 then 33.33 else 1234.56 end from c"));
    run(db, QStringLiteral("insert into t values (2, null)"));
    QSqlQuery q = run(db, QStringLiteral("select g, %1 from t group by g order by g").arg(exactSumSql(QStringLiteral("x"))));
    QStringList shown;
    while (q.next())
        shown << formatNumber(q.value(1).toDouble()) + (q.value(1).isNull() ? QStringLiteral("(null)") : QString());
    QCOMPARE(shown, (QStringList{"3086400", "83325", "0(null)"}));
    // The query and the handle are released before removeDatabase, because Qt warns and keeps the
    // connection in use while any QSqlQuery or QSqlDatabase still refers to it.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("sums"));
}

// The second write to 店铺名称 replaces its line where it stood and does not append a new one, so the
// key stays ahead of 广告语; IniFile ends its lines with CRLF.
void TestNumbers::iniKeepsOrderAndReplacesInPlace()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("店铺名称"), QStringLiteral("小美's店")));
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("广告语"), QStringLiteral("欢迎光临")));
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("店铺名称"), QStringLiteral("新店")));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[程序参数]\r\n店铺名称=新店\r\n广告语=欢迎光临\r\n"));
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("广告语"), QString()), QStringLiteral("欢迎光临"));
}

// The file is written directly, with bare \n line ends and a section before the program's own, so
// reading must cope with text IniFile did not write.
void TestNumbers::iniReadsDefaultsAndOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF[other]\n\xE5\xAE\xBD\xE5\xBA\xA6=58\n[\xE7\xA8\x8B\xE5\xBA\x8F\xE5\x8F\x82\xE6\x95\xB0]\n"
            "\xE8\x83\x8C\xE6\x99\xAF=\n");
    f.close();
    IniFile ini(path);
    // 宽度 stands only in another section; 背景 is present but empty.
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("宽度"), QStringLiteral("76")), QStringLiteral("76"));
    // A key that is present but empty returns the empty string, not the default.
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("背景"), QStringLiteral("x")), QString());
    // A file that does not exist gives back the default.
    QCOMPARE(IniFile(dir.filePath(QStringLiteral("none.ini"))).readString(QStringLiteral("程序参数"), QStringLiteral("份数"), QStringLiteral("1")),
             QStringLiteral("1"));
    // Adding a key to one section must leave the other section readable.
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("份数"), QStringLiteral("2")));
    QCOMPARE(ini.readString(QStringLiteral("other"), QStringLiteral("宽度"), QString()), QStringLiteral("58"));
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("份数"), QString()), QStringLiteral("2"));
}

// Only ASCII letters fold: Ab1é matches aB1é, but É, an uppercase letter outside ASCII, does not
// match é.
void TestNumbers::passwordsFoldOnlyAsciiLetters()
{
    const QString h = hashPassword(QStringLiteral("aB1é"));
    QVERIFY(!h.contains(QStringLiteral("aB1")));
    QVERIFY(verifyPassword(QStringLiteral("Ab1é"), h));
    QVERIFY(!verifyPassword(QStringLiteral("Ab1É"), h));
    QVERIFY(!verifyPassword(QStringLiteral("Ab1"), h));
    QVERIFY(hashPassword(QStringLiteral("x")) != hashPassword(QStringLiteral("x"))); // salted
    // An empty stored value matches only the empty password. A stored value equal to the typed
    // text is not taken as a plaintext match.
    QVERIFY(verifyPassword(QString(), hashPassword(QString())));
    QVERIFY(verifyPassword(QString(), QString()));
    QVERIFY(!verifyPassword(QStringLiteral("a"), QString()));
    QVERIFY(!verifyPassword(QStringLiteral("plain"), QStringLiteral("plain")));
    // A stored value with its key or salt cut away matches nothing.
    QStringList parts = h.split(QLatin1Char('$'));
    QVERIFY(!verifyPassword(QStringLiteral("any"), QStringList{parts[0], parts[1], parts[2], QString()}.join(QLatin1Char('$'))));
    QVERIFY(!verifyPassword(QStringLiteral("Ab1é"), QStringList{parts[0], parts[1], QString(), parts[3]}.join(QLatin1Char('$'))));
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
