// Program entry: one running copy, then start-up and the message loop.
#include "app/program.h"
#include "common/appfolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("美容美发店管理系统"));
    QApplication::setQuitOnLastWindowClosed(false);

    // A second copy on the same database ends at once and silently.
    const std::unique_ptr<DatabaseLock> instance = lockDatabase(salon::databasePath());
    if (!instance)
        return 0;

    applyLook();
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    int rc = 0;
    if (startProgram())
        rc = QApplication::exec();
    endProgram();
    return rc;
}
