// The list windows' data grid: full fetch, heading sort, current row through the sort, footer.
#include "app/dm1frm.h"
#include "common/datagrid.h"
#include "common/sql.h"
#include "testenv.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using salon::DataGrid;

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void fetchesAllRowsAndFooterFollows();
    void sortKeepsCurrentRowAndKey();
    void headingClickSortsAndReverses();
    void sortMixedAndRepeatedValues();
    void columnsTitlesAndExportTable();
    void keepsPositionAfterRequery();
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
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格, 价格 as x, 0 as y from 服务项目"));
    QCOMPARE(g.rowCount(), 600);
    QCOMPARE(m->rowCount(), 600);
    QCOMPARE(g.footerText(QStringLiteral("服务项目")), QStringLiteral("合计数量"));
    QCOMPARE(g.footerText(QStringLiteral("价格")), QStringLiteral("600"));
    QCOMPARE(g.footerText(QStringLiteral("x")), QStringLiteral("180360")); // 600*601/2 + 60
    QCOMPARE(g.footerText(QStringLiteral("y")), QStringLiteral("600"));
    QVERIFY(sqlCalls > 0);

    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格, 价格 as x, 0 as y from 服务项目 where 价格 < ?"),
                       {3});
    QCOMPARE(g.rowCount(), 2);
    QCOMPARE(g.footerText(QStringLiteral("价格")), QStringLiteral("2"));
    QCOMPARE(g.footerText(QStringLiteral("x")), QStringLiteral("3.2"));

    QVERIFY_THROWS_EXCEPTION(salon::SqlError, salon::openDataset(m, env.db(), QStringLiteral("select nothing from nowhere")));
}

void TestDataGrid::sortKeepsCurrentRowAndKey()
{
    TestEnv env;
    QVERIFY(env.connect());
    fillItems(env, 5);
    DataGrid g;
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 from 服务项目 order by rowid"));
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
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 from 服务项目 order by rowid"));
    QCOMPARE(g.rowCount(), 4);
    // The sort survives the requery, and the operator stays on the second line.
    QCOMPARE(g.currentValue(QStringLiteral("服务项目")).toString(), QStringLiteral("项目0003"));
    QTest::keyClick(g.view(), Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toInt(), g.currentRow());

    // Several keys: equal first keys fall back on the second.
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 % 2 as p from 服务项目"));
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
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 from 服务项目"));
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
                       QStringLiteral("select column1 as v, column2 as n from (values ('烫发', 1), (20, 2), (null, 3), "
                                      "('剪发', 4), ('abc', 5), (5, 6), ('烫发', 7), ('ABC', 8), (null, 9), "
                                      "('剪发', 10), (2.5, 11))"));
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
    g.setColumns({{QStringLiteral("价格"), QStringLiteral("单价"), 80}, {QStringLiteral("服务项目"), QString(), 120}});
    auto *m = DM1->dataset(Dataset::PriceList);
    g.setModel(m);
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 from 服务项目"));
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
    QCOMPARE(h->sectionSize(name), 120);
    // A width the operator set survives a sort and a requery.
    h->resizeSection(name, 170);
    g.sortBy(QStringLiteral("价格"));
    salon::openDataset(m, env.db(), QStringLiteral("select rowid, 服务项目, 价格 from 服务项目"));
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
    const QString sql = QStringLiteral("select rowid, 服务项目, 价格 from 服务项目");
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

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
