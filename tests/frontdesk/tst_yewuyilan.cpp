// The business overview: three pages over a date range with their totals, opening on today, and
// the export of each page by a double click.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "frontdesk/yewuyilanfrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

// Opens the overview through its menu item and looks the window up by its caption; a null return
// means no such child window was found, so every caller checks it before touching its widgets.
Tyewuyilan *openOverview()
{
    MAIN->invokeMenuItem(MAIN->overviewItem);
    return childWindow<Tyewuyilan>(QStringLiteral("业务一览"));
}

// Headings of the columns whose footer cells gridFooter reads, in this order; each heading pairs
// with one footer cell, so "3" under 会员卡号 is the line count and "4" under 数量 the quantity sum.
const QStringList kLineFooter{"营业单号", "会员卡号", "价格", "数量", "总金额", "折后金额"};
const QStringList kGoodsFooter{"会员卡号", "会员姓名", "数量", "总进价", "总售价", "折后金额"};
const QStringList kRechargeFooter{"会员卡号", "姓名", "时间", "充值金额", "实收金额"};

} // namespace

// Each slot builds its own TestEnv, so no records or windows carry over from one slot to the next.
class TestYewuyilan : public QObject {
    Q_OBJECT
private slots:
    void opensOnTodayWithTotals();
    void ranges();
    void enterMovesOn();
    void doubleClickExportsThatPage();
    void goodsSalesFitTheWidth();
};

void TestYewuyilan::opensOnTodayWithTotals()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    Tyewuyilan *w = openOverview();
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0));
    // Both ends of the range start on the fixture's today, so the first listing holds only that
    // day's rows.
    QCOMPARE(w->fromDate->date(), kRecordToday);
    QCOMPARE(w->toDate->date(), kRecordToday);
    QCOMPARE(w->pages->currentIndex(), 0);
    QCOMPARE(w->pages->tabText(1), QStringLiteral("商品销售一览"));
    QCOMPARE(w->businessLines->toolTip(), QStringLiteral("双击表格可导出到EXCEL"));

    QCOMPARE(gridHeadings(w->businessLines).size(), 22);
    QCOMPARE(gridHeadings(w->goodsSales),
             (QStringList{"会员卡号", "顾客姓名", "商品名称", "单位", "进价", "售价", "数量", "总进价", "总售价", "折扣",
                          "折后金额", "日期", "时间", "经手人"}));
    QCOMPARE(gridHeadings(w->recharges),
             (QStringList{"会员卡号", "姓名", "日期", "时间", "充值金额", "实收金额", "经手人", "备注"}));

    // Today: the unpaid line is listed too; the refund sits among the recharges.
    QCOMPARE(gridColumn(w->businessLines, "服务项目"), (QStringList{"烫发", "染发", "洗头"}));
    QCOMPARE(gridFooter(w->businessLines, kLineFooter), (QStringList{"合计笔数", "3", "合计", "4", "510.1", "510.1"}));
    // One goods sale today: 40 units, 70 of sale price, 63 after its discount.
    QCOMPARE(gridFooter(w->goodsSales, kGoodsFooter), (QStringList{"合计笔数", "1", "合计", "40", "70", "63"}));
    QCOMPARE(gridColumn(w->recharges, "备注"), (QStringList{"充值", "营业记录删除"}));
    // Both rows count in the sums: 524 recharged against 474 received.
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "2", "合计金额", "524", "474"}));

    // Opened again: the same window comes forward.
    MAIN->invokeMenuItem(MAIN->overviewItem);
    // Only the window that was already open remains.
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
}

void TestYewuyilan::ranges()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    Tyewuyilan *w = openOverview();
    QVERIFY(w);

    // Every day of the fixture, in date order.
    w->fromDate->setDate(QDate(2024, 1, 1));
    w->toDate->setDate(QDate(2024, 12, 31));
    w->queryButton->click();
    // Rows come in ascending date order, three of them on 2024-03-15.
    QCOMPARE(gridColumn(w->businessLines, "日期"),
             (QStringList{"2024-03-14", "2024-03-15", "2024-03-15", "2024-03-15", "2024-03-16"}));
    // Against today alone the year adds two lines, 2 units, 110 of total and 96 after discount
    // (620.1 - 510.1, 606.1 - 510.1).
    QCOMPARE(gridFooter(w->businessLines, kLineFooter), (QStringList{"合计笔数", "5", "合计", "6", "620.1", "606.1"}));
    QCOMPARE(gridFooter(w->goodsSales, kGoodsFooter), (QStringList{"合计笔数", "2", "合计", "70", "120", "113"}));
    // The 2024-03-10 recharge lies before the next range, which is why that range shows three of
    // these four rows.
    QCOMPARE(gridColumn(w->recharges, "日期"), (QStringList{"2024-03-10", "2024-03-15", "2024-03-15", "2024-03-16"}));
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "4", "合计金额", "924.5", "874"}));

    // Both ends are included.
    w->fromDate->setDate(QDate(2024, 3, 14));
    w->toDate->setDate(QDate(2024, 3, 16));
    w->queryButton->click();
    // All five lines fall within 03-14 to 03-16, so both end days are counted; one of the two
    // goods sales falls outside.
    QCOMPARE(w->businessLines->rowCount(), 5);
    QCOMPARE(w->goodsSales->rowCount(), 1);
    QCOMPARE(w->recharges->rowCount(), 3);

    // One day with service only: the other pages are empty, their totals zero.
    w->fromDate->setDate(QDate(2024, 3, 14));
    w->toDate->setDate(QDate(2024, 3, 14));
    w->queryButton->click();
    QCOMPARE(gridColumn(w->businessLines, "服务项目"), QStringList{"洗剪吹"});
    // An empty page still has its footer, with zero counts and sums written as "0".
    QCOMPARE(gridFooter(w->goodsSales, kGoodsFooter), (QStringList{"合计笔数", "0", "合计", "0", "0", "0"}));
    QCOMPARE(w->recharges->rowCount(), 0);

    // A from date after the to date is not refused: nothing is listed.
    w->fromDate->setDate(QDate(2024, 3, 16));
    w->toDate->setDate(QDate(2024, 3, 14));
    w->queryButton->click();
    // The reversed range simply matches no rows, and no message is raised.
    QCOMPARE(w->businessLines->rowCount() + w->goodsSales->rowCount() + w->recharges->rowCount(), 0);
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestYewuyilan::enterMovesOn()
{
    TestEnv env;
    QVERIFY(env.start());
    Tyewuyilan *w = openOverview();
    QVERIFY(w);
    // Focus moves only take effect in the active window.
    QApplication::setActiveWindow(MAIN);
    w->fromDate->setFocus();
    QTest::keyClick(w->fromDate, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->toDate);
    // Enter works like Return and moves on to the query button.
    QTest::keyClick(w->toDate, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), w->queryButton);
}

void TestYewuyilan::doubleClickExportsThatPage()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    Tyewuyilan *w = openOverview();
    QVERIFY(w);
    MAIN->resize(1200, 800);
    // Picks the CSV entry when the export asks for a format.
    env.dlg.answerFilter = exportDialogEntry(ExportType::Csv);

    // One tab page: its grid, the default file name the save dialog should offer, and its number
    // of data rows for today.
    struct Page {
        DataGrid *grid;
        QString name;
        int lines;
    };
    const QList<Page> pages{{w->businessLines, QStringLiteral("前台营业业务一览"), 3},
                            {w->goodsSales, QStringLiteral("商品销售业务一览"), 1},
                            {w->recharges, QStringLiteral("会员充值业务一览"), 2}};
    for (int i = 0; i < pages.size(); ++i) {
        w->pages->setCurrentIndex(i);
        // Clears the log before each page so lastDefaultName and saw() reflect only this export.
        env.dlg.clear();
        const QString file = env.path(QStringLiteral("page%1").arg(i));
        // The save answer is a path without extension; the file checked below has ".csv" appended.
        env.dlg.answers << file;
        QTest::mouseDClick(pages[i].grid->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(env.dlg.lastDefaultName, pages[i].name);
        QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
        QFile f(file + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // trimmed drops the final newline so the split gives no empty last entry: one heading line
        // plus one per data row, e.g. 1 + 3 for the first page.
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 1 + pages[i].lines);
    }

    // No guard: a day without business still writes the headings.
    w->fromDate->setDate(QDate(2024, 3, 1));
    // No row of the fixture falls on this day, so all three pages are empty.
    w->toDate->setDate(QDate(2024, 3, 1));
    w->queryButton->click();
    env.dlg.clear();
    env.dlg.answers << env.path(QStringLiteral("empty"));
    QTest::mouseDClick(w->recharges->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
    // The file is written even with no rows.
    QVERIFY(QFile::exists(env.path(QStringLiteral("empty.csv"))));
}

void TestYewuyilan::goodsSalesFitTheWidth()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    Tyewuyilan *w = openOverview();
    QVERIFY(w);
    // Resizes the MDI frame to 1300 by 600 before the goods page is shown.
    w->parentWidget()->resize(1300, 600);
    w->pages->setCurrentIndex(1);
    const QTableView *v = w->goodsSales->view();
    // Every column shown and no room left over: the columns share the grid's width.
    QTRY_VERIFY2(qAbs(v->horizontalHeader()->length() - v->viewport()->width()) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(v->horizontalHeader()->length()).arg(v->viewport()->width())));
}

QTEST_MAIN(TestYewuyilan)
#include "tst_yewuyilan.moc"
