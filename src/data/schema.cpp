#include "data/schema.h"

#include "common/sql.h"

#include <QFile>
#include <QRegularExpression>

namespace salon {

QStringList schemaStatements()
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    QStringList statements;
    for (const QString &stmt : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!stmt.trimmed().isEmpty())
            statements << stmt;
    return statements;
}

bool addMissingIndexes(const QSqlDatabase &db)
{
    // SQLite keeps the statement without "IF NOT EXISTS", so an index made here reads the same
    // as one made with the schema (a backup's indexes are compared with the program's).
    static const QRegularExpression createIndex(QStringLiteral("^\\s*CREATE\\s+INDEX\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    bool ok = true;
    for (QString stmt : schemaStatements()) {
        const QRegularExpressionMatch m = createIndex.match(stmt);
        if (!m.hasMatch())
            continue;
        stmt.replace(0, m.capturedLength(), QStringLiteral("CREATE INDEX IF NOT EXISTS "));
        try {
            run(db, stmt);
        } catch (const SqlError &) {
            ok = false;
        }
    }
    return ok;
}

} // namespace salon
