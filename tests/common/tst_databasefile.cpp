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

// Rows of 充值记录 and 收款记录 in another database file, read through a connection of its own.
QString stateOf(const QString &file)
{
    QString state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            state = scalarText(db, QStringLiteral("select (select count(*) from 充值记录) || '/' || (select count(*) from 收款记录)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return state;
}

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
private slots:
    void savesRefusedOnceTheFileIsGone_data();
    void savesRefusedOnceTheFileIsGone();
};

void TestDatabaseFile::savesRefusedOnceTheFileIsGone_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("deleted") << QStringLiteral("deleted");
    QTest::newRow("moved") << QStringLiteral("moved");
    QTest::newRow("replaced") << QStringLiteral("replaced");
}

void TestDatabaseFile::savesRefusedOnceTheFileIsGone()
{
    QFETCH(QString, what);
    TestEnv env;
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 卡内金额, 密码) values ('9001', '李四', 200, 'pw')"));
    const QString database = databasePath();
    const QString moved = env.path(QStringLiteral("database/moved.db"));
    const QString other = env.path(QStringLiteral("database/other.db"));
    QVERIFY(QFile::copy(database, other));
    QVERIFY(env.start());
    auto *w = openChildWindow<Tchongzhi>(MAIN->rechargeItem, QStringLiteral("会员充值"));
    QVERIFY(w);
    w->cardEdit->setText(QStringLiteral("9001"));
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    w->amountEdit->setText(QStringLiteral("100"));
    QTest::keyClick(w->amountEdit, Qt::Key_Return);
    QVERIFY(w->saveButton->isEnabled());

    if (what == QLatin1String("deleted"))
        QVERIFY(QFile::remove(database));
    else if (what == QLatin1String("moved"))
        QVERIFY(QFile::rename(database, moved));
    else
        QVERIFY(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(database).constData()) == 0);

    env.dlg.answers << true;
    w->saveRecharge();
    // One message, the refusal; no success, no question, no voucher.
    QCOMPARE(env.dlg.texts(), QStringList{databaseFileMovedMessage(database)});
    QVERIFY(env.dlg.texts().first().contains(QStringLiteral("重新运行")));
    QVERIFY(env.dlg.previews.isEmpty());
    // Nothing reached the file the program still has open (wherever it now is), nor the one now
    // under its name.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 充值记录")).toInt(), 0);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
    QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='9001'")).toDouble(), 200.0);
    if (what == QLatin1String("replaced"))
        QCOMPARE(stateOf(database), QStringLiteral("0/0"));

    // A statement that writes on its own, outside a transaction, is refused the same way.
    QVERIFY_THROWS_EXCEPTION(SqlError, run(DM1->db(), QStringLiteral("delete from 会员信息")));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 会员信息")).toInt(), 1);
}

QTEST_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
