// Every receipt and report template: title, header fields, columns per width, sums and tail.
#include "common/dates.h"
#include "reports/baobiaoreports.h"
#include "reports/chongzhijilureport.h"
#include "reports/chongzhireceipt.h"
#include "reports/dayinshezhitest.h"
#include "reports/peijianxiaoshoureceipt.h"
#include "reports/qiankuanjiezhangreceipt.h"
#include "reports/xinkafafangreceipt.h"
#include "reports/yingyereceipt.h"

#include <QtTest>

using namespace salon;

// Qt Test fixture: each private slot runs as one test function, init runs before it and cleanup
// after it, and each _data slot supplies the rows for the slot of the same name.
class TestReceiptBuilders : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void billColumnsPerWidth_data();
    void billColumnsPerWidth();
    void billHeaderAndSummary();
    void billWalkInHasEmptyBalance();
    void vouchers_data();
    void vouchers();
    void goodsSale();
    void cashReceipt();
    void cashReport();
    void rechargeHistory();
    void testPrints();
    void printMarks();
};

namespace {

// Fixed clock value; cashReceipt expects its date and time in the printed footer, and cashReport
// expects it back as printedAt.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 3));

// A member bill with two service lines; their discounted amounts 0.1 and 0.2 add up in binary
// floating point to slightly more than 0.3, which is what the 合计 checks guard against.
BillReceipt sampleBill()
{
    BillReceipt b;
    b.shop = QStringLiteral("丽人美发");
    b.tail = QStringLiteral("谢谢惠顾！");
    b.billNo = QStringLiteral("1002");
    b.date = QStringLiteral("2026-03-05");
    b.time = QStringLiteral("09:05:00");
    b.card = QStringLiteral("A01");
    b.name = QStringLiteral("张三");
    b.phone = QStringLiteral("138");
    b.payment = QStringLiteral("已付款");
    b.operatorNo = QStringLiteral("0001");
    b.balance = QStringLiteral("99.7");
    // Each line is item, price, quantity, line total, discount and discounted amount; the tests
    // expect these values printed as given (9 and 0.1 side by side), so the builder does not
    // recompute them.
    b.lines = {{QStringLiteral("洗剪吹"), 0.5, 2, 1, 9, 0.1}, {QStringLiteral("烫发"), 0.2, 1, 0.2, 10, 0.2}};
    return b;
}

// QList::value returns an empty list for a row past the end, so a short table fails the comparison
// instead of reading out of range.
QStringList rowOf(const ReceiptDoc &d, int table, int row) { return d.tableAt(table)->rows.value(row); }

// Searches every block: for a table it looks in the totals under it, for any other block in its
// fields. The first field with the label wins; an unknown label yields a default-constructed
// field.
ReceiptField fieldOf(const ReceiptDoc &d, const QString &label)
{
    for (const ReceiptBlock &b : d.blocks)
        for (const ReceiptField &f : b.kind == ReceiptBlock::Table ? b.totals : b.fields)
            if (f.label == label)
                return f;
    return {};
}

// Indexes of the columns printed as amounts.
QList<int> moneyColumns(const ReceiptBlock *t)
{
    // Indexes come out in column order, so the expected lists in printMarks are ascending.
    QList<int> out;
    for (int c = 0; c < t->columns.size(); ++c)
        if (t->columns[c].money)
            out << c;
    return out;
}

} // namespace

// Every test sees the same fixed time, so printed dates and times in the templates can be compared
// literally.
void TestReceiptBuilders::init()
{
    setClock([] { return kNow; });
}

// Removes the clock installed by init; the next test function gets a new one from its own init.
void TestReceiptBuilders::cleanup() { setClock({}); }

// One row per roll width. The widest bill has seven columns, including 总金额; 76 and 58 drop that
// column, and 58 also shortens the price headings to 价 and 折后价.
void TestReceiptBuilders::billColumnsPerWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("firstRow");
    // For the bill, W120 maps to Roll120 paper; the vouchers, the goods sale and the test print
    // map the same width to Roll115.
    QTest::newRow("120") << int(ReceiptWidth::W120) << int(Paper::Roll120)
                         << QStringList{"序号", "服务项目", "价格", "数量", "总金额", "折扣", "折后金额"}
                         << QStringList{"1", "洗剪吹", "0.5", "2", "1", "9", "0.1"};
    // Without 总金额 the row goes straight from quantity to discount: 1, 洗剪吹, 0.5, 2, 9, 0.1.
    QTest::newRow("76") << int(ReceiptWidth::W76) << int(Paper::Roll76)
                        << QStringList{"序", "项目", "价格", "数量", "折扣", "折后金额"}
                        << QStringList{"1", "洗剪吹", "0.5", "2", "9", "0.1"};
    QTest::newRow("58") << int(ReceiptWidth::W58) << int(Paper::Roll58)
                        << QStringList{"序", "项目", "价", "数量", "折扣", "折后价"}
                        << QStringList{"1", "洗剪吹", "0.5", "2", "9", "0.1"};
}

void TestReceiptBuilders::billColumnsPerWidth()
{
    // The enum values travel through the data table as int and are cast back to ReceiptWidth
    // below.
    QFETCH(int, width);
    QFETCH(int, paper);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, firstRow);
    const ReceiptDoc d = buildBillReceipt(sampleBill(), ReceiptWidth(width));
    QCOMPARE(int(d.paper), paper);
    QCOMPARE(d.name, QStringLiteral("营业单"));
    QCOMPARE(d.headings(), headings);
    QCOMPARE(d.tableAt()->rows.size(), 2);
    QCOMPARE(rowOf(d, 0, 0), firstRow);
    // Rows are numbered from 1, so the second item line begins with "2".
    QCOMPARE(rowOf(d, 0, 1).first(), QStringLiteral("2"));
    // 0.1 + 0.2 sums to the number the operator expects.
    QCOMPARE(d.value(QStringLiteral("合计")), QStringLiteral("0.3"));
    // The shop's tail text closes the receipt at this width.
    QCOMPARE(d.lines().last(), QStringLiteral("谢谢惠顾！"));
    // A rule above the tail at 76 and 58 mm only.
    QCOMPARE(d.lines().at(d.lines().size() - 2) == QStringLiteral("----"), width != int(ReceiptWidth::W120));
}

// The wide layout packs date with time, and card with name and phone, into shared lines joined by
// two spaces. The narrow layout gives each field its own line and splits the summary into three
// lines.
void TestReceiptBuilders::billHeaderAndSummary()
{
    const ReceiptDoc wide = buildBillReceipt(sampleBill(), ReceiptWidth::W120);
    // The first ten lines are shop, title, payment state, signature prompt, the header fields, a
    // rule, the heading row and the first item; table rows read back as cells joined by " | ".
    const QStringList head = wide.lines().mid(0, 10);
    QCOMPARE(head, (QStringList{"丽人美发", "营业单", "已付款", "顾客签字：", "单号：1002",
                                "日期：2026-03-05  时间：09:05:00", "卡号：A01  姓名：张三  电话：138", "----",
                                "序号 | 服务项目 | 价格 | 数量 | 总金额 | 折扣 | 折后金额",
                                "1 | 洗剪吹 | 0.5 | 2 | 1 | 9 | 0.1"}));
    // At 120 the summary is one line holding operator, sum and balance.
    QVERIFY(wide.lines().contains(QStringLiteral("经手人：0001  合计：0.3  余额：99.7")));

    const ReceiptDoc narrow = buildBillReceipt(sampleBill(), ReceiptWidth::W76);
    const QStringList lines = narrow.lines();
    const QStringList fields{"单号：1002", "日期：2026-03-05", "时间：09:05:00", "卡号：A01", "姓名：张三", "电话：138"};
    // Finds the bill number and expects the six header fields to follow it in order.
    QCOMPARE(lines.mid(lines.indexOf(fields.first()), 6), fields);
    const QStringList summary{"经手人：0001", "合计：0.3", "余额：99.7", "----", "谢谢惠顾！"};
    // At 76 mm the bill ends with the three summary fields, then the rule, then the tail.
    QCOMPARE(lines.mid(lines.size() - 5), summary);
}

// A walk-in customer with no card, balance or lines gets an empty balance field rather than 0,
// while the sum over no lines prints as 0.
void TestReceiptBuilders::billWalkInHasEmptyBalance()
{
    BillReceipt b = sampleBill();
    b.card.clear();
    b.balance.clear();
    b.lines.clear();
    const ReceiptDoc d = buildBillReceipt(b, ReceiptWidth::W58);
    QCOMPARE(d.value(QStringLiteral("余额")), QString());
    QCOMPARE(d.value(QStringLiteral("合计")), QStringLiteral("0"));
    QVERIFY(d.tableAt()->rows.isEmpty());
}

// kind selects the builder in vouchers(): 0 for the new member voucher, 1 for the recharge
// voucher, any other value for the debt voucher. expected is the complete line list.
void TestReceiptBuilders::vouchers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("新增会员凭证") << 0
        << QStringList{"丽人美发", "新增会员凭证", "日期：2026-03-05", "卡号：A01", "姓名：张三", "电话：138",
                       "会员类型：金卡", "服务折扣：8.5", "商品折扣：9", "充值：1000", "实收：900", "----", "欢迎再来"};
    QTest::newRow("旧卡充值凭证") << 1
        << QStringList{"丽人美发", "旧卡充值凭证", "日期：2026-03-05", "卡号：A01", "姓名：张三", "原有金额：100",
                       "本次充值：500", "实收金额：450", "----", "卡内余额：600", "欢迎再来"};
    // With card, name, phone and card amount left empty, their labels still print with nothing
    // after the colon.
    QTest::newRow("补收款凭证") << 2
        << QStringList{"丽人美发", "补收款凭证", "日期：2026-03-05", "卡号：", "姓名：", "电话：", "卡内金额：",
                       "补收金额：50", "----", "卡内余额：0", "欢迎再来"};
}

void TestReceiptBuilders::vouchers()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    const QString shop = QStringLiteral("丽人美发"), tail = QStringLiteral("欢迎再来");
    const QString date = QStringLiteral("2026-03-05");
    // Each voucher is built from an aggregate initializer in the struct's field order. The debt
    // case passes empty strings for card, name, phone and card amount, then 50 collected and 0
    // remaining.
    auto build = [&](ReceiptWidth w) {
        switch (kind) {
        case 0:
            return buildNewMemberVoucher({shop, date, "A01", "张三", "138", "金卡", "8.5", "9", "1000", "900", tail}, w);
        case 1:
            return buildRechargeVoucher({shop, date, "A01", "张三", "100", "500", "450", "600", tail}, w);
        default:
            return buildDebtVoucher({shop, date, "", "", "", "", "50", "0", tail}, w);
        }
    };
    // The voucher lines are identical at all three widths and only the paper changes, with W120
    // going to Roll115.
    const QList<std::pair<ReceiptWidth, Paper>> widths{
        {ReceiptWidth::W58, Paper::Roll58}, {ReceiptWidth::W76, Paper::Roll76}, {ReceiptWidth::W120, Paper::Roll115}};
    for (const auto &[w, paper] : widths) {
        const ReceiptDoc d = build(w);
        QCOMPARE(d.lines(), expected);
        QCOMPARE(d.paper, paper);
        // The document name is the title, the second expected line.
        QCOMPARE(d.name, expected[1]);
    }
}

void TestReceiptBuilders::goodsSale()
{
    GoodsSaleReceipt s;
    s.shop = QStringLiteral("丽人美发");
    s.tail = QStringLiteral("谢谢惠顾！");
    s.saleNo = QStringLiteral("0000000012");
    s.date = QStringLiteral("2026-03-05");
    s.operatorNo = QStringLiteral("0002");
    s.card = QStringLiteral("A01");
    s.name = QStringLiteral("张三");
    s.phone = QStringLiteral("138");
    s.total = QStringLiteral("200");
    s.discount = QStringLiteral("9");
    s.paid = QStringLiteral("180");
    s.balance = QStringLiteral("20");
    // Lines hold name, unit price and quantity; a fractional quantity such as 0.5 prints as given.
    // The summary values are strings and appear unchanged.
    s.lines = {{QStringLiteral("洗发水"), 100, 2}, {QStringLiteral("发蜡"), 12.5, 0.5}};

    const ReceiptDoc wide = buildGoodsSaleReceipt(s, ReceiptWidth::W120);
    // Unlike the bill, the goods sale at 120 goes on Roll115.
    QCOMPARE(wide.paper, Paper::Roll115);
    QCOMPARE(wide.headings(), (QStringList{"序号", "商品名称", "单价", "数量"}));
    // At 58 mm the goods table keeps all four full headings; the bill shortens its headings at
    // this width.
    const ReceiptDoc d = buildGoodsSaleReceipt(s, ReceiptWidth::W58);
    QCOMPARE(d.paper, Paper::Roll58);
    QCOMPARE(d.lines(), (QStringList{"丽人美发", "商品销售单", "单号：0000000012", "日期：2026-03-05", "卡号：A01",
                                     "姓名：张三", "电话：138", "----", "序号 | 商品名称 | 单价 | 数量",
                                     "1 | 洗发水 | 100 | 2", "2 | 发蜡 | 12.5 | 0.5", "经手人：0002", "合计：200",
                                     "折扣：9", "实收：180", "余额：20", "谢谢惠顾！"}));
    // At 76 mm the first heading stays 序号, where the bill prints 序.
    QCOMPARE(buildGoodsSaleReceipt(s, ReceiptWidth::W76).headings().first(), QStringLiteral("序号"));
}

void TestReceiptBuilders::cashReceipt()
{
    // Shop, period start and period end, then one amount per operator; the period texts print as
    // given, not parsed as dates.
    const CashReceipt r{QStringLiteral("丽人美发"), QStringLiteral("当天"), QStringLiteral("当天"),
                        {{QStringLiteral("0001"), 0.1}, {QStringLiteral("0002"), 0.2}}};
    const ReceiptDoc d = buildCashReceipt(r, ReceiptWidth::W76);
    QCOMPARE(d.paper, Paper::Roll76);
    // At 76 mm each operator row ends with an empty signature cell. The sum 0.1 + 0.2 prints as
    // 0.3, and the print date and time come from the fixed clock on separate lines.
    QCOMPARE(d.lines(), (QStringList{"丽人美发", "收款报表", "开始日期：当天", "结束日期：当天",
                                     "序 | 收款员 | 收款金额 | 签字", "1 | 0001 | 0.1 | ", "2 | 0002 | 0.2 | ",
                                     "合计：0.3", "打印日期：2026-03-05", "打印时间：09:07:03"}));
    const ReceiptDoc wide = buildCashReceipt(r, ReceiptWidth::W120);
    QCOMPARE(wide.paper, Paper::Roll120);
    // At 120 the print date and time share one field, so the lookup for a separate 打印日期 finds
    // nothing.
    QCOMPARE(wide.value(QStringLiteral("打印日期时间")), QStringLiteral("2026-03-05 09:07:03"));
    QVERIFY(!wide.value(QStringLiteral("打印日期")));
    // 58 mm keeps a separate print time field, like 76.
    QCOMPARE(buildCashReceipt(r, ReceiptWidth::W58).value(QStringLiteral("打印时间")), QStringLiteral("09:07:03"));
    // No operator lines: the sum is 0 and the table is empty.
    const ReceiptDoc empty = buildCashReceipt({QStringLiteral("店"), QStringLiteral("本月"), QStringLiteral("本月"), {}},
                                              ReceiptWidth::W58);
    QVERIFY(empty.tableAt()->rows.isEmpty());
    QCOMPARE(empty.value(QStringLiteral("合计")), QStringLiteral("0"));
}

void TestReceiptBuilders::cashReport()
{
    CashReport r;
    // The totals are per-operator sums. Each journal row holds amount, operator, category, date
    // and time.
    r.totals = {{QStringLiteral("0001"), 150}, {QStringLiteral("0002"), 20.5}};
    r.periodTotal = QStringLiteral("170.5");
    r.rows = {{100, QStringLiteral("0001"), QStringLiteral("散客现金"), QStringLiteral("2026-03-05"), QStringLiteral("09:00:00")},
              {50, QStringLiteral("0001"), QStringLiteral("充值"), QStringLiteral("2026-03-05"), QStringLiteral("09:30:00")},
              {20.5, QStringLiteral("0002"), QStringLiteral("补收现金"), QStringLiteral("2026-03-05"), QStringLiteral("10:00:00")}};
    // The A4 report takes no width. It goes on A4 with a page footer and stamps the fixed clock as
    // printedAt.
    const ReceiptDoc d = buildCashReport(r);
    QCOMPARE(d.paper, Paper::A4);
    QVERIFY(d.pageFooter);
    QCOMPARE(d.printedAt, kNow);
    // The summary table and the detail table follow each other, with an empty line between them;
    // each closes with 合计金额 carrying periodTotal.
    QCOMPARE(d.lines(), (QStringList{"操作人员收款报表", "汇总报表", "操作人员 | 金额", "0001 | 150", "0002 | 20.5",
                                     "合计金额：170.5", "", "明细报表", "金额 | 操作人员 | 类别 | 日期 | 时间",
                                     "100 | 0001 | 散客现金 | 2026-03-05 | 09:00:00",
                                     "50 | 0001 | 充值 | 2026-03-05 | 09:30:00",
                                     "20.5 | 0002 | 补收现金 | 2026-03-05 | 10:00:00", "合计金额：170.5"}));
    // The period's total under the amounts of both tables.
    QCOMPARE(d.tableAt(0)->totals.value(0).column, 1);
    // In the detail table the amount is column 0; in the summary it is column 1, after the
    // operator.
    QCOMPARE(d.tableAt(1)->totals.value(0).column, 0);
}

void TestReceiptBuilders::rechargeHistory()
{
    // Rows are card, name, charged, paid, date, time and operator. The third row is a refund with
    // negative amounts, and 0.1 and 0.2 test that the sums are free of float residue.
    const QList<RechargeHistoryRow> rows{
        {QStringLiteral("A01"), QStringLiteral("张三"), 500, 450, QStringLiteral("2026-03-01"), QStringLiteral("10:00:00"), QStringLiteral("0001")},
        {QStringLiteral("A02"), QStringLiteral("李四"), 0.1, 0.2, QStringLiteral("2026-03-02"), QStringLiteral("11:00:00"), QStringLiteral("0002")},
        {QStringLiteral("A01"), QStringLiteral("张三"), -100, -100, QStringLiteral("2026-03-03"), QStringLiteral("12:00:00"), QStringLiteral("0001")}};
    const ReceiptDoc d = buildRechargeHistory(rows);
    QCOMPARE(d.paper, Paper::A4);
    QVERIFY(d.pageFooter);
    // The totals are 500 + 0.1 − 100 = 400.1 charged and 450 + 0.2 − 100 = 350.2 paid, each on its
    // own line.
    QCOMPARE(d.lines(), (QStringList{"会员充值历史记录",
                                     "序号 | 会员卡号 | 会员姓名 | 充值金额 | 实收金额 | 日期 | 时间 | 经手人",
                                     "1 | A01 | 张三 | 500 | 450 | 2026-03-01 | 10:00:00 | 0001",
                                     "2 | A02 | 李四 | 0.1 | 0.2 | 2026-03-02 | 11:00:00 | 0002",
                                     "3 | A01 | 张三 | -100 | -100 | 2026-03-03 | 12:00:00 | 0001",
                                     "合计充值金额：400.1", "合计实收金额：350.2"}));
    // The totals sit under the charged column (3) and the paid column (4).
    QCOMPARE(d.tableAt()->totals.value(0).column, 3);
    QCOMPARE(d.tableAt()->totals.value(1).column, 4);
}

void TestReceiptBuilders::testPrints()
{
    // The document name, paper and check sentence expected for one width.
    struct Case {
        ReceiptWidth width;
        Paper paper;
        QString name, sentence;
    };
    const QList<Case> cases{
        {ReceiptWidth::W58, Paper::Roll58, "58毫米打印纸测试", "恭喜你，如果你能看到这段文字，说明58毫米宽的打印是正常的！"},
        {ReceiptWidth::W76, Paper::Roll76, "76毫米宽度打印测试", "恭喜你，如果你能看到这段完整的文字，说明76毫米宽的打印是正常的！"},
        {ReceiptWidth::W120, Paper::Roll115, "120毫米宽度打印测试", "恭喜你，如果你能看到这段完整的文字，那就说明120毫米宽的打印是正常的！"}};
    for (const Case &c : cases) {
        // The shop name passed in is printed as given on the second line, whatever width is used.
        const ReceiptDoc d = buildTestPrint(c.width, QStringLiteral("未保存的店名"));
        QCOMPARE(d.name, c.name);
        QCOMPARE(d.paper, c.paper);
        // Four lines at every width: greeting, shop, an empty line, then the width's sentence.
        QCOMPARE(d.lines(), (QStringList{"欢迎光临", "未保存的店名", "", c.sentence}));
    }
}

void TestReceiptBuilders::printMarks()
{
    // What the renderer needs to print a template as a shop reads it: which values are amounts,
    // which lines stand out, where names take a line of their own, where there is room to sign.
    GoodsSaleReceipt sale;
    // A single goods line is enough for the column checks; the other sale fields stay default.
    sale.lines = {{QStringLiteral("洗发水"), 100, 2}};
    for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120}) {
        // Below 120 the name column goes on a line of its own; at 120 it stays inside the row.
        const bool wide = w == ReceiptWidth::W120;
        const ReceiptDoc bill = buildBillReceipt(sampleBill(), w);
        const ReceiptBlock *lines = bill.tableAt();
        QVERIFY(lines->columns[1].fill);
        QCOMPARE(lines->columns[1].ownLine, !wide);
        // Money columns: price, line total and net at 120 (2, 4, 6); price and net when narrower
        // (2, 5), where column 4 is the discount rate.
        QCOMPARE(moneyColumns(lines), wide ? (QList<int>{2, 4, 6}) : (QList<int>{2, 5}));
        for (const QString label : {"合计", "余额"})
            QVERIFY(fieldOf(bill, label).money && fieldOf(bill, label).strong);
        QVERIFY(!fieldOf(bill, QStringLiteral("经手人")).strong);
        // The bill must hold a signature block labelled 顾客签字 that is at least 12 mm high.
        const auto sign = std::find_if(bill.blocks.begin(), bill.blocks.end(),
                                       [](const ReceiptBlock &b) { return b.kind == ReceiptBlock::Signature; });
        QVERIFY(sign != bill.blocks.end() && sign->text == QStringLiteral("顾客签字") && sign->heightMm >= 12);

        const ReceiptDoc goods = buildGoodsSaleReceipt(sale, w);
        QCOMPARE(goods.tableAt()->columns[1].ownLine, !wide);
        // Only the unit price is money; the quantity in column 3 is not.
        QCOMPARE(moneyColumns(goods.tableAt()), QList<int>{2});
        for (const QString label : {"合计", "实收", "余额"})
            QVERIFY(fieldOf(goods, label).money && fieldOf(goods, label).strong);
        // 折扣 is a rate, so it carries no money mark.
        QVERIFY(!fieldOf(goods, QStringLiteral("折扣")).money);

        const ReceiptDoc cash = buildCashReceipt({QStringLiteral("店"), QStringLiteral("当天"), QStringLiteral("当天"),
                                                  {{QStringLiteral("0001"), 1}}},
                                                 w);
        const ReceiptBlock *ops = cash.tableAt();
        // The operator table is a grid with rows at least 10 mm high, and the signature column 3
        // fills the spare width.
        QVERIFY(ops->grid && ops->heightMm >= 10 && ops->columns[3].fill);
        QCOMPARE(moneyColumns(ops), QList<int>{2});
        // The sum is placed under column 2, the amount column.
        QCOMPARE(fieldOf(cash, QStringLiteral("合计")).column, 2);

        // Empty inputs still produce the fields with their marks, so the marks come from the
        // template rather than from the values.
        const ReceiptDoc recharge = buildRechargeVoucher({}, w);
        // The prior balance is money but not bold; the resulting balance in the card is bold.
        QVERIFY(fieldOf(recharge, QStringLiteral("原有金额")).money && !fieldOf(recharge, QStringLiteral("原有金额")).strong);
        QVERIFY(fieldOf(recharge, QStringLiteral("卡内余额")).strong);
        QVERIFY(fieldOf(buildDebtVoucher({}, w), QStringLiteral("补收金额")).strong);
        QVERIFY(fieldOf(buildNewMemberVoucher({}, w), QStringLiteral("实收")).strong);
        QVERIFY(!fieldOf(buildNewMemberVoucher({}, w), QStringLiteral("服务折扣")).money);
    }
}

// Generates main(), which runs every private slot of the fixture in declaration order.
QTEST_MAIN(TestReceiptBuilders)
#include "tst_receiptbuilders.moc"
