// The record lists are opened in the shared grid as their windows open them, over a day, a
// month, a year and all dates; each is then summed in its footer, exported to CSV and sorted by
// its headings, each step timed against its goal and beside what the database alone takes for it.
// Then the program's own windows (windowcases.cpp).
#include "measure.h"

#include "benchkit.h"
#include "windowcases.h"
#include "app/caozuorenyuanfrm.h"
#include "data/dm1frm.h"
#include "app/yewuyuanfrm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/exportgrid.h"
#include "common/listdataset.h"
#include "common/listworker.h"
#include "common/numbers.h"
#include "common/periodfilter.h"
#include "common/sql.h"
#include "frontdesk/xiangmujiagefrm.h"
#include "members/leibiefrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace salon;
using namespace bench;

namespace {

// Anything a window would say is printed instead (but the export's success); a save dialog
// answers with the bench's own CSV file.
class QuietDialogs : public AnsweringDialogs {
public:
    // Prints every message a window raises, so nothing waits on a click, with the export's success
    // note left out because each record list case exports its rows on every run.
    void message(QWidget *, const QString &title, const QString &text, MsgIcon) override
    {
        if (text != QStringLiteral("导出数据成功！"))
            std::printf("  (message %s: %s)\n", qPrintable(title), qPrintable(text));
    }
    // Reports the CSV entry as the chosen filter before the base class answers for the file name,
    // so the window writes CSV.
    QString saveFileName(QWidget *parent, const QString &caption, const QString &name, const QString &filter,
                         QString *selected) override
    {
        if (selected)
            *selected = exportDialogEntry(ExportType::Csv);
        return AnsweringDialogs::saveFileName(parent, caption, name, filter, selected);
    }
};

// Set from the options by measureBenchDatabase before any case runs; wanted tests each case's name
// against it.
QString g_only; // runs only the cases whose name holds this text
// Each case runs g_runs + 1 times; the first run only warms caches and is left out of every
// median, so the default 5 gives medians of five.
int g_runs = 5;

// An empty filter takes every case; otherwise it is a plain substring test, so --only month takes
// each list's month case and nothing else.
bool wanted(const QString &name) { return g_only.isEmpty() || name.contains(g_only); }

// ---- The list windows as they stand ----

struct WindowRow {
    QString name;
    int rows;
    // bare and open are medians in ms: the window's own select through SQLite alone, and the
    // window from construction to its grid's first paint.
    double bare, open;
};
// Filled by timeWindow and printed as the window table by printTables.
std::vector<WindowRow> g_windows;

template <class W>
double windowOnce(int *listed)
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<W>();
    // The paint watch is set on the viewport before show, so the first paint cannot happen before
    // it is watched.
    PaintWatch watch(w->template findChild<salon::DataGrid *>(QStringLiteral("DBGridEh1"))->view()->viewport(), t);
    w->show();
    const double ms = waitForPaint(watch);
    *listed = w->template findChild<salon::DataGrid *>(QStringLiteral("DBGridEh1"))->rowCount();
    w->close();
    return ms;
}

// Each run times the bare query and then the window, and compares their row counts. With g_runs 5
// that is six runs, the first dropped and the median taken of the other five.
void timeWindow(const QString &name, const QString &sql, double (*open)(int *))
{
    if (!wanted(name))
        return;
    std::vector<double> bare, opened;
    int rows = 0;
    for (int run = 0; run <= g_runs; ++run) {
        const Bare b = bareOnce(sql, {});
        int listed = -1;
        const double ms = open(&listed);
        // Checked on every run, warm-up included, so a mismatch is printed each time it happens.
        if (listed != b.rows)
            std::printf("  (%s listed %d rows, its bare query %d)\n", qPrintable(name), listed, b.rows);
        rows = b.rows;
        if (run > 0) {
            bare.push_back(b.ms);
            opened.push_back(ms);
        }
    }
    g_windows.push_back({name, rows, median(bare), median(opened)});
    std::printf("  %s: %d rows, bare %.1f ms, open %.1f ms\n", qPrintable(name), rows, median(bare), median(opened));
    // Flushed so progress shows while the bench runs even when stdout is a pipe.
    std::fflush(stdout);
}

// ---- The record lists in the shared grid ----

// A record list as its window opens it: its table, select list and order, its columns and
// footer, and the headings clicked (a number, then texts).
struct ListCase {
    QString name;       // the table
    QString columnList; // the select list
    QString dateColumn; // the period's column
    bool dated;         // ordered by 日期, rowid; otherwise by rowid
    QList<GridColumn> columns;
    QString textField, countField; // footer: a text, the row count
    // The footer sums these columns; timeList also sums each of them in its bare sum() query.
    QStringList sums;
    // Clicked in this order, each ascending, on the same grid in each run, so each sort starts
    // from the order the heading before it left.
    QStringList headings;
};

// One GridColumn per field name, in the given order, with an empty string and 80 for its other two
// members.
QList<GridColumn> cols(std::initializer_list<const char *> fields)
{
    QList<GridColumn> out;
    for (const char *f : fields)
        out << GridColumn{QString::fromUtf8(f), QString(), 80};
    return out;
}

// The grid is a child of host, so it goes with host; the case's model lives beside them, and the
// grid is set on it only after its columns and footer are set.
struct GridHost {
    QWidget host;
    ListDataset model;
    DataGrid *grid = nullptr;

    explicit GridHost(const ListCase &c)
    {
        // A fixed size, so every case paints the same area.
        host.resize(1200, 700);
        grid = new DataGrid(&host);
        // The same object name the program's windows give their grid, which windowOnce looks up.
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        auto *l = new QVBoxLayout(&host);
        l->addWidget(grid);
        grid->setColumns(c.columns);
        // The text field's footer cell shows 合计笔数 and the count field's cell the row count, which
        // timeList checks against the bare query.
        grid->setFooterText(c.textField, QStringLiteral("合计笔数"));
        grid->setFooterCount(c.countField);
        for (const QString &f : c.sums)
            grid->setFooterSum(f);
        grid->setModel(&model);
    }
};

struct ListRow {
    QString list, period;
    int rows = 0;
    // shell stays -1 except for the all period, where it is timed once; shown prints it as a dash.
    // stall is the longest over the runs, the other times medians.
    double bare = 0, shell = -1, paint = 0, bareSum = 0, footer = 0, keys = 0, exportMs = 0, stall = 0, casePeak = 0,
           peak = 0;
};
struct SortRow {
    QString list, period, column;
    // One row per heading, list and period, printed in the sort table.
    double bare = 0, sort = 0, stall = 0, casePeak = 0, peak = 0;
};
std::vector<ListRow> g_lists;
std::vector<SortRow> g_sorts;

// A heading click on an open grid, until the list has painted again in its new order.
double sortOnce(GridHost &h, const QString &field, Qt::SortOrder order, double *stall)
{
    StallMeter meter;
    QElapsedTimer t;
    t.start();
    h.grid->sortBy(field, order);
    PaintWatch watch(h.grid->view()->viewport(), t);
    h.grid->view()->viewport()->update();
    const double ms = waitForPaint(watch);
    *stall = meter.longestMs();
    return ms;
}

// Builds the list's statement and its sum() statement for the period, then each run times the bare
// query, the bare sum, a fresh grid's first paint, its footer, reading all keys, the export and
// the heading sorts.
void timeList(const ListCase &c, const QString &period, PeriodKind kind, const QString &scratch, const QString &path)
{
    // For instance 营业记录 day; the filter is tested against this whole name.
    const QString name = QStringLiteral("%1 %2").arg(c.name, period);
    if (!wanted(name))
        return;
    // Empty from and to dates, so the period is worked out from the kind alone against the case's
    // date column; the condition's where text follows the table name and its args are bound to
    // both statements.
    const DateCondition cond = periodCondition(kind, {}, {}, c.dateColumn);
    const ListQuery list{.columns = c.columnList,
                         .from = c.name + cond.where(),
                         .args = cond.args,
                         .order = c.dated ? QStringLiteral("日期, rowid") : QStringLiteral("rowid")};
    QStringList sumList{QStringLiteral("count(*)")};
    for (const QString &f : c.sums)
        sumList << QStringLiteral("sum(%1)").arg(f);
    // For 充值记录 this gives select count(*),sum(充值金额),sum(实收金额) from 充值记录 followed by the period's
    // condition.
    const QString sumSql = QStringLiteral("select %1 from %2").arg(sumList.join(QLatin1Char(',')), list.from);
    const QString csv = scratch + QStringLiteral("/export.csv");

    std::vector<double> bare, paint, bareSum, footer, keys, exported, stalls;
    // Indexed by the heading's position in c.headings.
    std::vector<std::vector<double>> bareSort(size_t(c.headings.size())), sorted(size_t(c.headings.size())),
        sortStall(size_t(c.headings.size()));
    ListRow row{c.name, period};
    // Set back before the runs, so peakMB covers just this case.
    resetPeak();
    for (int run = 0; run <= g_runs; ++run) {
        const Bare b = bareOnce(list.statement(), list.args);
        row.rows = b.rows;
        const Bare s = bareOnce(sumSql, list.args);

        double painted = 0, footed = 0, keysRead = 0, stall = 0;
        // A new grid and model each run, so every run opens from nothing.
        auto h = std::make_unique<GridHost>(c);
        {
            StallMeter meter;
            QElapsedTimer t;
            t.start();
            // The watches and the meter are set before show and openDataset, so paints and the
            // footer from either step are caught.
            PaintWatch watch(h->grid->view()->viewport(), t);
            FooterWatch footerWatch(h->grid, t);
            h->host.show();
            openDataset(&h->model, DM1->db(), list);
            painted = waitForPaint(watch);
            // The footer may show after the rows paint; footed is that gap, held at zero when the
            // footer shows first.
            waitUntil([&] { return footerWatch.shown(); });
            footed = std::max(0.0, footerWatch.ms - painted);
            stall = meter.longestMs();
            // The list can paint before it has read all its keys; keysRead runs until the model
            // stops reading.
            waitUntil([&] { return !h->model.isReading(); });
            keysRead = msSince(t);
        }
        if (h->grid->rowCount() != b.rows)
            std::printf("  (%s listed %d rows, its bare query %d)\n", qPrintable(name), h->grid->rowCount(), b.rows);
        // The footer's count cell must read the bare query's row count, e.g. 1234 for 1234 rows.
        if (h->grid->footerText(c.countField) != QString::number(b.rows))
            std::printf("  (%s footer count %s)\n", qPrintable(name), qPrintable(h->grid->footerText(c.countField)));

        QElapsedTimer t;
        t.start();
        QString why;
        // A failed export is printed and its time still counted.
        if (!writeExport(h->grid->exportRows(), csv, ExportType::Csv, &why))
            std::printf("  (export failed: %s)\n", qPrintable(why));
        const double exportMs = msSince(t);
        // Removed so each run's export writes a new file.
        QFile::remove(csv);

        for (int i = 0; i < c.headings.size(); ++i) {
            const QString &heading = c.headings[i];
            const Bare bs =
                bareOnce(QStringLiteral("select rowid, %1 from %2 order by %1").arg(heading, list.from), list.args);
            double sortStallMs = 0;
            const double ms = sortOnce(*h, heading, Qt::AscendingOrder, &sortStallMs);
            if (run > 0) {
                bareSort[size_t(i)].push_back(bs.ms);
                sorted[size_t(i)].push_back(ms);
                sortStall[size_t(i)].push_back(sortStallMs);
            }
        }
        // The grid and model are freed before the event loop turns, so what they let go of is
        // returned inside this run.
        h.reset();
        // What the grid and its list let go of goes back once the event loop turns, as in the program.
        QApplication::processEvents();
        // Only once per list, on the warm-up run of the all period, so it is a single time, not a
        // median.
        if (run == 0 && period == QLatin1String("all"))
            row.shell = shellMs(path, list.statement(), list.args);
        if (run > 0) {
            bare.push_back(b.ms);
            paint.push_back(painted);
            bareSum.push_back(s.ms);
            footer.push_back(footed);
            keys.push_back(keysRead);
            exported.push_back(exportMs);
            stalls.push_back(stall);
        }
    }
    // casePeak is the peak since resetPeak; peak is the process's peak since the bench began.
    row.casePeak = peakMB();
    row.peak = processPeakMB();
    row.bare = median(bare);
    row.paint = median(paint);
    row.bareSum = median(bareSum);
    row.footer = median(footer);
    row.keys = median(keys);
    row.exportMs = median(exported);
    // Stalls keep the worst run, not the median.
    row.stall = *std::max_element(stalls.begin(), stalls.end());
    for (int i = 0; i < c.headings.size(); ++i)
        g_sorts.push_back({c.name, period, c.headings[i], median(bareSort[size_t(i)]), median(sorted[size_t(i)]),
                           *std::max_element(sortStall[size_t(i)].begin(), sortStall[size_t(i)].end()), row.casePeak});
    g_lists.push_back(row);
    std::printf("  %s: %d rows, bare %.1f, paint %.1f, sum %.1f, footer after paint %.1f, keys %.1f, export %.1f, "
                "stall %.1f ms, peak %.0f MB\n",
                qPrintable(name), row.rows, row.bare, row.paint, row.bareSum, row.footer, row.keys, row.exportMs,
                row.stall, row.casePeak);
    std::fflush(stdout);
}

std::vector<ListCase> recordLists()
{
    return {
        {QStringLiteral("营业记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"营业单号", "会员卡号", "顾客姓名", "联系电话", "服务项目", "价格", "数量", "折扣", "总金额", "折后金额",
               "增加积分", "付款情况", "付款方式", "业务员", "日期", "时间", "经手人", "备注", "补收款日期", "补收款时间",
               "补收款付款方式", "补收款付款卡号", "补收款付款姓名", "补收款经手人"}),
         QStringLiteral("营业单号"), QStringLiteral("会员卡号"),
         {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额"), QStringLiteral("增加积分")},
         {QStringLiteral("折后金额"), QStringLiteral("顾客姓名"), QStringLiteral("联系电话")}},
        {QStringLiteral("会员刷卡记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"营业单号", "会员卡号", "会员姓名", "总金额", "日期", "时间", "经手人"}), QStringLiteral("营业单号"),
         QStringLiteral("会员卡号"), {QStringLiteral("总金额")}, {QStringLiteral("总金额"), QStringLiteral("会员姓名")}},
        {QStringLiteral("充值记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"会员卡号", "姓名", "日期", "时间", "充值金额", "实收金额", "经手人", "备注"}), QStringLiteral("会员卡号"),
         QStringLiteral("姓名"), {QStringLiteral("充值金额"), QStringLiteral("实收金额")},
         {QStringLiteral("充值金额"), QStringLiteral("姓名")}},
        {QStringLiteral("商品销售记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"编号", "会员卡号", "会员姓名", "商品名称", "单位", "进价", "售价", "数量", "总进价", "总售价", "折扣",
               "折后金额", "增加积分", "日期", "时间", "经手人"}),
         QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
         {QStringLiteral("总进价"), QStringLiteral("总售价"), QStringLiteral("折后金额"), QStringLiteral("增加积分")},
         {QStringLiteral("折后金额"), QStringLiteral("商品名称")}},
        {QStringLiteral("商品入库记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"商品名称", "单位", "数量", "进价", "总进价", "售价", "总售价", "日期", "经手人", "备注"}),
         QStringLiteral("商品名称"), QStringLiteral("单位"),
         {QStringLiteral("数量"), QStringLiteral("总进价"), QStringLiteral("总售价")},
         {QStringLiteral("总进价"), QStringLiteral("商品名称")}},
        {QStringLiteral("原料进货记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"原料名称", "单位", "数量", "进价", "总进价", "日期", "经手人", "备注"}), QStringLiteral("原料名称"),
         QStringLiteral("单位"), {QStringLiteral("数量"), QStringLiteral("总进价")},
         {QStringLiteral("总进价"), QStringLiteral("原料名称")}},
        {QStringLiteral("原料支出记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"原料名称", "单位", "进价", "数量", "总进价", "日期", "经手人", "备注"}), QStringLiteral("原料名称"),
         QStringLiteral("单位"), {QStringLiteral("总进价")}, {QStringLiteral("总进价"), QStringLiteral("原料名称")}},
        // The member list is not a dated list: its period is the issue date, its order rowid.
        {QStringLiteral("会员信息"),
         QStringLiteral("rowid, 会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, 起用日期, 卡内金额, 积分"),
         QStringLiteral("起用日期"), false,
         cols({"会员卡号", "会员姓名", "身份证号", "联系电话", "地址", "会员类型", "服务折扣", "商品折扣", "起用日期",
               "卡内金额", "积分"}),
         QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), {QStringLiteral("卡内金额"), QStringLiteral("积分")},
         {QStringLiteral("卡内金额"), QStringLiteral("会员姓名"), QStringLiteral("联系电话")}},
    };
}

QString missed(const QStringList &marks)
{
    QStringList m = marks;
    m.removeAll(QString());
    // Empty marks are goals met: {"", "stall over 300 ms", "", ""} gives **stall over 300 ms**,
    // and all empty gives met.
    return m.isEmpty() ? QStringLiteral("met") : QStringLiteral("**") + m.join(QStringLiteral(", ")) + QStringLiteral("**");
}
// Gives the goal's text only when it is missed, for missed to collect.
QString mark(bool over, const QString &text) { return over ? text : QString(); }
// The -1 left in ListRow.shell when the shell was not timed prints as a dash.
QString shown(double ms) { return ms < 0 ? QStringLiteral("–") : QString::number(ms, 'f', 1); }

// Prints the tables as Markdown, only those with rows, then a note on what each column means and
// the goals.
void printTables()
{
    const QString paintGoal = QStringLiteral("paint over %1 ms").arg(g_goals.paintMs());
    const QString peakGoal = QStringLiteral("peak over %1 MB").arg(g_goals.peakMB());
    if (!g_windows.empty()) {
        std::printf("\n| window | rows | bare query ms | first paint ms |\n|---|---:|---:|---:|\n");
        for (const WindowRow &w : g_windows)
            std::printf("| %s | %d | %.1f | %.1f |\n", qPrintable(w.name), w.rows, w.bare, w.open);
    }
    if (!g_lists.empty()) {
        std::printf("\n| list | period | rows | bare query ms | sqlite3 shell ms | first paint ms | bare sum() ms | footer "
                    "after paint ms | all keys read ms | export CSV ms | longest stall ms | case peak MB | process peak MB "
                    "| goals |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
        for (const ListRow &r : g_lists) {
            const QString goals = missed({mark(r.paint >= g_goals.paintMs(), paintGoal),
                                          mark(r.footer > Goals::footerMs(r.bareSum), QStringLiteral("footer over 2x")),
                                          mark(r.stall > Goals::stallMs, QStringLiteral("stall over 300 ms")),
                                          mark(r.casePeak >= g_goals.peakMB(), peakGoal)});
            std::printf("| %s | %s | %d | %.1f | %s | %.1f | %.1f | %.1f | %.0f | %.0f | %.0f | %.0f | %.0f | %s |\n",
                        qPrintable(r.list), qPrintable(r.period), r.rows, r.bare, qPrintable(shown(r.shell)), r.paint,
                        r.bareSum, r.footer, r.keys, r.exportMs, r.stall, r.casePeak, r.peak, qPrintable(goals));
        }
        std::printf("\n| list | period | heading | bare `select rowid, heading … order by heading` ms | heading sort ms | "
                    "longest stall ms | case peak MB | goals |\n|---|---|---|---:|---:|---:|---:|---|\n");
        for (const SortRow &r : g_sorts) {
            const QString goals = missed({mark(r.stall > Goals::stallMs, QStringLiteral("stall over 300 ms")),
                                          mark(r.casePeak >= g_goals.peakMB(), peakGoal)});
            std::printf("| %s | %s | %s | %.1f | %.1f | %.0f | %.0f | %s |\n", qPrintable(r.list), qPrintable(r.period),
                        qPrintable(r.column), r.bare, r.sort, r.stall, r.casePeak, qPrintable(goals));
        }
    }
    std::printf(
        "\nbare query: the list's statement through SQLite's own interface, forward only, every value of every row\n"
        "read; sqlite3 shell: the same in the shell with .timer on (its output thrown away). first paint: from\n"
        "building the grid to the first paint of its rows. bare sum(): count(*) and sum() of the footer's columns\n"
        "over the same condition. footer after paint: from that paint until the footer shows its count and sums.\n"
        "all keys read: until the list knows its whole length (it paints and scrolls before). export CSV: the\n"
        "list as shown to a CSV file. heading sort: from the click to the next paint in the new order, beside\n"
        "reading the key and that column in that order. longest stall: the longest the window went without\n"
        "repainting over opening, footer and sorts. case peak: the process's peak resident memory over the case\n"
        "(lowered to the resident memory at its start, nothing trimmed); process peak: since the bench began.\n"
        "Medians of the timed runs (stalls: the longest). Goals: paint under %.0f ms, footer within twice the\n"
        "bare sum() (10 ms at least), no stall over 300 ms, peak under %.0f MB.\n",
        g_goals.paintMs(), g_goals.peakMB());
}

void setUpLikeTheProgram(const QString &scratch)
{
    // The Fusion style and a CJK font list ending in the current family set up the application the
    // way setUpLikeTheProgram's name promises, so painting costs match.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);
    // Settings a window might save go to a scratch folder, never beside the database.
    setAppDir(scratch);
}

} // namespace

// Opens the database through the program's data module, fixes today and the goals from its rows,
// runs the cases, prints the tables, then puts back the dialogs, app folder and clock.
bool measureBenchDatabase(const QString &path, const BenchOptions &options)
{
    g_only = options.only;
    g_runs = options.runs;
    // Checked first, so a missing file stops before anything is set up.
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s does not exist (make it with --build)\n", qPrintable(path));
        return false;
    }
    // The scratch folder is removed when this function returns.
    QTemporaryDir scratch;
    setUpLikeTheProgram(scratch.path());
    QuietDialogs quiet;
    quiet.saveAs = scratch.path() + QStringLiteral("/window-export");
    // The previous dialogs are put back on both the failure and the normal return.
    Dialogs *previous = Dialogs::install(&quiet);
    DM1 = new TDM1();
    // An absolute path, as the shell timing and the window cases are given this same file.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!DM1->connectTo(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        delete DM1;
        DM1 = nullptr;
        Dialogs::install(previous);
        return false;
    }
    // Today is the database's last business day, so a day, a month and a year hold what they held
    // when it was built, whenever the bench runs.
    const QDate last =
        QDate::fromString(scalarText(DM1->db(), QStringLiteral("select max(日期) from 营业记录")), Qt::ISODate);
    // An empty 营业记录 gives no valid date, and the clock is then left alone.
    if (last.isValid())
        setClock([last] { return QDateTime(last, QTime::currentTime()); });
    const qint64 lines = scalar(DM1->db(), QStringLiteral("select count(*) from 营业记录")).toLongLong();
    // Over 2,600,000 business lines the goals are those of a three-times database, and the heading
    // says which.
    g_goals.threeTimes = lines > 2600000;

    // With --first-open only the first opening is timed; no tables are printed.
    if (options.firstOpen) {
        timeFirstOpening();
    } else {
        std::printf("timing on %s (%lld business lines, goals of the %s database), %d runs per case (median), "
                    "today %s\n",
                    qPrintable(path), lines, g_goals.threeTimes ? "three-times" : "ten-year", options.runs,
                    qPrintable(today().toString(Qt::ISODate)));
        if (!options.listsOnly) {
            // Each window is timed beside its own select, so its row count can be checked against
            // SQLite.
            timeWindow(QStringLiteral("操作人员设置 Tcaozuorenyuan"),
                       QStringLiteral("select rowid, 操作员, 姓名 from 操作员 where 操作员<>'0001' order by rowid"),
                       windowOnce<Tcaozuorenyuan>);
            timeWindow(QStringLiteral("业务员档案管理 Tyewuyuan"), QStringLiteral("select rowid, * from 业务员 order by rowid"),
                       windowOnce<Tyewuyuan>);
            timeWindow(QStringLiteral("会员类型设置 Tleibie"), QStringLiteral("select rowid, * from 会员类型 order by rowid"),
                       windowOnce<Tleibie>);
            timeWindow(QStringLiteral("服务项目/价格设置 Txiangmujiage"),
                       QStringLiteral("select * from 服务项目 order by rowid"), windowOnce<Txiangmujiage>);
        }
        const std::vector<std::pair<QString, PeriodKind>> periods = {{QStringLiteral("day"), PeriodKind::Today},
                                                                      {QStringLiteral("month"), PeriodKind::ThisMonth},
                                                                      {QStringLiteral("year"), PeriodKind::ThisYear},
                                                                      {QStringLiteral("all"), PeriodKind::All}};
        // Lists outside, periods inside, so each list's day, month, year and all rows sit together
        // in the table.
        for (const ListCase &c : recordLists())
            for (const auto &[label, kind] : periods)
                timeList(c, label, kind, scratch.path(), file);
        // The window cases take the same filter through wanted.
        if (!options.listsOnly)
            timeWindowCases(file, scratch.path(), options, wanted);
        printTables();
        if (!options.listsOnly)
            printWindowCases();
    }

    // Waited for before the connection is closed and DM1 deleted.
    waitForOffThreadWork();
    DM1->disconnect();
    delete DM1;
    DM1 = nullptr;
    Dialogs::install(previous);
    setAppDir(QString());
    // The clock and app folder are cleared so neither outlives the bench run.
    setClock({});
    return true;
}
