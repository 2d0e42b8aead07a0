// The program's folder: the executable's folder, or the one a test points at.
#pragma once
#include <QString>

namespace salon {
QString appDir();
void setAppDir(const QString &dir);       // empty: the executable's folder again
QString appPath(const QString &relative); // appDir() + "/" + relative
QString databasePath();                   // database/database.db
} // namespace salon
