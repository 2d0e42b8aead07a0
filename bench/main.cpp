// salon_bench: builds a busy shop's ten-year database, or times the list windows on one.
//   salon_bench --build <file>      make the database (the file must not exist)
//   salon_bench [--runs N] [--only TEXT] <file>
//                                   time the list windows and the record lists in the shared
//                                   grid on it (or the cases whose name holds TEXT)
#include "builddb.h"
#include "measure.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: salon_bench --build <file>\n"
                         "       salon_bench [--runs N] [--only TEXT] <file>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QString file;
    bool build = false;
    int runs = 5;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--build"))
            build = true;
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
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
    // The offscreen platform's notes on window hints would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &ctx, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, text)));
    });
    QApplication app(argc, argv);
    return measureBenchDatabase(file, runs, only) ? 0 : 1;
}
