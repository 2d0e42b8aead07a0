// Each case is timed from the first line of opening to the first paint of its list, and set
// against its bare query: the same statement run forward only, every value of every row read.
#include "measure.h"

#include "app/caozuorenyuanfrm.h"
#include "app/dm1frm.h"
#include "app/yewuyuanfrm.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/periodfilter.h"
#include "frontdesk/xiangmujiagefrm.h"
#include "members/leibiefrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <QSqlRecord>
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

namespace {

// No window may stop the bench with a modal box; anything it would say is printed instead.
class QuietDialogs : public Dialogs {
public:
    void message(QWidget *, const QString &title, const QString &text, MsgIcon) override
    {
        std::printf("  (message %s: %s)\n", qPrintable(title), qPrintable(text));
    }
    bool question(QWidget *, const QString &, const QString &, MsgIcon) override { return false; }
    std::optional<QString> inputText(QWidget *, const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void preview(QWidget *, const PrintJob &) override {}
    bool print(const PrintJob &, QString *) override { return false; }
    void notice(QWidget *, const QString &, int) override {}
    void openUrl(const QUrl &) override {}
};

// Notes the first paint of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) : m_w(w) { w->installEventFilter(this); }
    ~PaintWatch() override
    {
        if (m_w)
            m_w->removeEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_w;
};

// Runs the event loop until the widget has painted (or a long wait has passed).
void waitForPaint(PaintWatch &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

struct Bare {
    double ms = 0;
    int rows = 0;
};

// The statement alone: forward only, every value of every row read once.
Bare bareOnce(const QString &sql, const QVariantList &args)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(DM1->db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        std::printf("  (bare query failed: %s)\n", qPrintable(q.lastError().text()));
        return {};
    }
    for (const QVariant &a : args)
        q.addBindValue(a);
    q.exec();
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            (void)q.value(c);
        ++rows;
    }
    return {msSince(t), rows};
}

struct Row {
    QString name;
    int rows;
    double bare;
    double open;
    bool shortPeriod; // a day or a month: the 100 ms rule applies too
};

std::vector<Row> g_rows;
QString g_only; // runs only the cases whose name holds this text
int g_runs = 5;
int g_listed = -1; // rows the last opened window or grid listed

bool wanted(const QString &name) { return g_only.isEmpty() || name.contains(g_only); }

// Times one case, its bare query and its window or grid taking turns so both meet the machine
// in the same state; the first round only warms the caches.
void timeCase(const QString &name, bool shortPeriod, const std::function<Bare()> &bare,
              const std::function<double()> &open)
{
    std::vector<double> bareTimes, openTimes;
    int rows = 0;
    for (int run = 0; run <= g_runs; ++run) {
        const Bare b = bare();
        const double ms = open();
        rows = b.rows;
        if (g_listed >= 0 && g_listed != b.rows)
            std::printf("  (%s listed %d rows, its bare query %d)\n", qPrintable(name), g_listed, b.rows);
        g_listed = -1;
        if (run > 0) {
            bareTimes.push_back(b.ms);
            openTimes.push_back(ms);
        }
    }
    const Row r{name, rows, median(bareTimes), median(openTimes), shortPeriod};
    g_rows.push_back(r);
    std::printf("  %s: %d rows, bare %.1f ms, open %.1f ms\n", qPrintable(name), r.rows, r.bare, r.open);
    std::fflush(stdout);
}

// A window class opened as the program opens it, until its list has painted.
template <class W>
double windowOnce()
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<W>();
    PaintWatch watch(w->DBGridEh1->view()->viewport());
    w->show();
    waitForPaint(watch);
    const double ms = msSince(t);
    g_listed = w->DBGridEh1->rowCount();
    w->close();
    return ms;
}

// What a record window will do: a grid with a footer over a dataset of the period.
struct GridSpec {
    QString table;
    QList<GridColumn> columns; // empty: every column
    QStringList sums;
    QString countField;
};

struct GridHost {
    QWidget host;
    salon::ListDataset model;
    DataGrid *grid = nullptr;

    explicit GridHost(const GridSpec &spec)
    {
        host.resize(1200, 700);
        grid = new DataGrid(&host);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        auto *l = new QVBoxLayout(&host);
        l->addWidget(grid);
        grid->setColumns(spec.columns);
        grid->setFooterText(spec.countField, QStringLiteral("合计"));
        for (const QString &f : spec.sums)
            grid->setFooterSum(f);
        grid->setModel(&model);
    }
};

// A new grid opened on the period, until its list has painted.
double gridOnce(const GridSpec &spec, const QString &sql, const QVariantList &args)
{
    QElapsedTimer t;
    t.start();
    auto h = std::make_unique<GridHost>(spec);
    PaintWatch watch(h->grid->view()->viewport());
    h->host.show();
    openDataset(&h->model, DM1->db(), sql, args);
    waitForPaint(watch);
    const double ms = msSince(t);
    g_listed = h->grid->rowCount();
    return ms;
}

// A click on a heading of an open grid, until the list has painted again.
double sortOnce(GridHost &h, const QString &field, Qt::SortOrder order)
{
    QElapsedTimer t;
    t.start();
    PaintWatch watch(h.grid->view()->viewport());
    h.grid->sortBy(field, order);
    waitForPaint(watch);
    const double ms = msSince(t);
    g_listed = h.grid->rowCount();
    return ms;
}

void printTable()
{
    std::printf("\n| case | rows | bare query ms | window/grid ms | extra ms | ratio | |\n"
                "|---|---:|---:|---:|---:|---:|---|\n");
    for (const Row &r : g_rows) {
        const double ratio = r.bare > 0 ? r.open / r.bare : 0;
        QStringList marks;
        if (r.shortPeriod && r.open > 100)
            marks << QStringLiteral("over 100 ms");
        if (ratio > 2)
            marks << QStringLiteral("over 2x");
        std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f | %s |\n", qPrintable(r.name), r.rows, r.bare, r.open,
                    r.open - r.bare, ratio, qPrintable(marks.join(QStringLiteral(", "))));
    }
    std::printf("\nbare query: the statement run forward only, every value of every row read (for a sort:\n"
                "the statement with SQL's own order by). window/grid: from building the window (or the\n"
                "heading click) to the first paint of its list, fetching, sorting and summing included.\n"
                "extra = window/grid - bare; ratio = window/grid / bare; medians of the timed runs.\n"
                "Marked: a day or a month over 100 ms, anything over twice its bare query.\n");
}

} // namespace

bool measureBenchDatabase(const QString &path, int runs, const QString &only)
{
    g_only = only;
    g_runs = runs;
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s does not exist (make it with --build)\n", qPrintable(path));
        return false;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);

    // Settings a window might save go to a scratch folder, never beside the database.
    QTemporaryDir scratch;
    setAppDir(scratch.path());
    QuietDialogs quiet;
    Dialogs *previous = Dialogs::install(&quiet);
    DM1 = new TDM1();
    if (!DM1->connectTo(QFileInfo(path).absoluteFilePath())) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        delete DM1;
        DM1 = nullptr;
        Dialogs::install(previous);
        return false;
    }
    std::printf("timing on %s, %d runs per case (median), today %s\n", qPrintable(path), runs,
                qPrintable(today().toString(Qt::ISODate)));

    // The list windows as they stand.
    const auto window = [](const QString &name, const QString &sql, double (*open)()) {
        if (wanted(name))
            timeCase(name, true, [&] { return bareOnce(sql, {}); }, open);
    };
    window(QStringLiteral("操作人员设置 Tcaozuorenyuan"),
           QStringLiteral("select rowid, 操作员, 姓名 from 操作员 where 操作员<>'0001' order by rowid"),
           windowOnce<Tcaozuorenyuan>);
    window(QStringLiteral("业务员档案管理 Tyewuyuan"), QStringLiteral("select rowid, * from 业务员 order by rowid"),
           windowOnce<Tyewuyuan>);
    window(QStringLiteral("会员类型设置 Tleibie"), QStringLiteral("select rowid, * from 会员类型 order by rowid"),
           windowOnce<Tleibie>);
    window(QStringLiteral("服务项目/价格设置 Txiangmujiage"), QStringLiteral("select * from 服务项目 order by rowid"),
           windowOnce<Txiangmujiage>);

    // The shared grid over the record tables, as the record windows will open them.
    const std::vector<std::pair<GridSpec, QString>> tables = {
        {{QStringLiteral("营业记录"), {}, {QStringLiteral("总金额"), QStringLiteral("折后金额"), QStringLiteral("增加积分")},
          QStringLiteral("营业单号")},
         QStringLiteral("顾客姓名")},
        {{QStringLiteral("收款记录"), {}, {QStringLiteral("金额")}, QStringLiteral("日期")}, QStringLiteral("类别")},
        {{QStringLiteral("充值记录"), {}, {QStringLiteral("充值金额"), QStringLiteral("实收金额")},
          QStringLiteral("会员卡号")},
         QStringLiteral("姓名")}};
    const std::vector<std::tuple<QString, PeriodKind>> periods = {{QStringLiteral("day"), PeriodKind::Today},
                                                                   {QStringLiteral("month"), PeriodKind::ThisMonth},
                                                                   {QStringLiteral("year"), PeriodKind::ThisYear},
                                                                   {QStringLiteral("all"), PeriodKind::All}};
    const auto listSql = [](const QString &table, const DateCondition &c, const QString &order) {
        return QStringLiteral("select rowid, * from %1%2 order by %3").arg(table, c.where(), order);
    };
    for (const auto &[spec, textField] : tables) {
        for (const auto &[label, kind] : periods) {
            const QString name = QStringLiteral("DataGrid %1 %2").arg(spec.table, label);
            if (!wanted(name))
                continue;
            const DateCondition c = periodCondition(kind);
            const QString sql = listSql(spec.table, c, QStringLiteral("rowid"));
            timeCase(name, kind == PeriodKind::Today || kind == PeriodKind::ThisMonth,
                     [&] { return bareOnce(sql, c.args); }, [&] { return gridOnce(spec, sql, c.args); });
        }
        // A heading click on a long list (texts in pinyin order, numbers by value), against SQL's own order by.
        for (const auto &[label, kind] : {std::pair{QStringLiteral("month"), PeriodKind::ThisMonth},
                                          std::pair{QStringLiteral("year"), PeriodKind::ThisYear},
                                          std::pair{QStringLiteral("all"), PeriodKind::All}}) {
            const DateCondition c = periodCondition(kind);
            for (const QString &field : {textField, spec.sums.first()}) {
                const QString name = QStringLiteral("sort %1 %2 by %3").arg(spec.table, label, field);
                if (!wanted(name))
                    continue;
                GridHost h(spec);
                h.host.show();
                openDataset(&h.model, DM1->db(), listSql(spec.table, c, QStringLiteral("rowid")), c.args);
                QApplication::processEvents();
                const QString sorted = listSql(spec.table, c, field);
                Qt::SortOrder order = Qt::DescendingOrder;
                timeCase(name, kind == PeriodKind::ThisMonth, [&] { return bareOnce(sorted, c.args); }, [&] {
                    order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
                    return sortOnce(h, field, order);
                });
            }
        }
    }
    printTable();

    DM1->disconnect();
    delete DM1;
    DM1 = nullptr;
    Dialogs::install(previous);
    setAppDir(QString());
    return true;
}
