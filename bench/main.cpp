// salon_bench: builds a busy shop's ten-year database, or times the program's lists and windows on one.
//   salon_bench --build <file> [--build-scale N]
//                                   make the database (the file must not exist); N times as busy
//   salon_bench [--runs N] [--only TEXT] [--lists] <file>
//                                   time the record lists in the shared grid and the program's
//                                   windows on it (only the cases whose name holds TEXT; with
//                                   --lists the record lists alone)
//   salon_bench --first-open <file> one first opening of 前台营业记录查询 in this fresh process
//                                   (the bench runs itself so for that step)
//   salon_bench --commit-every MS <file>
//                                   another SQLite program on the database: a small insert
//                                   committed every MS ms until stdin ends (the bench runs itself
//                                   so beside 数据备份); "ready" once the first is in, the number
//                                   of commits at the end; its table is dropped then
#include "builddb.h"
#include "measure.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: salon_bench --build <file> [--build-scale N]\n"
                         "       salon_bench [--runs N] [--only TEXT] [--lists] <file>\n");
    return 2;
}

// Plain SQLite, as another program on the shop's computer writes; a table of its own, so the
// bench database is left as it was.
int commitEvery(const QString &file, int ms)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    auto exec = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    bool ok = exec("create table if not exists bench_other_writer(n integer primary key, at text)");
    std::atomic<bool> ended = false;
    std::cin.tie(nullptr);
    std::thread watch([&ended] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        ended = true;
    });
    long commits = 0;
    while (ok && !ended) {
        ok = exec("insert into bench_other_writer(at) values(strftime('%H:%M:%f', 'now'))");
        if (ok && ++commits == 1)
            std::cout << "ready" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    ok = exec("drop table if exists bench_other_writer") && ok;
    if (!ok)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    std::cout << commits << std::endl;
    sqlite3_close(db);
    watch.join();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QString file;
    bool build = false;
    int scale = 1;
    BenchOptions options;
    int commitMs = 0;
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
        else if (a == QLatin1String("--commit-every") && i + 1 < argc)
            commitMs = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--first-open"))
            options.firstOpen = true;
        else if (a.startsWith(QLatin1Char('-')) || !file.isEmpty())
            return usage();
        else
            file = a;
    }
    if (file.isEmpty() || options.runs < 1 || scale < 1)
        return usage();
    if (commitMs > 0)
        return commitEvery(file, commitMs);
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
