// A window case runs as an operator works: the window is built and shown (not exec'd: the bench
// drives it), which is timed from its first line to the first paint of its lists and then until
// their footers show their sums; each period or filter is then chosen with the window's own
// controls and timed the same way, from the action to the lists painted and summed.
// Its bare query is what the database alone takes for the same: every statement the window ran
// for the step (read from its datasets after the step), forward only with every value read, plus
// the bare sum() of each footer and the window's own totals.
#include "windowcases.h"

#include "benchkit.h"

#include "app/backup.h"
#include "app/mainfrm.h"
#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dialogs.h"
#include "common/dropdownbox.h"
#include "common/listdataset.h"
#include "common/listworker.h"
#include "common/sql.h"
#include "frontdesk/baobiaofrm.h"
#include "frontdesk/checkout.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "frontdesk/yejifrm.h"
#include "frontdesk/yewuyilanfrm.h"
#include "members/xinhuiyuanfrm.h"
#include "stock/peijianrukuchaxunfrm.h"
#include "stock/peijianxiaoshouchaxunfrm.h"
#include "stock/yuanliaojinhuojilufrm.h"
#include "stock/yuanliaozhichujilufrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace salon;
using namespace bench;

namespace {

// ---- Timing a step ----

// A grid the step waits for: its first paint, then the counts and sums of its footer.
struct Watched {
    // The grid whose viewport gets a paint watch in every query or sort step, and whose footer is
    // also watched in a query step.
    DataGrid *grid;
    // The columns whose sums the footer shows; bareSums turns each one into sum(column) beside
    // count(*), so the bare figure reads the same totals the footer does.
    QStringList sums;
};

// What a step does to the window: runs a query (its lists paint and sum again), sorts a list by a
// heading (it paints in the new order), or does something else (done when its action returns or
// done() holds).
enum class StepKind { Query, Sort, Action };

// Every time here is in ms on the timer handed to watchWhile. For the opening that timer starts
// before the window is constructed; for later steps it is restarted just before the step.
struct Timing {
    double act = 0;    // the action returned (the window's own work before any paint)
    double paint = 0;  // the last watched grid painted (a sort: in its new order; an action: done)
    double footer = 0; // from that paint until their footers showed their counts and sums
    double stall = 0;  // the longest the window went without repainting
};

// Attaches watches, runs act, then waits for what the kind calls done. A query is watched for
// paints and footers from before act, so a paint during act counts. A sort is watched only from
// after act, and every viewport is then asked to repaint. An action watches no grid and ends when
// act returns, or when done holds if done is given.
Timing watchWhile(const QElapsedTimer &t, const QList<Watched> &grids, StepKind kind, const std::function<void()> &act,
                  const std::function<bool()> &done = {})
{
    // Made first, so the longest gap without a repaint covers the action, the paints and the
    // footers of this step.
    StallMeter meter;
    Timing r;
    // The watches are owned here and destroyed when the step returns, so no watch outlives its
    // step.
    std::vector<std::unique_ptr<PaintWatch>> watches;
    std::vector<std::unique_ptr<FooterWatch>> footers;
    // Adds one paint watch per grid. Footer watches are added only for query steps, because only a
    // query makes the footers count and sum again.
    auto watchAll = [&] {
        for (const Watched &g : grids) {
            watches.push_back(std::make_unique<PaintWatch>(g.grid->view()->viewport(), t));
            if (kind == StepKind::Query)
                footers.push_back(std::make_unique<FooterWatch>(g.grid, t));
        }
    };
    // Holds once every watch has seen a paint. With an empty grid list, std::all_of is true at
    // once.
    auto allPainted = [&] {
        return std::all_of(watches.begin(), watches.end(), [](const auto &w) { return w->painted; });
    };
    // For a query the watches go on before the action, so a paint the action causes while it runs
    // is still caught.
    if (kind == StepKind::Query)
        watchAll();
    act();
    // How long the window's own code took before control came back, whatever the kind.
    r.act = msSince(t);
    // For a sort the watches go on only after the call returns, so only paints after the sort
    // count. The forced update makes sure a paint comes even if the sort itself scheduled none.
    if (kind == StepKind::Sort) {
        watchAll();
        for (const Watched &g : grids)
            g.grid->view()->viewport()->update();
    }
    // An action has no paint to wait for. Its paint time is when done first holds, or when act
    // returned if there is no done, and its footer stays 0.
    if (kind == StepKind::Action) {
        if (done)
            waitUntil(done);
        r.paint = msSince(t);
        r.stall = meter.longestMs();
        return r;
    }
    // Any watch still unpainted once the wait returns is reported by grid name. Its ms still takes
    // part in the maximum below.
    waitUntil(allPainted);
    for (size_t i = 0; i < watches.size(); ++i) {
        if (!watches[i]->painted)
            std::printf("  (%s did not paint)\n", qPrintable(grids[int(i)].grid->objectName()));
        // The step's paint is the latest of the grids' paints. For example, grids painted at 40
        // and 65 ms give 65.
        r.paint = std::max(r.paint, watches[i]->ms);
    }
    if (kind == StepKind::Query) {
        // Waits until every footer shows its counts and sums.
        waitUntil([&] { return std::all_of(footers.begin(), footers.end(), [](const auto &f) { return f->shown(); }); });
        // Starting from the paint time keeps the footer figure at zero or more. For example, with
        // a paint at 65 ms and footers shown at 70 and 90 ms, the footer figure is 25.
        double shown = r.paint;
        for (const auto &f : footers)
            shown = std::max(shown, f->ms);
        r.footer = shown - r.paint;
    }
    // Read at the end, so the stall figure includes the wait for the footers.
    r.stall = meter.longestMs();
    return r;
}

// A statement's SQL text and the values bound to its placeholders, in order.
struct Statement {
    QString sql;
    QVariantList args;
};

// A list's rows with something else selected over them.
Statement reselect(const ListDataset *ds, const QString &select)
{
    // Keeps the dataset's from text and its bound values, and puts the given select list in front.
    // So reselect(CashRows, "select total(金额)") reads the total over the same rows the list reads.
    return {select + QStringLiteral(" from ") + ds->query().from, ds->query().args};
}

// What the database alone takes for a query step: each dataset's statement read whole, and the
// extra statements the window runs itself; and apart, the count and sums of each footer.
double bareLists(const QList<ListDataset *> &datasets, const std::vector<Statement> &extra)
{
    // Adds up the time to read each dataset's statement whole, then the extra statements. A
    // dataset whose query is empty adds nothing.
    double ms = 0;
    for (const ListDataset *ds : datasets)
        if (!ds->query().isEmpty())
            ms += bareOnce(ds->query().statement(), ds->query().args).ms;
    for (const Statement &s : extra)
        ms += bareOnce(s.sql, s.args).ms;
    return ms;
}

// Times one statement per grid: count(*) and sum() of each footer column over the list's statement
// without its order. For sums {卡内金额, 积分} this gives "select count(*),sum(卡内金额),sum(积分) from (…)".
// A grid whose query is empty is skipped.
double bareSums(const QList<Watched> &grids)
{
    double ms = 0;
    for (const Watched &g : grids) {
        const ListQuery &list = g.grid->model()->query();
        if (list.isEmpty())
            continue;
        QStringList sums{QStringLiteral("count(*)")};
        for (const QString &f : g.sums)
            sums << QStringLiteral("sum(%1)").arg(f);
        ms += bareOnce(QStringLiteral("select %1 from (%2)").arg(sums.join(QLatin1Char(',')), list.unordered()), list.args).ms;
    }
    return ms;
}

// ---- The window cases ----

struct CaseRow {
    // The case's name and the step's name, as printed in the table.
    QString window, step;
    // Only query steps are held to the paint and footer goals in goalsOf.
    StepKind kind = StepKind::Query;
    // The first watched grid's row count after the step.
    int rows = 0;
    // The timing fields are medians of the timed runs, stall is the largest of them, and peak is
    // the largest peak seen in any run.
    double bare = 0, bareSum = 0, acted = 0, paint = 0, footer = 0, stall = 0, peak = 0;
    QString goals;
};
// One row per step, in the order the cases ran; printWindowCases prints them.
std::vector<CaseRow> g_cases;

// before and after are medians of the resident MB over the timed runs; peak is the largest per-run
// peak.
struct MemoryRow {
    QString window;
    double before = 0, peak = 0, after = 0;
};
std::vector<MemoryRow> g_memory;

// One row for the backup alone and one for the backup beside another program that writes.
struct BackupRow {
    QString what;
    // The size of the file in MB, the medians of the bare and menu times, and the largest stall,
    // peak and gap between progress calls over the timed runs.
    double databaseMB = 0, bare = 0, menu = 0, stall = 0, peak = 0, gap = 0;
    int shown = 0, back = 0, runs = 0; // runs whose progress dialog came up, whose progress went back
    long commits = -1;                 // the other program's commits meanwhile (-1: none ran)
    QString goals;
};
std::vector<BackupRow> g_backup;

// 数据恢复 and 数据初始化, each a row.
struct ReplaceRow {
    QString step;
    // databaseMB is the size of the copy; menu is the median time from the click; stall and peak
    // are the largest seen.
    double databaseMB = 0, menu = 0, stall = 0, peak = 0;
    int shown = 0, runs = 0; // runs whose progress dialog came up, of the timed runs
    QString goals;
};
std::vector<ReplaceRow> g_replace;

// big is the median on the copy of the bench database and small the median on the copy of the
// starter database.
struct CheckoutRow {
    QString step;
    double big = 0, small = 0;
};
std::vector<CheckoutRow> g_checkout;

// The goals column: "met", or the goals missed in bold.
QString goalsText(const QStringList &marks)
{
    // With no marks the text is "met". With marks {"stall over 300 ms", "no progress shown"} it is
    // "**stall over 300 ms, no progress shown**".
    return marks.isEmpty() ? QStringLiteral("met") : QStringLiteral("**") + marks.join(QStringLiteral(", ")) + QStringLiteral("**");
}

// What every whole-file case (数据备份, 数据恢复, 数据初始化) is held to besides its own goals.
QStringList wholeFileMarks(double stall, double peak, int shown, int runs)
{
    QStringList marks;
    if (stall > Goals::stallMs)
        marks << QStringLiteral("stall over 300 ms");
    if (peak >= g_goals.peakMB())
        marks << QStringLiteral("peak over %1 MB").arg(g_goals.peakMB());
    if (shown < runs)
        marks << QStringLiteral("no progress shown");
    return marks;
}

// The paint and footer goals apply to query steps only; sorts and actions are judged by stall and
// peak alone. The footer goal comes from Goals::footerMs of the bare sum(), which the legend gives
// as twice it with 10 ms at least.
QString goalsOf(const CaseRow &r)
{
    QStringList marks;
    if (r.kind == StepKind::Query && r.paint >= g_goals.paintMs())
        marks << QStringLiteral("paint over %1 ms").arg(g_goals.paintMs());
    if (r.kind == StepKind::Query && r.footer > Goals::footerMs(r.bareSum))
        marks << QStringLiteral("footer over 2x");
    if (r.stall > Goals::stallMs)
        marks << QStringLiteral("stall over 300 ms");
    if (r.peak >= g_goals.peakMB())
        marks << QStringLiteral("peak over %1 MB").arg(g_goals.peakMB());
    return goalsText(marks);
}

// One step of a window case. Its fields are filled in order, so {name, act} makes a query step
// with no bare statement and no done.
template <class W>
struct Step {
    // The name printed for the step.
    QString name;
    // What the step does to the window, in the way an operator would do it.
    std::function<void(W *)> act;
    StepKind kind = StepKind::Query;
    // When set, this figure replaces the bare lists and sums. An action or sort without it records
    // 0 as its bare time.
    std::function<double(W *)> bare;  // a sort's or an action's bare statement
    // Without this, an action is done when its act returns.
    std::function<bool(W *)> done;    // an action: done when this holds
};

template <class W>
struct WindowCase {
    QString name;                                     // caption and class
    QString child;                                    // a child window's caption; empty: a dialog
    // The x position of the child frame in the main area; it is not used for a dialog.
    int left;                                         // where the child frame opens
    std::function<QList<Watched>(W *)> grids;         // the first one gives the row count
    std::function<QList<ListDataset *>(W *)> datasets; // every dataset a step opens
    std::function<std::vector<Statement>(W *)> extra; // the window's own totals, or empty
    std::vector<Step<W>> steps;                       // after the opening
    // Used only when its done is set. Its act is never called, and it is timed from the window's
    // first line.
    Step<W> afterOpening;                             // something the opening starts that comes later
    // Set for the cases whose memory before, during and after is reported.
    bool memory = false;                              // note the memory before, during and after
};

// The main window's frame area, where child windows open.
QMdiArea *g_mainArea = nullptr;

// Between steps: pending paints and deletions are done, so a step times only its own work.
void settle()
{
    // Three rounds of event processing, each bounded to 5 ms, then any pending deleteLater
    // deletions are done.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A child window opens in the main window's frame as TMAIN::addChild puts it there; a dialog
// is shown on its own, as exec would show it.
template <class W>
void showWindow(const WindowCase<W> &c, W *window, QMdiSubWindow **frame)
{
    // A case with no child caption is shown as a top-level window.
    if (c.child.isEmpty()) {
        window->show();
        return;
    }
    // The caption goes on both the window and its frame, and the frame is placed at the case's
    // left edge at the top, then activated.
    window->setWindowTitle(c.child);
    *frame = g_mainArea->addSubWindow(window);
    (*frame)->setWindowTitle(c.child);
    (*frame)->move(c.left, 0);
    (*frame)->show();
    g_mainArea->setActiveSubWindow(*frame);
}

// Runs the opening and each step once untimed, then runs times more, each run on a new window. It
// records per-step medians, the worst stall, the peak memory and, when asked, the memory around
// the window. It then prints each step and appends it to g_cases.
template <class W>
void timeWindowCase(const WindowCase<W> &c, int runs, const std::function<bool(const QString &)> &wanted)
{
    if (!wanted(c.name))
        return;
    // Index 0 is always the opening; the step the opening starts comes next when it has a done;
    // the case's own steps follow.
    std::vector<Step<W>> steps;
    // The opening has no act of its own; constructing and showing the window is done by the loop
    // below.
    steps.push_back({QStringLiteral("open"), {}});
    if (c.afterOpening.done)
        steps.push_back(c.afterOpening);
    for (const Step<W> &s : c.steps)
        steps.push_back(s);
    const size_t n = steps.size();
    // One list per step of that step's values, one value per timed run.
    std::vector<std::vector<double>> bare(n), bareSum(n), acted(n), paint(n), footer(n), stall(n);
    std::vector<int> rows(n, 0);
    std::vector<double> peak(n, 0);
    MemoryRow memory{c.name};
    std::vector<double> before, after, peaks;
    // Run 0 is the untimed warm-up. Only runs 1 to runs push values, so runs = 5 gives six windows
    // and five values per step.
    for (int run = 0; run <= runs; ++run) {
        settle();
        // Read before resetPeak, so the peak of this run is measured up from the memory it started
        // with.
        const double rssBefore = residentMB();
        resetPeak();
        // Waits until the step's lists have read to their end, then takes the rows, the bare
        // figures and the peak, and keeps the timings only for timed runs.
        auto record = [&](size_t i, W *w, const Timing &tm) {
            const QList<Watched> grids = c.grids(w);
            // The next step starts with the lists read to their end, and the rows are theirs.
            for (const Watched &g : grids)
                waitUntil([&] { return !g.grid->model() || !g.grid->model()->isReading(); });
            // The row count comes from the first grid, which every case here gives.
            rows[i] = grids.first().grid->rowCount();
            double b = 0, bs = 0;
            // A step's own bare function wins. Without one, a query step times every dataset plus
            // the extra statements and the footer sums, and any other step keeps 0.
            if (steps[i].bare)
                b = steps[i].bare(w);
            else if (steps[i].kind == StepKind::Query) {
                b = bareLists(c.datasets(w), c.extra ? c.extra(w) : std::vector<Statement>());
                bs = bareSums(grids);
            }
            // Read after the bare statements have run in this process, and kept across every run,
            // the warm-up included.
            peak[i] = std::max(peak[i], peakMB());
            if (run > 0) {
                bare[i].push_back(b);
                bareSum[i].push_back(bs);
                acted[i].push_back(tm.act);
                paint[i].push_back(tm.paint);
                footer[i].push_back(tm.footer);
                stall[i].push_back(tm.stall);
            }
        };
        // Started before the window is constructed, so the opening includes the constructor.
        QElapsedTimer t;
        t.start();
        QMdiSubWindow *frame = nullptr;
        // Timed from the window's first line; its grids are watched once they exist.
        auto *window = new W();
        // The grids are taken right after construction, so their watches are on before the window
        // is shown.
        record(0, window, watchWhile(t, c.grids(window), StepKind::Query, [&] { showWindow(c, window, &frame); }));
        size_t i = 1;
        // The same timer is not restarted here, so this step reads from the window's first line.
        // Its act is empty, so its action time is about 0.
        if (c.afterOpening.done) {
            // From the window's first line, as the opening's timing is.
            const Timing follow = watchWhile(t, c.grids(window), StepKind::Action, [] {}, [&] { return c.afterOpening.done(window); });
            record(i++, window, follow);
        }
        // Each later step starts after settle, with the timer restarted, so it times only its own
        // work.
        for (; i < n; ++i) {
            settle();
            const Step<W> &s = steps[i];
            t.restart();
            // The step's done is wrapped only when it has one; an empty function makes the action
            // end when act returns.
            record(i, window, watchWhile(t, c.grids(window), s.kind, [&] { s.act(window); },
                                         s.done ? std::function<bool()>([&] { return s.done(window); })
                                                : std::function<bool()>()));
        }
        // The peak over the whole run of this window, for the memory table.
        peaks.push_back(peakMB());
        // The shared datasets outlive the window: its grids going lets them go of their rows.
        window->close();
        if (frame)
            delete frame; // and the window in it
        else
            delete window;
        // Background work is let finish before settling, so the memory read after closing and the
        // next run's start see none of it.
        waitForOffThreadWork();
        settle();
        // Only timed runs give before and after figures.
        if (run > 0) {
            before.push_back(rssBefore);
            after.push_back(residentMB());
        }
    }
    // One printed row per step, built from the medians and maxima above.
    for (size_t i = 0; i < n; ++i) {
        CaseRow r{c.name, steps[i].name, steps[i].kind, rows[i], median(bare[i]), median(bareSum[i]),
                  median(acted[i]), median(paint[i]), median(footer[i]),
                  *std::max_element(stall[i].begin(), stall[i].end()), peak[i]};
        r.goals = goalsOf(r);
        std::printf("  %s %s: %d rows, bare %.1f (sum %.1f), acted %.1f, painted %.1f, footer after paint %.1f, "
                    "stall %.1f ms, peak %.0f MB %s\n",
                    qPrintable(r.window), qPrintable(r.step), r.rows, r.bare, r.bareSum, r.acted, r.paint, r.footer,
                    r.stall, r.peak, qPrintable(r.goals));
        std::fflush(stdout);
        g_cases.push_back(r);
    }
    // Only cases that set memory are reported in the memory table.
    if (c.memory) {
        memory.before = median(before);
        memory.peak = *std::max_element(peaks.begin(), peaks.end());
        memory.after = median(after);
        g_memory.push_back(memory);
        std::printf("  %s memory: %.0f MB before opening, peak %.0f MB, %.0f MB after closing\n", qPrintable(c.name),
                    memory.before, memory.peak, memory.after);
    }
}
// Reads ISO text such as "2024-03-01"; text that does not parse gives an invalid QDate.
QDate dateOf(const QString &text) { return QDate::fromString(text, Qt::ISODate); }

// Range windows choose "this month", "this year" and "all" with their two date fields.
struct Ranges {
    // The bounds of today, this month and this year, and the earliest 营业记录 date.
    QDate today, monthFrom, monthTo, yearFrom, yearTo, first;
};

// Read once for all the cases, before any window opens.
Ranges ranges()
{
    Ranges r;
    r.today = today();
    r.monthFrom = dateOf(periodThisMonth().from);
    r.monthTo = dateOf(periodThisMonth().to);
    r.yearFrom = dateOf(periodThisYear().from);
    r.yearTo = dateOf(periodThisYear().to);
    // The shop's first day: from there to today is every record.
    const QString first = scalarText(DM1->db(), QStringLiteral("select min(日期) from 营业记录"));
    // When the earliest date comes back as empty text, as with no records, "all" falls back to
    // today alone.
    r.first = first.isEmpty() ? r.today : dateOf(first);
    return r;
}

// Captures the dates and the follow-on action by value, so the returned act can run on every
// window of every run.
template <class W>
std::function<void(W *)> setRange(QDate from, QDate to, std::function<void(W *)> then)
{
    // Both date fields are set before then runs, so the query it starts reads the new range.
    return [from, to, then](W *w) {
        w->fromDate->setDate(from);
        w->toDate->setDate(to);
        then(w);
    };
}

// The member list in a child frame, filtered by typing into its filter box and then emptied again;
// each filter is a query step.
void memberList(int runs, const std::function<bool(const QString &)> &wanted)
{
    // Builds an act that picks the filter field by its text in the box and then types the filter
    // text.
    auto choose = [](const QString &field, const QString &text) {
        return [field, text](Txinhuiyuan *w) {
            // Choosing the field alone does not filter; typing does.
            w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(field));
            w->filterEdit->setText(text);
        };
    };
    timeWindowCase<Txinhuiyuan>(
        {QStringLiteral("会员卡档案管理 Txinhuiyuan"),
         QStringLiteral("会员卡档案管理"),
         0,
         [](Txinhuiyuan *w) -> QList<Watched> {
             // The member grid, whose footer sums 卡内金额 and 积分.
             return {{w->memberGrid, {QStringLiteral("卡内金额"), QStringLiteral("积分")}}};
         },
         [](Txinhuiyuan *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::Members)}; },
         {},
         {{QStringLiteral("会员姓名 like 王"), choose(QStringLiteral("会员姓名"), QStringLiteral("王"))},
          {QStringLiteral("联系电话 like 888"), choose(QStringLiteral("联系电话"), QStringLiteral("888"))},
          {QStringLiteral("filter emptied"), [](Txinhuiyuan *w) { w->filterEdit->clear(); }}}},
        runs, wanted);
}

// A heading click on a window's grid, beside reading the key and that column in that order.
template <class W>
Step<W> headingClick(const QString &name, DataGrid *W::*grid, const QString &field, Qt::SortOrder order)
{
    // The member pointer picks the grid on whichever window the step runs on.
    return {name, [grid, field, order](W *w) { (w->*grid)->sortBy(field, order); }, StepKind::Sort,
            [grid, field](W *w) {
                const ListQuery &list = (w->*grid)->model()->query();
                return bareOnce(QStringLiteral("select rowid, %1 from %2 order by %1").arg(field, list.from), list.args).ms;
            }};
}

// The export button, answered with a CSV file, until the file is written.
template <class W>
Step<W> exportClick(QPushButton *W::*button, DataGrid *W::*grid)
{
    // An action step with no done, so it ends when the click returns. Its bare figure is the
    // list's whole statement read once.
    return {QStringLiteral("导出到EXCEL: CSV"), [button](W *w) { (w->*button)->click(); }, StepKind::Action,
            [grid](W *w) {
                const ListQuery &list = (w->*grid)->model()->query();
                return bareOnce(list.statement(), list.args).ms;
            }};
}

// 前台营业记录查询 in a child frame, with memory reported. It runs the periods, all dates, export, a
// column's values and three heading sorts, then a month query while sorted.
void businessQuery(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tjiluchaxun;
    // 查询全部日期 is cleared first, so the date fields take effect after the all-dates step has set it.
    auto query = [](W *w) {
        w->allDatesBox->setChecked(false);
        w->queryButton->click();
    };
    // Returns a function that times reading the distinct non-null values of a column of 营业记录 in
    // order.
    auto values = [](const QString &column) {
        return [column] {
            return bareOnce(QStringLiteral("select distinct %1 from 营业记录 where %1 is not null order by 1").arg(column), {})
                .ms;
        };
    };
    // Its fields follow WindowCase's order: name, caption, left, grids, datasets, no extra, steps,
    // the step after opening, and memory on.
    WindowCase<W> c{
        QStringLiteral("前台营业记录查询 Tjiluchaxun"),
        QStringLiteral("前台营业记录查询"),
        0,
        [](W *w) -> QList<Watched> {
            // The one watched list and the four columns its footer sums.
            return {{w->businessLines,
                     {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额"), QStringLiteral("增加积分")}}};
        },
        [](W *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::BusinessLines)}; },
        {},
        {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
         {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
         {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
         {QStringLiteral("all (查询全部日期, after the year)"),
          [](W *w) {
              // Checking 查询全部日期 before clicking makes the query ignore the date fields.
              w->allDatesBox->setChecked(true);
              w->queryButton->click();
          }},
         exportClick<W>(&W::exportButton, &W::businessLines),
         {QStringLiteral("column 顾客姓名 chosen: its values"),
          [](W *w) {
              // Setting the index alone does not emit activated, so the signal is emitted by hand
              // as a user's choice would. Index 6 is the position the step's name gives as 顾客姓名.
              w->columnBox->setCurrentIndex(6);
              emit w->columnBox->activated(6);
          },
          StepKind::Action, [values](W *) { return values(QStringLiteral("顾客姓名"))(); }},
         headingClick<W>(QStringLiteral("heading 联系电话"), &W::businessLines, QStringLiteral("联系电话"), Qt::AscendingOrder),
         headingClick<W>(QStringLiteral("heading 联系电话 again"), &W::businessLines, QStringLiteral("联系电话"),
                         Qt::DescendingOrder),
         headingClick<W>(QStringLiteral("heading 顾客姓名"), &W::businessLines, QStringLiteral("顾客姓名"), Qt::AscendingOrder),
         {QStringLiteral("查询 while sorted by 顾客姓名: month"), setRange<W>(r.monthFrom, r.monthTo, query)}},
        // Opening also fills the value box with the distinct 服务项目, after the list.
        {QStringLiteral("values of 服务项目 (from opening)"), {}, StepKind::Action,
         [values](W *) { return values(QStringLiteral("服务项目"))(); },
         [](W *w) { return w->valueBox->count() > 0 && !w->valueBox->currentText().isEmpty(); }},
        true};
    // Skipped when the name is not wanted.
    timeWindowCase<W>(c, runs, wanted);
}

// 操作人员收款报表 in a child frame placed 200 pixels from the left. Its periods are chosen with its own
// menu items, and all dates by setting both fields and choosing the range item.
void cashReport(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tbaobiao;
    timeWindowCase<W>(
        {QStringLiteral("操作人员收款报表 Tbaobiao"),
         QStringLiteral("操作人员收款报表"),
         200,
         [](W *w) -> QList<Watched> {
             // Two watched lists: the cash rows summing 金额 and the per-operator totals summing
             // 总金额; the first gives the row count.
             return {{w->cashRows, {QStringLiteral("金额")}}, {w->operatorTotals, {QStringLiteral("总金额")}}};
         },
         [](W *) -> QList<ListDataset *> {
             // Both datasets behind the two lists are timed in the bare figure.
             return {DM1->dataset(Dataset::CashPerOperator), DM1->dataset(Dataset::CashRows)};
         },
         // The period's total for the printed report.
         [](W *) -> std::vector<Statement> {
             // The report's own period total, read over the cash rows.
             return {reselect(DM1->dataset(Dataset::CashRows), QStringLiteral("select total(金额)"))};
         },
         {{QStringLiteral("day"), [](W *w) { w->todayItem->trigger(); }},
          {QStringLiteral("month"), [](W *w) { w->thisMonthItem->trigger(); }},
          {QStringLiteral("year"), [](W *w) { w->thisYearItem->trigger(); }},
          {QStringLiteral("range: all dates"), setRange<W>(r.first, r.today, [](W *w) { w->rangeItem->trigger(); })}}},
        runs, wanted);
}

// 商品销售情况查询 shown as a top-level window, since it has no child caption; its periods come from its
// own menu items.
void goodsSalesQuery(int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tpeijianxiaoshouchaxun;
    timeWindowCase<W>(
        {QStringLiteral("商品销售情况查询 Tpeijianxiaoshouchaxun"),
         {},
         0,
         [](W *w) -> QList<Watched> {
             // The sales list and the four columns its footer sums.
             return {{w->salesGrid,
                      {QStringLiteral("总进价"), QStringLiteral("总售价"), QStringLiteral("折后金额"), QStringLiteral("增加积分")}}};
         },
         [](W *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::GoodsSales)}; },
         // The gross profit box.
         [](W *) -> std::vector<Statement> {
             // The totals behind the gross profit box, read over the same rows as the list.
             return {reselect(DM1->dataset(Dataset::GoodsSales),
                              QStringLiteral("select total(总进价) as zongjinjia, total(总售价) as zongshoujia"))};
         },
         {{QStringLiteral("day"), [](W *w) { w->todayItem->trigger(); }},
          {QStringLiteral("month"), [](W *w) { w->monthItem->trigger(); }},
          {QStringLiteral("year"), [](W *w) { w->yearItem->trigger(); }},
          {QStringLiteral("all"), [](W *w) { w->allItem->trigger(); }}}},
        runs, wanted);
}

// One template for the three stock record windows, which share the members records, todayItem,
// monthItem, yearItem and allItem. Each is shown as a top-level window with four period steps.
template <class W>
void stockRecords(const QString &name, Dataset dataset, const QStringList &sums, int runs,
                  const std::function<bool(const QString &)> &wanted)
{
    // The name and the footer columns vary; the rest is the same for all three.
    timeWindowCase<W>({name,
                       {},
                       0,
                       [sums](W *w) -> QList<Watched> { return {{w->records, sums}}; },
                       [dataset](W *) -> QList<ListDataset *> { return {DM1->dataset(dataset)}; },
                       {},
                       {{QStringLiteral("day"), [](W *w) { w->todayItem->trigger(); }},
                        {QStringLiteral("month"), [](W *w) { w->monthItem->trigger(); }},
                        {QStringLiteral("year"), [](W *w) { w->yearItem->trigger(); }},
                        {QStringLiteral("all"), [](W *w) { w->allItem->trigger(); }}}},
                      runs, wanted);
}

// 业务一览 in a child frame with memory reported, its periods set with both date fields and 查询.
void overview(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tyewuyilan;
    // Unlike the other range windows, no all-dates box is touched; "all" is the first day to
    // today.
    auto query = [](W *w) { w->queryButton->click(); };
    timeWindowCase<W>(
        {QStringLiteral("业务一览 Tyewuyilan"),
         QStringLiteral("业务一览"),
         0,
         // Only the page in front is drawn; the others are read when their tab is chosen.
         [](W *w) -> QList<Watched> {
             return {{w->businessLines, {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额")}}};
         },
         [](W *) -> QList<ListDataset *> {
             // All three pages' datasets are timed in the bare figure, though only the front page
             // is watched.
             return {DM1->dataset(Dataset::OverviewBusiness), DM1->dataset(Dataset::OverviewGoods),
                     DM1->dataset(Dataset::OverviewRecharges)};
         },
         {},
         {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
          {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
          {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
          {QStringLiteral("all: first day to today"), setRange<W>(r.first, r.today, query)}},
         {},
         true},
        runs, wanted);
}

// 业务员业绩汇总报表 shown as a top-level window with three watched lists and memory reported.
void salespersonReport(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tyiji;
    auto query = [](W *w) {
        w->allDatesBox->setChecked(false);
        w->sumButton->click();
    };
    timeWindowCase<W>(
        {QStringLiteral("业务员业绩汇总报表 Tyiji"),
         {},
         0,
         [](W *w) -> QList<Watched> {
             // The three sum lists each show 总金额 in their footer; the first gives the row count.
             return {{w->businessSums, {QStringLiteral("总金额")}},
                     {w->rechargeSums, {QStringLiteral("总金额")}},
                     {w->goodsSums, {QStringLiteral("总金额")}}};
         },
         // The sums, and the detail rows the three detail windows show.
         [](W *) -> QList<ListDataset *> {
             // Six datasets: each of the three sums with its detail rows.
             return {DM1->dataset(Dataset::SalespersonBusinessSums), DM1->dataset(Dataset::SalespersonBusinessDetail),
                     DM1->dataset(Dataset::SalespersonRechargeSums), DM1->dataset(Dataset::SalespersonRechargeDetail),
                     DM1->dataset(Dataset::SalespersonGoodsSums), DM1->dataset(Dataset::SalespersonGoodsDetail)};
         },
         {},
         {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
          {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
          {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
          {QStringLiteral("all"), [](W *w) {
               // "all" checks the all-dates box instead of setting a range.
               w->allDatesBox->setChecked(true);
               w->sumButton->click();
           }}},
         {},
         true},
        runs, wanted);
}

// ---- 数据备份 from the main window ----

// What 数据备份 says is kept, and its progress, the program's own dialog, noted once it is up:
// the longest the copy went between two of its calls, and whether it went back (a copy started
// over).
class BackupDialogs final : public AnsweringDialogs {
public:
    // Every message text given during the run, in order.
    QStringList messages;
    // progressUp is set once a progress dialog is the active modal widget at any progress call;
    // wentBack is set once a call reports fewer done than the call before.
    bool progressUp = false, wentBack = false;
    // The longest time between one progress call's return and the next call.
    double longestGap = 0;

    // Keeps the text instead of showing a box, so a run can be checked against the success text.
    void message(QWidget *, const QString &, const QString &text, MsgIcon) override { messages << text; }
    // Wraps the progress the base class gives, so every call is timed and checked and then handed
    // on unchanged.
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &text) override
    {
        struct Noted final : Progress {
            std::unique_ptr<Progress> shown;
            BackupDialogs *owner;
            QElapsedTimer sinceLast;
            qint64 lastDone = -1;
            // The first call has no gap, since the timer is not yet valid. lastDone starts at -1,
            // so the first call can never count as going back. The answer of the wrapped progress
            // is returned as it is.
            bool advance(qint64 done, qint64 total) override
            {
                if (sinceLast.isValid())
                    owner->longestGap = std::max(owner->longestGap, msSince(sinceLast));
                owner->wentBack = owner->wentBack || done < lastDone;
                lastDone = done;
                const bool goOn = shown->advance(done, total);
                // Checked after handing the call on, so a dialog that came up during that call is
                // seen.
                owner->progressUp = owner->progressUp || qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                // Restarted after the work of this call, so the gap excludes this call's own time.
                sinceLast.start();
                return goOn;
            }
        };
        auto p = std::make_unique<Noted>();
        p->shown = AnsweringDialogs::progress(parent, title, text);
        p->owner = this;
        return p;
    }
    // Called before each run, so each run's figures are its own.
    void startRun()
    {
        messages.clear();
        progressUp = wentBack = false;
        longestGap = 0;
    }
};

// Another SQLite program committing a small insert every interval on the database, in a process
// of its own (the bench run again: salon_bench --commit-every).
class OtherWriter {
public:
    // Starts the bench program as the other writer, with its error output passed through. It
    // succeeds only when the process starts and prints "ready" within 10 s.
    bool start(const QString &program, const QString &databasePath, int ms)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(program, {QStringLiteral("--commit-every"), QString::number(ms), databasePath});
        return m_p.waitForStarted() && m_p.waitForReadyRead(10000) && m_p.readLine().trimmed() == "ready";
    }
    // Its commits, once it has stopped.
    long stop()
    {
        // Closing its input ends its run. It is then given up to 30 s to finish, and the number it
        // printed is read; text that is not a number reads as 0.
        m_p.closeWriteChannel();
        m_p.waitForFinished(30000);
        return m_p.readAll().trimmed().toLong();
    }

private:
    QProcess m_p;
};

// The real main window's 数据备份, answered with a file in the scratch folder that each run replaces,
// timed from the click until the copy is in place; beside it the same backup with no window. Then
// both again while another program commits every 100 ms.
void manualBackup(const QString &databasePath, const QString &program, const QString &scratch, int runs,
                  const std::function<bool(const QString &)> &wanted)
{
    // Runs the real main window's backup item twice: once alone, and once while another process
    // commits every 100 ms.
    if (!wanted(QStringLiteral("数据备份 TMAIN backupItem")))
        return;
    BackupDialogs answers;
    // The save dialog is answered with this name, and the file the program writes carries ".bak"
    // after it.
    answers.saveAs = scratch + QStringLiteral("/bench-backup");
    const QString written = answers.saveAs + QStringLiteral(".bak");
    const QString bareFile = scratch + QStringLiteral("/bench-backup-bare.bak");
    // Installed for the whole case and swapped back at its end, so every dialog the window asks
    // for is answered here.
    Dialogs *previous = Dialogs::install(&answers);
    {
        // A real main window on the stack, made the global MAIN while it lives.
        TMAIN window;
        MAIN = &window;
        window.applyPermissions(QStringLiteral("0001"));
        window.resize(1366, 768);
        window.show();
        settle();
        // The first row is the backup alone, the second beside the other writer.
        for (const bool beside : {false, true}) {
            BackupRow row;
            row.what = beside ? QStringLiteral("the whole database, over an earlier copy, another program committing every 0.1 s")
                              : QStringLiteral("the whole database, over an earlier copy");
            // Bytes over 1048576, so a 734003200-byte file shows as 700 MB.
            row.databaseMB = QFileInfo(DM1->db().databaseName()).size() / 1048576.0;
            OtherWriter writer;
            // If the other writer cannot start, the second row is left out.
            if (beside && !writer.start(program, databasePath, 100)) {
                std::printf("  (the other program did not start)\n");
                continue;
            }
            std::vector<double> bare, menu;
            // Run 0 does the whole backup untimed; runs 1 to runs are kept.
            for (int run = 0; run <= runs; ++run) {
                QElapsedTimer b;
                b.start();
                QString why;
                // The copy with no window, to its own file, timed beside the menu item as the bare
                // figure.
                if (!backupDatabase(DM1->db(), bareFile, &why))
                    std::printf("  (the backup alone failed: %s)\n", qPrintable(why));
                const double bareMs = msSince(b);
                settle();
                // Cleared before the click, so this run's messages, progress and gap are its own.
                answers.startRun();
                resetPeak();
                QElapsedTimer t;
                t.start();
                // No grid and no done, so the step ends when the menu item's trigger returns; its
                // action time is the menu figure.
                const Timing tm = watchWhile(t, {}, StepKind::Action, [&] { window.backupItem->trigger(); });
                const double peak = peakMB();
                // Anything other than exactly the one success message is printed.
                if (answers.messages != QStringList{QStringLiteral("备份数据成功！")})
                    std::printf("  (数据备份 said: %s)\n", qPrintable(answers.messages.join(QStringLiteral(" / "))));
                settle();
                if (run == 0)
                    continue;
                bare.push_back(bareMs);
                menu.push_back(tm.act);
                // Stall, peak and gap keep their largest values; shown and back count the runs in
                // which they happened.
                row.stall = std::max(row.stall, tm.stall);
                row.peak = std::max(row.peak, peak);
                row.gap = std::max(row.gap, answers.longestGap);
                row.shown += answers.progressUp ? 1 : 0;
                row.back += answers.wentBack ? 1 : 0;
                ++row.runs;
            }
            // Stopped only after every run, so its commit count covers all of them.
            if (beside)
                row.commits = writer.stop();
            row.bare = median(bare);
            row.menu = median(menu);
            QStringList marks = wholeFileMarks(row.stall, row.peak, row.shown, row.runs);
            // Besides the marks every whole-file case gets, the backup is marked for progress
            // calls over 100 ms apart and for any run whose progress went back.
            if (row.gap > 100)
                marks << QStringLiteral("progress over 100 ms apart");
            if (row.back > 0)
                marks << QStringLiteral("copy started over");
            row.goals = goalsText(marks);
            std::printf("  数据备份 TMAIN backupItem%s: %.0f MB database, alone %.1f ms, from the menu item %.1f ms, progress "
                        "shown %d of %d, went back in %d, longest between two progress calls %.1f ms, stall %.1f ms, peak "
                        "%.0f MB %s\n",
                        beside ? qPrintable(QStringLiteral(" beside %1 commits").arg(row.commits)) : "", row.databaseMB,
                        row.bare, row.menu, row.shown, row.runs, row.back, row.gap, row.stall, row.peak,
                        qPrintable(row.goals));
            std::fflush(stdout);
            g_backup.push_back(row);
        }
        // Not closed: closing asks to leave and backs up again.
    }
    // Cleared after the window has gone out of scope, then the earlier dialogs are put back and
    // both written files are removed.
    MAIN = nullptr;
    Dialogs::install(previous);
    QFile::remove(written);
    QFile::remove(bareFile);
}

// ---- 数据恢复 and 数据初始化 from the main window ----

// What 数据恢复 and 数据初始化 say, the file 数据恢复 is answered with, and their progress, the
// program's own dialog, noted once it is up.
class ReplaceDialogs final : public AnsweringDialogs {
public:
    // Every message text given during the run.
    QStringList messages;
    // The file every open dialog is answered with.
    QString openAs;
    bool progressUp = false;
    bool cancelAtFull = false; // 取消 pressed on the progress dialog once it shows 100%

    void message(QWidget *, const QString &, const QString &text, MsgIcon) override { messages << text; }
    // Answers every open-file request with openAs, whatever is asked.
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return openAs; }
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &title, const QString &text) override
    {
        struct Noted final : Progress {
            std::unique_ptr<Progress> shown;
            bool *up;
            bool cancelAtFull;
            // With cancelAtFull set, a call that reports done at or over a non-zero total cancels
            // the active progress dialog before the call is handed on.
            bool advance(qint64 done, qint64 total) override
            {
                auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
                if (cancelAtFull && dialog && total > 0 && done >= total)
                    dialog->cancel();
                const bool goOn = shown->advance(done, total);
                *up = *up || dialog;
                return goOn;
            }
        };
        auto p = std::make_unique<Noted>();
        p->shown = AnsweringDialogs::progress(parent, title, text);
        p->up = &progressUp;
        p->cancelAtFull = cancelAtFull;
        return p;
    }
};

// The real main window's 数据恢复 (of a backup of the bench database) and 数据初始化, each run on a
// fresh copy of the bench database in a folder of the scratch folder, opened as the program opens
// its own, and timed from the click until the message is given; and 数据恢复 again with 取消
// pressed once its progress shows 100%, timed until the menu item returns (what it made is then
// removed). The bench database itself is only read.
void replaceData(int runs, const QString &scratch, const std::function<bool(const QString &)> &wanted)
{
    // The three case names checked by the wanted filter; the case returns at once if none is
    // wanted.
    const QString restoreCase = QStringLiteral("数据恢复 TMAIN restoreItem");
    const QString cancelCase = QStringLiteral("数据恢复 TMAIN restoreItem 取消 at 100%");
    const QString initCase = QStringLiteral("数据初始化 TMAIN initialiseItem");
    if (!wanted(restoreCase) && !wanted(cancelCase) && !wanted(initCase))
        return;
    // The bench connection, put back into DM1 after each run, since each run points DM1 at its own
    // copy.
    TDM1 *bench = DM1;
    const QString folder = scratch + QStringLiteral("/replaced");
    // The folder holds only the copy of each run and what the program makes beside it; clearFolder
    // empties it.
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/database.db");
    const QString saved = scratch + QStringLiteral("/bench-restore.bak");
    ReplaceDialogs answers;
    answers.openAs = saved;
    // Removes every file in the folder, hidden ones included, before each run and at the end.
    auto clearFolder = [&] {
        for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder + QLatin1Char('/') + f);
    };
    enum class Kind { Restore, RestoreCancelled, Initialise };
    for (const Kind kind : {Kind::Restore, Kind::RestoreCancelled, Kind::Initialise}) {
        // Two of the three kinds restore; only the cancelled one presses 取消.
        const bool restoring = kind != Kind::Initialise, cancelling = kind == Kind::RestoreCancelled;
        const QString name = cancelling ? cancelCase : restoring ? restoreCase : initCase;
        if (!wanted(name))
            continue;
        answers.cancelAtFull = cancelling;
        QString why;
        // The restoring kinds need a backup of the bench database to restore from, written once
        // per kind.
        if (restoring && !backupDatabase(bench->db(), saved, &why)) {
            std::printf("  (cannot back up the bench database: %s)\n", qPrintable(why));
            continue;
        }
        ReplaceRow row;
        row.step = cancelling  ? QStringLiteral("数据恢复 of a backup of the whole database, 取消 at 100%")
                   : restoring ? QStringLiteral("数据恢复 of a backup of the whole database")
                               : QStringLiteral("数据初始化 of the whole database");
        std::vector<double> menu;
        Dialogs *previous = Dialogs::install(&answers);
        for (int run = 0; run <= runs; ++run) {
            // A fresh copy for every run, since restoring or initialising changes the database it
            // runs on.
            clearFolder();
            if (!backupDatabase(bench->db(), copy, &why)) {
                std::printf("  (cannot copy the bench database: %s)\n", qPrintable(why));
                break;
            }
            row.databaseMB = QFileInfo(copy).size() / 1048576.0;
            Timing tm;
            double peak = 0;
            {
                // The copy's connection is declared before the window, so the window is destroyed
                // first when the scope ends.
                TDM1 own;
                if (!own.connectTo(copy)) {
                    std::printf("  (cannot open %s)\n", qPrintable(copy));
                    continue;
                }
                // The main window opened next reads DM1, so it works on the copy.
                DM1 = &own;
                TMAIN window;
                MAIN = &window;
                window.applyPermissions(QStringLiteral("0001"));
                window.resize(1366, 768);
                window.show();
                settle();
                // Cleared right before the click, so the messages and progress are this run's own.
                answers.messages.clear();
                answers.progressUp = false;
                resetPeak();
                QElapsedTimer t;
                t.start();
                // No grid and no done, so the step ends when the menu item's trigger returns.
                tm = watchWhile(t, {}, StepKind::Action, [&] {
                    (restoring ? window.restoreItem : window.initialiseItem)->trigger();
                });
                peak = peakMB();
                const QString success = restoring ? QStringLiteral("恢复数据成功！") : QStringLiteral("初始化成功！");
                // Stopped, it says nothing.
                if (cancelling ? !answers.messages.isEmpty()
                               : answers.messages.size() != 1 || !answers.messages.first().startsWith(success))
                    std::printf("  (%s said: %s)\n", qPrintable(name), qPrintable(answers.messages.join(QStringLiteral(" / "))));
                settle();
            }
            // MAIN and DM1 are pointed back at the bench after each run, before anything else uses
            // them.
            MAIN = nullptr;
            DM1 = bench;
            if (run == 0)
                continue;
            // Only timed runs are kept; run 0 has done the whole step untimed.
            menu.push_back(tm.act);
            row.stall = std::max(row.stall, tm.stall);
            row.peak = std::max(row.peak, peak);
            row.shown += answers.progressUp ? 1 : 0;
            ++row.runs;
        }
        // Also put back here, for runs left by break or continue.
        DM1 = bench;
        Dialogs::install(previous);
        // A kind with no timed run gives no row.
        if (menu.empty())
            continue;
        row.menu = median(menu);
        row.goals = goalsText(wholeFileMarks(row.stall, row.peak, row.shown, row.runs));
        std::printf("  %s: %.0f MB database, from the menu item %.1f ms, progress shown %d of %d, stall %.1f ms, peak %.0f MB %s\n",
                    qPrintable(name), row.databaseMB, row.menu, row.shown, row.runs, row.stall, row.peak, qPrintable(row.goals));
        std::fflush(stdout);
        g_replace.push_back(row);
    }
    // The folder and the saved backup are removed once all kinds have run.
    clearFolder();
    QDir().rmdir(folder);
    QFile::remove(saved);
}

// ---- The checkout ----

// A database of the bench's own: a copy opened with the program's settings on its own connection.
struct CopyDb {
    // The copy's own connection, opened as the program opens its database.
    TDM1 connection;
    // Filled by findMember.
    QString card, name; // a member who can pay
    // True only when the copy was made and opened.
    bool ok = false;

    // Any earlier copy is removed first, since QFile::copy does not overwrite. The copy is made
    // writable by its owner, and a "-wal" file beside the source is copied too, so pages not yet
    // in the main file come along.
    CopyDb(const QString &from, const QString &to)
    {
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            std::printf("  (cannot copy %s)\n", qPrintable(from));
            return;
        }
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (QFile::exists(from + QStringLiteral("-wal")))
            QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
        if (!connection.connectTo(to)) {
            std::printf("  (cannot open %s)\n", qPrintable(to));
            return;
        }
        ok = true;
    }
    QSqlDatabase db() const { return connection.db(); }

    // Picks the first member, by rowid, with more than 1000 on the card and no entry among the
    // lost cards' old numbers. It gives false when there is none.
    bool findMember()
    {
        QSqlQuery q = run(db(), QStringLiteral("select 会员卡号, 会员姓名 from 会员信息 where 卡内金额 > 1000 and "
                                               "会员卡号 not in (select 旧卡号 from 挂失记录) order by rowid limit 1"));
        if (!q.next())
            return false;
        card = q.value(0).toString();
        name = q.value(1).toString();
        return true;
    }
};

CheckoutLine line(const QString &item, double price, const QString &salesperson)
{
    // One line for one item at the given price, charged to the given salesperson.
    return {item, price, 1, price, 10, price, salesperson, QString()};
}

// Times one call of f on db, in ms.
template <class F>
double timeOnce(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return msSince(t);
}

// Times nextBillNo and two kinds of saveBill on a copy of the bench database and on a copy of the
// starter database. Each run bills on both copies, run 0 untimed, and every bill is committed, so
// the copies grow by two bills a run.
void checkout(const QString &databasePath, const QString &scratch, int runs,
              const std::function<bool(const QString &)> &wanted)
{
    if (!wanted(QStringLiteral("checkout saveBill nextBillNo")))
        return;
    // Both copies go to the scratch folder; the case ends if either cannot be made or opened.
    CopyDb big(databasePath, scratch + QStringLiteral("/tenyears-copy.db"));
    CopyDb small(QStringLiteral(SALON_STARTER_DB), scratch + QStringLiteral("/starter-copy.db"));
    if (!big.ok || !small.ok)
        return;
    try {
        // A member with 100000 on the card is added to the small copy, so findMember finds one
        // there.
        run(small.db(), QStringLiteral("insert into 会员信息(会员卡号,会员姓名,密码,卡内金额,积分,会员类型,服务折扣,商品折扣,"
                                       "起用日期) values('80000001','王芳','8',100000,0,'普通会员',10,10,?)"),
            {todayText()});
    } catch (const SqlError &e) {
        std::printf("  (cannot add a member to the small database: %s)\n", qPrintable(e.text()));
        return;
    }
    if (!big.findMember() || !small.findMember()) {
        std::printf("  (no member to bill)\n");
        return;
    }

    struct Times {
        std::vector<double> number, member, walkIn;
    };
    // Builds a paid bill with a fresh bill number. A member bill has two lines on the member's
    // card; a walk-in bill has one line under the name 散客.
    auto bill = [](CopyDb &d, bool member) {
        CheckoutBill b;
        b.billNo = nextBillNo(d.db());
        b.member = member;
        b.paid = true;
        b.card = member ? d.card : QString();
        b.name = member ? d.name : QStringLiteral("散客");
        b.phone = QStringLiteral("13900000000");
        b.date = todayText();
        b.time = nowTimeText();
        b.operatorNo = QStringLiteral("0001");
        b.lines = member ? QList<CheckoutLine>{line(QStringLiteral("烫发"), 180, QStringLiteral("小王")),
                                               line(QStringLiteral("洗剪吹"), 30, QStringLiteral("小李"))}
                         : QList<CheckoutLine>{line(QStringLiteral("洗剪吹"), 30, QStringLiteral("小李"))};
        return b;
    };
    // nextBillNo is timed on its own. Each bill is built outside its timing, and the walk-in bill
    // only after the member bill is saved, so it takes the next number.
    auto timeOn = [&](CopyDb &d, Times &t, bool keep) {
        const QSqlDatabase db = d.db();
        const double number = timeOnce([&] { (void)nextBillNo(db); });
        const CheckoutBill member = bill(d, true);
        const double memberMs = timeOnce([&] { saveBill(db, member); });
        const CheckoutBill walkIn = bill(d, false);
        const double walkInMs = timeOnce([&] { saveBill(db, walkIn); });
        if (keep) {
            t.number.push_back(number);
            t.member.push_back(memberMs);
            t.walkIn.push_back(walkInMs);
        }
    };
    Times onBig, onSmall;
    // Any SqlError ends the whole case, and no checkout rows are kept.
    try {
        for (int run = 0; run <= runs; ++run) {
            timeOn(big, onBig, run > 0);
            timeOn(small, onSmall, run > 0);
        }
    } catch (const SqlError &e) {
        std::printf("  (checkout failed: %s)\n", qPrintable(e.text()));
        return;
    }
    // Three rows, each the median of the timed runs on each copy.
    g_checkout.push_back({QStringLiteral("nextBillNo"), median(onBig.number), median(onSmall.number)});
    g_checkout.push_back(
        {QStringLiteral("saveBill: member bill, 2 lines, card paid"), median(onBig.member), median(onSmall.member)});
    g_checkout.push_back(
        {QStringLiteral("saveBill: walk-in bill, 1 line, cash"), median(onBig.walkIn), median(onSmall.walkIn)});
    // g_checkout holds only the three rows just added, since this case runs once.
    for (const CheckoutRow &r : g_checkout)
        std::printf("  checkout %s: %.2f ms (small database %.2f ms)\n", qPrintable(r.step), r.big, r.small);
    std::fflush(stdout);
}


// ---- The first opening in a fresh program ----

struct FirstOpening {
    // One value per first opening whose output matched.
    std::vector<double> paint, footer, values, stall;
};
FirstOpening g_first;

// The bench run again for each opening, so everything the first opening of a window pays for
// (fonts, the statements' first preparing, the database's first pages) is paid again.
void firstOpenings(const QString &databasePath, const QString &program, int runs)
{
    // One fresh process per opening, runs + 1 in all. Every matched opening is kept, the first one
    // included.
    for (int run = 0; run <= runs; ++run) {
        QProcess p;
        // The child times one opening and prints one line; it is given up to 2 minutes.
        p.start(program, {QStringLiteral("--first-open"), databasePath});
        p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Parses the line timeFirstOpening prints; a process whose output does not match is
        // reported and skipped.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("first-open paint ([0-9.]+) footer ([0-9.]+) values ([0-9.]+) stall ([0-9.]+)"))
                .match(out);
        if (!m.hasMatch()) {
            std::printf("  (a first opening gave: %s)\n", qPrintable(out.trimmed()));
            continue;
        }
        g_first.paint.push_back(m.captured(1).toDouble());
        g_first.footer.push_back(m.captured(2).toDouble());
        g_first.values.push_back(m.captured(3).toDouble());
        g_first.stall.push_back(m.captured(4).toDouble());
    }
    if (!g_first.paint.empty())
        std::printf("  前台营业记录查询 first opening in a fresh program: paint %.1f (max %.1f), footer after paint %.1f, "
                    "values %.1f, stall %.1f ms\n",
                    median(g_first.paint), *std::max_element(g_first.paint.begin(), g_first.paint.end()),
                    median(g_first.footer), median(g_first.values), median(g_first.stall));
}

} // namespace

// Run in the child process: opens 前台营业记录查询 once in a main area of its own and prints its paint,
// footer, values and stall in the form firstOpenings parses.
void timeFirstOpening()
{
    // Made and shown before the clock starts, so the opening alone is timed.
    QMdiArea mainArea;
    mainArea.resize(1366, 700);
    mainArea.show();
    settle();
    QElapsedTimer t;
    t.start();
    StallMeter meter;
    auto *window = new Tjiluchaxun();
    // The paint and footer watches go on right after construction, before the window is shown.
    PaintWatch watch(window->businessLines->view()->viewport(), t);
    FooterWatch footerWatch(window->businessLines, t);
    window->setWindowTitle(QStringLiteral("前台营业记录查询"));
    QMdiSubWindow *frame = mainArea.addSubWindow(window);
    frame->move(0, 0);
    frame->show();
    mainArea.setActiveSubWindow(frame);
    const double painted = waitForPaint(watch);
    waitUntil([&] { return footerWatch.shown(); });
    // Kept at zero or more in case the footer watch reports before the paint.
    const double footer = std::max(0.0, footerWatch.ms - painted);
    waitUntil([&] { return window->valueBox->count() > 0; });
    // From the window's first line until the value box has any entry.
    const double values = msSince(t);
    std::printf("first-open paint %.3f footer %.3f values %.3f stall %.3f\n", painted, footer, values, meter.longestMs());
    std::fflush(stdout);
    // Deleting the frame deletes the window in it.
    delete frame;
    waitForOffThreadWork();
    settle();
}

// Runs the first openings, then the window cases in a shared main area, then the main window's
// backup, restore and initialise, and the checkout.
void timeWindowCases(const QString &databasePath, const QString &scratch, const BenchOptions &options,
                     const std::function<bool(const QString &)> &wanted)
{
    const int runs = options.runs;
    const Ranges r = ranges();
    // The first openings run in child processes, before the main area here exists.
    if (wanted(QStringLiteral("前台营业记录查询 Tjiluchaxun first opening")))
        firstOpenings(databasePath, options.program, runs);
    // The main window's frame area at the size of a shop's screen.
    QMdiArea mainArea;
    // The main area is shown and settled before the first case, so its own first paint is not
    // timed.
    mainArea.resize(1366, 700);
    mainArea.show();
    // Cleared after the window cases; the cases that follow build their own main window.
    g_mainArea = &mainArea;
    settle();
    memberList(runs, wanted);
    businessQuery(r, runs, wanted);
    cashReport(r, runs, wanted);
    goodsSalesQuery(runs, wanted);
    stockRecords<Tpeijianrukuchaxun>(QStringLiteral("商品入库明细查询 Tpeijianrukuchaxun"), Dataset::GoodsStockIn,
                                     {QStringLiteral("数量"), QStringLiteral("总进价"), QStringLiteral("总售价")}, runs,
                                     wanted);
    stockRecords<Tyuanliaojinhuojilu>(QStringLiteral("原料进货历史记录 Tyuanliaojinhuojilu"), Dataset::RawPurchases,
                                      {QStringLiteral("数量"), QStringLiteral("总进价")}, runs, wanted);
    stockRecords<Tyuanliaozhichujilu>(QStringLiteral("原料支出历史记录 Tyuanliaozhichujilu"), Dataset::RawConsumption,
                                      {QStringLiteral("总进价")}, runs, wanted);
    overview(r, runs, wanted);
    salespersonReport(r, runs, wanted);
    g_mainArea = nullptr;
    manualBackup(databasePath, options.program, scratch, runs, wanted);
    replaceData(runs, scratch, wanted);
    checkout(databasePath, scratch, runs, wanted);
}

// Prints each table of results as Markdown, only for the kinds that produced rows, then the
// legend.
void printWindowCases()
{
    if (!g_first.paint.empty()) {
        const double paint = median(g_first.paint);
        const double worst = *std::max_element(g_first.paint.begin(), g_first.paint.end());
        const double stall = *std::max_element(g_first.stall.begin(), g_first.stall.end());
        QStringList marks;
        // The first opening is marked by its worst paint and its largest stall, not by its median.
        if (worst >= g_goals.paintMs())
            marks << QStringLiteral("paint over %1 ms").arg(g_goals.paintMs());
        if (stall > Goals::stallMs)
            marks << QStringLiteral("stall over 300 ms");
        // The header gives the count of openings, and the row gives the median and worst paint.
        std::printf("\n| 前台营业记录查询, first opening in a fresh program | first paint ms (median / worst of %d) | footer "
                    "after paint ms | value list of 服务项目 ms | longest stall ms | goals |\n|---|---:|---:|---:|---:|---|\n"
                    "| %zu openings | %.1f / %.1f | %.1f | %.1f | %.0f | %s |\n",
                    int(g_first.paint.size()), g_first.paint.size(), paint, worst, median(g_first.footer),
                    median(g_first.values), stall,
                    qPrintable(goalsText(marks)));
    }
    if (!g_cases.empty()) {
        std::printf("\n| window | step | rows | bare queries ms | bare sum() ms | action ms | painted / done ms | footer after "
                    "paint ms | longest stall ms | peak MB | goals |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
        for (const CaseRow &r : g_cases)
            std::printf("| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %s | %.0f | %.0f | %s |\n", qPrintable(r.window),
                        qPrintable(r.step), r.rows, r.bare, r.bareSum, r.acted, r.paint,
                        r.kind == StepKind::Query ? qPrintable(QString::number(r.footer, 'f', 1)) : "–", r.stall, r.peak,
                        qPrintable(r.goals));
    }
    if (!g_memory.empty()) {
        std::printf("\n| window | resident before opening MB | peak MB | resident after closing MB |\n|---|---:|---:|---:|\n");
        for (const MemoryRow &m : g_memory)
            std::printf("| %s | %.0f | %.0f | %.0f |\n", qPrintable(m.window), m.before, m.peak, m.after);
    }
    if (!g_backup.empty()) {
        std::printf("\n| 数据备份, the main window's menu item | database MB | backup alone ms | from the menu item ms | "
                    "progress shown | progress went back | longest between progress calls ms | longest stall ms | peak MB "
                    "| goals |\n|---|---:|---:|---:|---|---|---:|---:|---:|---|\n");
        for (const BackupRow &r : g_backup)
            std::printf("| %s | %.0f | %.1f | %.1f | %d of %d runs | %d of %d runs | %.0f | %.0f | %.0f | %s |\n",
                        qPrintable(r.what), r.databaseMB, r.bare, r.menu, r.shown, r.runs, r.back, r.runs, r.gap, r.stall,
                        r.peak, qPrintable(r.goals));
    }
    if (!g_replace.empty()) {
        std::printf("\n| 数据恢复 / 数据初始化, the main window's menu items | database MB | from the menu item ms | progress "
                    "shown | longest stall ms | peak MB | goals |\n|---|---:|---:|---|---:|---:|---|\n");
        for (const ReplaceRow &r : g_replace)
            std::printf("| %s | %.0f | %.1f | %d of %d runs | %.0f | %.0f | %s |\n", qPrintable(r.step), r.databaseMB, r.menu,
                        r.shown, r.runs, r.stall, r.peak, qPrintable(r.goals));
    }
    if (!g_checkout.empty()) {
        std::printf("\n| checkout | ten-year database ms | starter database ms |\n|---|---:|---:|\n");
        for (const CheckoutRow &r : g_checkout)
            std::printf("| %s | %.2f | %.2f |\n", qPrintable(r.step), r.big, r.small);
    }
    // The shared legend is printed when any table of steps, checkout, backup or restore was
    // printed.
    if (!g_cases.empty() || !g_checkout.empty() || !g_backup.empty() || !g_replace.empty())
        std::printf(
            "\nwindow steps: open is from the window's first line to the first paint of its lists; a query step from\n"
            "its action on the window's own controls to the next paint of its lists; a heading step from the click\n"
            "to the paint in the new order; an action until it is done (export: the file written; a column chosen:\n"
            "its values in the box; values of 服务项目: from the window's first line). action: until the window's\n"
            "own work returned. footer after paint: from that paint until every footer shows its counts and sums.\n"
            "bare queries: every statement the window ran for the step through SQLite's own interface, forward only\n"
            "with every value read, plus the window's own totals (a heading: the key and that column in that order;\n"
            "an action: its statement); bare sum(): count(*) and sum() of each footer's columns. longest stall: the\n"
            "longest the window went without repainting. peak: the process's peak resident memory over the window's\n"
            "runs, lowered to the resident memory as each run began. rows: the first list's. Goals: a query paints\n"
            "in under %.0f ms and its footer comes within twice its bare sum() (10 ms at least), no step stalls over\n"
            "300 ms, peak under %.0f MB; closing a window gives back what it took. checkout: one call on a copy of\n"
            "the database, committed; the starter database holds one member and nothing else. 数据备份: the real\n"
            "main window's menu item, its save dialog answered with a file that each run replaces, from the click\n"
            "until the copy is in place and its message given; backup alone: the same copy with no window and no\n"
            "progress; another program committing: a process of its own adding a row every 100 ms through plain\n"
            "SQLite, over the whole row; progress shown: runs whose progress dialog came up; went back: runs whose\n"
            "progress told fewer pages done than before (a copy started over); between progress calls: from one\n"
            "call's return to the next; longest stall and peak as for a window step; goals: no stall over 300 ms,\n"
            "progress never over 100 ms apart nor going back, peak under the goal, the progress shown.\n",
            g_goals.paintMs(), g_goals.peakMB());
    // The restore and initialise legend follows only when that table was printed.
    if (!g_replace.empty())
        std::printf("数据恢复 / 数据初始化: the real main window's menu items on a fresh copy of the database for each run,\n"
                    "opened as the program opens its own (数据恢复 answered with a backup of the whole database), from\n"
                    "the click until the message is given (the kept copy of the database replaced included); 取消 at\n"
                    "100%: the same restore with 取消 pressed once its progress shows 100%, until the menu item returns,\n"
                    "what it made removed; progress shown, longest stall, peak and goals as for 数据备份.\n");
}
