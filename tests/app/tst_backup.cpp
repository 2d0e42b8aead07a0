// Backup at exit, manual backup, restore and the data initialisation, driven through the main window.
#include "app/backup.h"
#include "app/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/sql.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Rows of 服务项目 in a database file, read through a connection of its own.
QStringList itemsIn(const QString &file)
{
    QStringList items;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select 服务项目 from 服务项目 order by 服务项目")))
                while (q.next())
                    items << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return items;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void fixDate(const QDate &d)
{
    salon::setClock([d] { return QDateTime(d, QTime(18, 30, 0)); });
}

const QString kExitQuestion = QStringLiteral("确实要退出本系统吗？");

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void exitBackupReplacesTheSameDay();
    void exitBackupWithoutFolder();
    void exitBackupOffersManualBackup_data();
    void exitBackupOffersManualBackup();
    void manualBackupAlwaysAppendsBak();
    void restoreBringsRowsBackAfterRestart();
    void restoreRefusesWhatIsNotOurDatabase_data();
    void restoreRefusesWhatIsNotOurDatabase();
    void initialisationEmptiesTablesKeepsCash();
    void initialisationFailureChangesNothing();
};

void TestBackup::exitBackupReplacesTheSameDay()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    const QString file = env.path(QStringLiteral("backup/2024-05-01.bak"));
    writeFile(file, "an earlier file of that name");

    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    // A long list left half read by some window does not stop the backup.
    for (int i = 0; i < 600; ++i)
        env.exec(QStringLiteral("insert into 业务员(业务员) values(?)"), {QString::number(i)});
    auto *list = DM1->dataset(Dataset::Salespersons);
    const int atOnce = salon::ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(list, DM1->db(), QStringLiteral("select rowid, * from 业务员 order by rowid"));
    salon::ListDataset::setKeysReadAtOnce(atOnce);
    QVERIFY(list->isReading());
    env.dlg.answers << true << false; // exit: OK; second backup: Cancel
    QVERIFY(MAIN->close());
    QCOMPARE(itemsIn(file), QStringList{QStringLiteral("剪发")});
    const ShownMessage *offer = env.dlg.find(env.dlg.texts().last());
    QCOMPARE(offer->kind, QStringLiteral("question"));
    QCOMPARE(offer->title, QStringLiteral("提示"));
    QVERIFY(offer->text.startsWith(QStringLiteral("退出系统前软件已经自动进行数据备份！")));
    env.stop();

    // A later exit the same day replaces the file with the later state.
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    env.dlg.answers << true << false;
    QVERIFY(MAIN->close());
    QCOMPARE(itemsIn(file), (QStringList{QStringLiteral("剪发"), QStringLiteral("烫发")}));
    // Nothing but the day's file is left in the folder.
    QCOMPARE(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("2024-05-01.bak")});
}

void TestBackup::exitBackupWithoutFolder()
{
    TestEnv env;
    QVERIFY(QDir(env.path(QStringLiteral("backup"))).removeRecursively());
    QVERIFY(env.start());
    env.dlg.answers << true;
    QVERIFY(MAIN->close());
    QCOMPARE(env.dlg.texts(), (QStringList{kExitQuestion, QStringLiteral("备份数据失败，请重试！")}));
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QVERIFY(!MAIN->isVisible());
    QVERIFY(!env.dlg.unexpected);
}

void TestBackup::exitBackupOffersManualBackup_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<bool>("mayBackUp");
    QTest::newRow("administrator") << QStringLiteral("0001") << true;
    QTest::newRow("without 数据备份") << QStringLiteral("0002") << false;
}

void TestBackup::exitBackupOffersManualBackup()
{
    QFETCH(QString, op);
    QFETCH(bool, mayBackUp);
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(env.start(op, op == QLatin1String("0001") ? QString() : QStringLiteral("pw")));
    const QString chosen = env.path(QStringLiteral("副本"));
    env.dlg.answers << true << true << chosen;
    QVERIFY(MAIN->close());
    QCOMPARE(QFile::exists(chosen + QStringLiteral(".bak")), mayBackUp);
    QCOMPARE(env.dlg.saw(QStringLiteral("备份数据成功！")), mayBackUp);
    QVERIFY(!MAIN->isVisible());
}

void TestBackup::manualBackupAlwaysAppendsBak()
{
    TestEnv env;
    fixDate(QDate(2024, 5, 1));
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString chosen = env.path(QStringLiteral("backup/2024-05-01.bak"));
    env.dlg.answers << chosen;
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.lastDefaultName, env.path(QStringLiteral("backup/2024-05-01")));
    QVERIFY(!QFile::exists(chosen));
    QCOMPARE(itemsIn(chosen + QStringLiteral(".bak")), QStringList{QStringLiteral("剪发")});
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据成功！"));

    // A name in a folder that does not exist fails with the manual backup's own text.
    env.dlg.answers << env.path(QStringLiteral("nowhere/x"));
    MAIN->backupItem->trigger();
    QCOMPARE(env.dlg.shown.last().text, QStringLiteral("备份数据失败，请重试！!"));
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
}

void TestBackup::restoreBringsRowsBackAfterRestart()
{
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString saved = env.path(QStringLiteral("saved"));
    env.dlg.answers << saved;
    MAIN->backupItem->trigger();
    env.exec(QStringLiteral("delete from 服务项目"));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('染发',120)"));
    env.dlg.clear();

    env.dlg.answers << true << saved + QStringLiteral(".bak");
    MAIN->restoreItem->trigger();
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("数据库恢复将要覆盖原来数据库中所有的数据，继续吗？"),
                                           env.path(QStringLiteral("backup")),
                                           QStringLiteral("恢复数据成功！请您重新运行软件！")}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("数据恢复"));
    // The program ended by request: no exit question, no backup at exit.
    QVERIFY(!MAIN->isVisible());
    QVERIFY(QDir(env.path(QStringLiteral("backup"))).entryList(QDir::Files).isEmpty());
    // The replaced database was kept beside it.
    const QStringList kept = QDir(env.path(QStringLiteral("database")))
                                 .entryList({QStringLiteral("database.db.before-restore-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(itemsIn(env.path(QStringLiteral("database/")) + kept.first()), QStringList{QStringLiteral("染发")});
    env.stop();

    QVERIFY(env.start());
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目) from 服务项目")).toString(),
             QStringLiteral("剪发"));
}

void TestBackup::restoreRefusesWhatIsNotOurDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << QStringLiteral("text");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("another database") << QStringLiteral("foreign");
    QTest::newRow("damaged backup") << QStringLiteral("damaged");
    QTest::newRow("missing column") << QStringLiteral("column");
}

void TestBackup::restoreRefusesWhatIsNotOurDatabase()
{
    QFETCH(QString, kind);
    TestEnv env;
    QVERIFY(env.start());
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('剪发',30)"));
    const QString file = env.path(QStringLiteral("chosen.bak"));
    if (kind == QLatin1String("text")) {
        writeFile(file, "这不是数据库\n");
    } else if (kind == QLatin1String("empty")) {
        writeFile(file, QByteArray());
    } else {
        if (kind == QLatin1String("foreign")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("create table t(x)"));
            db.close();
        } else {
            QVERIFY(salon::backupDatabase(DM1->db(), file));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            if (kind == QLatin1String("column")) {
                QSqlQuery(db).exec(QStringLiteral("drop table 业务员"));
                QSqlQuery(db).exec(QStringLiteral("create table 业务员(名字 TEXT)"));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        if (kind == QLatin1String("damaged")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            f.seek(size / 2);
            f.write(QByteArray(int(size / 2), '\x5a'));
        }
    }
    env.dlg.answers << true << file;
    MAIN->restoreItem->trigger();
    QCOMPARE(env.dlg.shown.last().title, QStringLiteral("错误"));
    QVERIFY(env.dlg.shown.last().text.startsWith(QStringLiteral("所选文件不是本系统的数据库备份文件")));
    // The program goes on with its database as it was.
    QVERIFY(MAIN->isVisible());
    QVERIFY(DM1->isConnected());
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(服务项目) from 服务项目")).toString(),
             QStringLiteral("剪发"));
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values('烫发',80)"));
    QCOMPARE(QDir(env.path(QStringLiteral("database"))).entryList(QDir::Files | QDir::Hidden).filter(
                 QStringLiteral("restore")),
             QStringList());
}

namespace {

// One row in every table the initialisation names, and changed settings.
void fillEveryTable(TestEnv &env)
{
    const char *inserts[] = {
        "update 积分比例 set 积分比例=5",
        "update 允许欠款 set 允许欠款='否'",
        "update 小票 set 店铺='小店',票尾='再见'",
        "insert into 流水记录(会员卡号,增减积分) values('1',5)",
        "insert into 会员类型(会员类型,服务折扣,商品折扣) values('金卡',8,9)",
        "insert into 业务员(业务员) values('阿强')",
        "insert into 商品管理(条形码,商品名称,单位,数量) values('1','洗发水','瓶',3)",
        "insert into 商品入库记录(商品名称,数量) values('洗发水',3)",
        "insert into 商品销售记录(编号,商品名称) values('0000000001','洗发水')",
        "insert into 原料管理(原料名称,单位,数量) values('染膏','支',2)",
        "insert into 原料进货记录(原料名称,数量) values('染膏',2)",
        "insert into 原料支出记录(编号,原料名称) values('0000000001','染膏')",
        "insert into 充值记录(会员卡号,充值金额) values('1',100)",
        "insert into 挂失记录(旧卡号,新卡号) values('0','1')",
        "insert into 服务项目(服务项目,价格) values('剪发',30)",
        "insert into 会员信息(会员卡号,卡内金额) values('1',100)",
        "insert into 会员刷卡记录(会员卡号,总金额) values('1',30)",
        "insert into 营业记录(id,营业单号,服务项目) values(1,1,'剪发')",
        "insert into 收款记录(金额,类别) values(30,'散客现金')",
        "insert into 收款记录(金额,类别) values(50,'商品销售')",
    };
    for (const char *s : inserts)
        env.exec(QString::fromUtf8(s));
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"),
                    {QStringLiteral("前台营业"), QStringLiteral("数据初始化")});
}

const QStringList kEmptied = {
    QStringLiteral("流水记录"), QStringLiteral("会员类型"),   QStringLiteral("业务员"),
    QStringLiteral("商品管理"), QStringLiteral("商品入库记录"), QStringLiteral("商品销售记录"),
    QStringLiteral("原料管理"), QStringLiteral("原料进货记录"), QStringLiteral("原料支出记录"),
    QStringLiteral("充值记录"), QStringLiteral("挂失记录"),   QStringLiteral("服务项目"),
    QStringLiteral("会员信息"), QStringLiteral("会员刷卡记录"), QStringLiteral("营业记录"),
    QStringLiteral("权限清单"),
};

} // namespace

void TestBackup::initialisationEmptiesTablesKeepsCash()
{
    TestEnv env;
    QVERIFY(env.start());
    fillEveryTable(env);
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();
    QCOMPARE(env.dlg.texts(),
             (QStringList{QStringLiteral("确实进行数据初始化？如果进行本项操作，将要清空数据库中的全部内容！该操作不可恢复！"),
                          QStringLiteral("初始化成功！")}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("数据初始化"));
    for (const QString &t : kEmptied)
        QVERIFY2(env.count(t) == 0, qPrintable(t));
    QCOMPARE(env.count(QStringLiteral("收款记录")), 2);
    QCOMPARE(env.scalar(QStringLiteral("select 积分比例 from 积分比例")).toDouble(), 1.0);
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("是"));
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 || '/' || 票尾 from 小票")).toString(),
             QStringLiteral("Quenmar美容美发店/谢谢惠顾！"));
    QCOMPARE(env.count(QStringLiteral("操作员")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 操作员 || '/' || 姓名 from 操作员")).toString(),
             QStringLiteral("0001/系统管理员"));
    const QString hash = env.scalar(QStringLiteral("select 密码 from 操作员")).toString();
    QVERIFY(!hash.isEmpty());
    QVERIFY(salon::verifyPassword(QString(), hash));
    // Cancel does nothing.
    env.exec(QStringLiteral("insert into 业务员(业务员) values('阿强')"));
    env.dlg.answers << false;
    MAIN->initialiseItem->trigger();
    QCOMPARE(env.count(QStringLiteral("业务员")), 1);
}

void TestBackup::initialisationFailureChangesNothing()
{
    TestEnv env;
    QVERIFY(env.start());
    fillEveryTable(env);
    // A statement late in the sequence fails.
    env.exec(QStringLiteral("create trigger stop_it before delete on 权限清单 begin select raise(abort, '权限清单被锁定'); end"));
    QMap<QString, int> before;
    for (const QString &t : kEmptied + QStringList{QStringLiteral("收款记录"), QStringLiteral("操作员")})
        before[t] = env.count(t);
    env.dlg.answers << true;
    MAIN->initialiseItem->trigger();
    QVERIFY(env.dlg.shown.last().text.contains(QStringLiteral("权限清单被锁定")));
    QCOMPARE(env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QVERIFY(!env.dlg.saw(QStringLiteral("初始化成功！")));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(env.count(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(env.scalar(QStringLiteral("select 积分比例 from 积分比例")).toDouble(), 5.0);
    QCOMPARE(env.scalar(QStringLiteral("select 允许欠款 from 允许欠款")).toString(), QStringLiteral("否"));
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("小店"));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
