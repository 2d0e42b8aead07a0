// The list windows' data grid: heading sort, current row through the sort, footer; and a long
// windowed list checked against its rows read directly.
#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "testenv.h"

#include <QCollator>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <climits>

using salon::DataGrid;
using salon::ListDataset;

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void fetchesAllRowsAndFooterFollows();
    void sortKeepsCurrentRowAndKey();
    void headingClickSortsAndReverses();
    void sortMixedAndRepeatedValues();
    void columnsTitlesAndExportTable();
    void keepsPositionAfterRequery();
    void longListMatchesItsRowsReadDirectly();
    void deletingTheCurrentRowOfASortedLongList();
    void footerIsTheSqlSum();
    void groupedSumsListWhatGroupingLists();
    void columnWidthsStayWithTheirFields();
    void fittedColumnsShareTheWidthDownToTheirContents();
    void aFailingFooterShowsItsErrorAndNothingElse();
    void longListWorkedOffTheWindowsThread();
    void keptRowIsTakenUpWhenItsKeyIsRead();
    void longListLetsGoWhenItsLastGridGoes();
    void newQueryOpensAtItsTop_data();
    void newQueryOpensAtItsTop();
    void sameQueryKeepsTheOperatorsRow();
};

namespace {
// 600 service items (more than one fetch block), prices 1..600 with a fraction.
void fillItems(TestEnv &env, int n = 600)
{
    salon::Transaction t(env.db());
    for (int i = 1; i <= n; ++i)
        salon::run(env.db(), QStringLiteral("insert into 服务项目 values (?, ?)"),
                   {QStringLiteral("项目%1").arg(i, 4, 10, QLatin1Char('0')), i + 0.1});
    t.commit();
}
// 10,000 business lines over 50 days: names with repeats, Latin, digits, empty texts and nulls;
// amounts in cents with nulls.
void fillLines(TestEnv &env, int n = 10000)
{
    static const QStringList names = {QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("张伟"),
                                      QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("abc"),
                                      QStringLiteral("ABC"), QStringLiteral("123"), QString(), QStringLiteral("赵敏")};
    QRandomGenerator rng(7);
    salon::Transaction t(env.db());
    QSqlQuery q(env.db());
    q.prepare(QStringLiteral("insert into 营业记录(id, 营业单号, 顾客姓名, 折后金额, 日期) values (?, ?, ?, ?, ?)"));
    for (int i = 1; i <= n; ++i) {
        const int k = int(rng.bounded(12));
        q.addBindValue(i);
        q.addBindValue(i / 2);
        q.addBindValue(k < 10 ? QVariant(names[k] + (k < 5 ? QString::number(rng.bounded(30)) : QString()))
                              : (k == 10 ? QVariant(QString()) : QVariant(QMetaType(QMetaType::QString))));
        q.addBindValue(rng.bounded(20) == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(rng.bounded(100000) / 100.0));
        // Dates out of insertion order, so the list's order is not the rowid's.
        q.addBindValue(QDate(2024, 3, 1).addDays(rng.bounded(50)).toString(Qt::ISODate));
        QVERIFY(q.exec());
    }
    t.commit();
}

// The business lines' key, name, amount and date by date, of all lines or those after where.
salon::ListQuery linesByDate(const QString &where = QString())
{
    return {.columns = QStringLiteral("rowid, 顾客姓名, 折后金额, 日期"),
            .from = QStringLiteral("营业记录") + where,
            .order = QStringLiteral("日期, rowid")};
}

// The business lines of the days from..to, by date, as a record window lists a period.
salon::ListQuery linesOf(const QString &from, const QString &to)
{
    salon::ListQuery q = linesByDate(QStringLiteral(" where 日期 between ? and ?"));
    q.args = {from, to};
    return q;
}

// True when the grid stands on the row with that key: current, highlighted and on screen.
bool standsOn(const DataGrid &g, const QVariant &key)
{
    const QModelIndex cur = g.view()->currentIndex();
    if (!cur.isValid() || g.currentKey() != key)
        return false;
    if (!g.view()->selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return false;
    return g.view()->viewport()->rect().contains(g.view()->visualRect(cur));
}

// The rows of a list read directly, every column.
QList<QVariantList> readDirectly(const QSqlDatabase &db, const salon::ListQuery &list)
{
    QList<QVariantList> rows;
    QSqlQuery q = salon::run(db, list.statement(), list.args);
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
        rows << row;
    }
    return rows;
}

// The grid's order: nulls first, numbers by value, texts in Chinese collation order, equal
// values in the list's own order.
int compareValues(const QVariant &a, const QVariant &b, const QCollator &collator)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
    const int c = collator.compare(a.toString(), b.toString());
    return c != 0 ? c : QString::compare(a.toString(), b.toString());
}

QList<QVariantList> sortedBy(QList<QVariantList> rows, int column, Qt::SortOrder order)
{
    const QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList &a, const QVariantList &b) {
        const int c = compareValues(a[column], b[column], collator);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    return rows;
}

// The grid's rows in the order shown, as (rowid, name, amount, date).
QList<QVariantList> shownRows(const DataGrid &g)
{
    QList<QVariantList> rows;
    for (int r = 0; r < g.rowCount(); ++r) {
        const int m = g.modelRow(r);
        rows << QVariantList{g.value(m, QStringLiteral("rowid")), g.value(m, QStringLiteral("顾客姓名")),
                             g.value(m, QStringLiteral("折后金额")), g.value(m, QStringLiteral("日期"))};
    }
    return rows;
}

// The view row at or after from (wrapping) whose shown text holds needle; -1 when none.
int expectedFind(const QList<QVariantList> &rows, int from, const QString &needle)
{
    for (int i = 0; i < rows.size(); ++i) {
        const int r = (from + i) % int(rows.size());
        for (int c = 1; c < 4; ++c)
            if (salon::gridText(rows[r][c]).contains(needle, Qt::CaseInsensitive))
                return r;
    }
    return -1;
}

} // namespace

void TestDataGrid::fetchesAllRowsAndFooterFollows()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env);
    DataGrid g;
    g.setFooterText(QStringLiteral("服务项目"), QStringLiteral("合计数量"));
    g.setFooterCount(QStringLiteral("价格"));
    g.setFooterSum(QStringLiteral("x"));
    int sqlCalls = 0;
    g.setFooterValue(QStringLiteral("y"), [&] {
        ++sqlCalls;
        return salon::scalarText(env.db(), QStringLiteral("select count(*) from 服务项目"));
    });
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格, 价格 as x, 0 as y"),
                                     .from = QStringLiteral("服务项目")});
    QCOMPARE(g.rowCount(), 600);
    QCOMPARE(m->rowCount(), 600);
    QCOMPARE(g.footerText(QStringLiteral("服务项目")), QStringLiteral("合计数量"));
    QCOMPARE(g.footerText(QStringLiteral("价格")), QStringLiteral("600"));
    QCOMPARE(g.footerText(QStringLiteral("x")), QStringLiteral("180360")); // 600*601/2 + 60
    QCOMPARE(g.footerText(QStringLiteral("y")), QStringLiteral("600"));
    QVERIFY(sqlCalls > 0);

    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格, 价格 as x, 0 as y"),
                                     .from = QStringLiteral("服务项目 where 价格 < ?"),
                                     .args = {3}});
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.footerText(QStringLiteral("价格")), QStringLiteral("2"));
    QCOMPARE(g.footerText(QStringLiteral("x")), QStringLiteral("3.2"));

    QVERIFY_THROWS_EXCEPTION(salon::SqlError, salon::openDataset(m, env.db(), {.columns = QStringLiteral("nothing"),
                                                                               .from = QStringLiteral("nowhere")}));
}

void TestDataGrid::sortKeepsCurrentRowAndKey()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env, 5);
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"),
                                     .from = QStringLiteral("服务项目"),
                                     .order = QStringLiteral("rowid")});
    g.sortBy(QStringLiteral("价格"), Qt::DescendingOrder);
    // The first row on screen is the last of the dataset.
    QCOMPARE(g.modelRow(0), 4);
    QSignalSpy activated(&g, &DataGrid::rowActivated);
    g.view()->setCurrentIndex(g.view()->model()->index(1, 1));
    QCOMPARE(g.currentRow(), 3);
    QCOMPARE(g.currentValue(QStringLiteral("服务项目")).toString(), QStringLiteral("项目0004"));
    const qint64 key = g.currentKey().toLongLong();
    QCOMPARE(key, env.scalar(QStringLiteral("select rowid from 服务项目 where 服务项目='项目0004'")).toLongLong());
    // A window deletes the row the operator sees, by its key.
    salon::run(env.db(), QStringLiteral("delete from 服务项目 where rowid=?"), {key});
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"),
                                     .from = QStringLiteral("服务项目"),
                                     .order = QStringLiteral("rowid")});
    QCOMPARE(g.rowCount(), 4);
    // The sort survives the requery, and the operator stays on the second line.
    QCOMPARE(g.currentValue(QStringLiteral("服务项目")).toString(), QStringLiteral("项目0003"));
    QTest::keyClick(g.view(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), g.currentRow());

    // Several keys: equal first keys fall back on the second.
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格 % 2 as p"),
                                     .from = QStringLiteral("服务项目")});
    g.sortBy(QStringLiteral("p"));
    g.sortBy(QStringLiteral("服务项目"), Qt::DescendingOrder, true);
    QStringList seen;
    for (int r = 0; r < g.rowCount(); ++r)
        seen << g.value(g.modelRow(r), QStringLiteral("服务项目")).toString();
    // 价格 % 2: 1.1->1, 2.1->0, 3.1->1, 5.1->1 (SQLite % works on integers).
    QCOMPARE(seen, (QStringList{QStringLiteral("项目0002"), QStringLiteral("项目0005"), QStringLiteral("项目0003"),
                                QStringLiteral("项目0001")}));
}

void TestDataGrid::headingClickSortsAndReverses()
{
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 服务项目 values ('剪发', 20), ('烫发', 180), ('洗头', 5), ('染发', null)"));
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")});
    g.resize(400, 300);
    g.show();
    QHeaderView *h = g.view()->horizontalHeader();
    const int sec = m->record().indexOf(QStringLiteral("价格"));
    const QPoint p(h->sectionViewportPosition(sec) + h->sectionSize(sec) / 2, h->height() / 2);
    auto prices = [&] {
        QStringList r;
        for (int i = 0; i < g.rowCount(); ++i)
            r << g.view()->model()->index(i, sec).data().toString();
        return r;
    };
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    // Numbers by value (5 before 20 before 180), empty cells first.
    QCOMPARE(prices(), (QStringList{QString(), QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("180")}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
    QCOMPARE(prices(), (QStringList{QStringLiteral("180"), QStringLiteral("20"), QStringLiteral("5"), QString()}));
    // Chinese text in pinyin order: jian, ran, tang, xi.
    const int name = m->record().indexOf(QStringLiteral("服务项目"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(name) + h->sectionSize(name) / 2, h->height() / 2));
    QStringList names;
    for (int i = 0; i < g.rowCount(); ++i)
        names << g.view()->model()->index(i, name).data().toString();
    QCOMPARE(names, (QStringList{QStringLiteral("剪发"), QStringLiteral("染发"), QStringLiteral("烫发"), QStringLiteral("洗头")}));
}

void TestDataGrid::sortMixedAndRepeatedValues()
{
    TestEnv env;
    QVERIFY(env.connect());
    // One column holding nulls, numbers and repeated texts; the second column tells equal rows apart.
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(),
                       {.columns = QStringLiteral("column1 as v, column2 as n"),
                        .from = QStringLiteral("(values ('烫发', 1), (20, 2), (null, 3), ('剪发', 4), ('abc', 5), (5, 6), "
                                               "('烫发', 7), ('ABC', 8), (null, 9), ('剪发', 10), (2.5, 11))")});
    auto order = [&] {
        QStringList r;
        for (int i = 0; i < g.rowCount(); ++i)
            r << g.value(g.modelRow(i), QStringLiteral("n")).toString();
        return r.join(QLatin1Char(','));
    };
    // Nulls first, numbers by value, then texts in collation order (Chinese before Latin); equal values keep their order.
    g.sortBy(QStringLiteral("v"));
    QCOMPARE(order(), QStringLiteral("3,9,11,6,2,4,10,1,7,5,8"));
    g.sortBy(QStringLiteral("v"), Qt::DescendingOrder);
    QCOMPARE(order(), QStringLiteral("8,5,1,7,4,10,2,6,11,3,9"));
    // A further key orders the equal ones.
    g.sortBy(QStringLiteral("n"), Qt::DescendingOrder, true);
    QCOMPARE(order(), QStringLiteral("8,5,7,1,10,4,2,6,11,9,3"));
}

void TestDataGrid::columnsTitlesAndExportTable()
{
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 服务项目 values ('剪发', 20.5), ('烫发', 0.30000000000000004)"));
    DataGrid g;
    g.setColumns({{QStringLiteral("价格"), QStringLiteral("单价"), 80}, {QStringLiteral("服务项目"), QString(), 160}});
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")});
    const salon::GridTable t = g.exportTable();
    QCOMPARE(t.headings, (QStringList{QStringLiteral("单价"), QStringLiteral("服务项目")}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0], (QVariantList{20.5, QStringLiteral("剪发")}));
    // Shown with 15 significant digits.
    QCOMPARE(g.view()->model()->index(1, m->record().indexOf(QStringLiteral("价格"))).data().toString(),
             QStringLiteral("0.3"));
    QVERIFY(g.view()->isColumnHidden(m->record().indexOf(QStringLiteral("rowid"))));
    QHeaderView *h = g.view()->horizontalHeader();
    const int name = m->record().indexOf(QStringLiteral("服务项目"));
    QCOMPARE(h->sectionSize(name), 160);
    // A width the operator set survives a sort and a requery.
    h->resizeSection(name, 170);
    g.sortBy(QStringLiteral("价格"));
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")});
    QCOMPARE(h->sectionSize(name), 170);
    QCOMPARE(h->visualIndex(m->record().indexOf(QStringLiteral("价格"))), 0);
}

void TestDataGrid::keepsPositionAfterRequery()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env, 3);
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    const salon::ListQuery sql{.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")};
    salon::openDataset(m, env.db(), sql);
    QCOMPARE(g.currentRow(), 0);
    QVERIFY(g.setCurrentRow(2));
    env.exec(QStringLiteral("delete from 服务项目 where 服务项目='项目0003'"));
    salon::openDataset(m, env.db(), sql);
    // The last line went away: the grid stands on the new last line.
    QCOMPARE(g.currentRow(), 1);
    env.exec(QStringLiteral("delete from 服务项目"));
    salon::openDataset(m, env.db(), sql);
    QCOMPARE(g.currentRow(), -1);
    QVERIFY(!g.currentKey().isValid());
    QVERIFY(g.exportTable().rows.isEmpty());
    // A double click on the empty list still reaches the window (an export double click).
    QSignalSpy dbl(&g, &DataGrid::doubleClicked);
    g.resize(300, 200);
    g.show();
    QTest::mouseDClick(g.view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(dbl.count(), 1);
    QCOMPARE(g.exportTable().headings, (QStringList{QStringLiteral("服务项目"), QStringLiteral("价格")}));
}

void TestDataGrid::longListMatchesItsRowsReadDirectly()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    const salon::ListQuery sql = linesByDate();
    const QList<QVariantList> direct = readDirectly(env.db(), sql);
    QCOMPARE(direct.size(), 10000);

    DataGrid g;
    g.setColumns({{QStringLiteral("顾客姓名"), QString(), 90}, {QStringLiteral("折后金额"), QString(), 70},
                  {QStringLiteral("日期"), QString(), 90}});
    g.resize(400, 300);
    g.show();
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    // Keys read in the background, so the list is windowed and still being read when it shows:
    // its first rows at once, never waiting for a count, the others as their keys come.
    const int atOnce = ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(m, env.db(), sql);
    ListDataset::setKeysReadAtOnce(atOnce);
    QVERIFY(m->isWindowed());
    QVERIFY(m->isReading());
    QVERIFY(g.rowCount() > 0 && g.rowCount() < 10000);
    QCOMPARE(shownRows(g), direct.mid(0, g.rowCount()));
    QTRY_VERIFY(!m->isReading());
    QCOMPARE(g.rowCount(), 10000);

    g.view()->scrollToBottom();
    QVERIFY(g.setCurrentRow(9999));
    QCOMPARE(g.currentKey(), direct.last()[0]);
    const int nameColumn = m->fieldIndex(QStringLiteral("顾客姓名"));
    QCOMPARE(g.view()->model()->index(9999, nameColumn).data().toString(), salon::gridText(direct.last()[1]));
    QCOMPARE(shownRows(g), direct);
    // Exported in the list's own order, streamed from one query.
    const salon::GridTable unsorted = g.exportTable();
    QCOMPARE(unsorted.rows.size(), 10000);
    for (int r = 0; r < 10000; ++r)
        QCOMPARE(unsorted.rows[r], direct[r].mid(1));

    // A text heading (pinyin order, empty and null values first), then a number heading.
    g.sortBy(QStringLiteral("顾客姓名"));
    const QList<QVariantList> byName = sortedBy(direct, 1, Qt::AscendingOrder);
    QCOMPARE(shownRows(g), byName);
    g.sortBy(QStringLiteral("折后金额"), Qt::DescendingOrder);
    const QList<QVariantList> byAmount = sortedBy(direct, 2, Qt::DescendingOrder);
    QCOMPARE(shownRows(g), byAmount);
    // A short list is held in memory and sorted the same way.
    const salon::ListQuery shortList = linesByDate(QStringLiteral(" where rowid <= 200"));
    salon::openDataset(m, env.db(), shortList);
    QVERIFY(!m->isWindowed());
    QCOMPARE(shownRows(g), sortedBy(readDirectly(env.db(), shortList), 2, Qt::DescendingOrder));
    salon::openDataset(m, env.db(), sql);
    QCOMPARE(shownRows(g), byAmount);

    // Ctrl+F in the order shown: texts ignoring case, numbers as they are shown, wrapping round.
    for (const QString &needle : {QStringLiteral("王芳1"), QStringLiteral("ab"), QStringLiteral("12.5"), QStringLiteral("2024-03-0")}) {
        g.setCurrentRow(g.modelRow(100));
        int at = 100;
        for (int hit = 0; hit < 3; ++hit) {
            const int expected = expectedFind(byAmount, at + 1, needle);
            QVERIFY2(expected >= 0, qPrintable(needle));
            QVERIFY(g.findNext(needle));
            QCOMPARE(g.view()->currentIndex().row(), expected);
            at = expected;
        }
    }
    QVERIFY(!g.findNext(QStringLiteral("没有这个")));

    // Exported as shown: the visible columns, rows in the sorted order, numbers as numbers.
    const salon::GridTable t = g.exportTable();
    QCOMPARE(t.headings, (QStringList{QStringLiteral("顾客姓名"), QStringLiteral("折后金额"), QStringLiteral("日期")}));
    QCOMPARE(t.rows.size(), 10000);
    for (int r = 0; r < 10000; ++r)
        QCOMPARE(t.rows[r], byAmount[r].mid(1));
}

void TestDataGrid::deletingTheCurrentRowOfASortedLongList()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    const salon::ListQuery sql = linesByDate();
    DataGrid g;
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    salon::openDataset(m, env.db(), sql);
    QVERIFY(m->isWindowed());
    g.sortBy(QStringLiteral("顾客姓名"), Qt::DescendingOrder);
    const QList<QVariantList> before = shownRows(g);
    QVERIFY(g.setCurrentRow(g.modelRow(5000)));
    const QVariant key = g.currentKey();
    QCOMPARE(key, before[5000][0]);
    QCOMPARE(g.currentValue(QStringLiteral("顾客姓名")), before[5000][1]);

    // A window deletes the row the operator sees, by its key, and lists again.
    salon::run(env.db(), QStringLiteral("delete from 营业记录 where rowid=?"), {key});
    salon::openDataset(m, env.db(), sql);
    QCOMPARE(env.count(QStringLiteral("营业记录")), 9999);
    QList<QVariantList> expected = before;
    expected.removeAt(5000);
    QCOMPARE(shownRows(g), expected);
    // The operator stands on the line that followed it.
    QCOMPARE(g.view()->currentIndex().row(), 5000);
    QCOMPARE(g.currentKey(), expected[5000][0]);

    // A row edited elsewhere keeps the operator on it wherever it moves.
    QVERIFY(g.setCurrentRow(g.modelRow(20)));
    const QVariant edited = g.currentKey();
    salon::run(env.db(), QStringLiteral("update 营业记录 set 顾客姓名='啊' where rowid=?"), {edited});
    salon::openDataset(m, env.db(), sql);
    QCOMPARE(g.currentKey(), edited);
    QCOMPARE(g.currentValue(QStringLiteral("顾客姓名")).toString(), QStringLiteral("啊"));
    QCOMPARE(g.modelRow(g.view()->currentIndex().row()), g.currentRow());
}

void TestDataGrid::footerIsTheSqlSum()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    DataGrid g;
    g.setFooterText(QStringLiteral("营业单号"), QStringLiteral("合计笔数"));
    g.setFooterCount(QStringLiteral("顾客姓名"));
    g.setFooterSum(QStringLiteral("折后金额"));
    g.setFooterSum(QStringLiteral("没有的列"));
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    const QString where = QStringLiteral(" from 营业记录 where 日期 between ? and ?");
    const QVariantList period{QStringLiteral("2024-03-10"), QStringLiteral("2024-04-10")};
    salon::openDataset(m, env.db(),
                       {.columns = QStringLiteral("rowid, 营业单号, 顾客姓名, 折后金额"),
                        .from = QStringLiteral("营业记录 where 日期 between ? and ?"),
                        .args = period,
                        .order = QStringLiteral("日期, rowid")});
    QVERIFY(m->isWindowed());
    QCOMPARE(g.footerText(QStringLiteral("营业单号")), QStringLiteral("合计笔数"));
    QCOMPARE(g.footerText(QStringLiteral("顾客姓名")), env.scalar(QStringLiteral("select count(*)") + where, period).toString());
    // The sum of the amounts in whole cents, as SQL adds them exactly.
    const QString cents = QStringLiteral("select sum(cast(round(折后金额 * 100) as integer))") + where;
    QCOMPARE(g.footerText(QStringLiteral("折后金额")), salon::formatNumber(env.scalar(cents, period).toLongLong() / 100.0));
    QCOMPARE(g.footerText(QStringLiteral("没有的列")), QStringLiteral("0"));

    // Exact where a plain sum of a long list shows its binary residue: 10,000 times 0.1 is 1000.
    env.exec(QStringLiteral("update 营业记录 set 折后金额 = 0.1"));
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 营业单号, 顾客姓名, 折后金额"),
                                     .from = QStringLiteral("营业记录"),
                                     .order = QStringLiteral("rowid")});
    QCOMPARE(g.footerText(QStringLiteral("折后金额")), QStringLiteral("1000"));
    QVERIFY(salon::formatNumber(env.scalar(QStringLiteral("select sum(折后金额) from 营业记录")).toDouble()) !=
            QStringLiteral("1000"));
    // No rows: the count and the sum are 0.
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 营业单号, 顾客姓名, 折后金额"),
                                     .from = QStringLiteral("营业记录 where 0"),
                                     .order = QStringLiteral("rowid")});
    QCOMPARE(g.footerText(QStringLiteral("顾客姓名")), QStringLiteral("0"));
    QCOMPARE(g.footerText(QStringLiteral("折后金额")), QStringLiteral("0"));
}

// The sums per value read a group at a time list what "group by" lists: NULL and empty
// groups, a group whose amounts are all NULL, groups without rows in the period left out.
void TestDataGrid::groupedSumsListWhatGroupingLists()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env, 3000);
    env.exec(QStringLiteral("insert into 营业记录(id, 顾客姓名, 折后金额, 日期) values (90001, '全空', null, '2024-03-20'), "
                            "(90002, '只在别的日子', 5, '2020-01-01'), (90003, '', 1.5, '2024-03-21'), (90004, 7, 2.25, '2024-03-22')"));
    // A row as "value=sum", NULL shown as <null>.
    auto shown = [](const QVariant &group, const QVariant &sum) {
        return (group.isNull() ? QStringLiteral("<null>") : group.toString()) + QLatin1Char('=')
               + (sum.isNull() ? QStringLiteral("<null>") : salon::formatNumber(sum.toDouble()));
    };
    auto rows = [&](const QString &sql, const QVariantList &args) {
        QStringList out;
        QSqlQuery q = salon::run(env.db(), sql, args);
        while (q.next())
            out << shown(q.value(0), q.value(1));
        return out;
    };
    const QVariantList period{QStringLiteral("2024-03-10"), QStringLiteral("2024-04-10")};
    const struct {
        QString condition;
        QVariantList args;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("日期 between ? and ?"), period},
        {QStringLiteral("日期 between ? and ? and 顾客姓名=?"), period + QVariantList{QStringLiteral("abc")}},
        {QStringLiteral("日期 between ? and ?"), {QStringLiteral("2030-01-01"), QStringLiteral("2030-12-31")}},
    };
    for (const auto &c : cases) {
        const salon::ListQuery q = salon::groupedSums(QStringLiteral("营业记录"), QStringLiteral("顾客姓名"),
                                                      QStringLiteral("折后金额"), QStringLiteral("总金额"), c.condition, c.args);
        const QString grouped = QStringLiteral("select 顾客姓名, %1 from 营业记录%2 group by 顾客姓名 order by 顾客姓名")
                                    .arg(salon::exactSumSql(QStringLiteral("折后金额")),
                                         c.condition.isEmpty() ? QString() : QStringLiteral(" where ") + c.condition);
        const QStringList expected = rows(grouped, c.args);
        QCOMPARE(rows(q.statement(), q.args), expected);
        // Its slices, one after the other, and the list as the grid reads it (side by side).
        const std::vector<salon::ListQuery> slices = q.slices(env.db());
        QCOMPARE(slices.empty(), QThread::idealThreadCount() < 2);
        QStringList sliced;
        for (const salon::ListQuery &part : slices)
            sliced += rows(part.statement(), part.args);
        if (!slices.empty())
            QCOMPARE(sliced, expected);
        auto *m = DM1->dataset(Dataset::SalespersonBusinessSums);
        salon::openDataset(m, env.db(), q);
        QStringList listed;
        for (int r = 0; r < m->rowCount(); ++r)
            listed << shown(m->value(r, 0), m->value(r, 1));
        QCOMPARE(listed, expected);
    }
    // The fixture holds what the cases are about.
    const salon::ListQuery all = salon::groupedSums(QStringLiteral("营业记录"), QStringLiteral("顾客姓名"),
                                                    QStringLiteral("折后金额"), QStringLiteral("总金额"));
    const QStringList whole = rows(all.statement(), {});
    QVERIFY(whole.first().startsWith(QStringLiteral("<null>=")));
    QVERIFY(whole.contains(QStringLiteral("全空=<null>")));
    QVERIFY(whole.contains(QStringLiteral("只在别的日子=5")));
    QVERIFY(whole.contains(QStringLiteral("7=2.25")));
    // Opened again (as after a restore), the list takes in a group that came meanwhile.
    auto *list = DM1->dataset(Dataset::SalespersonBusinessSums);
    env.exec(QStringLiteral("insert into 营业记录(id, 顾客姓名, 折后金额, 日期) values (90005, '新来的', 3, '2024-03-23')"));
    salon::openDataset(list, env.db(), all);
    QStringList reopened;
    for (int r = 0; r < list->rowCount(); ++r)
        reopened << shown(list->value(r, 0), list->value(r, 1));
    QVERIFY(reopened.contains(QStringLiteral("新来的=3")));
    // A slice that fails fails the list, which is left empty.
    if (!all.slices(env.db()).empty()) {
        salon::ListQuery broken = all;
        broken.slices = [&all](const QSqlDatabase &db) {
            std::vector<salon::ListQuery> slices = all.slices(db);
            slices.back().columns = QStringLiteral("没有的列, 总金额");
            return slices;
        };
        auto *m = DM1->dataset(Dataset::SalespersonBusinessSums);
        QVERIFY_THROWS_EXCEPTION(salon::SqlError, salon::openDataset(m, env.db(), broken));
        QCOMPARE(m->rowCount(), 0);
    }
    QVERIFY(std::any_of(whole.begin(), whole.end(), [](const QString &r) { return r.startsWith(QLatin1Char('=')); }));
}

void TestDataGrid::columnWidthsStayWithTheirFields()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env, 3);
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    const salon::ListQuery items{.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")};
    salon::openDataset(m, env.db(), items);
    QHeaderView *h = g.view()->horizontalHeader();
    const int name = m->fieldIndex(QStringLiteral("服务项目"));
    const int standard = h->sectionSize(m->fieldIndex(QStringLiteral("价格")));
    h->resizeSection(name, 333);
    // Another statement on the same grid: its first column is not given the old first one's width.
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 业务员 as 姓名, 1 as 次数"),
                                     .from = QStringLiteral("业务员")});
    QCOMPARE(h->sectionSize(m->fieldIndex(QStringLiteral("姓名"))), standard);
    salon::openDataset(m, env.db(), items);
    QCOMPARE(h->sectionSize(m->fieldIndex(QStringLiteral("服务项目"))), 333);
}

void TestDataGrid::fittedColumnsShareTheWidthDownToTheirContents()
{
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 营业记录(id, 营业单号, 会员卡号, 服务项目, 日期) values (1, 20261215001, ?, '剪发', '2026-12-15')"),
             {QStringLiteral("6228480012345678901")});
    DataGrid g;
    g.setColumns({{QStringLiteral("营业单号"), QString(), 70},
                  {QStringLiteral("会员卡号"), QString(), 90},
                  {QStringLiteral("服务项目"), QString(), 200},
                  {QStringLiteral("日期"), QString(), 85}});
    g.setFitColumns(true);
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, *"), .from = QStringLiteral("营业记录"), .order = QStringLiteral("rowid")});
    QTableView *v = g.view();
    QHeaderView *h = v->horizontalHeader();
    const QStringList fields{QStringLiteral("营业单号"), QStringLiteral("会员卡号"), QStringLiteral("服务项目"),
                             QStringLiteral("日期")};
    auto widthOf = [&](const QString &f) { return h->sectionSize(m->fieldIndex(f)); };
    auto total = [&] {
        int sum = 0;
        for (const QString &f : fields)
            sum += widthOf(f);
        return sum;
    };
    g.resize(1200, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // Wide: the columns end at the view's edge, the wide text column keeping the larger share.
    QTRY_COMPARE(total(), v->viewport()->width());
    QVERIFY(widthOf(QStringLiteral("服务项目")) > widthOf(QStringLiteral("日期")));
    // Narrow: every value stays whole and the list scrolls instead.
    g.resize(200, 300);
    QTRY_VERIFY(v->horizontalScrollBar()->maximum() > 0);
    for (const QString &f : fields) {
        QVERIFY2(widthOf(f) >= static_cast<QAbstractItemView *>(v)->sizeHintForColumn(m->fieldIndex(f)), qPrintable(f));
        QCOMPARE(widthOf(f), g.leastWidth(f));
    }
    // Back to a width between: nothing below its contents, the view filled.
    g.resize(total() / 2 + 300, 300);
    QTRY_COMPARE(total(), v->viewport()->width());
    for (const QString &f : fields)
        QVERIFY2(widthOf(f) >= g.leastWidth(f), qPrintable(f));
}

void TestDataGrid::aFailingFooterShowsItsErrorAndNothingElse()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env, 3);
    DataGrid g;
    g.setFooterCount(QStringLiteral("服务项目"));
    g.setFooterValue(QStringLiteral("价格"), [&env]() -> QString {
        return salon::scalarText(env.db(), QStringLiteral("select sum(价格) from 没有这张表"));
    });
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    g.resize(300, 200);
    g.show();
    salon::openDataset(m, env.db(), {.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")});
    QTRY_COMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown[0].text.contains(QStringLiteral("没有这张表")));
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("错误"));
    QCOMPARE(g.footerText(QStringLiteral("价格")), QString());
    QCOMPARE(g.footerText(QStringLiteral("服务项目")), QStringLiteral("3"));
    QCOMPARE(g.rowCount(), 3);
    // Any other exception is caught the same way.
    g.clearFooter();
    g.setFooterValue(QStringLiteral("价格"), []() -> QString { throw std::runtime_error("坏了"); });
    QCOMPARE(g.footerText(QStringLiteral("价格")), QString());
    QTRY_COMPARE(env.dlg.shown.size(), 2);
    QCOMPARE(env.dlg.shown[1].text, QStringLiteral("坏了"));
}

void TestDataGrid::longListWorkedOffTheWindowsThread()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    // Phone numbers of any length, some with leading zeros, some empty or missing.
    env.exec(QStringLiteral("update 营业记录 set 联系电话 = case when rowid % 13 = 0 then null when rowid % 17 = 0 then '' "
                            "else printf('%0*d', rowid % 6 + 1, (rowid * 7919) % 100003) end"));
    const salon::ListQuery list{.columns = QStringLiteral("rowid, 顾客姓名, 折后金额, 日期, 联系电话"),
                                .from = QStringLiteral("营业记录"),
                                .order = QStringLiteral("日期, rowid")};
    const QList<QVariantList> direct = readDirectly(env.db(), list);
    const int inPlace = ListDataset::setRowsWorkedInPlace(0);
    const int atOnce = ListDataset::setKeysReadAtOnce(0);

    DataGrid g;
    g.setFooterCount(QStringLiteral("顾客姓名"));
    g.setFooterSum(QStringLiteral("折后金额"));
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    g.resize(400, 300);
    g.show();
    salon::openDataset(m, env.db(), list);
    QVERIFY(m->isReading());
    QVERIFY(m->isLong());
    // The footer's count is the list's, read with its sums off the window's thread.
    QSignalSpy footer(&g, &DataGrid::footerUpdated);
    QTRY_VERIFY(!g.isFooterPending());
    QVERIFY(footer.count() > 0);
    QCOMPARE(g.footerText(QStringLiteral("顾客姓名")), QStringLiteral("10000"));
    const QString cents = env.scalar(QStringLiteral("select sum(cast(round(折后金额 * 100) as integer)) from 营业记录")).toString();
    QCOMPARE(g.footerText(QStringLiteral("折后金额")), salon::formatNumber(cents.toLongLong() / 100.0));

    auto shown = [&](int column) {
        QList<QVariantList> rows;
        for (int r = 0; r < g.rowCount(); ++r)
            rows << QVariantList{g.value(g.modelRow(r), QStringLiteral("rowid")),
                                 g.value(g.modelRow(r), m->record().fieldName(column))};
        return rows;
    };
    auto expected = [&](int column, Qt::SortOrder order) {
        QList<QVariantList> rows;
        for (const QVariantList &r : sortedBy(direct, column, order))
            rows << QVariantList{r[0], r[column]};
        return rows;
    };
    // Sorted off the window's thread while the keys are still being read: the whole list.
    g.sortBy(QStringLiteral("顾客姓名"));
    QVERIFY(!m->isReading());
    QCOMPARE(g.rowCount(), 10000);
    QCOMPARE(shown(1), expected(1, Qt::AscendingOrder));
    g.sortBy(QStringLiteral("折后金额"), Qt::DescendingOrder);
    QCOMPARE(shown(2), expected(2, Qt::DescendingOrder));
    // Digits alone sort as the collation has them, without a key per value.
    g.sortBy(QStringLiteral("联系电话"));
    QCOMPARE(shown(4), expected(4, Qt::AscendingOrder));
    // Found off the window's thread too.
    g.setCurrentRow(g.modelRow(0));
    QVERIFY(g.findNext(QStringLiteral("王芳1")));
    QVERIFY(g.currentValue(QStringLiteral("顾客姓名")).toString().contains(QStringLiteral("王芳1")));
    QVERIFY(!g.findNext(QStringLiteral("没有这个")));
    ListDataset::setRowsWorkedInPlace(inPlace);
    ListDataset::setKeysReadAtOnce(atOnce);
}

void TestDataGrid::keptRowIsTakenUpWhenItsKeyIsRead()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    const salon::ListQuery list = linesByDate();
    DataGrid g;
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    salon::openDataset(m, env.db(), list);
    QVERIFY(g.setCurrentRow(9000));
    const QVariant key = g.currentKey();
    // Lines before it go: the list is opened again with its keys read in the background, so the
    // row stood on is not among the first; the grid stands on the same place meanwhile and then
    // on the row itself once its key has been read.
    env.exec(QStringLiteral("delete from 营业记录 where rowid in (select rowid from 营业记录 order by 日期, rowid limit 100)"));
    const int atOnce = ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(m, env.db(), list);
    ListDataset::setKeysReadAtOnce(atOnce);
    QVERIFY(m->isReading());
    QTRY_VERIFY(!m->isReading());
    QCOMPARE(g.currentKey(), key);
    QCOMPARE(g.view()->currentIndex().row(), 8900);

    // Unless the operator has moved meanwhile.
    QVERIFY(g.setCurrentRow(9500));
    ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(m, env.db(), list);
    ListDataset::setKeysReadAtOnce(atOnce);
    g.setCurrentRow(3);
    QTRY_VERIFY(!m->isReading());
    QCOMPARE(g.view()->currentIndex().row(), 3);
}

void TestDataGrid::longListLetsGoWhenItsLastGridGoes()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    auto *m = DM1->dataset(Dataset::BusinessLines);
    const QList<QVariantList> direct = readDirectly(env.db(), linesByDate());
    {
        DataGrid first, second;
        first.setModel(m);
        second.setModel(m);
        salon::openDataset(m, env.db(), linesByDate());
        QCOMPARE(m->rowCount(), 10000);
    }
    // No grid shows it: rows and keys gone, the query kept for the next one.
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(m->query().statement(), linesByDate().statement());
    env.exec(QStringLiteral("delete from 营业记录 where rowid = ?"), {direct[0][0]});
    DataGrid again;
    again.setModel(m);
    QCOMPARE(again.rowCount(), 9999);
    QCOMPARE(shownRows(again), direct.mid(1));

    // A short list stays as it is.
    salon::openDataset(m, env.db(), linesByDate(QStringLiteral(" where rowid <= 20")));
    again.setModel(nullptr);
    QCOMPARE(m->rowCount(), 20);
}

// g on screen, showing the data module's business lines by name, amount and date.
static ListDataset *showLines(DataGrid &g)
{
    g.setColumns({{QStringLiteral("顾客姓名"), QString(), 90}, {QStringLiteral("折后金额"), QString(), 70},
                  {QStringLiteral("日期"), QString(), 90}});
    g.resize(400, 300);
    auto *m = DM1->dataset(Dataset::BusinessLines);
    g.setModel(m);
    g.show();
    return m;
}

void TestDataGrid::newQueryOpensAtItsTop_data()
{
    QTest::addColumn<bool>("background"); // the month's keys read in the background
    QTest::addColumn<QString>("sorted");  // the heading the operator sorted by, descending
    QTest::addColumn<int>("chosen");      // the day's row the operator stood on; -1: none chosen
    QTest::newRow("first row of the day") << false << QString() << -1;
    QTest::newRow("row chosen in the day") << false << QString() << 150;
    QTest::newRow("keys in the background") << true << QString() << -1;
    QTest::newRow("sorted") << false << QStringLiteral("顾客姓名") << -1;
    QTest::newRow("sorted, keys in the background") << true << QStringLiteral("顾客姓名") << 150;
}

// A list switched from one day to the month holding it opens at the month's first row, not on
// the day's row deep inside it, also before and after its keys have been read.
void TestDataGrid::newQueryOpensAtItsTop()
{
    QFETCH(bool, background);
    QFETCH(QString, sorted);
    QFETCH(int, chosen);
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    DataGrid g;
    auto *m = showLines(g);
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    salon::openDataset(m, env.db(), linesOf(QStringLiteral("2024-03-20"), QStringLiteral("2024-03-20")));
    if (!sorted.isEmpty())
        g.sortBy(sorted, Qt::DescendingOrder);
    QVERIFY(g.rowCount() > 150);
    if (chosen >= 0)
        QVERIFY(g.setCurrentRow(g.modelRow(chosen)));
    const QVariant dayRow = g.currentKey();
    QVERIFY(dayRow.isValid());

    const salon::ListQuery month = linesOf(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    QList<QVariantList> expected = readDirectly(env.db(), month);
    if (!sorted.isEmpty())
        expected = sortedBy(expected, 1, Qt::DescendingOrder);
    // The day's row stands deep in the month.
    const auto deep =
        std::find_if(expected.cbegin(), expected.cend(), [&](const QVariantList &r) { return r[0] == dayRow; });
    QVERIFY(deep - expected.cbegin() > 100);

    const int atOnce = ListDataset::setKeysReadAtOnce(background ? 0 : INT_MAX);
    salon::openDataset(m, env.db(), month);
    ListDataset::setKeysReadAtOnce(atOnce);
    QCOMPARE(m->isReading(), background);
    QTableView *v = g.view();
    // The first row is current as soon as the rows show.
    QCOMPARE(v->currentIndex().row(), 0);
    QVERIFY(v->selectionModel()->isRowSelected(0, QModelIndex()));
    QCOMPARE(v->verticalScrollBar()->value(), 0);
    auto atTop = [&] {
        return v->currentIndex().row() == 0 && v->verticalScrollBar()->value() == 0 && standsOn(g, expected[0][0]);
    };
    QTRY_VERIFY(atTop());
    QTRY_VERIFY(!m->isReading());
    QVERIFY(atTop());
    QCOMPARE(g.rowCount(), expected.size());
}

// The row the operator chose in a list stays current, highlighted and on screen over a heading
// sort and over every reading of the same list; the next period opens at its top again.
void TestDataGrid::sameQueryKeepsTheOperatorsRow()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillLines(env);
    DataGrid g;
    auto *m = showLines(g);
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QTableView *v = g.view();
    auto month = [] { return linesOf(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31")); };
    salon::openDataset(m, env.db(), linesOf(QStringLiteral("2024-03-20"), QStringLiteral("2024-03-20")));
    salon::openDataset(m, env.db(), month());
    QVERIFY(standsOn(g, readDirectly(env.db(), month()).first()[0]));
    QCOMPARE(v->verticalScrollBar()->value(), 0);

    // The operator scrolls down and clicks a line.
    const QModelIndex line = v->model()->index(3000, m->fieldIndex(QStringLiteral("顾客姓名")));
    v->scrollTo(line);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(line).center());
    const QVariant key = g.currentKey();
    QCOMPARE(key, readDirectly(env.db(), month())[3000][0]);
    QVERIFY(standsOn(g, key));

    // A heading click.
    QHeaderView *h = v->horizontalHeader();
    const int amount = m->fieldIndex(QStringLiteral("折后金额"));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(amount) + h->sectionSize(amount) / 2, h->height() / 2));
    QVERIFY(h->isSortIndicatorShown());
    QVERIFY(standsOn(g, key));

    // A refresh after a bill was saved before it.
    env.exec(QStringLiteral("insert into 营业记录(id, 营业单号, 顾客姓名, 折后金额, 日期) "
                            "values (20001, 1, '新', 1, '2024-03-01')"));
    g.refresh();
    QCOMPARE(g.rowCount(), readDirectly(env.db(), month()).size());
    QVERIFY(standsOn(g, key));

    // The window lists the same period again, its query built anew and its keys read in the background.
    const int atOnce = ListDataset::setKeysReadAtOnce(0);
    salon::openDataset(m, env.db(), month());
    ListDataset::setKeysReadAtOnce(atOnce);
    QTRY_VERIFY(!m->isReading());
    QTRY_VERIFY(standsOn(g, key));

    // All dates: another list, at its top in the order shown.
    salon::openDataset(m, env.db(), linesByDate());
    QTRY_VERIFY(standsOn(g, g.value(g.modelRow(0), QStringLiteral("rowid"))));
    QCOMPARE(v->currentIndex().row(), 0);
    QCOMPARE(v->verticalScrollBar()->value(), 0);
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
