// Salesperson performance: the sums per salesperson for all dates, a range and one salesperson,
// the detail windows on what the last query prepared, and the exports by double click.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "frontdesk/chongzhimingxifrm.h"
#include "frontdesk/shangpinmingxifrm.h"
#include "frontdesk/yejifrm.h"
#include "frontdesk/yingyemingxifrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

// The sums as "业务员=金额" in the order listed.
QStringList sums(DataGrid *g)
{
    QStringList out;
    // The columns are read by field name, 总金额, which differs from the heading 金额 shown in the
    // grid. Names and totals are paired by index.
    const QStringList names = gridColumn(g, "业务员");
    const QStringList totals = gridColumn(g, "总金额");
    for (int i = 0; i < names.size(); ++i)
        out << names[i] + QLatin1Char('=') + totals[i];
    return out;
}

QStringList footer(DataGrid *g) { return gridFooter(g, {QStringLiteral("业务员"), QStringLiteral("总金额")}); }

// Opens the dialog from the menu and runs fn on it while it is shown.
void withReport(const std::function<void(Tyiji *)> &fn)
{
    // ran fails the test if the report never showed modally. fn runs before the close, so its
    // checks see the open dialog.
    bool ran = false;
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tyiji *>(w);
        QVERIFY(d);
        ran = true;
        fn(d);
        d->close();
    });
    MAIN->invokeMenuItem(MAIN->salespersonReportItem);
    QVERIFY(ran);
}

// Triggers a detail item and reads its window: caption, the listed field, its footer.
struct Detail {
    QString caption;
    QStringList listed;
    QStringList footer;
    QString tip;
};
Detail detail(QAction *item, const char *field, const QStringList &footerFields)
{
    Detail out;
    // The detail window is modal. It is read inside the handler and closed there, so trigger()
    // returns only after out is filled.
    whenModal([&](QWidget *w) {
        out.caption = w->windowTitle();
        auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        out.listed = gridColumn(grid, field);
        out.footer = gridFooter(grid, footerFields);
        out.tip = grid->toolTip();
        w->close();
    });
    item->trigger();
    return out;
}

// The footer fields for each detail window. The expected footer lists give one cell per field, in
// this order.
const QStringList kLineFooter{"营业单号", "会员卡号", "价格", "数量", "总金额", "折后金额"};
const QStringList kRechargeFooter{"会员卡号", "姓名", "时间", "充值金额", "实收金额"};
const QStringList kGoodsFooter{"会员卡号", "会员姓名", "数量", "总进价", "总售价", "折后金额"};

} // namespace

class TestYeji : public QObject {
    Q_OBJECT
private slots:
    void opensWithAllTimeSums();
    void oneDayAndOneSalesperson();
    void detailsShowTheLastQuery();
    void exportsByDoubleClick();
    void sumsShowWholeCents();
    void goodsDetailFitsTheWidth();
};

void TestYeji::opensWithAllTimeSums()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    withReport([&](Tyiji *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("业务员业绩汇总报表"));
        // The salesperson box lists two entries, and the first one is preselected.
        QCOMPARE(d->salespersonBox->count(), 2);
        QCOMPARE(d->salespersonBox->currentText(), d->salespersonBox->itemText(0));
        QVERIFY(d->allDatesBox->isChecked());
        QVERIFY(d->allSalespersonsBox->isChecked());
        // Both dates start at the records' today, so unchecking all-dates alone limits the sums to
        // that one day.
        QCOMPARE(d->fromDate->date(), kRecordToday);
        QCOMPARE(d->toDate->date(), kRecordToday);
        QCOMPARE(gridHeadings(d->businessSums), (QStringList{"业务员", "金额"}));
        QCOMPARE(d->goodsSums->toolTip(), QStringLiteral("双击表格即可把数据导出到EXCEL"));
        // Names kept as text in the records count, also when no longer in 业务员; unpaid lines count;
        // the refund counts under 无.
        QCOMPARE(sums(d->businessSums), (QStringList{"0001=10.1", "小李=200", "小王=324", "旧员工=72"}));
        // 10.1 + 200 + 324 + 72 = 606.1.
        QCOMPARE(footer(d->businessSums), (QStringList{"合计", "606.1"}));
        QCOMPARE(sums(d->rechargeSums), (QStringList{"小李=300", "小王=600.5", "无=24"}));
        // 300 + 600.5 + 24 = 924.5.
        QCOMPARE(footer(d->rechargeSums), (QStringList{"合计", "924.5"}));
        QCOMPARE(sums(d->goodsSums), (QStringList{"小李=63", "小王=50"}));
        // 63 + 50 = 113.
        QCOMPARE(footer(d->goodsSums), (QStringList{"合计", "113"}));
    });
    // Opening and summing shows no message box.
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestYeji::oneDayAndOneSalesperson()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    withReport([&](Tyiji *d) {
        d->allDatesBox->setChecked(false);
        d->sumButton->click();
        QCOMPARE(sums(d->businessSums), (QStringList{"0001=10.1", "小李=200", "小王=300"}));
        QCOMPARE(sums(d->rechargeSums), (QStringList{"小王=500", "无=24"}));
        QCOMPARE(sums(d->goodsSums), QStringList{"小李=63"});

        // Both ends of a range are included.
        d->fromDate->setDate(QDate(2024, 3, 13));
        d->toDate->setDate(QDate(2024, 3, 14));
        d->sumButton->click();
        QCOMPARE(sums(d->businessSums), QStringList{"小王=24"});
        QCOMPARE(sums(d->goodsSums), QStringList{"小王=50"});
        // A grid with no rows still shows a total of "0" in its footer.
        QCOMPARE(d->rechargeSums->rowCount(), 0);
        QCOMPARE(footer(d->rechargeSums), (QStringList{"合计", "0"}));

        // One salesperson on one day, then on all dates.
        d->fromDate->setDate(kRecordToday);
        d->toDate->setDate(kRecordToday);
        // Unchecking all-salespersons limits all three grids to the name in the box.
        d->allSalespersonsBox->setChecked(false);
        d->salespersonBox->setCurrentText(QStringLiteral("小王"));
        d->sumButton->click();
        QCOMPARE(sums(d->businessSums), QStringList{"小王=300"});
        QCOMPARE(sums(d->rechargeSums), QStringList{"小王=500"});
        QCOMPARE(d->goodsSums->rowCount(), 0);
        d->allDatesBox->setChecked(true);
        d->sumButton->click();
        QCOMPARE(sums(d->businessSums), QStringList{"小王=324"});
        QCOMPARE(sums(d->rechargeSums), QStringList{"小王=600.5"});
        QCOMPARE(sums(d->goodsSums), QStringList{"小王=50"});

        // The operator number a record was written with is a salesperson like any other.
        d->salespersonBox->setCurrentText(QStringLiteral("0001"));
        d->sumButton->click();
        QCOMPARE(sums(d->businessSums), QStringList{"0001=10.1"});

        // A typed name no record holds, also one with a quote, lists nothing and is no error.
        for (const QString &name : {QStringLiteral("没有此人"), QStringLiteral("O'Neil")}) {
            d->salespersonBox->setCurrentText(name);
            d->sumButton->click();
            QCOMPARE(d->businessSums->rowCount() + d->rechargeSums->rowCount() + d->goodsSums->rowCount(), 0);
        }
    });
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestYeji::detailsShowTheLastQuery()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    withReport([&](Tyiji *d) {
        // The detail button's menu holds the three detail items in this order.
        QCOMPARE(d->detailButton->text(), QStringLiteral("查询明细"));
        QCOMPARE(d->detailButton->menu()->actions(),
                 (QList<QAction *>{d->businessDetailItem, d->rechargeDetailItem, d->goodsDetailItem}));

        Detail lines = detail(d->businessDetailItem, "服务项目", kLineFooter);
        QCOMPARE(lines.caption, QStringLiteral("前台营业明细（双击表格导出到EXCEL）"));
        QCOMPARE(lines.tip, QStringLiteral("双击表格可导出到EXCEL"));
        QCOMPARE(lines.listed, (QStringList{"洗剪吹", "烫发", "染发", "洗头", "护理"}));
        // Under the footer fields: a label and 5 lines, then 合计 under 价格, quantity 6, total 620.1
        // and discounted 606.1. The last equals the business sum total.
        QCOMPARE(lines.footer, (QStringList{"合计笔数", "5", "合计", "6", "620.1", "606.1"}));
        Detail recharges = detail(d->rechargeDetailItem, "日期", kRechargeFooter);
        QCOMPARE(recharges.caption, QStringLiteral("充值情况明细（双击表格导出到EXCEL）"));
        // 4 recharges totalling 924.5, the same as the recharge sums. 874 is the amount actually
        // received.
        QCOMPARE(recharges.footer, (QStringList{"合计次数", "4", "合计金额", "924.5", "874"}));
        Detail goods = detail(d->goodsDetailItem, "商品名称", kGoodsFooter);
        QCOMPARE(goods.caption, QStringLiteral("商品销售明细（双击表格导出到EXCEL）"));
        QCOMPARE(goods.listed, (QStringList{"发膜", "洗发水"}));
        // 2 lines: cost 70, sale 120, discounted 113. The last equals the goods sum total.
        QCOMPARE(goods.footer, (QStringList{"合计笔数", "2", "合计", "70", "120", "113"}));

        // One salesperson on one day.
        d->allDatesBox->setChecked(false);
        d->allSalespersonsBox->setChecked(false);
        d->salespersonBox->setCurrentText(QStringLiteral("小王"));
        d->sumButton->click();
        // The detail matches the query just run: 小王's one line today, quantity 2, 300.
        QCOMPARE(detail(d->businessDetailItem, "服务项目", kLineFooter).footer,
                 (QStringList{"合计笔数", "1", "合计", "2", "300", "300"}));
        QCOMPARE(detail(d->rechargeDetailItem, "姓名", kRechargeFooter).listed, QStringList{"张三"});

        // Conditions changed without a new query: the details still show the last query's rows.
        d->allDatesBox->setChecked(true);
        d->salespersonBox->setCurrentText(QStringLiteral("小李"));
        QCOMPARE(detail(d->businessDetailItem, "服务项目", kLineFooter).listed, QStringList{"染发"});
        QCOMPARE(detail(d->goodsDetailItem, "商品名称", kGoodsFooter).listed, QStringList{});
    });
}

void TestYeji::exportsByDoubleClick()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    // The export dialog is answered with CSV, and a file path is queued for each export.
    env.dlg.answerFilter = exportDialogEntry(ExportType::Csv);
    QStringList names;
    withReport([&](Tyiji *d) {
        for (DataGrid *g : {d->businessSums, d->rechargeSums, d->goodsSums}) {
            // The path is queued before the double click because the export's save dialog takes
            // it. Files are numbered by the exports done so far: sum0 to sum2, then detail3 to
            // detail5.
            env.dlg.answers << env.path(QStringLiteral("sum%1").arg(names.size()));
            QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            // lastDefaultName is the file name the export offered.
            names << env.dlg.lastDefaultName;
        }
        for (QAction *item : {d->businessDetailItem, d->rechargeDetailItem, d->goodsDetailItem}) {
            whenModal([&](QWidget *w) {
                auto *grid = w->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
                env.dlg.answers << env.path(QStringLiteral("detail%1").arg(names.size()));
                QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                names << env.dlg.lastDefaultName;
                w->close();
            });
            item->trigger();
        }
    });
    QCOMPARE(names, (QStringList{"业务员前台营业汇总", "业务员会员充值汇总", "业务员商品销售汇总", "前台营业明细查询",
                                 "业务员会员充值明细", "业务员商品销售明细"}));
    QCOMPARE(env.dlg.texts().count(QStringLiteral("导出数据成功！")), 6);
    // sum1 is the second grid, the recharge sums. The CSV uses the shown heading 金额 and CRLF line
    // ends.
    QFile f(env.path(QStringLiteral("sum1.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("业务员,金额\r\n小李,300\r\n小王,600.5\r\n无,24\r\n"));
}

// Thousands of lines of cents: the sums and their footer show whole cents, no binary residue
// ("166649.999999992" for 5000 lines of 33.33 added as doubles).
void TestYeji::sumsShowWholeCents()
{
    TestEnv env;
    // The recursive CTE yields i from 1 to the given count, one inserted row per value.
    const QString lines = QStringLiteral("with recursive c(i) as (select 1 union all select i+1 from c where i<%1) ");
    // 5000 × 33.33 = 166650 in whole cents.
    env.exec(lines.arg(5000) + QStringLiteral("insert into 营业记录(id,营业单号,业务员,折后金额,日期) "
                                              "select i, i, '小李', 33.33, '2025-01-02' from c"));
    // The ids start at 10001 so they do not meet the 5000 ids above. 1000 × 1234.56 = 1234560.
    env.exec(lines.arg(1000) + QStringLiteral("insert into 营业记录(id,营业单号,业务员,折后金额,日期) "
                                              "select 10000+i, i, '丁兰', 1234.56, '2025-01-02' from c"));
    env.exec(lines.arg(1000) + QStringLiteral("insert into 充值记录(业务员,充值金额,日期) select '丁兰', 1234.56, '2025-01-02' from c"));
    env.exec(lines.arg(5000) + QStringLiteral("insert into 商品销售记录(业务员,折后金额,日期) select '小李', 33.33, '2025-01-02' from c"));
    QVERIFY(env.start());
    withReport([&](Tyiji *d) {
        QCOMPARE(sums(d->businessSums), (QStringList{"丁兰=1234560", "小李=166650"}));
        // 1234560 + 166650 = 1401210.
        QCOMPARE(footer(d->businessSums), (QStringList{"合计", "1401210"}));
        QCOMPARE(sums(d->rechargeSums), QStringList{"丁兰=1234560"});
        QCOMPARE(sums(d->goodsSums), QStringList{"小李=166650"});
        QCOMPARE(footer(d->goodsSums), (QStringList{"合计", "166650"}));
    });
}

void TestYeji::goodsDetailFitsTheWidth()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    // The empty handler still opens the report, which runs the query the goods detail window
    // lists.
    withReport([](Tyiji *) {}); // prepares the detail rows
    // The window is built directly at a fixed size, not opened through the report.
    Tshangpinmingxi w;
    w.resize(1300, 400);
    w.show();
    const QTableView *v = w.lines->view();
    // Every column shown and no room left over: the columns share the window's width.
    QTRY_VERIFY2(qAbs(v->horizontalHeader()->length() - v->viewport()->width()) <= 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(v->horizontalHeader()->length()).arg(v->viewport()->width())));
}

QTEST_MAIN(TestYeji)
#include "tst_yeji.moc"
