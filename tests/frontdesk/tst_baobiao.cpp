// Cash report per operator: the four periods over a month end and a year end, and the prints.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/inifile.h"
#include "common/periodfilter.h"
#include "frontdesk/baobiaofrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QAction>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace salon;

namespace {

// Caption that childWindow matches to find the open report; openReport passes it on.
const QString kCaption = QStringLiteral("操作人员收款报表");

// Inserts one cash row through bound values; every row gets the time 08:00:00, which the printed
// report's detail row is later checked against.
void addCash(TestEnv &env, double amount, const QString &date, const QString &kind, const QString &op)
{
    env.exec(QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values(?,?,'08:00:00',?,?)"),
             {amount, date, kind, op});
}

// Cash over a year end and a month end, negative rows included.
void fixture(TestEnv &env)
{
    // Worked totals behind the period rows below: 0001 has 300, 100, 10 and 7; 0002 has 50, -5, 20
    // and -2.5. So on 1 Feb 2025 the day gives 7 + (-5) = 2 and the month gives 7 + 12.5 = 19.5.
    addCash(env, 300, QStringLiteral("2024-12-31"), QStringLiteral("充值"), QStringLiteral("0001"));
    addCash(env, 100, QStringLiteral("2025-01-01"), QStringLiteral("散客现金"), QStringLiteral("0001"));
    addCash(env, 50, QStringLiteral("2025-01-01"), QStringLiteral("补收现金"), QStringLiteral("0002"));
    addCash(env, 10, QStringLiteral("2025-01-31"), QStringLiteral("商品销售"), QStringLiteral("0001"));
    addCash(env, 7, QStringLiteral("2025-02-01"), QStringLiteral("充值"), QStringLiteral("0001"));
    // Negative rows are summed like the others: they lower the operator's total rather than being
    // listed apart.
    addCash(env, -5, QStringLiteral("2025-02-01"), QStringLiteral("营业记录删除"), QStringLiteral("0002"));
    addCash(env, 20, QStringLiteral("2025-02-15"), QStringLiteral("散客现金"), QStringLiteral("0002"));
    addCash(env, -2.5, QStringLiteral("2025-02-15"), QStringLiteral("散客退货"), QStringLiteral("0002"));
}

Tbaobiao *openReport() { return childWindow<Tbaobiao>(kCaption); }

// "operator=total" per summary row, then the footer.
QString totals(const Tbaobiao *w)
{
    QStringList out;
    // Rows come out in the grid's own order, so the expected strings also fix that order, 0001
    // before 0002.
    for (int r = 0; r < w->operatorTotals->rowCount(); ++r)
        out << w->operatorTotals->value(r, QStringLiteral("经手人")).toString() + QLatin1Char('=') +
                   gridText(w->operatorTotals->value(r, QStringLiteral("总金额")));
    // The 总金额 footer is the period total; it is appended even with no rows, which is why an empty
    // day reads as "0".
    out << w->operatorTotals->footerText(QStringLiteral("总金额"));
    return out.join(QLatin1Char(' '));
}

// Gives each cash row as MM-DD:amount, then the two footers: the count under 类别 and the sum under
// 金额.
QString detail(const Tbaobiao *w)
{
    QStringList out;
    // right(5) keeps the month and day of a yyyy-MM-dd date, e.g. 2025-02-01 gives 02-01; rows of
    // one day keep the grid's order, as 7 before -5 on 02-01.
    for (int r = 0; r < w->cashRows->rowCount(); ++r)
        out << w->cashRows->value(r, QStringLiteral("日期")).toString().right(5) + QLatin1Char(':') +
                   gridText(w->cashRows->value(r, QStringLiteral("金额")));
    out << w->cashRows->footerText(QStringLiteral("类别")) << w->cashRows->footerText(QStringLiteral("金额"));
    return out.join(QLatin1Char(' '));
}

// Fixes the application clock at 18:30 on the given day, so today, this month and this year are
// worked out from it and not from the real date.
void setToday(const QDate &d)
{
    // d is captured by value because the clock function is kept and called after setToday has
    // returned.
    setClock([d] { return QDateTime(d, QTime(18, 30)); });
}

} // namespace

class TestBaobiao : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void periods_data();
    void periods();
    void prints();
    void totalsShowWholeCents();
};

void TestBaobiao::opensFromMenuAndToolbar()
{
    TestEnv env;
    fixture(env);
    QVERIFY(env.start());
    // The toolbar button opens the report; invoking the menu item afterwards must not open a
    // second one, hence the single sub-window counted below.
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton8"))->click();
    Tbaobiao *w = openReport();
    QVERIFY(w);
    MAIN->invokeMenuItem(MAIN->cashReportItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QCOMPARE(w->parentWidget()->pos(), childPlace(w->parentWidget(), 200));
    // Nothing listed until a period is chosen.
    QCOMPARE(w->operatorTotals->rowCount(), 0);
    QCOMPARE(w->cashRows->rowCount(), 0);
    // Footer labels are there before any query: the summary labels its 经手人 footer 总金额, and the
    // detail labels 经手人 合计笔数 and 日期 总金额.
    QCOMPARE(w->operatorTotals->footerText(QStringLiteral("经手人")), QStringLiteral("总金额"));
    QCOMPARE(w->cashRows->footerText(QStringLiteral("经手人")), QStringLiteral("合计笔数"));
    QCOMPARE(w->cashRows->footerText(QStringLiteral("日期")), QStringLiteral("总金额"));
    // Both date edits start on the clock's today.
    QCOMPARE(dateText(w->fromDate->date()), todayText());
    QCOMPARE(dateText(w->toDate->date()), todayText());
    QCOMPARE(w->todayItem->text(), QStringLiteral("当天收款统计"));
    QCOMPARE(w->rangeItem->text(), QStringLiteral("区间收款统计"));
    // The period items do not stand in for the main window's items of the same form names.
    QCOMPARE(MAIN->menuItem(QStringLiteral("N2")), MAIN->operatorsItem);
    QCOMPARE(MAIN->menuItem(QStringLiteral("N11")), MAIN->ownPasswordItem);
}

void TestBaobiao::periods_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("period");        // 0 today, 1 month, 2 year, 3 range
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("start");

    // Most rows run on 1 Feb 2025, the first of a month, so each period starts on a boundary; jan1
    // puts month and year on the same day, and 31 Dec keeps the year-end row in a month of its
    // own.
    const QDate feb1(2025, 2, 1), jan1(2025, 1, 1);
    // totals is operator=sum per row and then the period total; detail is MM-DD:amount per row and
    // then count and sum; start is what periodStart reports.
    QTest::newRow("today, first of a month") << feb1 << 0 << QDate() << QDate() << "0001=7 0002=-5 2"
                                             << "02-01:7 02-01:-5 2 2" << "当天";
    // The month on 1 Feb also lists 02-15, which is after today: 0002 gets -5 + 20 - 2.5 = 12.5
    // and the total is 7 + 12.5 = 19.5.
    QTest::newRow("this month from its first day") << feb1 << 1 << QDate() << QDate() << "0001=7 0002=12.5 19.5"
                                                   << "02-01:7 02-01:-5 02-15:20 02-15:-2.5 4 19.5" << "本月";
    // This year drops the 2024-12-31 row: 0001 has 100 + 10 + 7 = 117 and 0002 has 50 - 5 + 20 -
    // 2.5 = 62.5, together 179.5 over 7 rows.
    QTest::newRow("this year") << feb1 << 2 << QDate() << QDate() << "0001=117 0002=62.5 179.5"
                               << "01-01:100 01-01:50 01-31:10 02-01:7 02-01:-5 02-15:20 02-15:-2.5 7 179.5" << "本年";
    // A range includes both ends and crosses the year: 0001 has 300 + 100 + 10 = 410 and 0002 has
    // 50. periodStart gives the from date as text instead of a period word.
    QTest::newRow("range over the year end") << feb1 << 3 << QDate(2024, 12, 31) << QDate(2025, 1, 31)
                                             << "0001=410 0002=50 460" << "12-31:300 01-01:100 01-01:50 01-31:10 4 460"
                                             << "2024-12-31";
    QTest::newRow("range of one day") << feb1 << 3 << QDate(2025, 1, 31) << QDate(2025, 1, 31) << "0001=10 10"
                                      << "01-31:10 1 10" << "2025-01-31";
    QTest::newRow("new year's day: this month") << jan1 << 1 << QDate() << QDate() << "0001=110 0002=50 160"
                                                << "01-01:100 01-01:50 01-31:10 3 160" << "本月";
    QTest::newRow("new year's day: today") << jan1 << 0 << QDate() << QDate() << "0001=100 0002=50 150"
                                           << "01-01:100 01-01:50 2 150" << "当天";
    QTest::newRow("new year's eve: this month") << QDate(2024, 12, 31) << 1 << QDate() << QDate() << "0001=300 300"
                                                << "12-31:300 1 300" << "本月";
    // With no rows the summary still shows its footer 0, and the detail shows count 0 and sum 0.
    QTest::newRow("a day without cash") << QDate(2025, 1, 2) << 0 << QDate() << QDate() << "0" << "0 0" << "当天";
}

void TestBaobiao::periods()
{
    QFETCH(QDate, today);
    QFETCH(int, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, totals);
    QFETCH(QString, detail);
    QFETCH(QString, start);

    TestEnv env;
    fixture(env);
    QVERIFY(env.start());
    setToday(today);
    MAIN->invokeMenuItem(MAIN->cashReportItem);
    Tbaobiao *w = openReport();
    // The report opens with fromDate on the clock's day, whichever day setToday chose.
    QCOMPARE(w->fromDate->date(), today);
    // Only the range rows carry dates; the named periods leave the edits on today.
    if (from.isValid()) {
        w->fromDate->setDate(from);
        w->toDate->setDate(to);
    }
    // Triggering the action, not moving the dates, is what fills both grids.
    QAction *items[] = {w->todayItem, w->thisMonthItem, w->thisYearItem, w->rangeItem};
    items[period]->trigger();
    // The leading :: reaches the helper functions, which the local QString variables of the same
    // names hide.
    QCOMPARE(::totals(w), totals);
    QCOMPARE(::detail(w), detail);
    QCOMPARE(w->periodStart(), start);
    // A named period reports the same word as its start and its end, e.g. 当天 and 当天; a range ends
    // at the to date's text.
    QCOMPARE(w->periodEnd(), from.isValid() ? dateText(to) : start);
    // No period, the empty day included, may show a message box.
    QVERIFY(env.dlg.shown.isEmpty());

    // Moving the dates afterwards changes nothing until a period is chosen again.
    w->fromDate->setDate(QDate(2000, 1, 1));
    QCOMPARE(::totals(w), totals);
    QCOMPARE(w->periodStart(), start);
}

void TestBaobiao::prints()
{
    TestEnv env;
    fixture(env);
    // Gives the receipt settings a shop and a tail, so the test can see which of them the cash
    // receipt prints.
    env.exec(QStringLiteral("update 小票 set 店铺='丽人坊', 票尾='欢迎再来'"));
    QVERIFY(env.start());
    setToday(QDate(2025, 2, 1));
    MAIN->invokeMenuItem(MAIN->cashReportItem);
    Tbaobiao *w = openReport();

    // Before a period is chosen both buttons do nothing at all.
    w->printReceiptButton->click();
    w->printReportButton->click();
    QVERIFY(env.dlg.previews.isEmpty() && env.dlg.printed.isEmpty() && env.dlg.shown.isEmpty());

    w->todayItem->trigger();
    w->printReceiptButton->click();   // no question; by the settings: 76 mm, one previewed copy
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(env.dlg.previews.size(), 1);
    QCOMPARE(env.dlg.previews[0].documentName, QStringLiteral("收款报表"));
    // receiptContent gives what the receipt carries: for the today period, from and to both read
    // 当天, and there is one total per operator, 0002 at -5.
    const CashReceipt r = w->receiptContent();
    QCOMPARE(r.shop, QStringLiteral("丽人坊"));
    QCOMPARE(r.from, QStringLiteral("当天"));
    QCOMPARE(r.to, QStringLiteral("当天"));
    QCOMPARE(r.totals.size(), 2);
    QCOMPARE(r.totals[1].operatorNo, QStringLiteral("0002"));
    QCOMPARE(r.totals[1].amount, -5.0);
    // Built at width W76, the receipt's first line is the shop, and the tail from the same
    // settings row appears nowhere on it.
    const QStringList lines = buildCashReceipt(r, ReceiptWidth::W76).lines();
    QCOMPARE(lines[0], QStringLiteral("丽人坊"));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("欢迎再来")));

    // With width 58, two copies and no preview, the next click records two printed copies and adds
    // no preview.
    writeSettings({{QStringLiteral("宽度"), QStringLiteral("58")},
                   {QStringLiteral("份数"), QStringLiteral("2")},
                   {QStringLiteral("预览"), QStringLiteral("否")}});
    w->printReceiptButton->click();
    QCOMPARE(env.dlg.printed.size(), 2);
    // With the width at 80, a click neither prints nor previews, so both counters stay as they
    // were.
    writeSettings({{QStringLiteral("宽度"), QStringLiteral("80")}});
    w->printReceiptButton->click();
    QCOMPARE(env.dlg.printed.size(), 2);
    QCOMPARE(env.dlg.previews.size(), 1);

    // The A4 report is previewed once whatever the settings say.
    w->printReportButton->click();
    QCOMPARE(env.dlg.previews.size(), 2);
    QCOMPARE(env.dlg.previews[1].documentName, QStringLiteral("操作人员收款报表"));
    // periodTotal is the day's sum as text, 7 + (-5) = 2; the report rows keep each row's kind,
    // amount and time, the negative deletion row included.
    const CashReport report = w->reportContent();
    QCOMPARE(report.periodTotal, QStringLiteral("2"));
    QCOMPARE(report.rows.size(), 2);
    QCOMPARE(report.rows[1].kind, QStringLiteral("营业记录删除"));
    QCOMPARE(report.rows[1].amount, -5.0);
    QCOMPARE(report.rows[1].time, QStringLiteral("08:00:00"));
    QVERIFY(env.dlg.shown.isEmpty());
}

// Thousands of rows of cents: each operator's total, the period total and the receipt's sum show
// whole cents, no binary residue.
void TestBaobiao::totalsShowWholeCents()
{
    TestEnv env;
    // %1 is how many rows the recursive CTE counts out, %2 the amount and %3 the operator; each
    // statement inserts that many identical rows dated 1 Feb 2025.
    const QString rows = QStringLiteral("with recursive c(i) as (select 1 union all select i+1 from c where i<%1) "
                                        "insert into 收款记录(金额,日期,时间,类别,经手人) "
                                        "select %2, '2025-02-01', '08:00:00', '充值', '%3' from c");
    // 5000 × 33.33 = 166650 for 0001 and 1000 × 1234.56 = 1234560 for 0002, 1401210 in all.
    env.exec(rows.arg(5000).arg(33.33).arg(QStringLiteral("0001")));
    env.exec(rows.arg(1000).arg(1234.56).arg(QStringLiteral("0002")));
    QVERIFY(env.start());
    setToday(QDate(2025, 2, 1));
    MAIN->invokeMenuItem(MAIN->cashReportItem);
    Tbaobiao *w = openReport();
    w->todayItem->trigger();
    QCOMPARE(::totals(w), QStringLiteral("0001=166650 0002=1234560 1401210"));
    QCOMPARE(w->reportContent().periodTotal, QStringLiteral("1401210"));
    const QString receipt = buildCashReceipt(w->receiptContent(), ReceiptWidth::W76).lines().join(QLatin1Char('\n'));
    // The receipt is only checked for containing the total, and its text is printed if the check
    // fails.
    QVERIFY2(receipt.contains(QStringLiteral("1401210")), qPrintable(receipt));
}

QTEST_MAIN(TestBaobiao)
#include "tst_baobiao.moc"
