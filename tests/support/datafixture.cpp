/*
 * Test helpers that write rows straight into the program's database and read values back as text
 * for comparison. addMember, balanceOf and pointsOf go through TestEnv's exec and scalar, and
 * queryRows runs on env.db() through salon::run. tableSnapshot prints every row with a type tag
 * for each cell, so two snapshots are equal only when rows, values and storage types all match.
 * committedRows, valueIn, rowsIn and runOn open a separate connection through withConnectionTo,
 * which removes it again before returning.
 */
#include "datafixture.h"

#include "common/sql.h"
#include "testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

void addMember(const TestEnv &env, const MemberRow &m)
{
    // The bound list must follow the column list's order; the twelve placeholders are filled by
    // position, not by name.
    env.exec(QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 密码, 卡内金额, 积分, 服务折扣, 商品折扣, 会员类型, "
                            "联系电话, 地址, 身份证号, 起用日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {m.card, m.name, m.password, m.balance, m.points, m.serviceDiscount, m.goodsDiscount, m.type, m.phone,
              m.address, m.idNumber, m.since});
}

double balanceOf(const TestEnv &env, const QString &card)
{
    return env.scalar(QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号=?"), {card}).toDouble();
}

double pointsOf(const TestEnv &env, const QString &card)
{
    return env.scalar(QStringLiteral("select 积分 from 会员信息 where 会员卡号=?"), {card}).toDouble();
}

QStringList queryRows(const TestEnv &env, const QString &sql, const QString &nullText)
{
    QStringList out;
    QSqlQuery q = salon::run(env.db(), sql);
    while (q.next()) {
        QStringList cells;
        // Cells are joined with an unescaped '|'. For example, the row (1, NULL, x) with nullText
        // "-" reads "1|-|x".
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? nullText : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

namespace {

// Each value is tagged by its type so that 30, 30.0 and '30' print differently: an integer gives
// I30, a real R30, text T'30', a blob its hex after B, and NULL plain NULL, which differs from the
// text T'NULL'.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
        // Seventeen significant digits are enough to tell any two distinct doubles apart.
        return QStringLiteral("R") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("I") + v.toString();
    case QMetaType::QByteArray:
        return QStringLiteral("B") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return QStringLiteral("T'") + v.toString() + QLatin1Char('\'');
    }
}

} // namespace

QStringList tableSnapshot(const QSqlDatabase &db, const QStringList &tables)
{
    QStringList out;
    QStringList names = tables;
    // With no tables named, all of them are listed from sqlite_master, including SQLite's own
    // tables such as sqlite_sequence when they exist.
    if (names.isEmpty()) {
        QSqlQuery q(db);
        // A listing failure comes back as one line, so it never equals a real snapshot.
        if (!q.exec(QStringLiteral("select name from sqlite_master where type='table' order by name")))
            return {QStringLiteral("cannot list the tables: ") + q.lastError().text()};
        while (q.next())
            names << q.value(0).toString();
    }
    for (const QString &table : names) {
        QSqlQuery q(db);
        // Forward-only keeps the driver from caching every row of a large table.
        q.setForwardOnly(true);
        // rowid is printed first so that rows with equal contents stay distinct, and the order
        // holds between snapshots.
        if (!q.exec(QStringLiteral("select rowid, * from \"%1\" order by rowid").arg(table))) {
            // A table that cannot be read adds a line and the loop goes on, so the other tables
            // are still covered.
            out << QStringLiteral("cannot read %1: %2").arg(table, q.lastError().text());
            continue;
        }
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << cellText(q.value(i));
            out << table + QStringLiteral(": ") + cells.join(QStringLiteral(" | "));
        }
    }
    return out;
}

int committedRows(const TestEnv &env, const QString &table)
{
    // The count stays -1 when the file does not open or the count query fails.
    int n = -1;
    // The count comes from a second connection on the database file, not from env's own
    // connection, so rows still inside an open transaction there are not counted.
    withConnectionTo(env.path(QStringLiteral("database/database.db")), false, [&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select count(*) from %1").arg(table)) && q.next())
            n = q.value(0).toInt();
    });
    return n;
}

void withConnectionTo(const QString &file, bool readOnly, const std::function<void(const QSqlDatabase &)> &fn)
{
    // Every call uses this same connection name, so calls must not nest.
    const QString name = QStringLiteral("file of its own");
    // removed is declared before db, so it is destroyed after db. removeDatabase then runs once no
    // handle is left, also when fn throws.
    struct Removed {
        QString name;
        ~Removed() { QSqlDatabase::removeDatabase(name); }
    } removed{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open())
        fn(db);
    db.close();
}

QString valueIn(const QString &file, const QString &sql)
{
    QString value;
    withConnectionTo(file, true, [&](const QSqlDatabase &db) {
        try {
            // A failing statement's text takes the value's place so that a test can compare it; a
            // file that does not open leaves an empty string.
            value = salon::scalarText(db, sql);
        } catch (const salon::SqlError &e) {
            value = e.text();
        }
    });
    return value;
}

QStringList rowsIn(const QString &file, const QString &sql)
{
    QStringList rows;
    withConnectionTo(file, true, [&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        // A failing statement or a file that does not open gives an empty list.
        if (q.exec(sql))
            while (q.next())
                rows << q.value(0).toString();
    });
    return rows;
}

void runOn(const QString &file, const QString &sql)
{
    // The connection is read-write; a SqlError from salon::run passes out of withConnectionTo, and
    // its guard still removes the connection.
    withConnectionTo(file, false, [&](const QSqlDatabase &db) { salon::run(db, sql); });
}
