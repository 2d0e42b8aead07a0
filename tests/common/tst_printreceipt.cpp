// PrintReceipt: template by width, copies, preview or direct print, and its failure messages.
#include "common/inifile.h"
#include "common/printreceipt.h"
#include "common/receiptrender.h"
#include "reports/dayinshezhitest.h"
#include "testenv.h"

#include <QtTest>

using namespace salon;

class TestPrintReceipt : public QObject {
    Q_OBJECT
private slots:
    void widthChoosesTemplate_data();
    void widthChoosesTemplate();
    void nothingPrints_data();
    void nothingPrints();
    void previewEachCopy();
    void directPrintEachCopy();
    void copiesNotWholeNumber_data();
    void copiesNotWholeNumber();
    void noPrinterReportedOnce();
    void settingsReadAfresh();
    void testPrintPreviewedOnce();
};

namespace {

// A builder that names its template after the width asked for.
struct Recorder {
    // Widths the builder was called with, in call order; an empty list proves that no template was
    // built.
    QList<ReceiptWidth> asked;
    ReceiptBuilder builder()
    {
        // The lambda captures this, so the Recorder must outlive every call that PrintReceipt
        // makes to the builder.
        return [this](ReceiptWidth w) {
            asked << w;
            ReceiptDoc d;
            d.paper = rollFor(w);
            // The name carries the paper width in millimetres, so documentName shows which roll
            // was chosen.
            d.name = QStringLiteral("模板%1").arg(paperWidthMm(d.paper));
            d.text(QStringLiteral("内容"));
            return d;
        };
    }
};

// Builds PrintSettings directly, with preview defaulting to 是, so these cases do not depend on the
// settings file.
PrintSettings settings(const QString &width, const QString &copies, const QString &preview = QStringLiteral("是"))
{
    PrintSettings s;
    s.width = width;
    s.copies = copies;
    s.preview = preview;
    return s;
}

} // namespace

void TestPrintReceipt::widthChoosesTemplate_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("asked");
    QTest::addColumn<double>("paperMm");
    QTest::newRow("58") << "58" << int(ReceiptWidth::W58) << 58.0;
    QTest::newRow("76") << "76" << int(ReceiptWidth::W76) << 76.0;
    QTest::newRow("120") << "120" << int(ReceiptWidth::W120) << 120.0;
}

void TestPrintReceipt::widthChoosesTemplate()
{
    QFETCH(QString, width);
    QFETCH(int, asked);
    QFETCH(double, paperMm);
    TestEnv env;
    Recorder r;
    // With preview 是 and one copy, the builder runs once, one preview is made and no message is
    // shown.
    QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(width, QStringLiteral("1"))), PrintResult::Printed);
    QCOMPARE(r.asked, QList<ReceiptWidth>{ReceiptWidth(asked)});
    QCOMPARE(env.dlg.previews.size(), 1);
    QCOMPARE(env.dlg.previews[0].documentName, QStringLiteral("模板%1").arg(paperMm));
    // The page's full width in millimetres must equal the chosen paper.
    QCOMPARE(env.dlg.previews[0].layout.fullRect(QPageLayout::Millimeter).width(), paperMm);
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestPrintReceipt::nothingPrints_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("copies");
    // A width other than 58, 76 or 120, including one with a leading blank, gives Nothing with no
    // message. A bad width wins over bad copies, and copies of 0 or below also give Nothing.
    QTest::newRow("width 80") << "80" << "1";
    QTest::newRow("width empty") << "" << "1";
    QTest::newRow("width with blank") << " 76" << "1";
    QTest::newRow("width 80, copies bad") << "80" << "x";
    QTest::newRow("copies 0") << "76" << "0";
    QTest::newRow("copies negative") << "76" << "-2";
}

void TestPrintReceipt::nothingPrints()
{
    QFETCH(QString, width);
    QFETCH(QString, copies);
    TestEnv env;
    // Neither preview setting builds a template when nothing is to print.
    for (const QString &preview : {QStringLiteral("是"), QStringLiteral("否")}) {
        Recorder r;
        QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(width, copies, preview)), PrintResult::Nothing);
        QVERIFY(r.asked.isEmpty());
    }
    QVERIFY(env.dlg.previews.isEmpty());
    QVERIFY(env.dlg.printed.isEmpty());
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestPrintReceipt::previewEachCopy()
{
    TestEnv env;
    Recorder r;
    // Two copies give two previews, one per copy.
    QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(QStringLiteral("76"), QStringLiteral("2"))), PrintResult::Printed);
    QCOMPARE(env.dlg.previews.size(), 2);
    QVERIFY(env.dlg.printed.isEmpty());
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestPrintReceipt::directPrintEachCopy()
{
    TestEnv env;
    Recorder r;
    // Anything but "是" prints straight away.
    for (const QString &preview : {QStringLiteral("否"), QString(), QStringLiteral("yes")}) {
        // The dialog records are cleared on each pass, so the counts belong to that single call.
        env.dlg.clear();
        QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(QStringLiteral("58"), QStringLiteral("2"), preview)),
                 PrintResult::Printed);
        QCOMPARE(env.dlg.printed.size(), 2);
        QVERIFY(env.dlg.previews.isEmpty());
        QCOMPARE(env.dlg.printed[0].documentName, QStringLiteral("模板58"));
    }
}

void TestPrintReceipt::copiesNotWholeNumber_data()
{
    QTest::addColumn<QString>("copies");
    QTest::newRow("decimal") << "1.5";
    QTest::newRow("point") << "2.";
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    // 99999999999 is more than a 32-bit int can hold, and it is refused with the same message as
    // text that is not a number.
    QTest::newRow("too large") << "99999999999";
}

void TestPrintReceipt::copiesNotWholeNumber()
{
    QFETCH(QString, copies);
    TestEnv env;
    Recorder r;
    QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(QStringLiteral("76"), copies)), PrintResult::Failed);
    QCOMPARE(env.dlg.shown.size(), 1);
    // The message quotes the copies text as typed.
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("打印份数“%1”不是有效的整数，小票没有打印！").arg(copies));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QVERIFY(env.dlg.previews.isEmpty());
    QVERIFY(env.dlg.printed.isEmpty());
}

void TestPrintReceipt::noPrinterReportedOnce()
{
    TestEnv env;
    // With no printer, three direct copies must give a single error message, not one per copy.
    env.dlg.printerPresent = false;
    Recorder r;
    QCOMPARE(PrintReceipt(nullptr, r.builder(), settings(QStringLiteral("76"), QStringLiteral("3"), QStringLiteral("否"))),
             PrintResult::Failed);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("没有找到默认打印机，无法打印！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
}

void TestPrintReceipt::settingsReadAfresh()
{
    TestEnv env;
    // In this environment, the first read gives 76, 1 and 是.
    PrintSettings s = readPrintSettings();
    QCOMPARE(s.width, QStringLiteral("76"));
    QCOMPARE(s.copies, QStringLiteral("1"));
    QCOMPARE(s.preview, QStringLiteral("是"));
    QVERIFY(writeSetting(QStringLiteral("宽度"), QStringLiteral("58")));
    QVERIFY(writeSetting(QStringLiteral("份数"), QStringLiteral("2")));
    QVERIFY(writeSetting(QStringLiteral("预览"), QStringLiteral("否")));
    // The second read sees what writeSetting stored, so nothing is cached between calls.
    s = readPrintSettings();
    QCOMPARE(s.width, QStringLiteral("58"));
    QCOMPARE(s.copies, QStringLiteral("2"));
    QCOMPARE(s.preview, QStringLiteral("否"));
}

void TestPrintReceipt::testPrintPreviewedOnce()
{
    TestEnv env;
    // The settings do not apply to test prints.
    writeSetting(QStringLiteral("份数"), QStringLiteral("3"));
    writeSetting(QStringLiteral("预览"), QStringLiteral("否"));
    // Despite copies 3 and preview 否, the test print is previewed exactly once and never printed.
    showTestPrint(nullptr, ReceiptWidth::W120, QStringLiteral("小店"));
    QCOMPARE(env.dlg.previews.size(), 1);
    QVERIFY(env.dlg.printed.isEmpty());
    QCOMPARE(env.dlg.previews[0].documentName, QStringLiteral("120毫米宽度打印测试"));
    // The 120 test print is laid out on a page 115 mm wide, unlike the 120 mm paper that the
    // builder path uses.
    QCOMPARE(env.dlg.previews[0].layout.fullRect(QPageLayout::Millimeter).width(), 115.0);
}

QTEST_MAIN(TestPrintReceipt)
#include "tst_printreceipt.moc"
