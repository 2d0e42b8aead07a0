// Lays out the program's folder: starter database from the schema, default picture, backup folder.
// An existing database file is never touched.
#include "common/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Comment lines are dropped before the text is split at semicolons, so a semicolon inside a
// comment cannot cut a statement.
bool makeDatabase(const QString &schemaPath, const QString &target)
{
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(schemaPath));
        return false;
    }
    QString text = QString::fromUtf8(schema.readAll());
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    // The database is built under a ".new" name and renamed only on success, so a failed run
    // leaves no half-built target and the next run tries again.
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    bool ok = true;
    {
        // The enclosing block ends db and q before removeDatabase, so no object still uses the
        // connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(temp);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && db.transaction();
        // After the first failing statement the rest are skipped, and the transaction is never
        // committed.
        for (const QString &stmt : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
            if (!ok || stmt.trimmed().isEmpty())
                continue;
            if (!q.exec(stmt)) {
                std::fprintf(stderr, "%s\n%s\n", qPrintable(stmt), qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        if (ok) {
            // Operator 0001 gets the hash of an empty password, which is the default password
            // TestEnv::start logs in with.
            q.prepare(QStringLiteral("update 操作员 set 密码=? where 操作员='0001'"));
            q.addBindValue(salon::hashPassword(QString()));
            ok = q.exec() && db.commit();
        }
        // Stored in WAL mode already, so opening a copy never rewrites its header.
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return QFile::rename(temp, target);
}

bool makePicture(const QString &target)
{
    // A 1024×768 gradient with twelve white circles stepping right and up, each one larger and
    // less transparent: alpha runs from 10 to 32 and radius from 60 to 148.
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1024, 768);
    g.setColorAt(0, QColor(0x1d, 0x3b, 0x5a));
    g.setColorAt(0.5, QColor(0x6a, 0x3d, 0x7a));
    g.setColorAt(1, QColor(0xc0, 0x6c, 0x84));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor(255, 255, 255, 10 + i * 2));
        p.drawEllipse(QPointF(150 + i * 70, 600 - i * 35), 60 + i * 8, 60 + i * 8);
    }
    p.end();
    return img.save(target, "JPG", 90);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: salon_mkfolder schema.sql folder\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (const char *sub : {"database", "image", "backup"})
        folder.mkpath(QLatin1String(sub));
    const QString db = folder.filePath(QStringLiteral("database/database.db"));
    // Existing files are kept. Exit code 1 means a file could not be made, and 2 means a wrong
    // argument count.
    if (!QFile::exists(db) && !makeDatabase(QString::fromLocal8Bit(argv[1]), db))
        return 1;
    const QString pic = folder.filePath(QStringLiteral("image/001.jpg"));
    if (!QFile::exists(pic) && !makePicture(pic))
        return 1;
    return 0;
}
