// Period conditions on the business date, against rows of a real table and a fixed local clock.
#include "common/dates.h"
#include "common/periodfilter.h"
#include "common/sql.h"
#include "testenv.h"

#include <QtTest>
#include <ctime>

using salon::PeriodKind;

class TestPeriodFilter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // The fixed clock is reset after each row, so no other case reads it.
    void cleanup() { salon::setClock({}); }
    void periods_data();
    void periods();
    void allRowsHasNoCondition();
};

void TestPeriodFilter::initTestCase()
{
    // Eight hours ahead of UTC: at 07:30 local the UTC date is still yesterday.
    qputenv("TZ", "Asia/Shanghai");
    // tzset makes the C library reread TZ; without it, local time would keep the zone that was in
    // force at start-up.
    tzset();
}

void TestPeriodFilter::periods_data()
{
    QTest::addColumn<QDateTime>("clock");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("listed");

    // At 07:30 local on the first of the month, UTC is still on the last day of the previous
    // month, so a period computed in UTC would take in the wrong day and the wrong month.
    const QDateTime first(QDate(2026, 3, 1), QTime(7, 30));
    const QDateTime mid(QDate(2026, 3, 15), QTime(18, 0));
    QTest::newRow("today at 07:30 on the first") << first << int(PeriodKind::Today) << QDate() << QDate()
                                                 << QStringList{"2026-03-01"};
    // The day before (still the current UTC date at 07:30 local) stays out.
    QTest::newRow("month on its first day") << first << int(PeriodKind::ThisMonth) << QDate() << QDate()
                                            << QStringList{"2026-03-01", "2026-03-15"};
    QTest::newRow("month mid-month") << mid << int(PeriodKind::ThisMonth) << QDate() << QDate()
                                     << QStringList{"2026-03-01", "2026-03-15"};
    // The year leaves out the rows on the last day of the previous year and the first day of the
    // next one.
    QTest::newRow("year") << mid << int(PeriodKind::ThisYear) << QDate() << QDate()
                          << QStringList{"2026-01-01", "2026-02-28", "2026-03-01", "2026-03-15"};
    QTest::newRow("range, ends included") << mid << int(PeriodKind::Range) << QDate(2026, 2, 28)
                                          << QDate(2026, 3, 15)
                                          << QStringList{"2026-02-28", "2026-03-01", "2026-03-15"};
    QTest::newRow("range of one day") << mid << int(PeriodKind::Range) << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                                      << QStringList{"2026-03-01"};
    // A reversed range matches no rows; the ends are not swapped.
    QTest::newRow("range reversed") << mid << int(PeriodKind::Range) << QDate(2026, 3, 15) << QDate(2026, 3, 1)
                                    << QStringList{};
}

void TestPeriodFilter::periods()
{
    QFETCH(QDateTime, clock);
    QFETCH(int, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, listed);

    TestEnv env;
    QVERIFY(env.connect());
    // Six rows with amount 1, the same time and the same 经手人. Their dates run from the day before
    // this year to the first day of the next year.
    for (const char *d : {"2025-12-31", "2026-01-01", "2026-02-28", "2026-03-01", "2026-03-15", "2027-01-01"})
        env.exec(QStringLiteral("insert into 收款记录 (金额, 日期, 时间, 类别, 经手人) values (1, ?, '07:30:00', '营业', '0001')"),
                 {QString::fromLatin1(d)});
    salon::setClock([clock] { return clock; });
    const salon::DateCondition c = salon::periodCondition(PeriodKind(kind), from, to);
    // Each ? in the condition needs exactly one value in args.
    QVERIFY(c.sql.count(QLatin1Char('?')) == c.args.size());
    // where() is appended straight after the table name. For All it is empty, so every row is
    // listed.
    QSqlQuery q = salon::run(env.db(), QStringLiteral("select 日期 from 收款记录") + c.where() + QStringLiteral(" order by 日期"), c.args);
    QStringList got;
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, listed);

    // Joined after another condition.
    const salon::DateCondition again = salon::periodCondition(PeriodKind(kind), from, to);
    QCOMPARE(salon::scalar(env.db(), QStringLiteral("select count(*) from 收款记录 where 经手人=?") + again.andClause(),
                           QVariantList{QStringLiteral("0001")} + again.args).toInt(),
             listed.size());
}

void TestPeriodFilter::allRowsHasNoCondition()
{
    const salon::DateCondition c = salon::periodCondition(PeriodKind::All);
    QVERIFY(c.isEmpty());
    QVERIFY(c.args.isEmpty());
    QCOMPARE(c.where(), QString());
    QCOMPARE(c.andClause(), QString());
    // The third argument names the date column, which takes the place of the default.
    QCOMPARE(salon::periodCondition(PeriodKind::Range, QDate(2026, 1, 2), QDate(2026, 1, 3), QStringLiteral("补收款日期")).sql,
             QStringLiteral("补收款日期 between ? and ?"));
}

QTEST_MAIN(TestPeriodFilter)
#include "tst_periodfilter.moc"
