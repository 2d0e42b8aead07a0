// The database file deleted, moved or replaced under the running program: every save is refused
// with a message asking for a restart, and nothing is written to any file.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/appfolder.h"
#include "common/sql.h"
#include "members/chongzhifrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QFile>
#include <QtTest>

using namespace salon;

namespace {

// What a database file holds, read through a connection of its own: its integrity check, the
// members with their balances, and the rows of 充值记录 and 收款记录.
QString stateOf(const QString &file)
{
    QString state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            if (db.open())
                state = scalarText(db, QStringLiteral("PRAGMA integrity_check")) + QLatin1Char(' ')
                        + scalarText(db, QStringLiteral("select (select group_concat(会员姓名 || ':' || 卡内金额) from 会员信息)"
                                                        " || '/' || (select count(*) from 充值记录) || '/' || (select count(*) from 收款记录)"));
        } catch (const SqlError &e) {
            state = e.text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return state;
}

void runOn(const QString &file, const QString &sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(file);
        if (db.open())
            salon::run(db, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another database of the program's at other, with the same card under another name (its bytes in
// otherBytes), and the program started with its own member for that card still in its log.
bool startBesideAnother(TestEnv &env, const QString &other, QByteArray *otherBytes)
{
    const QString database = databasePath();
    if (!QFile::copy(database, other))
        return false;
    runOn(other, QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '王五', 500, 'pw')"));
    *otherBytes = bytesOf(other);
    if (!env.start())
        return false;
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    return QFileInfo(database + QStringLiteral("-wal")).size() > 0;
}

// As cp does: the same file, its bytes written over.
bool writeOver(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
private slots:
    void savesRefusedOnceTheFileIsGone_data();
    void savesRefusedOnceTheFileIsGone();
    void closingAfterAnOverwriteLeavesTheFile();
};

void TestDatabaseFile::savesRefusedOnceTheFileIsGone_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("deleted") << QStringLiteral("deleted");
    QTest::newRow("moved") << QStringLiteral("moved");
    QTest::newRow("replaced") << QStringLiteral("replaced");
    QTest::newRow("written over") << QStringLiteral("written over");
}

void TestDatabaseFile::savesRefusedOnceTheFileIsGone()
{
    QFETCH(QString, what);
    TestEnv env;
    const QString database = databasePath();
    const QString moved = env.path(QStringLiteral("database/moved.db"));
    const QString other = env.path(QStringLiteral("database/other.db"));
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, other, &otherBytes));
    auto *w = openChildWindow<Tchongzhi>(MAIN->rechargeItem, QStringLiteral("会员充值"));
    QVERIFY(w);
    w->cardEdit->setText(QStringLiteral("9001"));
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->amountEdit->setText(QStringLiteral("100"));
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    QVERIFY(w->saveButton->isEnabled());

    const bool inPlace = what == QLatin1String("written over");
    if (what == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(database));
    } else if (what == QLatin1String("moved")) {
        QVERIFY(QFile::rename(database, moved));
    } else if (what == QLatin1String("replaced")) {
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);
    } else {
        QVERIFY(writeOver(database, otherBytes));
    }

    env.dlg.answers << true;
    w->saveRecharge();
    // One message, the refusal; no success, no question, no voucher.
    QCOMPARE(env.dlg.texts(), QStringList{databaseFileMovedMessage(database)});
    QVERIFY(env.dlg.texts().first().contains(QStringLiteral("重新运行")));
    QVERIFY(env.dlg.previews.isEmpty());
    // Nothing reached the file the program still has open, wherever it now is (a file written
    // over is not the program's any more: what it reads there is no longer its own).
    if (!inPlace) {
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 充值记录")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
        QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='9001'")).toDouble(), 200.0);
    }
    // No page of the program's log is left under the name for a file there now or later.
    QCOMPARE(QFileInfo(database + QStringLiteral("-wal")).size(), 0);

    // A statement that writes on its own, outside a transaction, is refused the same way.
    QVERIFY_THROWS_EXCEPTION(SqlError, run(DM1->db(), QStringLiteral("delete from 会员信息")));
    if (!inPlace)
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from 会员信息")).toInt(), 1);

    // Not even the closing writes into the file now under the name: it is sound and its own.
    env.stop();
    if (inPlace)
        QVERIFY(bytesOf(database) == otherBytes);
    if (what == QLatin1String("replaced") || inPlace)
        QCOMPARE(stateOf(database), QStringLiteral("ok 王五:500.0/0/0"));
    // The program's own rows went into its own file.
    if (what == QLatin1String("moved"))
        QCOMPARE(stateOf(moved), QStringLiteral("ok 李四:200.0/0/0"));
}

// Written over while the program only shows it, then the program closed: its log, written for the
// file as it was, never goes into the file as it is now.
void TestDatabaseFile::closingAfterAnOverwriteLeavesTheFile()
{
    TestEnv env;
    const QString database = databasePath();
    QByteArray otherBytes;
    QVERIFY(startBesideAnother(env, env.path(QStringLiteral("database/other.db")), &otherBytes));
    QVERIFY(writeOver(database, otherBytes));
    env.stop();
    QVERIFY(bytesOf(database) == otherBytes);
    QCOMPARE(stateOf(database), QStringLiteral("ok 王五:500.0/0/0"));
}

QTEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
