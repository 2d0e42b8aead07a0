// The shop and receipt settings dialog: the settings file, table 小票, the background and the test print.
#include "app/dayinshezhifrm.h"
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/inifile.h"
#include "pdfreadback.h"
#include "testenv.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Opens the dialog through its menu item and runs fn on it; the dialog is closed afterwards.
void withDialog(const std::function<void(Tdayinshezhi *)> &fn)
{
    // ran is set only inside the handler, so a dialog that never opened fails the check after
    // trigger instead of passing with fn never run.
    bool ran = false;
    // The handler is registered before the menu item fires, so it is already waiting when the
    // modal dialog appears.
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tdayinshezhi *>(w);
        // A failing QVERIFY here returns only from the lambda; ran then stays false and the
        // QVERIFY after trigger fails the test.
        QVERIFY(d);
        ran = true;
        fn(d);
        // Closing the dialog ends its modal run, which lets trigger return.
        d->close();
    });
    MAIN->receiptSettingsItem->trigger();
    QVERIFY(ran);
}

// The text a preview job prints, read back from a PDF of it (blanks removed).
QString printedText(const salon::PrintJob &job, const QString &dir)
{
    // The file sits in the caller's directory and has a fixed name, so each call overwrites the
    // previous PDF.
    const QString pdf = dir + QStringLiteral("/job.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The page layout comes from the job, so the PDF page has the same width the preview would
        // have.
        printer.setPageLayout(job.layout);
        job.paint(printer);
    }
    QProcess p;
    // With "-" as the output argument, pdftotext writes the text to standard output.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // If pdftotext is missing, fails or times out, the result is empty, and the later contains()
    // checks fail with the text shown.
    if (!p.waitForFinished())
        return QString();
    // All whitespace is removed, so a phrase that pdftotext splits over lines or columns still
    // matches as one string.
    return pdfreadback::unRadical(QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s"))));
}

// Returns the label of the first checked width button, such as "58 毫米", or an empty string if none
// is checked.
QString checkedWidth(Tdayinshezhi *d)
{
    for (QRadioButton *b : d->widthButtons)
        if (b->isChecked())
            return b->text();
    return QString();
}

} // namespace

// Each test slot builds its own TestEnv, so no file or table state carries from one test to the
// next.
class TestDayinshezhi : public QObject {
    Q_OBJECT
private slots:
    void saveWritesFileAndTable();
    // A _data slot fills the rows for the test slot of the same name, and QtTest runs that test
    // once per row.
    void opensWithTheFileValues_data();
    void opensWithTheFileValues();
    void savedWidthReplacesAnUnknownOne();
    void emptyShopNameWritesNothing();
    void copiesAreAWholeNumberUpTo99_data();
    void copiesAreAWholeNumberUpTo99();
    void failedTableUpdateLeavesTheFileAsItWas();
    void fieldLimitsAndKeys();
    void backgroundPickerWritesAndReloadsAtOnce();
    void testPrintUsesChosenWidthAndTypedName();
    void startReminderOpensTheDialog();
    void startReminderNeedsThePermission();
};

void TestDayinshezhi::saveWritesFileAndTable()
{
    TestEnv env;
    QVERIFY(env.start());
    const QString picture = env.path(QStringLiteral("image/001.jpg"));
    withDialog([&](Tdayinshezhi *d) {
        // The apostrophe and the CJK text check that SQL quoting and UTF-8 survive both the file
        // and the table.
        d->shopNameEdit->setText(QStringLiteral("Tom's 美发屋"));
        d->sloganEdit->setPlainText(QStringLiteral("本店新开张，全场八折"));
        d->backgroundEdit->setText(picture);
        // The line break and the backslash check the escaping in the file and its reversal when
        // the value is read back.
        d->tailEdit->setPlainText(QStringLiteral("谢谢惠顾！\n地址：中山路1号 C:\\x"));
        // An empty copies field is saved as 1, and the field itself is refilled with "1".
        d->copiesEdit->clear();
        d->portBox->setEditText(QStringLiteral("lpt2"));
        // Index 0 is the 58 mm button, which gives 宽度=58 in the file.
        d->widthButtons[0]->setChecked(true);
        d->printDirectlyButton->setChecked(true);
        d->saveButton->click();
        QCOMPARE(d->copiesEdit->text(), QStringLiteral("1"));
    });

    const ShownMessage *ok = env.dlg.find(QStringLiteral("保存成功,修改后的软件界面效果重新启动软件后体现！"));
    QVERIFY(ok);
    QCOMPARE(ok->title, QStringLiteral("提示"));
    QCOMPARE(ok->icon, salon::MsgIcon::Information);
    // Exactly one message was shown, so the save raised no warning alongside the success notice.
    QCOMPARE(env.dlg.shown.size(), 1);

    // The file uses CRLF endings and UTF-8. The tail's line break is stored as the two characters
    // \n and its backslash is doubled, so each key stays on one line. 预览=否 follows from choosing
    // print directly.
    const QByteArray expected = QStringLiteral("[程序参数]\r\n"
                                               "店铺名称=Tom's 美发屋\r\n"
                                               "广告语=本店新开张，全场八折\r\n"
                                               "背景=%1\r\n"
                                               "小票尾=谢谢惠顾！\\n地址：中山路1号 C:\\\\x\r\n"
                                               "份数=1\r\n"
                                               "打印端口=lpt2\r\n"
                                               "宽度=58\r\n"
                                               "预览=否\r\n")
                                    .arg(picture)
                                    .toUtf8();
    // The comparison is byte for byte, so encoding, key order and line endings all count.
    QCOMPARE(fileBytes(env.path(QStringLiteral("myini.ini"))), expected);
    // Still one row: the save updates the existing row rather than adding one.
    QCOMPARE(env.count(QStringLiteral("小票")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("Tom's 美发屋"));
    // The table holds the raw text, with a real newline and a single backslash, unlike the escaped
    // file value.
    QCOMPARE(env.scalar(QStringLiteral("select 票尾 from 小票")).toString(),
             QStringLiteral("谢谢惠顾！\n地址：中山路1号 C:\\x"));

    // Opened again, the dialog shows what was saved, line break and backslash included.
    withDialog([&](Tdayinshezhi *d) {
        QCOMPARE(d->shopNameEdit->text(), QStringLiteral("Tom's 美发屋"));
        QCOMPARE(d->sloganEdit->toPlainText(), QStringLiteral("本店新开张，全场八折"));
        QCOMPARE(d->backgroundEdit->text(), picture);
        QCOMPARE(d->tailEdit->toPlainText(), QStringLiteral("谢谢惠顾！\n地址：中山路1号 C:\\x"));
        QCOMPARE(d->copiesEdit->text(), QStringLiteral("1"));
        QCOMPARE(d->portBox->currentText(), QStringLiteral("lpt2"));
        QCOMPARE(checkedWidth(d), QStringLiteral("58 毫米"));
        QVERIFY(d->printDirectlyButton->isChecked());
    });
    // Other readers see the same values.
    QCOMPARE(salon::readSetting(QStringLiteral("小票尾")), QStringLiteral("谢谢惠顾！\n地址：中山路1号 C:\\x"));
}

// Expected values when the file is absent or holds something the dialog does not know. Width falls
// back to 76, preview is on, copies are 1 and the port is lpt1.
void TestDayinshezhi::opensWithTheFileValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("port");
    QTest::newRow("no file") << QByteArray() << "76 毫米" << true << "1" << "lpt1";
    // 80 is not one of the offered widths, so the dialog shows 76.
    QTest::newRow("80 mm") << QByteArray("[程序参数]\r\n宽度=80\r\n") << "76 毫米" << true << "1" << "lpt1";
    QTest::newRow("58 mm") << QByteArray("[程序参数]\r\n宽度=58\r\n预览=否\r\n") << "58 毫米" << false << "1" << "lpt1";
    QTest::newRow("120 mm") << QByteArray("[程序参数]\r\n宽度=120\r\n预览=是\r\n份数=3\r\n打印端口=无\r\n") << "120 毫米"
                            << true << "3" << "无";
    // A preview value other than 否 still counts as preview. A port not in the list is shown as the
    // edit text.
    QTest::newRow("other preview") << QByteArray("[程序参数]\r\n预览=yes\r\n打印端口=/dev/usb/lp0\r\n") << "76 毫米"
                                   << true << "1" << "/dev/usb/lp0";
    // Keys under any section other than 程序参数 are ignored.
    QTest::newRow("other section") << QByteArray("[其他]\r\n宽度=58\r\n") << "76 毫米" << true << "1" << "lpt1";
}

void TestDayinshezhi::opensWithTheFileValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, width);
    QFETCH(bool, preview);
    QFETCH(QString, copies);
    QFETCH(QString, port);
    TestEnv env;
    // The file is written before start; the "no file" row writes none at all.
    if (!file.isEmpty())
        writeFile(env.path(QStringLiteral("myini.ini")), file);
    QVERIFY(env.start());
    withDialog([&](Tdayinshezhi *d) {
        QCOMPARE(checkedWidth(d), width);
        QCOMPARE(d->previewFirstButton->isChecked(), preview);
        QCOMPARE(d->printDirectlyButton->isChecked(), !preview);
        QCOMPARE(d->copiesEdit->text(), copies);
        QCOMPARE(d->portBox->currentText(), port);
        // The port list keeps five entries in every row, so a port read from the file is shown
        // without being added as an item.
        QCOMPARE(d->portBox->count(), 5);
        // The table holds a default shop name and tail, yet these fields stay empty. The dialog
        // fills them from the file only.
        QCOMPARE(d->shopNameEdit->text(), QString());
        QCOMPARE(d->sloganEdit->toPlainText(), QString());
        QCOMPARE(d->tailEdit->toPlainText(), QString());
        QCOMPARE(d->backgroundEdit->text(), QString());
    });
}

void TestDayinshezhi::savedWidthReplacesAnUnknownOne()
{
    TestEnv env;
    // Keys already in the file keep their place; new ones follow in the order of writing.
    writeFile(env.path(QStringLiteral("myini.ini")), "[程序参数]\r\n宽度=80\r\n店铺名称=旧店\r\n");
    QVERIFY(env.start());
    withDialog([&](Tdayinshezhi *d) {
        QCOMPARE(d->shopNameEdit->text(), QStringLiteral("旧店"));
        d->shopNameEdit->setText(QStringLiteral("新店"));
        d->saveButton->click();
    });
    // 宽度 and 店铺名称 stay where they were, and 宽度 now reads 76 instead of 80. The other seven keys
    // are appended in the same order as in saveWritesFileAndTable.
    QCOMPARE(fileBytes(env.path(QStringLiteral("myini.ini"))),
             QStringLiteral("[程序参数]\r\n宽度=76\r\n店铺名称=新店\r\n广告语=\r\n背景=\r\n小票尾=\r\n份数=1\r\n"
                            "打印端口=lpt1\r\n预览=是\r\n")
                 .toUtf8());
}

void TestDayinshezhi::emptyShopNameWritesNothing()
{
    TestEnv env;
    QVERIFY(env.start());
    withDialog([&](Tdayinshezhi *d) {
        d->shopNameEdit->clear();
        d->tailEdit->setPlainText(QStringLiteral("新票尾"));
        d->saveButton->click();
    });
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("店铺名称不能为空！")});
    QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
    // An empty shop name stops the whole save: no file is created and the table keeps its seeded
    // tail.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("myini.ini"))));
    QCOMPARE(env.scalar(QStringLiteral("select 票尾 from 小票")).toString(), QStringLiteral("谢谢惠顾！"));
}

void TestDayinshezhi::copiesAreAWholeNumberUpTo99_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Refused inputs include a fraction, a negative number, values over 99, a leading space, a
    // trailing dot and a full-width digit. Each row is named by its input.
    for (const char *bad : {"abc", "1.5", "-3", "100000", "100", " 2", "2.", "１"})
        QTest::newRow(bad) << QString::fromUtf8(bad) << QString();
    // 0 and 99 are the accepted bounds; "07" is stored as 7.
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("99") << "99" << "99";
    QTest::newRow("leading zero") << "07" << "7";
}

void TestDayinshezhi::copiesAreAWholeNumberUpTo99()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestEnv env;
    QVERIFY(env.start());
    // Focus is read before the dialog closes, because after closing the field can no longer hold
    // it.
    bool focused = false;
    withDialog([&](Tdayinshezhi *d) {
        // The dialog is made the active window because hasFocus is only true for a widget in the
        // active window.
        QApplication::setActiveWindow(d);
        d->shopNameEdit->setText(QStringLiteral("小店"));
        d->copiesEdit->setText(typed);
        d->saveButton->click();
        focused = d->copiesEdit->hasFocus();
    });
    // An empty expected value marks a row the save must refuse.
    if (stored.isEmpty()) {
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("打印份数必须是0到99之间的整数！")});
        QCOMPARE(env.dlg.shown.first().icon, salon::MsgIcon::Error);
        QVERIFY(focused);
        QVERIFY(!QFile::exists(env.path(QStringLiteral("myini.ini"))));
        // A valid shop name was typed, yet the table still holds the seeded name, so the copies
        // check runs before any write.
        QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("Quenmar美容美发店"));
    } else {
        QVERIFY(env.dlg.saw(QStringLiteral("保存成功,修改后的软件界面效果重新启动软件后体现！")));
        QCOMPARE(salon::readSetting(QStringLiteral("份数")), stored);
    }
}

void TestDayinshezhi::failedTableUpdateLeavesTheFileAsItWas()
{
    TestEnv env;
    const QByteArray before("[程序参数]\r\n店铺名称=旧店\r\n宽度=58\r\n");
    writeFile(env.path(QStringLiteral("myini.ini")), before);
    QVERIFY(env.start());
    // A trigger stands in for a database that refuses the update.
    env.exec(QStringLiteral("create trigger refuse before update on 小票 begin select raise(abort, 'locked'); end"));
    withDialog([&](Tdayinshezhi *d) {
        d->shopNameEdit->setText(QStringLiteral("新店"));
        d->saveButton->click();
    });
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("保存失败！")});
    QCOMPARE(fileBytes(env.path(QStringLiteral("myini.ini"))), before);
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("Quenmar美容美发店"));

    // Without a file before, the file the failed save made goes again.
    QVERIFY(QFile::remove(env.path(QStringLiteral("myini.ini"))));
    // Clearing the recorded messages makes texts() show only this round's message.
    env.dlg.clear();
    withDialog([&](Tdayinshezhi *d) {
        d->shopNameEdit->setText(QStringLiteral("新店"));
        d->saveButton->click();
    });
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("保存失败！")});
    QVERIFY(!QFile::exists(env.path(QStringLiteral("myini.ini"))));

    // A table that lost its row gets it back.
    env.exec(QStringLiteral("drop trigger refuse"));
    // With the trigger gone and the table empty, the save still succeeds and leaves exactly one
    // row, so a missing row is inserted.
    env.exec(QStringLiteral("delete from 小票"));
    env.dlg.clear();
    withDialog([&](Tdayinshezhi *d) {
        d->shopNameEdit->setText(QStringLiteral("新店"));
        d->saveButton->click();
    });
    QVERIFY(env.dlg.saw(QStringLiteral("保存成功,修改后的软件界面效果重新启动软件后体现！")));
    QCOMPARE(env.count(QStringLiteral("小票")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 店铺 from 小票")).toString(), QStringLiteral("新店"));
}

void TestDayinshezhi::fieldLimitsAndKeys()
{
    TestEnv env;
    QVERIFY(env.start());
    withDialog([&](Tdayinshezhi *d) {
        d->copiesEdit->clear();
        // Letters, the minus sign and the space are dropped while digits and a dot stay. Typing
        // lets "2.5" through, but a save refuses it, as "1.5" shows in the copies test.
        QTest::keyClicks(d->copiesEdit, QStringLiteral("a2-.5 x"));
        QCOMPARE(d->copiesEdit->text(), QStringLiteral("2.5"));
        QTest::keyClick(d->copiesEdit, Qt::Key_Backspace);
        QCOMPARE(d->copiesEdit->text(), QStringLiteral("2."));
        // Enter moves on without saving.
        QTest::keyClick(d->copiesEdit, Qt::Key_Return);
        QTest::keyClick(d->shopNameEdit, Qt::Key_Return);
        QTest::keyClick(d->sloganEdit, Qt::Key_Return);
        QCOMPARE(d->sloganEdit->toPlainText(), QString());
        // The two texts keep to 250 and 255 characters, also when pasted.
        d->sloganEdit->setPlainText(QString(300, QChar(0x5E97)));
        d->tailEdit->setPlainText(QString(300, QLatin1Char('x')));
        QCOMPARE(d->sloganEdit->toPlainText().size(), 250);
        QCOMPARE(d->tailEdit->toPlainText().size(), 255);
    });
    QVERIFY(env.dlg.shown.isEmpty());
    QVERIFY(!QFile::exists(env.path(QStringLiteral("myini.ini"))));
}

void TestDayinshezhi::backgroundPickerWritesAndReloadsAtOnce()
{
    TestEnv env;
    QVERIFY(env.start());
    const QString picture = env.path(QStringLiteral("image/001.jpg"));
    // The picture is visible at the start, so hiding it after the cancelled pick can be observed.
    QVERIFY(MAIN->backgroundPicture->isVisible());
    withDialog([&](Tdayinshezhi *d) {
        // Cancelled with an empty field: an empty 背景 and no picture.
        env.dlg.answers << QString();
        d->browseButton->click();
        QCOMPARE(salon::readSetting(QStringLiteral("背景"), QStringLiteral("unset")), QString());
        QVERIFY(!MAIN->backgroundPicture->isVisible());
        // A picture chosen: written at once and shown at once.
        env.dlg.answers << picture;
        d->browseButton->click();
        QCOMPARE(d->backgroundEdit->text(), picture);
        QCOMPARE(salon::readSetting(QStringLiteral("背景")), picture);
        QVERIFY(MAIN->backgroundPicture->isVisible());
        // A file that is no picture hides it again, silently.
        env.dlg.answers << env.path(QStringLiteral("database/database.db"));
        d->browseButton->click();
        QVERIFY(!MAIN->backgroundPicture->isVisible());
    });
    QCOMPARE(env.dlg.texts().filter(QStringLiteral("失败")), QStringList());
}

void TestDayinshezhi::testPrintUsesChosenWidthAndTypedName()
{
    TestEnv env;
    QVERIFY(env.start());
    withDialog([&](Tdayinshezhi *d) {
        // The name is typed but never saved. The test print uses the edit's current text and
        // writes no file.
        d->shopNameEdit->setText(QStringLiteral("未保存的店名"));
        // Index 2 is the 120 mm button and index 0 the 58 mm one, so the two previews come in that
        // order.
        d->widthButtons[2]->setChecked(true);
        d->testPrintButton->click();
        d->widthButtons[0]->setChecked(true);
        d->testPrintButton->click();
    });
    QCOMPARE(env.dlg.previews.size(), 2);
    QCOMPARE(env.dlg.previews[0].documentName, QStringLiteral("120毫米宽度打印测试"));
    // The 120 mm job's page rounds to 115 mm wide, while the 58 mm job's page is 58 mm.
    QCOMPARE(qRound(env.dlg.previews[0].layout.fullRect(QPageLayout::Millimeter).width()), 115);
    const QString text = printedText(env.dlg.previews[0], env.dir());
    QVERIFY2(text.contains(QStringLiteral("欢迎光临")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("未保存的店名")));
    QVERIFY(text.contains(QStringLiteral("那就说明120毫米宽的打印是正常的！")));
    QCOMPARE(env.dlg.previews[1].documentName, QStringLiteral("58毫米打印纸测试"));
    QCOMPARE(qRound(env.dlg.previews[1].layout.fullRect(QPageLayout::Millimeter).width()), 58);
    // Both test prints went to preview and none to the printer.
    QVERIFY(env.dlg.printed.isEmpty());
    QVERIFY(!QFile::exists(env.path(QStringLiteral("myini.ini"))));
}

void TestDayinshezhi::startReminderOpensTheDialog()
{
    TestEnv env;
    // With the start reminder kept, starting up shows 请设置您的店铺名称！ and then opens the settings
    // dialog.
    env.keepStartReminder = true;
    QVERIFY(env.start());
    bool opened = false;
    whenModal([&](QWidget *w) {
        opened = qobject_cast<Tdayinshezhi *>(w) != nullptr;
        w->close();
    });
    // QTRY_VERIFY keeps processing events until the queued handler has been used, so the
    // reminder's dialog has had time to open.
    QTRY_VERIFY(modalQueueEmpty());
    QVERIFY(opened);
    const ShownMessage *m = env.dlg.find(QStringLiteral("请设置您的店铺名称！"));
    QVERIFY(m);
    QCOMPARE(m->title, QStringLiteral("提示"));
}

void TestDayinshezhi::startReminderNeedsThePermission()
{
    TestEnv env;
    env.keepStartReminder = true;
    // Operator 0002 holds only the 前台营业 permission. The reminder message still appears, but no
    // dialog opens.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("前台"), QStringLiteral("pw"), {QStringLiteral("前台营业")});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    bool opened = false;
    whenModal([&](QWidget *w) {
        opened = true;
        w->close();
    });
    QTRY_VERIFY(env.dlg.saw(QStringLiteral("请设置您的店铺名称！")));
    // One more round of events gives a pending dialog a last chance to open before the test
    // asserts that none did.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    // The unused handler is cleared so it cannot catch a dialog in a later test.
    clearModalQueue();
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(TestDayinshezhi)
#include "tst_dayinshezhi.moc"
