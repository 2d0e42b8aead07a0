// Every template at every width drawn as a shop prints it: long names, five lines, odd amounts.
// Read back from the PDF: all text inside the printable width of its paper, amounts with two
// decimals and in line, names kept whole, labels beside their values, room to sign, a real bold.
#include "common/dates.h"
#include "common/numbers.h"
#include "common/receiptrender.h"
#include "pdfreadback.h"
#include "reports/baobiaoreports.h"
#include "reports/chongzhijilureport.h"
#include "reports/chongzhireceipt.h"
#include "reports/dayinshezhitest.h"
#include "reports/peijianxiaoshoureceipt.h"
#include "reports/qiankuanjiezhangreceipt.h"
#include "reports/xinkafafangreceipt.h"
#include "reports/yingyereceipt.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace salon;
using namespace pdfreadback;

// Each slot draws templates to a PDF in a temporary folder and reads the placed words back through
// pdfreadback, comparing their edges in millimetres.
class TestReceiptLayout : public QObject {
    Q_OBJECT
private slots:
    // A fixed clock makes the print dates in drawn templates the same on every run.
    void init() { setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); }); }
    void cleanup() { setClock({}); }
    void insidePrintableWidth_data();
    void insidePrintableWidth();
    void namesOnTheirOwnLine_data();
    void namesOnTheirOwnLine();
    void longNamesLeaveNoCharacterAlone();
    void amountsLineUpUnderHeading();
    void labelStaysWithValue();
    void roomToSign();
    void a4TitleAndTotalsOnEveryPage();
    void a4HeadingsOnOneLine();
    void moneyTexts_data();
    void moneyTexts();
    void samplesForDocs();
};

namespace {

// A long shop name, a long tail and a 16-digit card number stress the line width on narrow rolls.
const QString kShop = QStringLiteral("丽人坊美容美发生活馆");
const QString kTail = QStringLiteral("谢谢惠顾，欢迎再次光临本店！");
const QString kCard = QStringLiteral("6228480012345678");

// Five long-named lines whose discounted amounts add up to 2847.41 (1095.23 + 1126.08 + 368 +
// 136.5 + 121.6).
BillReceipt sampleBill()
{
    // Aggregate order is shop, tail, bill number, date, time, card, name, phone, payment,
    // operator, balance and lines; the lines are filled below.
    BillReceipt b{kShop, kTail, QStringLiteral("20260305001"), QStringLiteral("2026-03-05"), QStringLiteral("09:05:00"),
                  kCard, QStringLiteral("欧阳慧敏"), QStringLiteral("13800138000"), QStringLiteral("会员卡支付"),
                  QStringLiteral("0001"), QStringLiteral("99.7"), {}};
    b.lines = {{QStringLiteral("精油头皮深层护理套餐"), 1288.5, 1, 1288.5, 8.5, 1095.23},
               {QStringLiteral("韩式纹理烫发造型设计"), 625.6, 2, 1251.2, 9, 1126.08},
               {QStringLiteral("男士经典剪发修面护理"), 368, 1, 368, 10, 368},
               {QStringLiteral("水疗深层补水修复发膜"), 45.5, 3, 136.5, 10, 136.5},
               {QStringLiteral("头部肩颈推拿放松按摩"), 128, 1, 128, 9.5, 121.6}};
    return b;
}

GoodsSaleReceipt sampleSale()
{
    GoodsSaleReceipt s;
    s.shop = kShop;
    s.tail = kTail;
    s.saleNo = QStringLiteral("0000000012");
    s.date = QStringLiteral("2026-03-05");
    s.operatorNo = QStringLiteral("0002");
    s.card = kCard;
    s.name = QStringLiteral("欧阳慧敏");
    s.phone = QStringLiteral("13800138000");
    s.total = QStringLiteral("3172.2");
    s.discount = QStringLiteral("9");
    s.paid = QStringLiteral("2854.98");
    s.balance = QStringLiteral("99.7");
    // The line totals add up to the stated total: 1288.5 + 2 × 625.6 + 368 + 3 × 45.5 + 128 =
    // 3172.2, and 90% of that is the paid 2854.98.
    s.lines = {{QStringLiteral("进口玫瑰精油洗发香波"), 1288.5, 1}, {QStringLiteral("深层修护焗油发膜套装"), 625.6, 2},
               {QStringLiteral("天然植物染发膏栗棕色"), 368, 1}, {QStringLiteral("男士控油清爽去屑洗发"), 45.5, 3},
               {QStringLiteral("定型保湿啫喱水喷雾装"), 128, 1}};
    return s;
}

QList<CashTotal> sampleTotals()
{
    // These amounts add up to 3331.83; the negative last amount tests the minus sign.
    return {{QStringLiteral("0001"), 1288.5}, {QStringLiteral("0002"), 625.6}, {QStringLiteral("0003"), 368},
            {QStringLiteral("0004"), 1095.23}, {QStringLiteral("0005"), -45.5}};
}

// The cash journal of a day, rows by the five operators in turn, and their sums.
CashReport sampleReport(int rows)
{
    CashReport r;
    const QStringList kinds{QStringLiteral("散客现金"), QStringLiteral("充值"), QStringLiteral("补收现金"),
                            QStringLiteral("商品销售"), QStringLiteral("营业记录删除")};
    // Starts from the five operators with zeroed sums, so the sums below count only the generated
    // rows.
    r.totals = sampleTotals();
    for (CashTotal &t : r.totals)
        t.amount = 0;
    double sum = 0;
    for (int i = 0; i < rows; ++i) {
        // Row i goes to operator i % 5 and uses that operator's sample amount and the i-th
        // category in turn.
        const double amount = sampleTotals()[i % 5].amount;
        r.rows << CashJournalRow{amount, r.totals[i % 5].operatorNo, kinds[i % 5], QStringLiteral("2026-03-05"),
                                 QStringLiteral("%1:%2:00").arg(9 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))};
        r.totals[i % 5].amount += amount;
        sum += amount;
    }
    // The period total is kept in stored form, as the database would hold it, so drawing must turn
    // it into a money text.
    r.periodTotal = formatNumber(sum);
    return r;
}

QList<RechargeHistoryRow> sampleHistory()
{
    const QStringList names{QStringLiteral("欧阳慧敏"), QStringLiteral("司马相如"), QStringLiteral("爱新觉罗启星"),
                            QStringLiteral("阿卜杜热合曼买买提江"), QStringLiteral("张三")};
    const QList<double> amounts{1288.5, 625.6, 368, 1095.23, 128};
    QList<RechargeHistoryRow> rows;
    for (int i = 0; i < 5; ++i)
        rows << RechargeHistoryRow{QStringLiteral("62284800123456780%1").arg(i), names[i], amounts[i], amounts[i] * 0.9,
                                   QStringLiteral("2026-03-0%1").arg(i + 1), QStringLiteral("10:00:00"),
                                   QStringLiteral("0001")};
    return rows;
}

// The sale's unit prices as they must print, with two decimals.
const QStringList kLineAmounts{"1288.50", "625.60", "368.00", "45.50", "128.00"};

// A template by name and width, with the amounts it must print.
struct Sample {
    // The template as built.
    ReceiptDoc doc;
    // Amounts in printed two-decimal form that must appear in the drawn text.
    QStringList amounts;
};

// Picks a template by its title; a kind that matches none, such as 测试打印, falls through to the test
// print, which has no amounts to check. The A4 kinds ignore the width.
Sample sample(const QString &kind, ReceiptWidth w)
{
    if (kind == QStringLiteral("营业单")) {
        QStringList a{"1288.50", "625.60", "368.00", "45.50", "128.00", "1095.23", "1126.08", "136.50", "121.60",
                      "2847.41", "99.70"};
        // Only the 120 bill has the line-total column, and 1251.20 (2 × 625.6) is the one line
        // total that differs from its price.
        if (w == ReceiptWidth::W120)
            a << "1251.20";
        return {buildBillReceipt(sampleBill(), w), a};
    }
    if (kind == QStringLiteral("新增会员凭证"))
        return {buildNewMemberVoucher({kShop, "2026-03-05", kCard, "欧阳慧敏", "13800138000", "钻石会员卡", "8.5", "9",
                                       "1288.5", "1095.23", kTail},
                                      w),
                {"1288.50", "1095.23"}};
    if (kind == QStringLiteral("旧卡充值凭证"))
        return {buildRechargeVoucher({kShop, "2026-03-05", kCard, "欧阳慧敏", "625.6", "1288.5", "1095.23", "1914.1", kTail}, w),
                {"625.60", "1288.50", "1095.23", "1914.10"}};
    if (kind == QStringLiteral("补收款凭证"))
        return {buildDebtVoucher({kShop, "2026-03-05", kCard, "欧阳慧敏", "13800138000", "368", "1288.5", "0", kTail}, w),
                {"368.00", "1288.50", "0.00"}};
    if (kind == QStringLiteral("商品销售单"))
        return {buildGoodsSaleReceipt(sampleSale(), w), kLineAmounts + QStringList{"3172.20", "2854.98", "99.70"}};
    if (kind == QStringLiteral("收款报表"))
        return {buildCashReceipt({kShop, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-05"), sampleTotals()}, w),
                {"1288.50", "625.60", "368.00", "1095.23", "-45.50", "3331.83"}};
    if (kind == QStringLiteral("操作人员收款报表"))
        return {buildCashReport(sampleReport(5)), {"1288.50", "625.60", "368.00", "1095.23", "-45.50", "3331.83"}};
    if (kind == QStringLiteral("会员充值历史记录"))
        return {buildRechargeHistory(sampleHistory()),
                {"1288.50", "625.60", "368.00", "1095.23", "128.00", "1159.65", "563.04", "331.20", "985.71", "115.20",
                 "3505.33", "3154.80"}};
    return {buildTestPrint(w, kShop), {}};
}

const QStringList kRollKinds{"营业单", "新增会员凭证", "旧卡充值凭证", "补收款凭证", "商品销售单", "收款报表", "测试打印"};

// Returns an empty path when the PDF could not be written.
QString draw(const QTemporaryDir &dir, const ReceiptDoc &doc, const QString &name = QStringLiteral("r.pdf"))
{
    const QString pdf = dir.filePath(name);
    return writeReceiptPdf(doc, pdf) ? pdf : QString();
}

// Joins the read-back words with spaces, for substring checks and failure messages.
QString joined(const QList<Word> &words)
{
    QStringList t;
    for (const Word &w : words)
        t << w.text;
    return t.join(QLatin1Char(' '));
}

// Keeps the words whose text contains the given text, so a piece of a wrapped name or a card
// number still matches.
QList<Word> wordsWith(const QList<Word> &words, const QString &text)
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.text.contains(text))
            out << w;
    return out;
}

// Filled by recordWarning while a PDF is drawn in insidePrintableWidth, which clears it first.
QStringList warnings;
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Warnings, criticals and fatals are kept; debug and info messages are ignored.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << msg;
}

} // namespace

// Seven roll kinds at three widths, plus two A4 rows.
void TestReceiptLayout::insidePrintableWidth_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    for (const QString &k : kRollKinds)
        for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120})
            QTest::addRow("%s %d", qPrintable(k), int(w)) << k << int(w);
    // 0 is not a roll width; sample ignores the width for the A4 kinds.
    QTest::newRow("操作人员收款报表 A4") << QStringLiteral("操作人员收款报表") << 0;
    QTest::newRow("会员充值历史记录 A4") << QStringLiteral("会员充值历史记录") << 0;
}

void TestReceiptLayout::insidePrintableWidth()
{
    QFETCH(QString, kind);
    QFETCH(int, width);
    const Sample s = sample(kind, ReceiptWidth(width));
    QTemporaryDir dir;
    warnings.clear();
    // The handler is installed only around the draw and restored straight after, so messages from
    // the checks below are not collected.
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    const QString pdf = draw(dir, s.doc);
    qInstallMessageHandler(previous);
    QVERIFY(!pdf.isEmpty());
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    const QString samples = qEnvironmentVariable("SALON_RECEIPT_SAMPLES");
    // When the variable names a folder, each drawn sample is copied there as kind-widthmm.pdf.
    if (!samples.isEmpty() && QDir().mkpath(samples))
        QFile::copy(pdf, QStringLiteral("%1/%2-%3mm.pdf").arg(samples, kind).arg(paperWidthMm(s.doc.paper)));

    // The page keeps the paper's width; the text stays within the printable width centred on it.
    const auto [pageMm, pages] = pageOf(pdf);
    // The page width may differ from the paper width by less than 0.5 mm.
    QVERIFY2(std::abs(pageMm - paperWidthMm(s.doc.paper)) < 0.5, qPrintable(QString::number(pageMm)));
    // The margin on either side of the printable width, each word allowed 0.1 mm beyond it.
    const double side = (paperWidthMm(s.doc.paper) - printableWidthMm(s.doc.paper)) / 2;
    const QList<Word> words = wordsOf(pdf);
    QVERIFY(words.size() >= 3);
    for (const Word &w : words)
        QVERIFY2(w.left >= side - 0.1 && w.right <= side + printableWidthMm(s.doc.paper) + 0.1,
                 qPrintable(QStringLiteral("%1 at %2..%3 mm").arg(w.text).arg(w.left).arg(w.right)));

    // Amounts with two decimals, never in the form they were stored in.
    const QString text = joined(words);
    for (const QString &a : s.amounts) {
        QVERIFY2(text.contains(a), qPrintable(a + QStringLiteral(" not in ") + text));
        // stored is the amount as formatNumber writes it. When that differs from the printed form,
        // it must not also show up on its own: the look-behind rejects a digit or dot before it,
        // and the look-ahead rejects a digit after it, plus a dot when stored has no decimals. So
        // a stored 368 is caught standing alone but not inside 368.00 or 1368.
        const QString stored = formatNumber(a.toDouble());
        // A stored 0, which pairs with the printed 0.00, is left out of the bare-form check.
        if (stored != a && stored != QLatin1String("0")) {
            const QRegularExpression bare(QStringLiteral("(?<![0-9.])%1(?![0-9]%2)")
                                              .arg(QRegularExpression::escape(stored),
                                                   stored.contains(QLatin1Char('.')) ? QString() : QStringLiteral("|\\.")));
            QVERIFY2(!bare.match(text).hasMatch(), qPrintable(stored + QStringLiteral(" printed bare in ") + text));
        }
    }
    // Shop names, titles and totals in the face's own bold.
    QVERIFY2(fontsOf(pdf).contains(QStringLiteral("NotoSansCJKsc-Bold")), qPrintable(fontsOf(pdf)));
    // The test print has no title line, so its greeting is checked in place of the kind.
    QVERIFY(text.contains(kind == QStringLiteral("测试打印") ? QStringLiteral("欢迎光临") : kind));
}

// The two templates with a name column, at the three widths.
void TestReceiptLayout::namesOnTheirOwnLine_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("width");
    for (const QString &k : {QStringLiteral("营业单"), QStringLiteral("商品销售单")})
        for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120})
            QTest::addRow("%s %d", qPrintable(k), int(w)) << k << int(w);
}

void TestReceiptLayout::namesOnTheirOwnLine()
{
    QFETCH(QString, kind);
    QFETCH(int, width);
    const Sample s = sample(kind, ReceiptWidth(width));
    QTemporaryDir dir;
    const QList<Word> words = wordsOf(draw(dir, s.doc));
    // The document's first table, the item lines.
    const ReceiptBlock *table = s.doc.tableAt();
    QVERIFY(table);
    for (const QStringList &row : table->rows) {
        // Column 1 holds the name in both templates.
        const QString name = row[1];
        if (width != int(ReceiptWidth::W120)) {
            // 58 and 76 mm: the name whole on its line, its price on the line below.
            const QList<Word> found = wordsWith(words, name);
            QVERIFY2(found.size() == 1, qPrintable(name + QStringLiteral(" in ") + joined(words)));
            // moneyText turns the stored price into its printed form. The price must begin at or
            // below the name's bottom edge, with 0.3 mm of slack.
            const Word price = wordsWith(words, moneyText(row[2])).value(0);
            QVERIFY2(price.top >= found[0].bottom - 0.3, qPrintable(row[2]));
        } else {
            // The widest: the name may wrap in its column, but never leaves one character alone.
            QString seen;
            // Only proper pieces of the name are counted, and each must have at least two
            // characters. They must then make up the whole name unless the name also reads back
            // whole.
            for (const Word &w : words)
                if (name.contains(w.text) && w.text.size() < name.size()) {
                    QVERIFY2(w.text.size() >= 2, qPrintable(w.text + QStringLiteral(" alone, from ") + name));
                    seen += w.text;
                }
            QVERIFY2(seen.isEmpty() || seen == name || !wordsWith(words, name).isEmpty(), qPrintable(seen));
        }
    }
}

// Every prefix of the long name from 10 characters to its full length is drawn at the narrowest
// and the widest width.
void TestReceiptLayout::longNamesLeaveNoCharacterAlone()
{
    // Names one character longer than a line would leave it alone on the next: the lines even out.
    const QString longest = QStringLiteral("日本进口资生堂专业头皮深层清洁护理疗程精品套餐组合装");
    for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W120}) {
        for (int n = 10; n <= longest.size(); ++n) {
            BillReceipt b = sampleBill();
            b.lines[0].item = longest.left(n);
            QTemporaryDir dir;
            const QList<Word> words = wordsOf(draw(dir, buildBillReceipt(b, w)));
            QString seen;
            for (const Word &word : words)
                if (b.lines[0].item.contains(word.text)) {
                    QVERIFY2(word.text.size() >= 2, qPrintable(QStringLiteral("%1 alone at %2").arg(word.text).arg(n)));
                    seen += word.text;
                }
            // The pieces, read in order, must rebuild the name exactly, so no character is lost or
            // split off on its own.
            QCOMPARE(seen, b.lines[0].item);
        }
    }
}

void TestReceiptLayout::amountsLineUpUnderHeading()
{
    // The amounts of a column end where their right-aligned heading ends.
    for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120}) {
        const ReceiptDoc d = buildBillReceipt(sampleBill(), w);
        QTemporaryDir dir;
        const QList<Word> words = wordsOf(draw(dir, d));
        // The last heading is the net amount column at every width, right-aligned.
        const QString heading = d.headings().last();
        const QList<Word> head = wordsWith(words, heading);
        QVERIFY2(head.size() == 1, qPrintable(heading));
        for (const QString a : {"1095.23", "1126.08", "368.00", "136.50", "121.60"}) {
            const QList<Word> found = wordsWith(words, a);
            // any_of is used because an amount such as 368.00 also appears as a price; one of its
            // occurrences must end within 0.3 mm of the heading's right edge.
            QVERIFY2(std::any_of(found.begin(), found.end(),
                                 [&](const Word &w) { return std::abs(w.right - head[0].right) < 0.3; }),
                     qPrintable(a + QStringLiteral(" not under ") + heading));
        }
        // On its own line, the sum below ends where the column does.
        const QList<Word> sum = wordsWith(words, QStringLiteral("2847.41"));
        QVERIFY(!sum.isEmpty());
        // At 120 the sum shares the summary line with other fields, so only the narrow widths
        // align it with the column.
        if (w != ReceiptWidth::W120)
            QVERIFY(std::abs(sum[0].right - head[0].right) < 0.3);
    }
}

void TestReceiptLayout::labelStaysWithValue()
{
    // A card number too long for the line wraps after its label's line has begun it.
    RechargeVoucher v{kShop, "2026-03-05", QStringLiteral("62284800123456789012345678901234567890"), "欧阳慧敏",
                      "625.6", "1288.5", "1095.23", "1914.1", kTail};
    QTemporaryDir dir;
    const QList<Word> words = wordsOf(draw(dir, buildRechargeVoucher(v, ReceiptWidth::W58)));
    const QList<Word> label = wordsWith(words, QStringLiteral("卡号："));
    QCOMPARE(label.size(), 1);
    // 卡号： is three characters, so a word longer than six means the number starts on the label's
    // line instead of moving below it.
    QVERIFY2(label[0].text.size() > 6, qPrintable(label[0].text));
    // The money fields stand right-aligned, their decimal points in line.
    const QList<Word> paid = wordsWith(words, QStringLiteral("1095.23"));
    const QList<Word> after = wordsWith(words, QStringLiteral("1914.10"));
    QVERIFY(!paid.isEmpty() && !after.isEmpty());
    QVERIFY(std::abs(paid[0].right - after[0].right) < 0.3);
    // At 58 mm the right edge of the money fields is expected at 53 mm.
    QVERIFY(std::abs(paid[0].right - (5 + 48)) < 0.5);
}

void TestReceiptLayout::roomToSign()
{
    QTemporaryDir dir;
    // The customer's signature: about 12 mm between the payment line and the bill number.
    const QList<Word> bill = wordsOf(draw(dir, buildBillReceipt(sampleBill(), ReceiptWidth::W58), QStringLiteral("b.pdf")));
    const QList<Word> payment = wordsWith(bill, QStringLiteral("会员卡支付"));
    const QList<Word> billNo = wordsWith(bill, QStringLiteral("单号"));
    QVERIFY(!payment.isEmpty() && !billNo.isEmpty());
    // The gap is measured from the bottom of the payment line to the top of 单号, in millimetres.
    QVERIFY2(billNo[0].top - payment[0].bottom >= 12, qPrintable(QString::number(billNo[0].top - payment[0].bottom)));

    // The signature cells of 收款报表: rows about 10 mm apart.
    for (ReceiptWidth w : {ReceiptWidth::W58, ReceiptWidth::W76, ReceiptWidth::W120}) {
        const QList<Word> words =
            wordsOf(draw(dir, sample(QStringLiteral("收款报表"), w).doc, QStringLiteral("c%1.pdf").arg(int(w))));
        const QList<Word> first = wordsWith(words, QStringLiteral("0001"));
        const QList<Word> second = wordsWith(words, QStringLiteral("0002"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Top-to-top distance between two operator rows, with 0.1 mm of slack.
        QVERIFY2(second[0].top - first[0].top >= 9.9, qPrintable(QString::number(second[0].top - first[0].top)));
    }
}

void TestReceiptLayout::a4TitleAndTotalsOnEveryPage()
{
    QTemporaryDir dir;
    // 150 rows, 30 rounds of the five operators, have to spread over at least three A4 pages.
    const ReceiptDoc d = buildCashReport(sampleReport(150));
    const QString pdf = draw(dir, d);
    const int pages = pageOf(pdf).second;
    QVERIFY(pages >= 3);
    // receiptPageCount must predict exactly the number of pages drawn.
    QCOMPARE(receiptPageCount(d), pages);
    const QList<Word> words = wordsOf(pdf);
    for (int p = 1; p <= pages; ++p) {
        QList<Word> onPage;
        for (const Word &w : words)
            if (w.page == p)
                onPage << w;
        QVERIFY2(!wordsWith(onPage, QStringLiteral("操作人员收款报表")).isEmpty(), qPrintable(QString::number(p)));
        if (p == pages) {
            // The last page ends with the period's total under the amounts, its label before it.
            const QList<Word> total = wordsWith(onPage, moneyText(sampleReport(150).periodTotal));
            const QList<Word> amount = wordsWith(onPage, QStringLiteral("1095.23"));
            QVERIFY(!total.isEmpty() && !amount.isEmpty());
            QVERIFY(std::abs(total.last().right - amount.last().right) < 0.3);
            QVERIFY(total.last().top > amount.last().top);
            const QList<Word> labels = wordsWith(onPage, QStringLiteral("合计金额"));
            // The 合计金额 label must sit on the total's line, within 1 mm, and end before the total
            // begins.
            QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const Word &l) {
                return std::abs(l.top - total.last().top) < 1 && l.right < total.last().left;
            }));
        }
    }
    // Cells keep 1.5 mm inside their frames: an amount and the operator beside it at least 3 mm apart.
    for (const Word &a : wordsWith(words, QStringLiteral("1095.23"))) {
        for (const Word &op : wordsWith(words, QStringLiteral("0004")))
            if (op.page == a.page && std::abs(op.top - a.top) < 1 && op.left > a.right)
                QVERIFY2(op.left - a.right >= 2.95, qPrintable(QString::number(op.left - a.right)));
    }
    // A paragraph longer than a page fills its pages rather than taking one per line.
    ReceiptDoc text;
    text.paper = Paper::A4;
    text.pageFooter = true;
    // A title and one text block of 200 short lines; if each line took a page of its own the count
    // would be far above 5.
    text.text(QStringLiteral("标题"), TextStyle::Title).text(QStringList(200, QStringLiteral("一行")).join(QLatin1Char('\n')));
    QVERIFY2(receiptPageCount(text) <= 5, qPrintable(QString::number(receiptPageCount(text))));

    // The totals of the recharge history stand under their columns.
    const QString history = draw(dir, buildRechargeHistory(sampleHistory()), QStringLiteral("h.pdf"));
    const QList<Word> hw = wordsOf(history);
    const QList<Word> charged = wordsWith(hw, QStringLiteral("3505.33"));
    const QList<Word> paid = wordsWith(hw, QStringLiteral("3154.80"));
    QVERIFY(!charged.isEmpty() && !paid.isEmpty());
    // The charged total ends under the first charged amount, and the paid total under the first
    // paid amount.
    QVERIFY(std::abs(charged[0].right - wordsWith(hw, QStringLiteral("1288.50"))[0].right) < 0.3);
    QVERIFY(std::abs(paid[0].right - wordsWith(hw, QStringLiteral("1159.65"))[0].right) < 0.3);
    // Card numbers are never broken.
    for (const RechargeHistoryRow &r : sampleHistory())
        QVERIFY2(!wordsWith(hw, r.card).isEmpty(), qPrintable(r.card));
}

// Long names and card numbers take the room, yet every heading of the A4 lists stays whole on
// one line (a wrapped heading reads back as its pieces), the table inside the printable width.
void TestReceiptLayout::a4HeadingsOnOneLine()
{
    QTemporaryDir dir;
    // A company's card under its full name.
    QList<RechargeHistoryRow> history = sampleHistory();
    // A company name, much longer than the personal names, takes up room in the name column.
    history[1].name = QStringLiteral("杭州西湖区文三路丽人坊美容美发连锁有限公司");
    for (const ReceiptDoc &d : {buildRechargeHistory(history), buildCashReport(sampleReport(5))}) {
        const QList<Word> words = wordsOf(draw(dir, d));
        // Each heading must read back inside one word; a heading wrapped across lines would come
        // back only as pieces.
        for (const QString &h : d.headings())
            QVERIFY2(!wordsWith(words, h).isEmpty(), qPrintable(d.name + QStringLiteral(": ") + h + QStringLiteral(" in ") + joined(words)));
        // The table still fits the printable width.
        const double side = (paperWidthMm(Paper::A4) - printableWidthMm(Paper::A4)) / 2;
        for (const Word &w : words)
            QVERIFY2(w.left >= side - 0.1 && w.right <= side + printableWidthMm(Paper::A4) + 0.1, qPrintable(w.text));
    }
}

void TestReceiptLayout::moneyTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    // Stored amounts print with exactly two decimals.
    QTest::newRow("one decimal") << "1288.5" << "1288.50";
    QTest::newRow("whole") << "368" << "368.00";
    QTest::newRow("two decimals") << "1095.23" << "1095.23";
    // Halves round up: 0.125 prints as 0.13.
    QTest::newRow("half up") << "0.125" << "0.13";
    // 1.005 has no exact binary form and is stored just below it, yet must still print as 1.01.
    QTest::newRow("binary residue") << "1.005" << "1.01";
    QTest::newRow("negative") << "-45.5" << "-45.50";
    // A value that rounds to zero prints without a minus sign.
    QTest::newRow("negative zero") << "-0.001" << "0.00";
    // Text that is empty or not a number passes through unchanged.
    QTest::newRow("empty balance") << "" << "";
    QTest::newRow("not a number") << "无" << "无";
}

void TestReceiptLayout::moneyTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, printed);
    QCOMPARE(moneyText(stored), printed);
}

void TestReceiptLayout::samplesForDocs()
{
    // With SALON_RECEIPT_SAMPLES set to a folder, the pictures of docs/receipts are drawn there.
    const QString folder = qEnvironmentVariable("SALON_RECEIPT_SAMPLES");
    // Without the variable there is nowhere to write the samples, so the test is skipped rather
    // than failed.
    if (folder.isEmpty())
        QSKIP("SALON_RECEIPT_SAMPLES not set");
    QDir().mkpath(folder);
    // The 58 mm bill and 76 mm goods sale are written to fixed file names in that folder.
    QVERIFY(writeReceiptPdf(buildBillReceipt(sampleBill(), ReceiptWidth::W58), folder + QStringLiteral("/bill-58mm.pdf")));
    QVERIFY(writeReceiptPdf(buildGoodsSaleReceipt(sampleSale(), ReceiptWidth::W76),
                            folder + QStringLiteral("/goods-sale-76mm.pdf")));
    // Two pages: the second shows the title again and the total closing the detail table.
    QVERIFY(writeReceiptPdf(buildCashReport(sampleReport(50)), folder + QStringLiteral("/cash-report-a4.pdf")));
}

// Generates main() for the layout fixture.
QTEST_MAIN(TestReceiptLayout)
#include "tst_receiptlayout.moc"
