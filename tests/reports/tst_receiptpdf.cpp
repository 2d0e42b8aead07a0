// Each template kind drawn to a PDF of its paper width, with its Chinese text read back.
#include "common/dates.h"
#include "common/printreceipt.h"
#include "common/receiptrender.h"
#include "reports/baobiaoreports.h"
#include "reports/chongzhijilureport.h"
#include "reports/chongzhireceipt.h"
#include "reports/dayinshezhitest.h"
#include "reports/peijianxiaoshoureceipt.h"
#include "reports/qiankuanjiezhangreceipt.h"
#include "reports/xinkafafangreceipt.h"
#include "reports/yingyereceipt.h"
#include "pdfreadback.h"
#include "testenv.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace salon;
using namespace pdfreadback;

class TestReceiptPdf : public QObject {
    Q_OBJECT
private slots:
    // Fixing the clock to 2026-03-05 09:07:03 makes the printed time deterministic, so the data
    // rows can expect "打印时间：09:07:03" and the A4 footer can expect "2026-03-0509:07:03"; cleanup
    // runs after each test function and clears it so no later test inherits the fixed time.
    void init() { setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); }); }
    void cleanup() { setClock({}); }
    void drawsEveryKind_data();
    void drawsEveryKind();
    void a4PagesHaveFooterAndHeadings();
    void rollStaysOnePage();
    void seamJobDraws();
};

namespace {

// Maps a data-row index to a ready-built document: 0–2 are one bill receipt at ReceiptWidth(k),
// 3–9 are the other templates, and 10 onward is the test print at ReceiptWidth(k - 10), so the
// enum's first three values must stay the bill widths.
ReceiptDoc kind(int k)
{
    switch (k) {
    case 0:
    case 1:
    case 2: {
        // Each bill line reads name, price, quantity, amount, discount, discounted amount: 38 × 1
        // at 9.5 gives 36.1, and 1288.5 × 12 = 15462 at 8.5 gives 13142.7, so the two add up to
        // the 13178.80 total expected by the 58 mm row.
        BillReceipt b{QStringLiteral("丽人美发"), QStringLiteral("谢谢惠顾！"), QStringLiteral("1002"),
                      QStringLiteral("2026-03-05"), QStringLiteral("09:05:00"), QStringLiteral("A01"),
                      QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("已付款"), QStringLiteral("0001"),
                      QStringLiteral("99.7"),
                      {{QStringLiteral("洗剪吹"), 38, 1, 38, 9.5, 36.1},
                       {QStringLiteral("烫发（长发）特别护理套餐"), 1288.5, 12, 15462, 8.5, 13142.7}}};
        return buildBillReceipt(b, ReceiptWidth(k));
    }
    case 3:
        return buildNewMemberVoucher({QStringLiteral("丽人美发"), QStringLiteral("2026-03-05"), QStringLiteral("A01"),
                                      QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("金卡"),
                                      QStringLiteral("8.5"), QStringLiteral("9"), QStringLiteral("1000"),
                                      QStringLiteral("900"), QStringLiteral("欢迎再来")},
                                     ReceiptWidth::W120);
    case 4:
        return buildRechargeVoucher({QStringLiteral("丽人美发"), QStringLiteral("2026-03-05"), QStringLiteral("A01"),
                                     QStringLiteral("张三"), QStringLiteral("100"), QStringLiteral("500"),
                                     QStringLiteral("450"), QStringLiteral("600"), QStringLiteral("欢迎再来")},
                                    ReceiptWidth::W58);
    case 5:
        // The four fields after the date are left empty, and the voucher is still expected to draw
        // its heading and both amounts.
        return buildDebtVoucher({QStringLiteral("丽人美发"), QStringLiteral("2026-03-05"), QString(), QString(), QString(),
                                 QString(), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("欢迎再来")},
                                ReceiptWidth::W76);
    case 6: {
        GoodsSaleReceipt s;
        s.shop = QStringLiteral("丽人美发");
        s.tail = QStringLiteral("谢谢惠顾！");
        s.saleNo = QStringLiteral("0000000012");
        s.total = QStringLiteral("200");
        s.lines = {{QStringLiteral("洗发水"), 100, 2}};
        return buildGoodsSaleReceipt(s, ReceiptWidth::W120);
    }
    case 7:
        return buildCashReceipt({QStringLiteral("丽人美发"), QStringLiteral("当天"), QStringLiteral("当天"),
                                 {{QStringLiteral("0001"), 120.5}}},
                                ReceiptWidth::W58);
    case 8: {
        CashReport r;
        r.totals = {{QStringLiteral("0001"), 100}};
        r.periodTotal = QStringLiteral("100");
        r.rows = {{100, QStringLiteral("0001"), QStringLiteral("散客现金"), QStringLiteral("2026-03-05"), QStringLiteral("09:00:00")}};
        // Built without a width, unlike the roll templates; its data row expects an A4 page 210 mm
        // wide.
        return buildCashReport(r);
    }
    case 9:
        return buildRechargeHistory({{QStringLiteral("A01"), QStringLiteral("张三"), 500, 450, QStringLiteral("2026-03-01"),
                                      QStringLiteral("10:00:00"), QStringLiteral("0001")}});
    default:
        return buildTestPrint(ReceiptWidth(k - 10), QStringLiteral("丽人美发"));
    }
}

} // namespace

// Each row gives the template index, the page width the PDF must have in millimetres, and
// substrings the extracted text must contain; the extracted text runs fields together with no
// separator, as in "合计120.50".
void TestReceiptPdf::drawsEveryKind_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("营业单 58") << 0 << 58.0 << QStringList{"丽人美发", "营业单", "顾客签字", "折后价", "洗剪吹", "合计：13178.80", "谢谢惠顾！", "1288.50", "13142.70"};
    QTest::newRow("营业单 76") << 1 << 76.0 << QStringList{"营业单", "单号：1002", "折后金额", "余额：99.70", "13142.70"};
    // The 120 kind's amount column shows the undiscounted 15462.00, while the 58 and 76 rows check
    // the discounted 13142.70.
    QTest::newRow("营业单 120") << 2 << 120.0 << QStringList{"营业单", "服务项目", "总金额", "姓名：张三", "电话：138", "15462.00"};
    // ReceiptWidth::W120 yields a 115 mm page, both here and for the bill and test-print rows that
    // use it.
    QTest::newRow("新增会员凭证 115") << 3 << 115.0 << QStringList{"新增会员凭证", "会员类型：金卡", "实收：900.00", "欢迎再来"};
    QTest::newRow("旧卡充值凭证 58") << 4 << 58.0 << QStringList{"旧卡充值凭证", "原有金额：100.00", "卡内余额：600.00"};
    QTest::newRow("补收款凭证 76") << 5 << 76.0 << QStringList{"补收款凭证", "补收金额：50.00", "卡内余额：0.00"};
    QTest::newRow("商品销售单 115") << 6 << 115.0 << QStringList{"商品销售单", "商品名称", "洗发水", "合计：200.00"};
    QTest::newRow("收款报表 58") << 7 << 58.0 << QStringList{"收款报表", "开始日期：当天", "收款员", "签字", "合计120.50", "打印时间：09:07:03"};
    QTest::newRow("操作人员收款报表 A4") << 8 << 210.0 << QStringList{"操作人员收款报表", "汇总报表", "明细报表", "散客现金", "合计金额100.00", "第1页共1页"};
    QTest::newRow("会员充值历史记录 A4") << 9 << 210.0 << QStringList{"会员充值历史记录", "会员卡号", "合计充值金额500.00", "合计实收金额450.00"};
    QTest::newRow("测试 58") << 10 << 58.0 << QStringList{"欢迎光临", "丽人美发", "说明58毫米宽的打印是正常的！"};
    QTest::newRow("测试 76") << 11 << 76.0 << QStringList{"欢迎光临", "说明76毫米宽的打印是正常的！"};
    QTest::newRow("测试 120") << 12 << 115.0 << QStringList{"欢迎光临", "那就说明120毫米宽的打印是正常的！"};
}

// Every template, at every width it is drawn at, must fit on one page whose width is within 0.5 mm
// of the expected value, and each listed string must come back out of the PDF's text.
void TestReceiptPdf::drawsEveryKind()
{
    QFETCH(int, k);
    QFETCH(double, widthMm);
    QFETCH(QStringList, texts);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QVERIFY(writeReceiptPdf(kind(k), pdf));
    // The first value is the page width in millimetres, the second the page count.
    const auto [width, pages] = pageOf(pdf);
    QVERIFY2(std::abs(width - widthMm) < 0.5, qPrintable(QString::number(width)));
    QCOMPARE(pages, 1);
    const QString text = textOf(pdf);
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in ") + text));
}

// 120 detail rows overflow an A4 page at least twice, and receiptPageCount must agree with the
// number of pages actually drawn; otherwise the "第p页共n页" footer would show a wrong total.
void TestReceiptPdf::a4PagesHaveFooterAndHeadings()
{
    CashReport r;
    r.totals = {{QStringLiteral("0001"), 100}};
    for (int i = 0; i < 120; ++i)
        r.rows << CashJournalRow{double(i), QStringLiteral("0001"), QStringLiteral("散客现金"),
                                 QStringLiteral("2026-03-05"), QStringLiteral("09:00:00")};
    const ReceiptDoc d = buildCashReport(r);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a4.pdf"));
    QVERIFY(writeReceiptPdf(d, pdf));
    const int pages = pageOf(pdf).second;
    QVERIFY(pages >= 3);
    QCOMPARE(receiptPageCount(d), pages);
    for (int p = 1; p <= pages; ++p) {
        const QString text = textOf(pdf, p);
        // The page number in Chinese, as the rest of the page.
        QVERIFY(text.contains(QStringLiteral("第%1页共%2页").arg(p).arg(pages)));
        QVERIFY(text.contains(QStringLiteral("2026-03-0509:07:03")));
        // The detail table's headings start every page again.
        QVERIFY(text.contains(QStringLiteral("金额操作人员类别日期时间")));
    }
    // The last row was built with amount 119, so it must land on the last page, after all the rows
    // before it.
    QVERIFY(textOf(pdf, pages).contains(QStringLiteral("119")));
}

// 200 one-unit lines on a 58 mm roll must still come out as a single page, because a roll page
// grows in length rather than breaking.
void TestReceiptPdf::rollStaysOnePage()
{
    BillReceipt b;
    b.tail = QStringLiteral("谢谢惠顾！");
    for (int i = 0; i < 200; ++i)
        b.lines << BillLine{QStringLiteral("洗剪吹"), 1, 1, 1, 10, 1};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    QVERIFY(writeReceiptPdf(buildBillReceipt(b, ReceiptWidth::W58), pdf));
    QCOMPARE(pageOf(pdf).second, 1);
    const QString text = textOf(pdf);
    QVERIFY(text.contains(QStringLiteral("200洗剪吹")));
    // No balance was set, so "余额：" is followed directly by the tail text, which ends the receipt;
    // 200 lines at 1 each give the 200.00 total.
    QVERIFY(text.endsWith(QStringLiteral("合计：200.00余额：谢谢惠顾！")));
}

void TestReceiptPdf::seamJobDraws()
{
    // The job PrintReceipt hands to the preview draws the receipt on a printer of the job's page.
    TestEnv env;
    PrintSettings s;
    s.width = QStringLiteral("76");
    // The builder receives the chosen width and returns kind(int(w)); with the width set to "76"
    // that is index 1, the bill receipt whose "单号：1002" is checked below.
    PrintReceipt(nullptr, [](ReceiptWidth w) { return kind(int(w)); }, s);
    // TestEnv's dialog stub records each job handed to the preview instead of showing it.
    QCOMPARE(env.dlg.previews.size(), 1);
    const PrintJob job = env.dlg.previews[0];
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = env.path(QStringLiteral("job.pdf"));
    printer.setOutputFileName(pdf);
    // The printer takes the job's own page layout, so the 76 mm check that follows is testing the
    // layout the job carries, not a default paper size.
    printer.setPageLayout(job.layout);
    job.paint(printer);
    QVERIFY(std::abs(pageOf(pdf).first - 76.0) < 0.5);
    QVERIFY(textOf(pdf).contains(QStringLiteral("单号：1002")));
}

QTEST_MAIN(TestReceiptPdf)
#include "tst_receiptpdf.moc"
