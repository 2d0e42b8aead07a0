// A window case runs as an operator works: the window is built and shown (not exec'd: the bench
// drives it), which is timed from its first line to the first paint of its lists and then until
// their footers show their sums; each period or filter is then chosen with the window's own
// controls and timed the same way, from the action to the lists painted and summed.
// Its bare query is what the database alone takes for the same: every statement the window ran
// for the step (read from its datasets after the step), forward only with every value read, plus
// the bare sum() of each footer and the window's own totals.
#include "windowcases.h"

#include "benchkit.h"

#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/listdataset.h"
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
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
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

// A grid the step waits for: its first paint, then the sums of its footer.
struct Watched {
    DataGrid *grid;
    QStringList sums;
};

struct Timing {
    double act = 0;   // the action returned (the window's own work before any paint)
    double paint = 0; // the last of the watched grids painted
    double shown = 0; // and their footers summed
};

// Runs act, then the event loop until every watched grid has painted, then has the footers
// computed (footerText computes a footer that is due); times on the clock t.
Timing watchWhile(const QElapsedTimer &t, const QList<Watched> &grids, const std::function<void()> &act)
{
    QEventLoop loop;
    std::vector<std::unique_ptr<PaintWatch>> watches;
    auto allPainted = [&] {
        return std::all_of(watches.begin(), watches.end(), [](const auto &w) { return w->painted; });
    };
    for (const Watched &g : grids) {
        watches.push_back(std::make_unique<PaintWatch>(g.grid->view()->viewport(), t));
        // Leaves the loop right after the last paint, so nothing else is counted.
        watches.back()->onPaint = [&] {
            if (allPainted())
                loop.quit();
        };
    }
    act();
    Timing r;
    r.act = msSince(t);
    if (!allPainted()) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    for (size_t i = 0; i < watches.size(); ++i) {
        if (!watches[i]->painted)
            std::printf("  (%s did not paint)\n", qPrintable(grids[int(i)].grid->objectName()));
        r.paint = std::max(r.paint, watches[i]->ms);
    }
    for (const Watched &g : grids)
        for (const QString &f : g.sums)
            (void)g.grid->footerText(f);
    r.shown = msSince(t);
    return r;
}

struct Statement {
    QString sql;
    QVariantList args;
};

// A list's rows with something else selected over them.
Statement reselect(const ListDataset *ds, const QString &select)
{
    return {select + QStringLiteral(" from ") + ds->query().from, ds->query().args};
}

// What the database alone takes for a step: each dataset's statement read whole, each footer's
// bare sum(), and the extra statements the window runs itself.
double bareStep(const QList<ListDataset *> &datasets, const QList<Watched> &grids, const std::vector<Statement> &extra)
{
    double ms = 0;
    for (const ListDataset *ds : datasets)
        if (!ds->query().isEmpty())
            ms += bareOnce(ds->query().statement(), ds->query().args).ms;
    for (const Watched &g : grids) {
        const ListQuery &list = g.grid->model()->query();
        if (g.sums.isEmpty() || list.isEmpty())
            continue;
        QStringList sums;
        for (const QString &f : g.sums)
            sums << QStringLiteral("sum(%1)").arg(f);
        ms += bareOnce(QStringLiteral("select %1 from (%2)").arg(sums.join(QLatin1Char(',')), list.unordered()), list.args).ms;
    }
    for (const Statement &s : extra)
        ms += bareOnce(s.sql, s.args).ms;
    return ms;
}

// ---- The window cases ----

enum class Goal {
    Under100,          // every step well under 100 ms
    DayMonthUnder100,  // day and month well under 100 ms
    DayMonthUnder100AndTwiceBare, // and every step within twice its bare query
};

struct CaseRow {
    QString window, step;
    int rows = 0;
    double bare = 0, acted = 0, paint = 0, shown = 0;
    QString mark;
};
std::vector<CaseRow> g_cases;

struct CheckoutRow {
    QString step;
    double big = 0, small = 0;
};
std::vector<CheckoutRow> g_checkout;

bool isDayOrMonth(const QString &step)
{
    return step.startsWith(QLatin1String("day")) || step.startsWith(QLatin1String("month"));
}

QString markOf(Goal goal, const CaseRow &r)
{
    QStringList marks;
    const bool timed = goal == Goal::Under100 || isDayOrMonth(r.step);
    if (timed && r.shown >= 100)
        marks << QStringLiteral("over 100 ms");
    if (goal == Goal::DayMonthUnder100AndTwiceBare && r.shown > 2 * r.bare)
        marks << QStringLiteral("over 2x bare");
    return marks.join(QStringLiteral(", "));
}

template <class W>
struct Step {
    QString name;
    std::function<void(W *)> act;
};

template <class W>
struct WindowCase {
    QString name;                                     // caption and class
    Goal goal;
    QString child;                                    // a child window's caption; empty: a dialog
    int left;                                         // where the child frame opens
    std::function<QList<Watched>(W *)> grids;         // the first one gives the row count
    std::function<QList<ListDataset *>(W *)> datasets; // every dataset a step opens
    std::function<std::vector<Statement>(W *)> extra; // the window's own totals, or empty
    std::vector<Step<W>> steps;                       // after the opening
};

// The main window's frame area, where child windows open.
QMdiArea *g_mainArea = nullptr;

// Between steps: pending paints and deletions are done, so a step times only its own work.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <class W>
void timeWindowCase(const WindowCase<W> &c, int runs, const std::function<bool(const QString &)> &wanted)
{
    if (!wanted(c.name))
        return;
    const size_t steps = c.steps.size() + 1;
    std::vector<std::vector<double>> bare(steps), acted(steps), paint(steps), shown(steps);
    std::vector<int> rows(steps, 0);
    for (int run = 0; run <= runs; ++run) {
        auto record = [&](size_t i, W *w, const Timing &tm) {
            const QList<Watched> grids = c.grids(w);
            rows[i] = grids.first().grid->rowCount();
            const double b = bareStep(c.datasets(w), grids, c.extra ? c.extra(w) : std::vector<Statement>());
            if (run > 0) {
                bare[i].push_back(b);
                acted[i].push_back(tm.act);
                paint[i].push_back(tm.paint);
                shown[i].push_back(tm.shown);
            }
        };
        QElapsedTimer t;
        t.start();
        // A child window opens in the main window's frame as TMAIN::addChild puts it there; a
        // dialog is shown on its own, as exec would show it.
        auto *window = new W();
        QMdiSubWindow *frame = nullptr;
        record(0, window, watchWhile(t, c.grids(window), [&] {
                   if (c.child.isEmpty()) {
                       window->show();
                       return;
                   }
                   window->setWindowTitle(c.child);
                   frame = g_mainArea->addSubWindow(window);
                   frame->setWindowTitle(c.child);
                   frame->move(c.left, 0);
                   frame->show();
                   g_mainArea->setActiveSubWindow(frame);
               }));
        for (size_t i = 1; i < steps; ++i) {
            settle();
            const Step<W> &s = c.steps[i - 1];
            t.restart();
            record(i, window, watchWhile(t, c.grids(window), [&] { s.act(window); }));
        }
        // The shared datasets outlive the window: end their reading so the next case starts quiet.
        const QList<ListDataset *> datasets = c.datasets(window);
        window->close();
        if (frame)
            delete frame; // and the window in it
        else
            delete window;
        for (ListDataset *ds : datasets)
            ds->close();
        settle();
    }
    for (size_t i = 0; i < steps; ++i) {
        CaseRow r{c.name,           i == 0 ? QStringLiteral("open") : c.steps[i - 1].name,
                  rows[i],          median(bare[i]),
                  median(acted[i]), median(paint[i]),
                  median(shown[i])};
        r.mark = markOf(c.goal, r);
        std::printf("  %s %s: %d rows, bare %.1f, acted %.1f, painted %.1f, summed %.1f ms %s\n",
                    qPrintable(r.window), qPrintable(r.step), r.rows, r.bare, r.acted, r.paint, r.shown,
                    qPrintable(r.mark));
        std::fflush(stdout);
        g_cases.push_back(r);
    }
}

QDate dateOf(const QString &text) { return QDate::fromString(text, Qt::ISODate); }

// Range windows choose "this month", "this year" and "all" with their two date fields.
struct Ranges {
    QDate today, monthFrom, monthTo, yearFrom, yearTo, first;
};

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
    r.first = first.isEmpty() ? r.today : dateOf(first);
    return r;
}

template <class W>
std::function<void(W *)> setRange(QDate from, QDate to, std::function<void(W *)> then)
{
    return [from, to, then](W *w) {
        w->fromDate->setDate(from);
        w->toDate->setDate(to);
        then(w);
    };
}

void memberList(int runs, const std::function<bool(const QString &)> &wanted)
{
    auto choose = [](const QString &field, const QString &text) {
        return [field, text](Txinhuiyuan *w) {
            // Choosing the field alone does not filter; typing does.
            w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(field));
            w->filterEdit->setText(text);
        };
    };
    timeWindowCase<Txinhuiyuan>(
        {QStringLiteral("会员卡档案管理 Txinhuiyuan"),
         Goal::Under100,
         QStringLiteral("会员卡档案管理"),
         0,
         [](Txinhuiyuan *w) -> QList<Watched> {
             return {{w->memberGrid, {QStringLiteral("卡内金额"), QStringLiteral("积分")}}};
         },
         [](Txinhuiyuan *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::Members)}; },
         {},
         {{QStringLiteral("会员姓名 like 王"), choose(QStringLiteral("会员姓名"), QStringLiteral("王"))},
          {QStringLiteral("联系电话 like 888"), choose(QStringLiteral("联系电话"), QStringLiteral("888"))},
          {QStringLiteral("filter emptied"), [](Txinhuiyuan *w) { w->filterEdit->clear(); }}}},
        runs, wanted);
}

void businessQuery(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tjiluchaxun;
    auto query = [](W *w) {
        w->allDatesBox->setChecked(false);
        w->queryButton->click();
    };
    timeWindowCase<W>(
        {QStringLiteral("前台营业记录查询 Tjiluchaxun"),
         Goal::DayMonthUnder100AndTwiceBare,
         QStringLiteral("前台营业记录查询"),
         0,
         [](W *w) -> QList<Watched> {
             return {{w->businessLines,
                      {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额"),
                       QStringLiteral("增加积分")}}};
         },
         [](W *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::BusinessLines)}; },
         {},
         {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
          {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
          {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
          {QStringLiteral("all"), [](W *w) {
               w->allDatesBox->setChecked(true);
               w->queryButton->click();
           }}}},
        runs, wanted);
}

void cashReport(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tbaobiao;
    timeWindowCase<W>(
        {QStringLiteral("操作人员收款报表 Tbaobiao"),
         Goal::DayMonthUnder100AndTwiceBare,
         QStringLiteral("操作人员收款报表"),
         200,
         [](W *w) -> QList<Watched> {
             return {{w->cashRows, {QStringLiteral("金额")}}, {w->operatorTotals, {QStringLiteral("总金额")}}};
         },
         [](W *) -> QList<ListDataset *> {
             return {DM1->dataset(Dataset::CashPerOperator), DM1->dataset(Dataset::CashRows)};
         },
         // The period's total for the printed report.
         [](W *) -> std::vector<Statement> {
             return {reselect(DM1->dataset(Dataset::CashRows), QStringLiteral("select total(金额)"))};
         },
         {{QStringLiteral("day"), [](W *w) { w->todayItem->trigger(); }},
          {QStringLiteral("month"), [](W *w) { w->thisMonthItem->trigger(); }},
          {QStringLiteral("year"), [](W *w) { w->thisYearItem->trigger(); }},
          {QStringLiteral("range: all dates"),
           setRange<W>(r.first, r.today, [](W *w) { w->rangeItem->trigger(); })}}},
        runs, wanted);
}

void goodsSalesQuery(int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tpeijianxiaoshouchaxun;
    timeWindowCase<W>(
        {QStringLiteral("商品销售情况查询 Tpeijianxiaoshouchaxun"),
         Goal::DayMonthUnder100,
         {},
         0,
         [](W *w) -> QList<Watched> {
             return {{w->salesGrid,
                      {QStringLiteral("总进价"), QStringLiteral("总售价"), QStringLiteral("折后金额"),
                       QStringLiteral("增加积分")}}};
         },
         [](W *) -> QList<ListDataset *> { return {DM1->dataset(Dataset::GoodsSales)}; },
         // The gross profit box.
         [](W *) -> std::vector<Statement> {
             return {reselect(DM1->dataset(Dataset::GoodsSales),
                              QStringLiteral("select total(总进价) as zongjinjia, total(总售价) as zongshoujia"))};
         },
         {{QStringLiteral("day"), [](W *w) { w->todayItem->trigger(); }},
          {QStringLiteral("month"), [](W *w) { w->monthItem->trigger(); }},
          {QStringLiteral("year"), [](W *w) { w->yearItem->trigger(); }},
          {QStringLiteral("all"), [](W *w) { w->allItem->trigger(); }}}},
        runs, wanted);
}

template <class W>
void stockRecords(const QString &name, Dataset dataset, const QStringList &sums, int runs,
                  const std::function<bool(const QString &)> &wanted)
{
    timeWindowCase<W>({name,
                       Goal::DayMonthUnder100,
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

void overview(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tyewuyilan;
    auto query = [](W *w) { w->queryButton->click(); };
    timeWindowCase<W>(
        {QStringLiteral("业务一览 Tyewuyilan"),
         Goal::DayMonthUnder100,
         QStringLiteral("业务一览"),
         0,
         // Only the page in front is drawn; the others are read when their tab is chosen.
         [](W *w) -> QList<Watched> {
             return {{w->businessLines, {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额")}}};
         },
         [](W *) -> QList<ListDataset *> {
             return {DM1->dataset(Dataset::OverviewBusiness), DM1->dataset(Dataset::OverviewGoods),
                     DM1->dataset(Dataset::OverviewRecharges)};
         },
         {},
         {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
          {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
          {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
          {QStringLiteral("all: first day to today"), setRange<W>(r.first, r.today, query)}}},
        runs, wanted);
}

void salespersonReport(const Ranges &r, int runs, const std::function<bool(const QString &)> &wanted)
{
    using W = Tyiji;
    auto query = [](W *w) {
        w->allDatesBox->setChecked(false);
        w->sumButton->click();
    };
    timeWindowCase<W>(
        {QStringLiteral("业务员业绩汇总报表 Tyiji"),
         Goal::DayMonthUnder100,
         {},
         0,
         [](W *w) -> QList<Watched> {
             return {{w->businessSums, {QStringLiteral("总金额")}},
                     {w->rechargeSums, {QStringLiteral("总金额")}},
                     {w->goodsSums, {QStringLiteral("总金额")}}};
         },
         // The sums, and the detail rows the three detail windows show.
         [](W *) -> QList<ListDataset *> {
             return {DM1->dataset(Dataset::SalespersonBusinessSums), DM1->dataset(Dataset::SalespersonBusinessDetail),
                     DM1->dataset(Dataset::SalespersonRechargeSums), DM1->dataset(Dataset::SalespersonRechargeDetail),
                     DM1->dataset(Dataset::SalespersonGoodsSums), DM1->dataset(Dataset::SalespersonGoodsDetail)};
         },
         {},
         {{QStringLiteral("day"), setRange<W>(r.today, r.today, query)},
          {QStringLiteral("month"), setRange<W>(r.monthFrom, r.monthTo, query)},
          {QStringLiteral("year"), setRange<W>(r.yearFrom, r.yearTo, query)},
          {QStringLiteral("all"), [](W *w) {
               w->allDatesBox->setChecked(true);
               w->sumButton->click();
           }}}},
        runs, wanted);
}

// ---- The checkout ----

// A database of the bench's own: a copy opened with the program's settings on its own connection.
struct CopyDb {
    TDM1 connection;
    QString card, name; // a member who can pay
    bool ok = false;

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

void checkout(const QString &databasePath, const QString &scratch, int runs,
              const std::function<bool(const QString &)> &wanted)
{
    if (!wanted(QStringLiteral("checkout saveBill nextBillNo")))
        return;
    CopyDb big(databasePath, scratch + QStringLiteral("/tenyears-copy.db"));
    CopyDb small(QStringLiteral(SALON_STARTER_DB), scratch + QStringLiteral("/starter-copy.db"));
    if (!big.ok || !small.ok)
        return;
    try {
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
    try {
        for (int run = 0; run <= runs; ++run) {
            timeOn(big, onBig, run > 0);
            timeOn(small, onSmall, run > 0);
        }
    } catch (const SqlError &e) {
        std::printf("  (checkout failed: %s)\n", qPrintable(e.text()));
        return;
    }
    g_checkout.push_back({QStringLiteral("nextBillNo"), median(onBig.number), median(onSmall.number)});
    g_checkout.push_back(
        {QStringLiteral("saveBill: member bill, 2 lines, card paid"), median(onBig.member), median(onSmall.member)});
    g_checkout.push_back(
        {QStringLiteral("saveBill: walk-in bill, 1 line, cash"), median(onBig.walkIn), median(onSmall.walkIn)});
    for (const CheckoutRow &r : g_checkout)
        std::printf("  checkout %s: %.2f ms (small database %.2f ms)\n", qPrintable(r.step), r.big, r.small);
    std::fflush(stdout);
}

} // namespace

void timeWindowCases(const QString &databasePath, const QString &scratch, int runs,
                     const std::function<bool(const QString &)> &wanted)
{
    const Ranges r = ranges();
    // The main window's frame area at the size of a shop's screen.
    QMdiArea mainArea;
    mainArea.resize(1366, 700);
    mainArea.show();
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
    checkout(databasePath, scratch, runs, wanted);
}

void printWindowCases()
{
    if (!g_cases.empty()) {
        std::printf("\n| window | step | rows | bare queries ms | action ms | lists painted ms | footers summed ms "
                    "| summed / bare | |\n|---|---|---:|---:|---:|---:|---:|---:|---|\n");
        for (const CaseRow &r : g_cases)
            std::printf("| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.2f | %s |\n", qPrintable(r.window),
                        qPrintable(r.step), r.rows, r.bare, r.acted, r.paint, r.shown, r.bare > 0 ? r.shown / r.bare : 0,
                        qPrintable(r.mark));
    }
    if (!g_checkout.empty()) {
        std::printf("\n| checkout | ten-year database ms | starter database ms |\n|---|---:|---:|\n");
        for (const CheckoutRow &r : g_checkout)
            std::printf("| %s | %.2f | %.2f |\n", qPrintable(r.step), r.big, r.small);
    }
    if (!g_cases.empty() || !g_checkout.empty())
        std::printf(
            "\nwindow steps: open is from building the window to the first paint of its lists; a step is from\n"
            "its action on the window's own controls to the next paint of its lists. action: until the window's\n"
            "own work returned (its statements run, before any drawing). footers summed: until the\n"
            "footers show their sums. bare queries: every statement the window ran for the step, forward only\n"
            "with every value read, plus the bare sum() of each footer and the window's own totals. rows: the\n"
            "first list's. Marked: a step that should stay under 100 ms and took 100 ms or more; where the goal\n"
            "asks for it, a step over twice its bare queries. checkout: one call on a copy of the database,\n"
            "committed; the starter database holds one member and nothing else.\n");
}
