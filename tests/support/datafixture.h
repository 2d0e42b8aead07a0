// Rows put straight into the database and read back as text: members, query rows, whole tables,
// and any database file through a connection of its own.
#pragma once
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <functional>

class TestEnv;

// A row of 会员信息. The name, the password, the balance and the points are always written; a
// column below them left unset stays NULL.
struct MemberRow {
    QString card;
    QString name;
    QString password;
    double balance = 0;
    double points = 0;
    QVariant serviceDiscount;
    QVariant goodsDiscount;
    QVariant type;
    QVariant phone;
    QVariant address;
    QVariant idNumber;
    QVariant since;
};
void addMember(const TestEnv &env, const MemberRow &m);

// A member's balance and points as stored.
double balanceOf(const TestEnv &env, const QString &card);
double pointsOf(const TestEnv &env, const QString &card);

// The rows of a query as "a|b|c" texts; a NULL cell reads as nullText.
QStringList queryRows(const TestEnv &env, const QString &sql, const QString &nullText = QString());

// Every row of the tables (all tables when none are named), "table: cell | cell" with each cell's
// storage type, in rowid order: equal snapshots mean nothing was written.
QStringList tableSnapshot(const QSqlDatabase &db, const QStringList &tables = {});

// Rows of a table as another connection sees them: only what was committed (-1: not readable).
int committedRows(const TestEnv &env, const QString &table);

// A database file through a connection of its own, closed and removed again before these return
// (also when a statement throws). fn does not run when the file does not open.
void withConnectionTo(const QString &file, bool readOnly, const std::function<void(const QSqlDatabase &)> &fn);
// One value read from file, read only; an error's text in its place.
QString valueIn(const QString &file, const QString &sql);
// The first column of every row sql reads from file, read only; none when it fails.
QStringList rowsIn(const QString &file, const QString &sql);
// Statements run on file (SqlError when one fails).
void runOn(const QString &file, const QString &sql);
