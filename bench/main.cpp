// salon_bench: builds a busy shop's ten-year database, or times the list windows on one.
//   salon_bench --build <file>      make the database (the file must not exist)
//   salon_bench [--runs N] <file>   time every list window and the data grid on it
#include "builddb.h"
#include "measure.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: salon_bench --build <file>\n"
                         "       salon_bench [--runs N] <file>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QString file;
    bool build = false;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--build"))
            build = true;
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a.startsWith(QLatin1Char('-')) || !file.isEmpty())
            return usage();
        else
            file = a;
    }
    if (file.isEmpty() || runs < 1)
        return usage();
    if (build) {
        QCoreApplication app(argc, argv);
        return buildBenchDatabase(QStringLiteral(SALON_STARTER_DB), file) ? 0 : 1;
    }
    // The windows are drawn off screen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return measureBenchDatabase(file, runs) ? 0 : 1;
}
