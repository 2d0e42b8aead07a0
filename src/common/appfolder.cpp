/*
 * Resolves paths under the program's folder. An override stored by setAppDir takes precedence, and
 * an empty override falls back to the executable's folder.
 */
#include "common/appfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace salon {
namespace {
QString &overrideDir()
{
    static QString d;
    return d;
}
} // namespace

QString appDir()
{
    return overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
}
void setAppDir(const QString &dir) { overrideDir() = dir; }
QString appPath(const QString &relative) { return QDir(appDir()).filePath(relative); }
QString databasePath() { return appPath(QStringLiteral("database/database.db")); }

} // namespace salon
