// Each case is timed from the first line of opening to the first paint of its list, and set
// against its bare query: the same statement run forward only, every value of every row read.
// The record lists are opened in the shared grid as their windows open them, over a day, a
// month, a year and all dates; each is then summed in its footer, exported to CSV and sorted by
// a number and a text heading, each step beside what the database alone takes for it.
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
#include <type_traits>
#include <vector>

using namespace salon;
using namespace bench;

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

QString g_only; // runs only the cases whose name holds this text
int g_runs = 5;

bool wanted(const QString &name) { return g_only.isEmpty() || name.contains(g_only); }

// ---- The list windows as they stand ----

struct WindowRow {
    QString name;
    int rows;
    double bare, open;
};
std::vector<WindowRow> g_windows;

template <class W>
double windowOnce(int *listed)
{
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<W>();
    PaintWatch watch(w->template findChild<salon::DataGrid *>(QStringLiteral("DBGridEh1"))->view()->viewport(), t);
    w->show();
    const double ms = waitForPaint(watch);
    *listed = w->template findChild<salon::DataGrid *>(QStringLiteral("DBGridEh1"))->rowCount();
    w->close();
    return ms;
}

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
    std::fflush(stdout);
}

// ---- The record lists in the shared grid ----

// A record list as its window will open it: its statement, columns and footer.
struct ListSpec {
    QString name;       // the table
    QString columnList; // the select list
    QString dateColumn; // the period's column
    bool dated;         // ordered by 日期, rowid; otherwise by rowid
    QList<GridColumn> columns;
    QString textField, countField; // footer: a text, the row count
    QStringList sums;
    QString numberSort, textSort; // the headings clicked
};

QList<GridColumn> cols(std::initializer_list<const char *> fields)
{
    QList<GridColumn> out;
    for (const char *f : fields)
        out << GridColumn{QString::fromUtf8(f), QString(), 80};
    return out;
}

// The dataset type of the shared grid, whatever it is.
using Dataset_t = std::remove_pointer_t<decltype(DM1->dataset(Dataset::BusinessLines))>;

struct GridHost {
    QWidget host;
    Dataset_t model;
    DataGrid *grid = nullptr;

    explicit GridHost(const ListSpec &spec)
    {
        host.resize(1200, 700);
        grid = new DataGrid(&host);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        auto *l = new QVBoxLayout(&host);
        l->addWidget(grid);
        grid->setColumns(spec.columns);
        grid->setFooterText(spec.textField, QStringLiteral("合计笔数"));
        grid->setFooterCount(spec.countField);
        for (const QString &f : spec.sums)
            grid->setFooterSum(f);
        grid->setModel(&model);
    }
};

struct ListRow {
    QString list, period;
    int rows = 0;
    double bare = 0, paint = 0, bareSum = 0, footer = 0, exportMs = 0, peak = 0;
};
struct SortRow {
    QString list, period, column;
    double bare = 0, sort = 0;
};
std::vector<ListRow> g_lists;
std::vector<SortRow> g_sorts;

// A heading click on an open grid, until the list has painted again.
double sortOnce(GridHost &h, const QString &field, Qt::SortOrder order)
{
    QElapsedTimer t;
    t.start();
    PaintWatch watch(h.grid->view()->viewport(), t);
    h.grid->sortBy(field, order);
    h.grid->view()->viewport()->update();
    return waitForPaint(watch);
}

// The sum footer as the bare query gives it, for a check of the grid's figures.
QStringList bareSums(const QString &sql, const QVariantList &args, double *ms)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(DM1->db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &a : args)
        q.addBindValue(a);
    QStringList out;
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out << formatNumber(q.value(i).toDouble());
    *ms = msSince(t);
    return out;
}

void timeList(const ListSpec &spec, const QString &period, PeriodKind kind, const QString &scratch)
{
    const QString name = QStringLiteral("%1 %2").arg(spec.name, period);
    if (!wanted(name))
        return;
    const DateCondition c = periodCondition(kind, {}, {}, spec.dateColumn);
    const ListQuery list{.columns = spec.columnList,
                         .from = spec.name + c.where(),
                         .args = c.args,
                         .order = spec.dated ? QStringLiteral("日期, rowid") : QStringLiteral("rowid")};
    const QString from = QStringLiteral(" from ") + list.from;
    const QString sql = list.statement();
    QStringList sumList;
    for (const QString &f : spec.sums)
        sumList << QStringLiteral("sum(%1)").arg(f);
    const QString sumSql = QStringLiteral("select ") + sumList.join(QLatin1Char(',')) + from;
    const QString byNumber = QStringLiteral("select ") + spec.columnList + from + QStringLiteral(" order by ") + spec.numberSort;
    const QString byText = QStringLiteral("select ") + spec.columnList + from + QStringLiteral(" order by ") + spec.textSort;
    const QString csv = scratch + QStringLiteral("/export.csv");

    std::vector<double> bare, paint, bareSum, footer, exported, bareNumber, sortNumber, bareText, sortText;
    ListRow row{spec.name, period};
    resetPeak();
    for (int run = 0; run <= g_runs; ++run) {
        const Bare b = bareOnce(sql, c.args);
        row.rows = b.rows;
        double sumMs = 0;
        const QStringList expected = bareSums(sumSql, c.args, &sumMs);

        QElapsedTimer t;
        t.start();
        auto h = std::make_unique<GridHost>(spec);
        PaintWatch watch(h->grid->view()->viewport(), t);
        h->host.show();
        openDataset(&h->model, DM1->db(), list);
        const double painted = waitForPaint(watch);
        QStringList shown;
        for (const QString &f : spec.sums)
            shown << h->grid->footerText(f);
        const double footed = msSince(t);
        if (h->grid->rowCount() != b.rows)
            std::printf("  (%s listed %d rows, its bare query %d)\n", qPrintable(name), h->grid->rowCount(), b.rows);
        // The bare sum() adds without compensation; the grid's figures are the exact ones.
        if (run == 0 && shown != expected)
            std::printf("  (%s footer %s, bare sum() %s)\n", qPrintable(name), qPrintable(shown.join(QLatin1Char(' '))),
                        qPrintable(expected.join(QLatin1Char(' '))));

        t.restart();
        QString why;
        if (!writeExport(h->grid->exportRows(), csv, ExportType::Csv, &why))
            std::printf("  (export failed: %s)\n", qPrintable(why));
        const double exportMs = msSince(t);
        QFile::remove(csv);

        const Bare bn = bareOnce(byNumber, c.args);
        const double sn = sortOnce(*h, spec.numberSort, Qt::AscendingOrder);
        const Bare bt = bareOnce(byText, c.args);
        const double st = sortOnce(*h, spec.textSort, Qt::AscendingOrder);
        h.reset();
        if (run > 0) {
            bare.push_back(b.ms);
            paint.push_back(painted);
            bareSum.push_back(sumMs);
            footer.push_back(footed);
            exported.push_back(exportMs);
            bareNumber.push_back(bn.ms);
            sortNumber.push_back(sn);
            bareText.push_back(bt.ms);
            sortText.push_back(st);
        }
    }
    row.peak = peakMB();
    row.bare = median(bare);
    row.paint = median(paint);
    row.bareSum = median(bareSum);
    row.footer = median(footer);
    row.exportMs = median(exported);
    g_lists.push_back(row);
    g_sorts.push_back({spec.name, period, spec.numberSort, median(bareNumber), median(sortNumber)});
    g_sorts.push_back({spec.name, period, spec.textSort, median(bareText), median(sortText)});
    std::printf("  %s: %d rows, bare %.1f, paint %.1f, sum %.1f, footer %.1f, export %.1f, sort %.1f/%.1f and "
                "%.1f/%.1f ms, peak %.0f MB\n",
                qPrintable(name), row.rows, row.bare, row.paint, row.bareSum, row.footer, row.exportMs,
                median(sortNumber), median(bareNumber), median(sortText), median(bareText), row.peak);
    std::fflush(stdout);
}

std::vector<ListSpec> recordLists()
{
    return {
        {QStringLiteral("营业记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"营业单号", "会员卡号", "顾客姓名", "联系电话", "服务项目", "价格", "数量", "折扣", "总金额", "折后金额",
               "增加积分", "付款情况", "付款方式", "业务员", "日期", "时间", "经手人", "备注", "补收款日期", "补收款时间",
               "补收款付款方式", "补收款付款卡号", "补收款付款姓名", "补收款经手人"}),
         QStringLiteral("营业单号"), QStringLiteral("会员卡号"),
         {QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("折后金额"), QStringLiteral("增加积分")},
         QStringLiteral("折后金额"), QStringLiteral("顾客姓名")},
        {QStringLiteral("会员刷卡记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"营业单号", "会员卡号", "会员姓名", "总金额", "日期", "时间", "经手人"}), QStringLiteral("营业单号"),
         QStringLiteral("会员卡号"), {QStringLiteral("总金额")}, QStringLiteral("总金额"), QStringLiteral("会员姓名")},
        {QStringLiteral("充值记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"会员卡号", "姓名", "日期", "时间", "充值金额", "实收金额", "经手人", "备注"}), QStringLiteral("会员卡号"),
         QStringLiteral("姓名"), {QStringLiteral("充值金额"), QStringLiteral("实收金额")}, QStringLiteral("充值金额"),
         QStringLiteral("姓名")},
        {QStringLiteral("商品销售记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"编号", "会员卡号", "会员姓名", "商品名称", "单位", "进价", "售价", "数量", "总进价", "总售价", "折扣",
               "折后金额", "增加积分", "日期", "时间", "经手人"}),
         QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
         {QStringLiteral("总进价"), QStringLiteral("总售价"), QStringLiteral("折后金额"), QStringLiteral("增加积分")},
         QStringLiteral("折后金额"), QStringLiteral("商品名称")},
        {QStringLiteral("商品入库记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"商品名称", "单位", "数量", "进价", "总进价", "售价", "总售价", "日期", "经手人", "备注"}),
         QStringLiteral("商品名称"), QStringLiteral("单位"),
         {QStringLiteral("数量"), QStringLiteral("总进价"), QStringLiteral("总售价")}, QStringLiteral("总进价"),
         QStringLiteral("商品名称")},
        {QStringLiteral("原料进货记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"原料名称", "单位", "数量", "进价", "总进价", "日期", "经手人", "备注"}), QStringLiteral("原料名称"),
         QStringLiteral("单位"), {QStringLiteral("数量"), QStringLiteral("总进价")}, QStringLiteral("总进价"),
         QStringLiteral("原料名称")},
        {QStringLiteral("原料支出记录"), QStringLiteral("rowid, *"), QStringLiteral("日期"), true,
         cols({"原料名称", "单位", "进价", "数量", "总进价", "日期", "经手人", "备注"}), QStringLiteral("原料名称"),
         QStringLiteral("单位"), {QStringLiteral("总进价")}, QStringLiteral("总进价"), QStringLiteral("原料名称")},
        // The member list is not a dated list: its period is the issue date, its order rowid.
        {QStringLiteral("会员信息"),
         QStringLiteral("rowid, 会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, 起用日期, 卡内金额, 积分"),
         QStringLiteral("起用日期"), false,
         cols({"会员卡号", "会员姓名", "身份证号", "联系电话", "地址", "会员类型", "服务折扣", "商品折扣", "起用日期",
               "卡内金额", "积分"}),
         QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), {QStringLiteral("卡内金额"), QStringLiteral("积分")},
         QStringLiteral("卡内金额"), QStringLiteral("会员姓名")},
    };
}

QString mark(bool over, const char *text) { return over ? QString::fromUtf8(text) : QString(); }

void printTables()
{
    if (!g_windows.empty()) {
        std::printf("\n| window | rows | bare query ms | first paint ms |\n|---|---:|---:|---:|\n");
        for (const WindowRow &w : g_windows)
            std::printf("| %s | %d | %.1f | %.1f |\n", qPrintable(w.name), w.rows, w.bare, w.open);
    }
    if (!g_lists.empty()) {
        std::printf("\n| list | period | rows | bare query ms | first paint ms | bare sum() ms | footer ms | export CSV ms "
                    "| peak MB | |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
        for (const ListRow &r : g_lists) {
            const bool all = r.period == QLatin1String("all");
            QStringList marks;
            marks << mark(r.paint > 100, "paint over 100 ms")
                  << mark(r.footer - r.paint > std::max(2 * r.bareSum, 10.0), "footer over 2x")
                  << mark(all && r.exportMs > std::max(1.5 * r.bare, r.bare + 10), "export over 1.5x")
                  << mark(r.peak > 150, "over 150 MB");
            marks.removeAll(QString());
            std::printf("| %s | %s | %d | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %s |\n", qPrintable(r.list),
                        qPrintable(r.period), r.rows, r.bare, r.paint, r.bareSum, r.footer, r.exportMs, r.peak,
                        qPrintable(marks.join(QStringLiteral(", "))));
        }
        std::printf("\n| list | period | heading | bare ORDER BY ms | heading sort ms | ratio | |\n"
                    "|---|---|---|---:|---:|---:|---|\n");
        for (const SortRow &r : g_sorts) {
            const double ratio = r.bare > 0 ? r.sort / r.bare : 0;
            std::printf("| %s | %s | %s | %.1f | %.1f | %.2f | %s |\n", qPrintable(r.list), qPrintable(r.period),
                        qPrintable(r.column), r.bare, r.sort, ratio,
                        qPrintable(mark(r.period == QLatin1String("all") && ratio > 2, "over 2x")));
        }
    }
    std::printf(
        "\nbare query: the list's statement run forward only, every value of every row read. first paint: from\n"
        "building the grid to the first paint of its rows. bare sum(): SQL's sum() of the footer's columns over\n"
        "the same condition. footer: from building the grid until the footer's figures are there. export CSV:\n"
        "writing the list as shown to a CSV file. bare ORDER BY: the statement ordered by that column alone,\n"
        "every value read. heading sort: from the heading click to the next paint of the list. peak MB: the\n"
        "process's peak resident memory over the case's runs. Medians of the timed runs. Marked: a first\n"
        "paint over 100 ms; a footer that took more than twice the bare sum() (and over 10 ms) after the first\n"
        "paint; for all dates, an export over 1.5 times the bare query (and 10 ms more, the time to make a\n"
        "file) and a sort over twice its ORDER BY; a peak over 150 MB.\n");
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
    // Today is the database's last business day, so a day, a month and a year hold what they held
    // when it was built, whenever the bench runs.
    const QDate last =
        QDate::fromString(scalarText(DM1->db(), QStringLiteral("select max(日期) from 营业记录")), Qt::ISODate);
    if (last.isValid())
        setClock([last] { return QDateTime(last, QTime::currentTime()); });
    std::printf("timing on %s, %d runs per case (median), today %s\n", qPrintable(path), runs,
                qPrintable(today().toString(Qt::ISODate)));

    timeWindow(QStringLiteral("操作人员设置 Tcaozuorenyuan"),
               QStringLiteral("select rowid, 操作员, 姓名 from 操作员 where 操作员<>'0001' order by rowid"),
               windowOnce<Tcaozuorenyuan>);
    timeWindow(QStringLiteral("业务员档案管理 Tyewuyuan"), QStringLiteral("select rowid, * from 业务员 order by rowid"),
               windowOnce<Tyewuyuan>);
    timeWindow(QStringLiteral("会员类型设置 Tleibie"), QStringLiteral("select rowid, * from 会员类型 order by rowid"),
               windowOnce<Tleibie>);
    timeWindow(QStringLiteral("服务项目/价格设置 Txiangmujiage"), QStringLiteral("select * from 服务项目 order by rowid"),
               windowOnce<Txiangmujiage>);

    const std::vector<std::pair<QString, PeriodKind>> periods = {{QStringLiteral("day"), PeriodKind::Today},
                                                                  {QStringLiteral("month"), PeriodKind::ThisMonth},
                                                                  {QStringLiteral("year"), PeriodKind::ThisYear},
                                                                  {QStringLiteral("all"), PeriodKind::All}};
    for (const ListSpec &spec : recordLists())
        for (const auto &[label, kind] : periods)
            timeList(spec, label, kind, scratch.path());
    timeWindowCases(QFileInfo(path).absoluteFilePath(), scratch.path(), runs, wanted);
    printTables();
    printWindowCases();

    DM1->disconnect();
    delete DM1;
    DM1 = nullptr;
    Dialogs::install(previous);
    setAppDir(QString());
    setClock({});
    return true;
}
