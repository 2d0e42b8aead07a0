// salon_bench: builds a busy shop's ten-year database, or times the program's lists and windows on one.
//   salon_bench --build <file> [--build-scale N]
//                                   make the database (the file must not exist); N times as busy
//   salon_bench [--runs N] [--only TEXT] [--lists] <file>
//                                   time the record lists in the shared grid and the program's
//                                   windows on it (only the cases whose name holds TEXT; with
//                                   --lists the record lists alone)
//   salon_bench --first-open <file> one first opening of 前台营业记录查询 in this fresh process
//                                   (the bench runs itself so for that step)
#include "builddb.h"
#include "measure.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: salon_bench --build <file> [--build-scale N]\n"
                         "       salon_bench [--runs N] [--only TEXT] [--lists] <file>\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QString file;
    bool build = false;
    int scale = 1;
    BenchOptions options;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--build"))
            build = true;
        else if (a == QLatin1String("--build-scale") && i + 1 < argc)
            scale = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--runs") && i + 1 < argc)
            options.runs = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--only") && i + 1 < argc)
            options.only = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--lists"))
            options.listsOnly = true;
        else if (a == QLatin1String("--first-open"))
            options.firstOpen = true;
        else if (a.startsWith(QLatin1Char('-')) || !file.isEmpty())
            return usage();
        else
            file = a;
    }
    if (file.isEmpty() || options.runs < 1 || scale < 1)
        return usage();
    if (build) {
        QCoreApplication app(argc, argv);
        return buildBenchDatabase(QStringLiteral(SALON_STARTER_DB), file, scale) ? 0 : 1;
    }
    // The windows are drawn off screen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on window hints would drown the table.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &ctx, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")) && !text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, text)));
    });
    QApplication app(argc, argv);
    options.program = QCoreApplication::applicationFilePath();
    return measureBenchDatabase(file, options) ? 0 : 1;
}
