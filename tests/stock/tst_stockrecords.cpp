// The raw-material stock list, the purchase and consumption histories and the goods stock-in query:
// periods, totals, exports and the deletions that correct the stock, driven through the menu.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/sql.h"
#include "stock/kucunfrm.h"
#include "stock/peijianrukuchaxunfrm.h"
#include "stock/stockin.h"
#include "stock/rawmaterials.h"
#include "stock/yuanliaojinhuojilufrm.h"
#include "stock/yuanliaozhichujilufrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

// Writes a purchase record straight into the table with unit 瓶, operator 0001 and an empty note.
// The total is price × quantity, so the defaults give 10 × quantity.
void addPurchase(TestEnv &env, const QString &name, double quantity, const QString &date, double price = 10)
{
    env.exec(QStringLiteral("insert into 原料进货记录 values (?,?,'瓶',?,?,?,'0001','')"),
             {price * quantity, name, price, quantity, date});
}

// Every consumption record added this way carries the number 0000000001.
void addConsumption(TestEnv &env, const QString &name, double quantity, const QString &date, double price = 10)
{
    env.exec(QStringLiteral("insert into 原料支出记录 values ('0000000001',?,?,'瓶',?,?,?,'0001','')"),
             {price * quantity, name, price, quantity, date});
}

// The cost price 10 and the sale price 15 are fixed, so the totals are 10 × quantity and 15 ×
// quantity.
void addStockIn(TestEnv &env, const QString &name, const QString &unit, double quantity, const QString &date)
{
    env.exec(QStringLiteral("insert into 商品入库记录 values (?,?,?,?,10,15,?,?,'0001','')"),
             {10 * quantity, 15 * quantity, name, unit, quantity, date});
}

enum class Kind { GoodsStockIn, RawPurchase, RawConsumption };

// Returns the main-window menu action that opens the window of that kind. The final nullptr is
// reached only for a value outside the three enumerators.
QAction *menuItem(Kind k)
{
    switch (k) {
    case Kind::GoodsStockIn: return MAIN->goodsStockInQueryItem;
    case Kind::RawPurchase: return MAIN->rawPurchaseHistoryItem;
    case Kind::RawConsumption: return MAIN->rawConsumptionHistoryItem;
    }
    return nullptr;
}

// Runs fn on the open history window of that kind.
void runHistory(Kind k, std::function<void(StockRecordList *)> fn)
{
    switch (k) {
    case Kind::GoodsStockIn:
        runModalWindow<Tpeijianrukuchaxun>(menuItem(k), [fn](Tpeijianrukuchaxun *w) { fn(w); });
        break;
    case Kind::RawPurchase:
        runModalWindow<Tyuanliaojinhuojilu>(menuItem(k), [fn](Tyuanliaojinhuojilu *w) { fn(w); });
        break;
    case Kind::RawConsumption:
        runModalWindow<Tyuanliaozhichujilu>(menuItem(k), [fn](Tyuanliaozhichujilu *w) { fn(w); });
        break;
    }
}

// The visible columns of the grid fill its width exactly, at a narrower and a wider window.
void checkColumnsFillTheWidth(QWidget *window, DataGrid *grid)
{
    // The helper sums the sizes of the sections that are not hidden. It compares that sum with the
    // viewport width at two window widths, 20 and 400 pixels past the minimum size hint.
    const QHeaderView *h = grid->view()->horizontalHeader();
    const auto columnsWidth = [h] {
        int width = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                width += h->sectionSize(c);
        return width;
    };
    for (const int width : {window->minimumSizeHint().width() + 20, window->minimumSizeHint().width() + 400}) {
        window->resize(width, window->height());
        // QTRY_COMPARE retries the comparison until it holds, because the new column sizes arrive
        // through the resize events that follow resize().
        QTRY_COMPARE(columnsWidth(), grid->view()->viewport()->width());
    }
}

const QString kAdminOnly = QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！");

} // namespace

// Registering Kind as a metatype lets it be used as a QTest data column.
Q_DECLARE_METATYPE(Kind)

class TestStockRecords : public QObject {
    Q_OBJECT
private slots:
    void deletingOneOfTwinsCorrectsTheStockOnce_data();
    void deletingOneOfTwinsCorrectsTheStockOnce();
    void deletionEdges();
    void deletionOnAnEmptyStockCountsFromZero_data();
    void deletionOnAnEmptyStockCountsFromZero();
    void periods();
    void historyWindowsLookAlike();
    void exports();
    void stockList();
    void listsFitTheirColumnsToTheWidth();
    void whoMayDelete();
};

// Three records are made: 5 on 05-02, 3 on 05-01, and 5 on 05-02, and one of the two 5s is
// deleted. For goods, both barcodes with that name and unit lose 5 (A001 20→15, A002 3→−2), while
// the 盒 barcode keeps 7. A raw purchase deletion gives 20−5 = 15 and a consumption deletion gives
// 20+5 = 25. The 总进价 footer is 10×3 + 10×5 = 80 in every case. The 数量 footer shows 3+5 = 8, except
// in the consumption list, where it shows 合计.
void TestStockRecords::deletingOneOfTwinsCorrectsTheStockOnce_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stockSql");
    QTest::addColumn<QStringList>("stockAfter");
    QTest::addColumn<QString>("quantityFooter"); // the footer under 数量 after the deletion

    QTest::newRow("goods stock-in") << Kind::GoodsStockIn << QStringLiteral("确实删除入库历史记录？该操作不可恢复！")
                                    << QStringLiteral("商品入库记录")
                                    << QStringLiteral("select 条形码, 数量 from 商品管理 order by rowid")
                                    // Both barcodes of that name and unit give the quantity back; the box stays.
                                    << QStringList{QStringLiteral("A001|15"), QStringLiteral("A002|-2"),
                                                   QStringLiteral("B001|7")}
                                    << QStringLiteral("8");
    QTest::newRow("raw purchase") << Kind::RawPurchase << QStringLiteral("确实删除原料进货历史记录？该操作不可恢复！")
                                  << QStringLiteral("原料进货记录")
                                  << QStringLiteral("select 原料名称, 单位, 数量 from 原料管理 order by rowid")
                                  << QStringList{QStringLiteral("护发素|瓶|15"), QStringLiteral("护发素|盒|7")}
                                  << QStringLiteral("8");
    QTest::newRow("raw consumption") << Kind::RawConsumption
                                     << QStringLiteral("确实删除原料支出历史记录？该操作不可恢复！")
                                     << QStringLiteral("原料支出记录")
                                     << QStringLiteral("select 原料名称, 单位, 数量 from 原料管理 order by rowid")
                                     << QStringList{QStringLiteral("护发素|瓶|25"), QStringLiteral("护发素|盒|7")}
                                     << QStringLiteral("合计");
}

void TestStockRecords::deletingOneOfTwinsCorrectsTheStockOnce()
{
    QFETCH(Kind, kind);
    QFETCH(QString, question);
    QFETCH(QString, table);
    QFETCH(QString, stockSql);
    QFETCH(QStringList, stockAfter);
    QFETCH(QString, quantityFooter);

    TestEnv env;
    env.exec(QStringLiteral("insert into 商品管理 values ('A001','护发素','瓶',10,15,20),('A002','护发素','瓶',10,15,3),"
                            "('B001','护发素','盒',10,15,7)"));
    env.exec(QStringLiteral("insert into 原料管理 values ('护发素','瓶',10,20),('护发素','盒',10,7)"));
    const QString name = QStringLiteral("护发素");
    for (const QString &date : {QStringLiteral("2024-05-02"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-02")}) {
        // Only the 05-01 date ends in '1', so the records get quantities 5, 3 and 5 in insertion
        // order.
        const double q = date.endsWith(QLatin1Char('1')) ? 3 : 5;
        if (kind == Kind::GoodsStockIn)
            addStockIn(env, name, QStringLiteral("瓶"), q, date);
        else if (kind == Kind::RawPurchase)
            addPurchase(env, name, q, date);
        else
            addConsumption(env, name, q, date);
    }
    QVERIFY(env.start());
    // The first delete question is answered no and the second yes.
    env.dlg.answers << false << true;
    runHistory(kind, [&](StockRecordList *w) {
        // In date order: the record of the first, then the twins of the second.
        QCOMPARE(gridColumn(w->records, "数量"), (QStringList{"3", "5", "5"}));
        // Display row 2 is the last of the date-sorted list: the twin inserted third.
        QVERIFY(w->records->setCurrentRow(w->records->modelRow(2)));
        w->deleteButton->click(); // cancelled
        QCOMPARE(w->records->rowCount(), 3);
        w->deleteButton->click();
        QCOMPARE(gridColumn(w->records, "数量"), (QStringList{"3", "5"}));
        QCOMPARE(w->records->footerText(QStringLiteral("数量")), quantityFooter);
        QCOMPARE(w->records->footerText(QStringLiteral("总进价")), QStringLiteral("80"));
    });
    QCOMPARE(env.dlg.texts(), (QStringList{question, question, QStringLiteral("删除成功！")}));
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Question);
    QCOMPARE(env.dlg.shown[2].icon, MsgIcon::Information);
    // The table keeps the first and second inserted records, so only the chosen twin went and the
    // stock was corrected once by 5.
    QCOMPARE(queryRows(env, QStringLiteral("select 数量, 日期 from %1 order by rowid").arg(table)),
             (QStringList{QStringLiteral("5|2024-05-02"), QStringLiteral("3|2024-05-01")}));
    QCOMPARE(queryRows(env, stockSql), stockAfter);
}

void TestStockRecords::deletionEdges()
{
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 原料管理 values ('护发素','瓶',10,20)"));
    addPurchase(env, QStringLiteral("护发素"), 4, QStringLiteral("2024-05-01"));
    // 已删库存 has no stock row.
    addPurchase(env, QStringLiteral("已删库存"), 4, QStringLiteral("2024-05-01"));
    // One past the highest rowid, so no record can have it.
    const QVariant gone = env.scalar(QStringLiteral("select max(rowid) from 原料进货记录")).toLongLong() + 1;

    // A record whose stock row was deleted meanwhile still goes, and touches no stock row.
    deleteRawPurchaseRecord(env.db(), 2);
    QCOMPARE(queryRows(env, QStringLiteral("select 数量 from 原料管理")), QStringList{QStringLiteral("20")});
    QCOMPARE(env.count(QStringLiteral("原料进货记录")), 1);

    // A record that is no longer there changes nothing and says so.
    for (auto del : {deleteRawPurchaseRecord, deleteRawConsumptionRecord, deleteGoodsStockIn, deleteRawStock}) {
        try {
            del(env.db(), gone);
            QFAIL("a missing row was deleted");
        } catch (const SqlError &e) {
            QVERIFY(e.text().contains(QStringLiteral("不存在")));
        }
    }
    QCOMPARE(queryRows(env, QStringLiteral("select 数量 from 原料管理")), QStringList{QStringLiteral("20")});

    // The stock may go negative.
    addPurchase(env, QStringLiteral("护发素"), 30, QStringLiteral("2024-05-01"));
    deleteRawPurchaseRecord(env.db(), env.scalar(QStringLiteral("select max(rowid) from 原料进货记录")));
    // Deleting a purchase of 30 from a stock of 20 leaves 20−30 = −10.
    QCOMPARE(queryRows(env, QStringLiteral("select 数量 from 原料管理")), QStringList{QStringLiteral("-10")});

    // A failing record deletion gives the stock back its quantity: both or neither.
    env.exec(QStringLiteral("create trigger 拒绝 before delete on 原料支出记录 begin select raise(abort, '只读'); end"));
    addConsumption(env, QStringLiteral("护发素"), 4, QStringLiteral("2024-05-01"));
    // Rowid 1 is the only consumption record. Its deletion would have added 4 back to the stock,
    // giving −6. The stock stays at −10 and the record stays, so neither change survived the
    // failed delete.
    QVERIFY_THROWS_EXCEPTION(SqlError, deleteRawConsumptionRecord(env.db(), 1));
    QCOMPARE(queryRows(env, QStringLiteral("select 数量 from 原料管理")), QStringList{QStringLiteral("-10")});
    QCOMPARE(env.count(QStringLiteral("原料支出记录")), 1);
}

void TestStockRecords::deletionOnAnEmptyStockCountsFromZero_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("stockAfter");
    // A NULL stock quantity counts as 0. Removing a stock-in or a purchase of 4 gives −4, and
    // removing a consumption of 4 gives +4.
    QTest::newRow("goods stock-in") << Kind::GoodsStockIn << "-4";
    QTest::newRow("raw purchase") << Kind::RawPurchase << "-4";
    QTest::newRow("raw consumption") << Kind::RawConsumption << "4";
}

void TestStockRecords::deletionOnAnEmptyStockCountsFromZero()
{
    QFETCH(Kind, kind);
    QFETCH(QString, stockAfter);
    // A restored backup may hold a stock row whose 数量 is NULL.
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 商品管理 values ('A001','护发素','瓶',10,15,NULL)"));
    env.exec(QStringLiteral("insert into 原料管理 values ('护发素','瓶',10,NULL)"));
    const QString name = QStringLiteral("护发素");
    const QString date = QStringLiteral("2024-05-01");
    QString stockTable = QStringLiteral("原料管理");
    if (kind == Kind::GoodsStockIn) {
        addStockIn(env, name, QStringLiteral("瓶"), 4, date);
        deleteGoodsStockIn(env.db(), 1);
        stockTable = QStringLiteral("商品管理");
    } else if (kind == Kind::RawPurchase) {
        addPurchase(env, name, 4, date);
        deleteRawPurchaseRecord(env.db(), 1);
    } else {
        addConsumption(env, name, 4, date);
        deleteRawConsumptionRecord(env.db(), 1);
    }
    QCOMPARE(queryRows(env, QStringLiteral("select 数量 from %1").arg(stockTable), QStringLiteral("NULL")),
             QStringList{stockAfter});
}

void TestStockRecords::periods()
{
    TestEnv env;
    setClock([] { return QDateTime(QDate(2024, 5, 15), QTime(10, 0)); });
    // The quantities are powers of two, so every 数量 footer identifies exactly which records are
    // listed. All six give 63, and today's two give 1+16 = 17 with a total of 170 at price 10.
    addPurchase(env, QStringLiteral("本日"), 1, QStringLiteral("2024-05-15"));
    addPurchase(env, QStringLiteral("上年"), 2, QStringLiteral("2023-12-31"));
    addPurchase(env, QStringLiteral("月初"), 4, QStringLiteral("2024-05-01"));
    addPurchase(env, QStringLiteral("二月"), 8, QStringLiteral("2024-02-10"));
    addPurchase(env, QStringLiteral("本日二"), 16, QStringLiteral("2024-05-15"));
    addPurchase(env, QStringLiteral("明年"), 32, QStringLiteral("2025-01-01"));
    QVERIFY(env.start());
    // The window is opened twice. The first opening leaves the date pickers on 05-01 and 05-02, so
    // the second opening shows that each opening resets both dates to today and lists everything
    // again.
    for (int opening = 0; opening < 2; ++opening) {
        runModalWindow<Tyuanliaojinhuojilu>(MAIN->rawPurchaseHistoryItem, [&](Tyuanliaojinhuojilu *w) {
            // Every opening lists all records in date order, with both dates on today.
            QCOMPARE(w->fromDate->date(), QDate(2024, 5, 15));
            QCOMPARE(w->toDate->date(), QDate(2024, 5, 15));
            QCOMPARE(gridColumn(w->records, "原料名称"),
                     (QStringList{"上年", "二月", "月初", "本日", "本日二", "明年"}));
            QCOMPARE(w->records->footerText(QStringLiteral("数量")), QStringLiteral("63"));
            w->todayItem->trigger();
            QCOMPARE(gridColumn(w->records, "原料名称"), (QStringList{"本日", "本日二"}));
            QCOMPARE(w->records->footerText(QStringLiteral("数量")), QStringLiteral("17"));
            QCOMPARE(w->records->footerText(QStringLiteral("总进价")), QStringLiteral("170"));
            QCOMPARE(w->records->footerText(QStringLiteral("原料名称")), QStringLiteral("合计"));
            w->monthItem->trigger();
            // Month and year end at the month's or year's end by the fixed clock. The 2025 record
            // falls outside both, and the year view holds 4 records: 二月, 月初, 本日 and 本日二.
            QCOMPARE(gridColumn(w->records, "原料名称"), (QStringList{"月初", "本日", "本日二"}));
            w->yearItem->trigger();
            QCOMPARE(w->records->rowCount(), 4);
            w->fromDate->setDate(QDate(2024, 5, 1));
            w->toDate->setDate(QDate(2024, 5, 1));
            w->rangeItem->trigger();
            QCOMPARE(gridColumn(w->records, "原料名称"), QStringList{"月初"});
            // Both range ends are inclusive: 2023-12-31 to 2024-05-01 takes 上年, 二月 and 月初.
            w->fromDate->setDate(QDate(2023, 12, 31));
            w->rangeItem->trigger();
            QCOMPARE(gridColumn(w->records, "原料名称"), (QStringList{"上年", "二月", "月初"}));
            // When the start date is after the end date, nothing is listed and the quantity footer
            // reads 0.
            w->fromDate->setDate(QDate(2024, 5, 2));
            w->rangeItem->trigger();
            QCOMPARE(w->records->rowCount(), 0);
            QCOMPARE(w->records->footerText(QStringLiteral("数量")), QStringLiteral("0"));
            w->allItem->trigger();
            QCOMPARE(w->records->rowCount(), 6);
            w->todayItem->trigger();
        });
    }
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestStockRecords::historyWindowsLookAlike()
{
    TestEnv env;
    QVERIFY(env.start());
    struct Expect {
        Kind kind;
        QString caption, list, deleteCaption;
        QStringList items, columns;
    };
    // The consumption list puts 进价 before 数量, while the purchase list puts it after.
    const QList<Expect> expected{
        {Kind::GoodsStockIn, "商品入库明细查询", "商品入库明细", "删除入库记录",
         {"当天入库情况", "本月入库情况", "本年入库情况", "区间内入库情况", "显示全部"},
         {"商品名称", "单位", "数量", "进价", "总进价", "售价", "总售价", "日期", "经手人", "备注"}},
        {Kind::RawPurchase, "原料进货历史记录", "原料进货明细", "删除进货记录",
         {"当天进货情况", "本月进货情况", "本年进货情况", "区间内进货情况", "显示全部"},
         {"原料名称", "单位", "数量", "进价", "总进价", "日期", "经手人", "备注"}},
        {Kind::RawConsumption, "原料支出历史记录", "原料支出明细", "删除支出记录",
         {"当天支出情况", "本月支出情况", "本年支出情况", "区间内支出情况", "显示全部"},
         {"原料名称", "单位", "进价", "数量", "总进价", "日期", "经手人", "备注"}},
    };
    for (const Expect &e : expected) {
        runHistory(e.kind, [&](StockRecordList *w) {
            QCOMPARE(w->windowTitle(), e.caption);
            QCOMPARE(w->deleteButton->text(), e.deleteCaption);
            QCOMPARE(w->exportButton->text(), QStringLiteral("导出到EXCEL"));
            QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(), e.list);
            QStringList items;
            for (QAction *a : w->periodMenu->actions())
                items << a->text();
            QCOMPARE(items, e.items);
            QCOMPARE(w->records->exportTable().headings, e.columns);
        });
    }
}

void TestStockRecords::exports()
{
    TestEnv env;
    QVERIFY(env.start());
    // Empty lists: the buttons do nothing at all; the stock-in query's double click still exports.
    const auto doubleClick = [](DataGrid *g) {
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    };
    // This empty answer is for the one dialog that the stock-in grid's double click opens on an
    // empty list.
    env.dlg.answers << QString();
    runHistory(Kind::GoodsStockIn, [&](StockRecordList *w) {
        w->exportButton->click();
        QVERIFY(env.dlg.shown.isEmpty());
        doubleClick(w->records);
    });
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("file1")});
    env.dlg.clear();
    for (Kind k : {Kind::RawPurchase, Kind::RawConsumption})
        runHistory(k, [&](StockRecordList *w) {
            w->exportButton->click();
            doubleClick(w->records);
        });
    runModalWindow<Tkucun>(MAIN->rawStockItem, [&](Tkucun *w) {
        w->exportButton->click();
        doubleClick(w->stockList);
    });
    QVERIFY(env.dlg.shown.isEmpty());

    // With rows, each button offers its own name; the stock list's double click is its button.
    env.exec(QStringLiteral("insert into 原料管理 values ('护发素','瓶',10,20)"));
    addPurchase(env, QStringLiteral("护发素"), 2, QStringLiteral("2024-05-01"));
    addConsumption(env, QStringLiteral("护发素"), 2, QStringLiteral("2024-05-01"));
    addStockIn(env, QStringLiteral("护发素"), QStringLiteral("瓶"), 2, QStringLiteral("2024-05-01"));
    const QString file = env.path(QStringLiteral("原料"));
    // The first five file dialogs are answered with an empty path and end quietly. The sixth, from
    // the stock list's second double click, gets a real path, so that export writes file + ".xlsx"
    // and reports success.
    env.dlg.answers << QString() << QString() << QString() << QString() << QString() << file;
    for (Kind k : {Kind::GoodsStockIn, Kind::RawPurchase, Kind::RawConsumption})
        runHistory(k, [&](StockRecordList *w) {
            // The export takes the whole list wherever the current row stands.
            w->records->setCurrentRow(w->records->modelRow(w->records->rowCount() - 1));
            w->exportButton->click();
        });
    runModalWindow<Tkucun>(MAIN->rawStockItem, [&](Tkucun *w) {
        w->exportButton->click();
        doubleClick(w->stockList);
        doubleClick(w->stockList);
    });
    // The file dialogs show 商品入库历史记录, 原料进货历史记录, 原料支出历史记录, and 原料库存信息 three times, followed by the
    // success message.
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("商品入库历史记录"), QStringLiteral("原料进货历史记录"),
                                           QStringLiteral("原料支出历史记录"), QStringLiteral("原料库存信息"),
                                           QStringLiteral("原料库存信息"), QStringLiteral("原料库存信息"),
                                           QStringLiteral("导出数据成功！")}));
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".xlsx")));
}

void TestStockRecords::stockList()
{
    TestEnv env;
    QVERIFY(env.start());
    runModalWindow<Tkucun>(MAIN->rawStockItem, [&](Tkucun *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("原料库存查询"));
        QCOMPARE(w->totalEdit->text(), QStringLiteral("0"));
        // Pressing delete on an empty stock list shows nothing.
        w->deleteButton->click(); // an empty list: nothing to ask or report
    });
    QVERIFY(env.dlg.shown.isEmpty());

    env.exec(QStringLiteral("insert into 原料管理 values ('洗发水','瓶',25.5,10),('染发膏','盒',40,3),"
                            "('护发素','瓶',0.1,3)"));
    addPurchase(env, QStringLiteral("染发膏"), 3, QStringLiteral("2024-05-01"));
    // The answers are no and then yes for the current row, then yes for the row chosen by hand.
    env.dlg.answers << false << true << true;
    runModalWindow<Tkucun>(MAIN->rawStockItem, [&](Tkucun *w) {
        // The total stock value is 25.5×10 + 40×3 + 0.1×3 = 375.3, and the quantity footer is
        // 10+3+3 = 16.
        QCOMPARE(w->totalEdit->text(), QStringLiteral("375.3"));
        QCOMPARE(w->stockList->footerText(QStringLiteral("单位")), QStringLiteral("合计"));
        QCOMPARE(w->stockList->footerText(QStringLiteral("数量")), QStringLiteral("16"));
        QCOMPARE(w->stockList->exportTable().headings, (QStringList{"原料名称", "单位", "进价", "数量"}));
        // Right after opening the last material is the current one.
        QCOMPARE(w->stockList->currentValue(QStringLiteral("原料名称")).toString(), QStringLiteral("护发素"));
        w->deleteButton->click(); // cancelled
        w->deleteButton->click();
        QCOMPARE(gridColumn(w->stockList, "原料名称"), (QStringList{"洗发水", "染发膏"}));
        // Removing 护发素 takes 0.3 off, leaving 375. The current row then rests on 染发膏.
        QCOMPARE(w->totalEdit->text(), QStringLiteral("375"));
        QCOMPARE(w->stockList->currentValue(QStringLiteral("原料名称")).toString(), QStringLiteral("染发膏"));
        // The operator's choice is what goes.
        w->stockList->setCurrentRow(0);
        w->deleteButton->click();
        QCOMPARE(gridColumn(w->stockList, "原料名称"), QStringList{"染发膏"});
        // Removing 洗发水 takes 255 off, leaving 120.
        QCOMPARE(w->totalEdit->text(), QStringLiteral("120"));
    });
    const QString q = QStringLiteral("确实要删除该原料的库存？该操作不可恢复！");
    QCOMPARE(env.dlg.texts(), (QStringList{q, q, QStringLiteral("删除成功！"), q, QStringLiteral("删除成功！")}));
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // The records of a deleted material stay.
    QCOMPARE(env.count(QStringLiteral("原料进货记录")), 1);
}

void TestStockRecords::listsFitTheirColumnsToTheWidth()
{
    TestEnv env;
    QVERIFY(env.start());
    // All four lists are checked: the three history windows and the stock list.
    for (const Kind k : {Kind::GoodsStockIn, Kind::RawPurchase, Kind::RawConsumption})
        runHistory(k, [](StockRecordList *w) { checkColumnsFillTheWidth(w, w->records); });
    runModalWindow<Tkucun>(MAIN->rawStockItem, [](Tkucun *w) { checkColumnsFillTheWidth(w, w->stockList); });
}

void TestStockRecords::whoMayDelete()
{
    TestEnv env;
    // The operator holds the four viewing rights but is not the administrator.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"),
                    {QStringLiteral("原料库存查询"), QStringLiteral("原料进货历史记录"), QStringLiteral("原料支出历史记录"),
                     QStringLiteral("商品入库记录查询")});
    env.exec(QStringLiteral("insert into 商品管理 values ('A001','护发素','瓶',10,15,20)"));
    env.exec(QStringLiteral("insert into 原料管理 values ('护发素','瓶',10,20)"));
    addPurchase(env, QStringLiteral("护发素"), 2, QStringLiteral("2024-05-01"));
    addConsumption(env, QStringLiteral("护发素"), 2, QStringLiteral("2024-05-01"));
    addStockIn(env, QStringLiteral("护发素"), QStringLiteral("瓶"), 2, QStringLiteral("2024-05-01"));
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));

    // Each history window refuses the delete with kAdminOnly and keeps its one record.
    for (Kind k : {Kind::GoodsStockIn, Kind::RawPurchase, Kind::RawConsumption})
        runHistory(k, [&](StockRecordList *w) {
            w->deleteButton->click();
            QCOMPARE(w->records->rowCount(), 1);
        });
    QCOMPARE(env.dlg.texts(), (QStringList{kAdminOnly, kAdminOnly, kAdminOnly}));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // All three records remain, and the stock of 20 is untouched.
    QCOMPARE(env.count(QStringLiteral("原料进货记录")) + env.count(QStringLiteral("原料支出记录")) +
                 env.count(QStringLiteral("商品入库记录")),
             3);
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 原料管理")).toInt(), 20);

    // The stock list's deletion needs no administrator.
    env.dlg.clear();
    env.dlg.answers << true;
    // The stock list deletes its only row after a single yes, leaving 原料管理 empty.
    runModalWindow<Tkucun>(MAIN->rawStockItem, [](Tkucun *w) { w->deleteButton->click(); });
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("确实要删除该原料的库存？该操作不可恢复！"),
                                           QStringLiteral("删除成功！")}));
    QCOMPARE(env.count(QStringLiteral("原料管理")), 0);
}

QTEST_MAIN(TestStockRecords)
#include "tst_stockrecords.moc"
