// The program beside another program writing the same database: a save waits for the other's
// commit to end instead of being refused, and when the other holds its write lock past the wait, the
// save is refused whole with a message saying so.
#include "data/dm1frm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/sql.h"
#include "members/members.h"
#include "datafixture.h"
#include "otherprocess.h"
#include "testenv.h"

#include <QtTest>

#include <sqlite3.h>

using namespace salon;

namespace {

const QString kCard = QStringLiteral("9001");

Recharge recharge(double amount)
{
    Recharge r;
    r.card = kCard;
    r.amount = r.paid = amount;
    r.date = todayText();
    r.operatorNo = QStringLiteral("0001");
    return r;
}

// The member's balance and points, and the rows of 充值记录 and 收款记录.
QString stateOf(const QString &file)
{
    return valueIn(file, QStringLiteral("select (select 卡内金额 || '/' || cast(coalesce(积分, 0) as integer) from 会员信息 where 会员卡号='9001')"
                                        " || '/' || (select count(*) from 充值记录) || '/' || (select count(*) from 收款记录)"));
}

} // namespace

class TestBesideWriter : public QObject {
    Q_OBJECT
private slots:
    void savesWaitForAnotherWriter_data();
    void savesWaitForAnotherWriter();
    void lockHeldPastTheWaitRefusesWhole_data();
    void lockHeldPastTheWaitRefusesWhole();
    void ownWriteLeftRunningIsNoOtherProgram();
};

void TestBesideWriter::savesWaitForAnotherWriter_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("a commit every 1 ms") << 1;
    QTest::newRow("every 10 ms") << 10;
    QTest::newRow("every 100 ms") << 100;
}

// The program in a process of its own, another program committing all the while: every recharge
// (read, then written, in one transaction) and every single write waits its turn, and both
// programs' rows are all in the file.
void TestBesideWriter::savesWaitForAnotherWriter()
{
    QFETCH(int, ms);
    constexpr int kRecharges = 30, kWrites = 30;
    TestEnv env;
    const QString database = databasePath();
    runOn(database, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 积分, 密码) values ('9001', '张三', 200, 0, 'pw')"));
    const QString before = stateOf(database);
    QCOMPARE(before.section(QLatin1Char('/'), 0, 1), QStringLiteral("200.0/0"));

    PeerProcess writer;
    QVERIFY(writer.start({QStringLiteral("commits"), database, QString::number(ms)}));
    PeerProcess program;
    QVERIFY(program.start({QStringLiteral("program"), env.dir()}));
    QStringList refused;
    for (int i = 1; i <= kRecharges; ++i) {
        const QString answer = program.ask(QStringLiteral("recharge 9001 10"));
        if (answer != QStringLiteral("ok %1").arg(200 + 10 * i))
            refused << QStringLiteral("recharge %1: %2").arg(i).arg(answer);
    }
    for (int i = 1; i <= kWrites; ++i) {
        const QString answer = program.ask(QStringLiteral("update 会员信息 set 积分=积分+1 where 会员卡号='9001'"));
        if (answer != QLatin1String("ok 1"))
            refused << QStringLiteral("write %1: %2").arg(i).arg(answer);
    }
    const QString commits = writer.end();
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    QVERIFY(commits.toInt() > 0);
    QCOMPARE(program.end(), QString());
    QCOMPARE(stateOf(database), QStringLiteral("%1.0/%2/%3/%4")
                                    .arg(200 + 10 * kRecharges)
                                    .arg(kWrites)
                                    .arg(before.section(QLatin1Char('/'), 2, 2).toInt() + kRecharges)
                                    .arg(before.section(QLatin1Char('/'), 3, 3).toInt() + kRecharges));
    QCOMPARE(valueIn(database, QStringLiteral("select n || '/' || (select count(*) from peer_rows) from peer_count")),
             commits + QLatin1Char('/') + commits);
}

void TestBesideWriter::lockHeldPastTheWaitRefusesWhole_data()
{
    QTest::addColumn<bool>("inTransaction");
    QTest::newRow("a recharge") << true;
    QTest::newRow("a write outside a transaction") << false;
}

// Another program holding its write lock all through the wait: the save is refused with a message
// that says why, nothing of it is written, and the connection saves again once the lock is gone.
void TestBesideWriter::lockHeldPastTheWaitRefusesWhole()
{
    QFETCH(bool, inTransaction);
    TestEnv env;
    QVERIFY(env.connect());
    const QSqlDatabase db = DM1->db();
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 积分, 密码) values ('9001', '张三', 200, 0, 'pw')"));
    const QString before = stateOf(databasePath());
    sqlite3 *handle = sqliteHandle(db);
    QVERIFY(handle);
    // A short wait, so the refusal comes soon; how long it takes is not what is tested.
    sqlite3_busy_timeout(handle, 50);

    PeerProcess holder;
    QVERIFY(holder.start({QStringLiteral("hold"), databasePath()}));
    QString refusal;
    try {
        if (inTransaction)
            rechargeCard(db, recharge(100));
        else
            run(db, QStringLiteral("update 会员信息 set 积分=积分+1 where 会员卡号='9001'"));
    } catch (const SqlError &e) {
        refusal = e.text();
    }
    QCOMPARE(refusal, kDatabaseBusyText);
    QVERIFY(sqlite3_get_autocommit(handle));
    QVERIFY(!salon::inTransaction(db));
    QCOMPARE(holder.end(), QString());
    QCOMPARE(stateOf(databasePath()), before);

    QCOMPARE(rechargeCard(db, recharge(100)).balanceAfter, 300.0);
    QCOMPARE(run(db, QStringLiteral("update 会员信息 set 积分=积分+1 where 会员卡号='9001'")).numRowsAffected(), 1);
    QCOMPARE(stateOf(databasePath()).section(QLatin1Char('/'), 0, 1), QStringLiteral("300.0/1"));
}

// SQLite refuses a commit while a write of the connection's own is still giving rows with the code
// it gives for another program's lock: that refusal keeps SQLite's own text, and writes nothing.
void TestBesideWriter::ownWriteLeftRunningIsNoOtherProgram()
{
    TestEnv env;
    QVERIFY(env.connect());
    const QSqlDatabase db = DM1->db();
    const int members = env.count(QStringLiteral("会员信息"));
    QString refusal;
    try {
        Transaction t(db);
        const QSqlQuery q = run(db, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码)"
                                                   " values ('9001', '张三', 200, 'pw'), ('9002', '李四', 0, 'pw') returning 会员卡号"));
        t.commit();
    } catch (const SqlError &e) {
        refusal = e.text();
    }
    QVERIFY2(refusal.contains(QLatin1String("cannot commit")), qPrintable(refusal));
    QCOMPARE(env.count(QStringLiteral("会员信息")), members);
    QVERIFY(sqlite3_get_autocommit(sqliteHandle(db)));
}

QTEST_MAIN(TestBesideWriter)
#include "tst_besidewriter.moc"
