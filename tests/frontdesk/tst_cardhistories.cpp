// The recharge and card-payment histories: opening on every row, the card and date filters with
// their footers, the printed recharge list, and the two exports (the card payments' one guarded).
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "frontdesk/cardfilter.h"
#include "frontdesk/chongzhijilufrm.h"
#include "frontdesk/shuakajilufrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace salon;

namespace {


// Exports the list with button into file.csv and gives what was written.
QString exportCsv(TestEnv &env, QPushButton *button, const QString &file)
{
    // The export dialog is answered in advance with the CSV file type and then the path; the
    // export adds .csv to that path, as read back below.
    env.dlg.answerFilter = exportDialogEntry(ExportType::Csv);
    env.dlg.answers << env.path(file);
    button->click();
    QFile f(env.path(file + QStringLiteral(".csv")));
    // An export that wrote no file gives an empty string here instead of failing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Field names whose footers gridFooter reads, in this order: the count sits under 姓名, and the two
// sums sit under 充值金额 and 实收金额.
const QStringList kRechargeFooter{"会员卡号", "姓名", "时间", "充值金额", "实收金额"};
// Payment footer: the label 合计笔数, the count under 会员卡号, the label 总金额, then the sum under 总金额.
const QStringList kPaymentFooter{"营业单号", "会员卡号", "会员姓名", "总金额"};

} // namespace

class TestCardHistories : public QObject {
    Q_OBJECT
private slots:
    void filterBindsItsValues_data();
    void filterBindsItsValues();
    void rechargeHistory();
    void rechargePrintAndExport();
    void cardPaymentHistory();
    void cardPaymentExportIsGuarded();
};

// The card is given with spaces and a quote, to show that it is trimmed and bound as an argument,
// not written into the SQL text.
void TestCardHistories::filterBindsItsValues_data()
{
    QTest::addColumn<bool>("allCards");
    QTest::addColumn<bool>("allDates");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("all") << true << true << QString() << QVariantList{};
    QTest::newRow("card") << false << true << " where (会员卡号=?)" << QVariantList{"C'1"};
    // Dates are bound as yyyy-MM-dd text and the range uses between, so both ends are included.
    QTest::newRow("dates") << true << false << " where (日期 between ? and ?)" << QVariantList{"2024-03-01", "2024-03-15"};
    // With both filters the card clause comes first, and the arguments follow the same order.
    QTest::newRow("both") << false << false << " where (会员卡号=?) and (日期 between ? and ?)"
                          << QVariantList{"C'1", "2024-03-01", "2024-03-15"};
}

void TestCardHistories::filterBindsItsValues()
{
    QFETCH(bool, allCards);
    QFETCH(bool, allDates);
    QFETCH(QString, sql);
    QFETCH(QVariantList, args);
    const WhereClause w = cardJournalWhere({allCards, QStringLiteral("  C'1 "), allDates, QDate(2024, 3, 1), QDate(2024, 3, 15)});
    QCOMPARE(w.sql, sql);
    QCOMPARE(w.args, args);
}

void TestCardHistories::rechargeHistory()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    auto *w = openChildWindow<Tchongzhijilu>(MAIN->rechargeHistoryItem, QStringLiteral("会员充值历史记录"));
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->pos(), QPoint(100, 0));
    QVERIFY(w->allCardsBox->isChecked());
    QVERIFY(w->allDatesBox->isChecked());
    // fromDate starts on kRecordToday, the record fixture's day.
    QCOMPARE(w->fromDate->date(), kRecordToday);
    QCOMPARE(gridHeadings(w->recharges), (QStringList{"会员卡号", "姓名", "日期", "时间", "充值金额", "实收金额", "经手人", "备注"}));
    // Every row, in date order, refunds summed with the recharges.
    QCOMPARE(gridColumn(w->recharges, "日期"), (QStringList{"2024-03-10", "2024-03-15", "2024-03-15", "2024-03-16"}));
    // These are the sums over all four rows; 924.5 - 824 below leaves 100.5, the 2024-03-16 row
    // that the later range ending on kRecordToday drops.
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "4", "合计金额", "924.5", "874"}));

    // Typing a card unticks 显示全部会员 (emptying the field does not tick it again).
    w->cardEdit->setText(QStringLiteral(" C001 "));
    QVERIFY(!w->allCardsBox->isChecked());
    // The surrounding spaces are trimmed: C001 finds its two rows, a recharge and a refund written
    // by a deletion.
    w->queryButton->click();
    QCOMPARE(gridColumn(w->recharges, "备注"), (QStringList{"充值", "营业记录删除"}));
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "2", "合计金额", "524", "474"}));
    w->cardEdit->clear();
    QVERIFY(!w->allCardsBox->isChecked());
    w->queryButton->click();
    QCOMPARE(w->recharges->rowCount(), 0); // an empty card with the box unticked lists nothing

    // A date range, both ends included, with and without the card.
    w->allCardsBox->setChecked(true);
    w->allDatesBox->setChecked(false);
    // From 2024-03-10 to kRecordToday three rows remain, and the 2024-03-16 row drops out.
    w->fromDate->setDate(QDate(2024, 3, 10));
    w->toDate->setDate(kRecordToday);
    w->queryButton->click();
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "3", "合计金额", "824", "774"}));
    w->cardEdit->setText(QStringLiteral("C002"));
    w->queryButton->click();
    // C002 in that range leaves only its 2024-03-10 row; moving the end to 2024-03-16 brings in
    // its second row.
    QCOMPARE(gridColumn(w->recharges, "日期"), QStringList{"2024-03-10"});
    w->toDate->setDate(QDate(2024, 3, 16));
    w->queryButton->click();
    QCOMPARE(gridFooter(w->recharges, kRechargeFooter), (QStringList{"合计次数", "2", "合计金额", "400.5", "400"}));

    // A quote in the card number is just a card that does not exist.
    w->cardEdit->setText(QStringLiteral("C'001"));
    w->queryButton->click();
    QCOMPARE(w->recharges->rowCount(), 0);
    // Neither query raised a message box, so the quote caused no SQL error.
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestCardHistories::rechargePrintAndExport()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    auto *w = openChildWindow<Tchongzhijilu>(MAIN->rechargeHistoryItem, QStringLiteral("会员充值历史记录"));
    QVERIFY(w);
    w->cardEdit->setText(QStringLiteral("C001"));
    w->queryButton->click();
    // Printing goes to a single preview named after the window.
    w->printButton->click();
    QCOMPARE(env.dlg.previews.size(), 1);
    QCOMPARE(env.dlg.previews.first().documentName, QStringLiteral("会员充值历史记录"));

    // Not guarded: an empty list still writes the headings.
    w->cardEdit->setText(QStringLiteral("没有"));
    w->queryButton->click();
    // An empty list still gives the heading row, ending in CRLF.
    QCOMPARE(exportCsv(env, w->exportButton, QStringLiteral("r")),
             QStringLiteral("会员卡号,姓名,日期,时间,充值金额,实收金额,经手人,备注\r\n"));
    // The save dialog proposes the window's title as the file name.
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("会员充值历史记录"));
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
}

void TestCardHistories::cardPaymentHistory()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    auto *w = openChildWindow<Tshuakajilu>(MAIN->cardPaymentHistoryItem, QStringLiteral("会员卡刷卡记录"));
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->pos(), QPoint(150, 0));
    QCOMPARE(gridHeadings(w->payments),
             (QStringList{"营业单号", "会员卡号", "会员姓名", "刷卡金额", "刷卡日期", "时间", "刷卡经手人"}));
    // One payment has no bill number and shows an empty cell; the count of 3 still includes it.
    QCOMPARE(gridColumn(w->payments, "营业单号"), (QStringList{"1", "", "3"}));
    QCOMPARE(gridFooter(w->payments, kPaymentFooter), (QStringList{"合计笔数", "3", "总金额", "159"}));

    // Enter in the card field runs the query.
    QApplication::setActiveWindow(MAIN);
    w->cardEdit->setFocus();
    QTest::keyClicks(w->cardEdit, QStringLiteral("C001"));
    // Typed keys untick the all-cards box, just as setText does in the recharge window.
    QVERIFY(!w->allCardsBox->isChecked());
    QTest::keyClick(w->cardEdit, Qt::Key_Return);
    // C001's two payments add to 87, so the third payment, 159 - 87 = 72, is C002's, the one the
    // export test writes out.
    QCOMPARE(gridFooter(w->payments, kPaymentFooter), (QStringList{"合计笔数", "2", "总金额", "87"}));

    w->allDatesBox->setChecked(false);
    w->fromDate->setDate(kRecordToday);
    w->toDate->setDate(QDate(2024, 3, 16));
    w->queryButton->click();
    // With C001 and the dates from kRecordToday to 2024-03-16, one payment of 63 is left; the
    // other, 87 - 63 = 24, falls outside.
    QCOMPARE(gridColumn(w->payments, "总金额"), QStringList{"63"});
    w->allCardsBox->setChecked(true);
    w->queryButton->click();
    // Dropping the card filter adds C002's 72 on 2024-03-16: 63 + 72 = 135.
    QCOMPARE(gridFooter(w->payments, kPaymentFooter), (QStringList{"合计笔数", "2", "总金额", "135"}));
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestCardHistories::cardPaymentExportIsGuarded()
{
    TestEnv env;
    QVERIFY(startWithRecords(env));
    auto *w = openChildWindow<Tshuakajilu>(MAIN->cardPaymentHistoryItem, QStringLiteral("会员卡刷卡记录"));
    QVERIFY(w);
    w->cardEdit->setText(QStringLiteral("C003"));
    w->queryButton->click();
    // C003 has no card payments in the records.
    QCOMPARE(w->payments->rowCount(), 0);
    w->exportButton->click();
    QVERIFY(env.dlg.shown.isEmpty()); // no dialog, no message

    w->cardEdit->setText(QStringLiteral("C002"));
    w->queryButton->click();
    // Each exported line ends in CRLF, and the values follow the headings' order.
    QCOMPARE(exportCsv(env, w->exportButton, QStringLiteral("p")),
             QStringLiteral("营业单号,会员卡号,会员姓名,刷卡金额,刷卡日期,时间,刷卡经手人\r\n3,C002,李四,72,2024-03-16,09:00:00,0002\r\n"));
    // The proposed file name differs from the window caption 会员卡刷卡记录.
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("会员刷卡历史记录"));
    QVERIFY(env.dlg.saw(QStringLiteral("导出数据成功！")));
}

QTEST_MAIN(TestCardHistories)
#include "tst_cardhistories.moc"
