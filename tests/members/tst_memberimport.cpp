// Member import from an .xls sheet: defaults of empty cells, number cells as text, refusals that
// leave every member as it was, and the password setting the note and the message name.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/dates.h"
#include "common/inifile.h"
#include "members/daorufrm.h"
#include "members/memberimport.h"
#include "datafixture.h"
#include "testenv.h"
#include "xlswriter.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace salon;

namespace {

// kToday is handed to setClock in every test. A row without a start date is expected to get it,
// for example A002 gets 2024-03-15. kHeader lists the expected columns in their standard order.
const QDate kToday(2024, 3, 15);
const QStringList kHeader{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("身份证号"),
                          QStringLiteral("联系电话"), QStringLiteral("地址"),     QStringLiteral("会员类型"),
                          QStringLiteral("服务折扣"), QStringLiteral("商品折扣"), QStringLiteral("卡内金额"),
                          QStringLiteral("起用日期")};

// Builds the first sheet row from column names. Passing a subset or a reordered list gives sheets
// with missing or moved columns.
QVariantList header(const QStringList &names = kHeader)
{
    QVariantList row;
    for (const QString &n : names)
        row << n;
    return row;
}

// A row in the order of kHeader; an empty text stands for an empty cell.
QVariantList row(const QVariantList &cells)
{
    QVariantList out;
    for (const QVariant &c : cells)
        out << (c.typeId() == QMetaType::QString && c.toString().isEmpty() ? QVariant() : c);
    return out;
}

QString closingMessage(const QString &password)
{
    // The expected success text with the default password spliced in. The tests use "8" when no
    // setting is written and "6" when one is.
    return QStringLiteral("从EXCEL批量导入会员档案成功!注意：导入的会员消费密码默认为：") + password
           + QStringLiteral("，请告之会员朋友自行修改！");
}

// A member row as "卡号|姓名|身份证号|电话|地址|类型|服务|商品|金额|日期|密码|积分".
QStringList members(TestEnv &env)
{
    // Ordering by rowid gives insertion order, so the checks also prove that imported rows keep
    // the sheet's order.
    return queryRows(env, QStringLiteral("select 会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, 商品折扣, "
                                         "卡内金额, 起用日期, 密码, 积分 from 会员信息 order by rowid"));
}

// Tdaoru is shown non-modally and made the active window. Button clicks then run at once, and
// result() can be read afterwards.
struct Dialog {
    Tdaoru d;
    Dialog()
    {
        d.show();
        QApplication::setActiveWindow(&d);
    }
    void import(const QString &path, const QString &sheet = QString())
    {
        d.pathEdit->setText(path);
        // An empty sheet argument clears the sheet field. The first test shows that an empty field
        // still reads sheet1.
        d.sheetEdit->setText(sheet);
        d.importButton->click();
    }
};

} // namespace

class TestMemberImport : public QObject {
    Q_OBJECT
private slots:
    void importsWithTheDefaults();
    void passwordFromTheSettings();
    void refusalsImportNothing_data();
    void refusalsImportNothing();
    void databaseFailureRollsBack();
    void sheetWithoutCardsStillCloses();
    void openedByTheMainWindow();
};

void TestMemberImport::importsWithTheDefaults()
{
    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    QVERIFY(env.connect());
    // Columns in another order, an extra column, the sheet named in another case.
    QStringList names = kHeader;
    // move(0, 4) puts the card column fifth. insert(2, 备注) adds a column the import does not know,
    // which reorder fills with "x". The import is expected to find columns by name and ignore the
    // extra one.
    names.move(0, 4);
    names.insert(2, QStringLiteral("备注"));
    // cells come in kHeader order, and reorder places each under its name in names. indexOf gives
    // -1 only for 备注, which gets "x".
    auto reorder = [&](const QVariantList &cells) {
        QVariantList out;
        for (const QString &n : names) {
            const int i = kHeader.indexOf(n);
            out << (i < 0 ? QVariant(QStringLiteral("x")) : cells.value(i));
        }
        return row(out);
    };
    const QString file = env.path(QStringLiteral("会员档案.xls"));
    // The first sheet, "Other", holds a card Z9 that must not be imported. The target sheet is
    // named "Sheet1" while the dialog asks for sheet1, so sheet names are matched regardless of
    // case.
    QVERIFY(writeXls(file, {{QStringLiteral("Other"), {header({QStringLiteral("会员卡号")}), {QStringLiteral("Z9")}}},
                            {QStringLiteral("Sheet1"),
                             {header(names),
                              reorder({13800138000.0, QStringLiteral("张三"), 110101199001011234.0, 13912345678.0,
                                       QStringLiteral("北京路1号"), QStringLiteral("金卡"), 8.5, 9, 100.5,
                                       QDate(2023, 5, 1)}),
                              reorder({QStringLiteral("A002"), "", "", "", "", "", "", "", "", ""}),
                              reorder({"", QStringLiteral("没有卡号"), "", "", "", "", 9, 9, 50, ""}),
                              reorder({QStringLiteral("   "), QStringLiteral("空白卡号"), "", "", "", "", "", "", "", ""}),
                              reorder({QStringLiteral(" A003 "), QStringLiteral("李四"), QStringLiteral("ID3"),
                                       QStringLiteral("0571-1234"), "", QStringLiteral("普通卡"), QStringLiteral("9.5"),
                                       QStringLiteral(" 10 "), QStringLiteral("0.1"), QStringLiteral("2022-12-31")}),
                              reorder({7, "", 330102850101123.0, "", "", "", 0.5, 10, -3, QDate(2024, 2, 29)}),
                              reorder({QStringLiteral("A004"), "", "", "", "", "", "", "", 99999999.99, QStringLiteral("2024/3/5")})}}}));

    Dialog dlg;
    QCOMPARE(dlg.d.sheetEdit->text(), QStringLiteral("sheet1"));
    QCOMPARE(dlg.d.pathEdit->text(), QString());
    dlg.import(file); // an empty sheet name reads sheet1
    // No password setting has been written, so the default "8" is both used and reported.
    QCOMPARE(env.dlg.texts(), QStringList{closingMessage(QStringLiteral("8"))});
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Information);
    // A successful import accepts the dialog.
    QCOMPARE(dlg.d.result(), int(QDialog::Accepted));
    // Numeric cards and ids are stored as plain digits. 110101199001011234.0 is past a double's
    // precision and comes back as 110101199001011000. Empty discounts become 10, an empty balance
    // 0, and the password 8 with 0 points. The rows with no card and with a blank card are
    // skipped. " A003 " and text numbers are trimmed and parsed. A balance of -3, a discount of
    // 0.5 and 29 February are accepted, and 99999999.99 fits eight integer digits.
    QCOMPARE(members(env),
             (QStringList{
                 QStringLiteral("13800138000|张三|110101199001011000|13912345678|北京路1号|金卡|8.5|9|100.5|2023-05-01|8|0"),
                 QStringLiteral("A002||||||10|10|0|2024-03-15|8|0"),
                 QStringLiteral("A003|李四|ID3|0571-1234||普通卡|9.5|10|0.1|2022-12-31|8|0"),
                 QStringLiteral("7||330102850101123||||0.5|10|-3|2024-02-29|8|0"),
                 // a date typed as text is stored as every date is
                 QStringLiteral("A004||||||10|10|99999999.99|2024-03-05|8|0")}));
}

void TestMemberImport::passwordFromTheSettings()
{
    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    QVERIFY(env.connect());
    // The setting is written before the dialog is built. Its note and closing message both show 6,
    // so the note reflects the setting present at construction.
    QVERIFY(writeSetting(kImportPasswordKey, QStringLiteral("6")));
    const QString file = env.path(QStringLiteral("a.xls"));
    QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(), row({QStringLiteral("K1"), "", "", "", "", "", "", "", "", ""})}}}));
    Dialog dlg;
    QVERIFY(dlg.d.noteLabel->text().endsWith(
        QStringLiteral("3、注意：导入的会员消费密码默认为：6，请告之会员朋友自行修改！")));
    QVERIFY(dlg.d.noteLabel->text().startsWith(QStringLiteral("1、可以从EXCEL文件中批量导入会员档案。")));
    // "SHEET1" in upper case still finds the sheet named sheet1.
    dlg.import(file, QStringLiteral("SHEET1"));
    QCOMPARE(env.dlg.texts(), QStringList{closingMessage(QStringLiteral("6"))});
    QCOMPARE(env.scalar(QStringLiteral("select 密码 from 会员信息 where 会员卡号='K1'")).toString(), QStringLiteral("6"));
}

void TestMemberImport::refusalsImportNothing_data()
{
    // kind selects how refusalsImportNothing builds the file. A %1 in the message is replaced by
    // the file path. All titles are 提示 except the empty path, which is 警告 with a warning icon.
    QTest::addColumn<QString>("kind");     // how the file is made
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");

    QTest::newRow("card already a member") << "existing" << "sheet1"
        << "会员卡号“OLD1”已经存在，未导入任何会员档案！请从表格中删除该会员后再导入。" << "提示";
    // " N2" is trimmed before the duplicate check. Rows are counted with the header as row 1, so
    // the two N2 rows are rows 3 and 5.
    QTest::newRow("card twice in the sheet") << "twice" << "sheet1"
        << "会员卡号“N2”在工作表中重复出现（第3行和第5行），未导入任何会员档案！" << "提示";
    QTest::newRow("discount not a number") << "letters" << "sheet1"
        << "第4行“商品折扣”：“九折”不是有效的数字，未导入任何会员档案！" << "提示";
    QTest::newRow("old number of a lost card") << "lostold" << "sheet1"
        << "第3行的会员卡号“L1”已经挂失，不能使用，未导入任何会员档案！" << "提示";
    QTest::newRow("new number of a replaced card") << "lostnew" << "sheet1"
        << "第3行的会员卡号“NEW7”是挂失记录中的新卡号，不能使用，未导入任何会员档案！" << "提示";
    QTest::newRow("not a real date") << "baddate" << "sheet1"
        << "第3行“起用日期”：“2024-13-45”不是有效的日期，未导入任何会员档案！" << "提示";
    // The 1e308 balance is quoted cut short with an ellipsis. The limit is eight integer digits,
    // the same rule that let 99999999.99 through in the first test.
    QTest::newRow("balance of 1e308") << "huge" << "sheet1"
        << "第2行“卡内金额”：“10000000000000000000…”超出了允许的范围（整数部分最多8位），未导入任何会员档案！" << "提示";
    QTest::newRow("no sheet of that name") << "good" << "会员"
        << "EXCEL文件中没有名为“会员”的工作表！" << "提示";
    QTest::newRow("no card column") << "nocard" << "sheet1"
        << "工作表“sheet1”的第一行缺少“会员卡号”列，无法导入！请按“会员档案.xls”的格式编辑。" << "提示";
    QTest::newRow("two columns missing") << "twomissing" << "sheet1"
        << "工作表“sheet1”的第一行缺少“地址”、“起用日期”列，无法导入！请按“会员档案.xls”的格式编辑。" << "提示";
    QTest::newRow("not an Excel file") << "text" << "sheet1"
        << "无法读取EXCEL文件“%1”！请选择Excel 97-2003格式（.xls）的会员档案文件。" << "提示";
    QTest::newRow("missing file") << "missing" << "sheet1" << "找不到EXCEL文件“%1”！" << "提示";
    QTest::newRow("empty path") << "blank" << "sheet1" << "请正确选择相关EXCEL文件的路径！" << "警告";
}

void TestMemberImport::refusalsImportNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, sheet);
    QFETCH(QString, message);
    QFETCH(QString, title);

    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    QVERIFY(env.connect());
    // OLD1 serves the "existing" row. Through the loss row below it is also the new card of L1,
    // which the lostold row uses.
    addMember(env, {.card = QStringLiteral("OLD1"), .name = QStringLiteral("老会员"), .password = QStringLiteral("123"),
                    .balance = 20});
    // L1 became OLD1; NEW7's member has since been deleted.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('L1', 'OLD1'), ('X9', 'NEW7')"));
    // Every refusal must leave the member rows exactly as they were. Valid rows before the bad
    // one, such as N1, are not inserted either.
    const QStringList before = members(env);
    // card builds a row with only a card number and a name, both valid.
    const auto card = [](const QString &c) { return row({c, QStringLiteral("某人"), "", "", "", "", "", "", "", ""}); };
    QString file = env.path(QStringLiteral("book.xls"));
    if (kind == QLatin1String("existing"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(), card(QStringLiteral("N1")), card(QStringLiteral("OLD1"))}}}));
    else if (kind == QLatin1String("twice"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                                 {header(), card(QStringLiteral("N1")), card(QStringLiteral("N2")), card(QStringLiteral("N3")),
                                  card(QStringLiteral(" N2"))}}}));
    else if (kind == QLatin1String("letters"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                                 {header(), card(QStringLiteral("N1")), card(QStringLiteral("N2")),
                                  row({QStringLiteral("N3"), "", "", "", "", "", 9, QStringLiteral("九折"), "", ""})}}}));
    else if (kind == QLatin1String("lostold") || kind == QLatin1String("lostnew"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                                 {header(), card(QStringLiteral("N1")),
                                  card(kind == QLatin1String("lostold") ? QStringLiteral("L1") : QStringLiteral("NEW7"))}}}));
    else if (kind == QLatin1String("baddate"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                                 {header(), card(QStringLiteral("N1")),
                                  row({QStringLiteral("N2"), "", "", "", "", "", "", "", "", QStringLiteral("2024-13-45")})}}}));
    else if (kind == QLatin1String("huge"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                                 {header(), row({QStringLiteral("N1"), "", "", "", "", "", "", "", 1e308, ""})}}}));
    else if (kind == QLatin1String("good"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(), card(QStringLiteral("N1"))}}}));
    else if (kind == QLatin1String("nocard"))
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(kHeader.mid(1)), {QStringLiteral("某人")}}}}));
    else if (kind == QLatin1String("twomissing")) {
        QStringList names = kHeader;
        names.removeAll(QStringLiteral("地址"));
        names.removeAll(QStringLiteral("起用日期"));
        QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(names), {QStringLiteral("N1")}}}}));
    } else if (kind == QLatin1String("text")) {
        // A tab-separated text file under an .xls name, which cannot be read as an Excel workbook.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("会员卡号\tN1\n");
    } else if (kind == QLatin1String("missing"))
        file = env.path(QStringLiteral("nowhere.xls"));
    else
        file = QStringLiteral("   ");
    message.replace(QStringLiteral("%1"), file);

    Dialog dlg;
    dlg.import(file, sheet);
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown.first().title, title);
    QCOMPARE(env.dlg.shown.first().icon, kind == QLatin1String("blank") ? MsgIcon::Warning : MsgIcon::Error);
    // On every refusal the dialog stays open for another try. For the empty path, focus also goes
    // back to the path field.
    QVERIFY(dlg.d.isVisible());
    QCOMPARE(members(env), before);
    if (kind == QLatin1String("blank"))
        QCOMPARE(QApplication::focusWidget(), dlg.d.pathEdit);
}

// A row the database refuses half-way: the rows before it are not kept either.
void TestMemberImport::databaseFailureRollsBack()
{
    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    QVERIFY(env.connect());
    // The trigger aborts only the insert of BAD, the third data row, after N1 and N2 have already
    // gone in.
    env.exec(QStringLiteral("create trigger refuse before insert on 会员信息 when new.会员卡号 = 'BAD' "
                            "begin select raise(abort, '拒绝写入'); end"));
    const QString file = env.path(QStringLiteral("book.xls"));
    QList<QVariantList> rows{header()};
    for (const char *c : {"N1", "N2", "BAD", "N4"})
        rows << row({QString::fromLatin1(c), "", "", "", "", "", "", "", "", ""});
    QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), rows}}));
    Dialog dlg;
    dlg.import(file);
    // The single dialog carries the import's own prefix followed by the database's message. A
    // count of 0 shows that N1 and N2 were taken back.
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown.first().text.startsWith(QStringLiteral("导入失败，未导入任何会员档案：")));
    QVERIFY(env.dlg.shown.first().text.contains(QStringLiteral("拒绝写入")));
    QCOMPARE(env.count(QStringLiteral("会员信息")), 0);
    QVERIFY(dlg.d.isVisible());

    // The same sheet without the refused row goes in whole, and a second time is refused whole.
    env.exec(QStringLiteral("drop trigger refuse"));
    env.dlg.clear();
    // Without the trigger, all four rows go in. The success closes the dialog, so it is shown
    // again before the second import. That import stops at N1, already a member, and inserts
    // nothing.
    dlg.import(file);
    QCOMPARE(env.count(QStringLiteral("会员信息")), 4);
    dlg.d.show();
    env.dlg.clear();
    dlg.import(file);
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("会员卡号“N1”已经存在，未导入任何会员档案！请从表格中删除该会员后再导入。")});
    QCOMPARE(env.count(QStringLiteral("会员信息")), 4);
}

void TestMemberImport::sheetWithoutCardsStillCloses()
{
    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    QVERIFY(env.connect());
    const QString file = env.path(QStringLiteral("book.xls"));
    // The only data row has no card. Nothing is imported, yet the usual success message is shown
    // and the dialog is accepted.
    QVERIFY(writeXls(file, {{QStringLiteral("sheet1"),
                             {header(), row({"", QStringLiteral("某人"), "", "", "", "", "", "", 10, ""})}}}));
    Dialog dlg;
    dlg.import(file);
    QCOMPARE(env.dlg.texts(), QStringList{closingMessage(QStringLiteral("8"))});
    QCOMPARE(dlg.d.result(), int(QDialog::Accepted));
    QCOMPARE(env.count(QStringLiteral("会员信息")), 0);
}

void TestMemberImport::openedByTheMainWindow()
{
    TestEnv env;
    setClock([] { return QDateTime(kToday, QTime(10, 0)); });
    const QString file = env.path(QStringLiteral("选好的.xls"));
    QVERIFY(writeXls(file, {{QStringLiteral("sheet1"), {header(), row({QStringLiteral("M1"), "", "", "", "", "", "", "", "", ""})}}}));
    QVERIFY(env.start());
    bool seen = false;
    // The queued answer is returned by the file dialog that browseButton opens. That dialog's
    // caption and filter are recorded in env.dlg.
    env.dlg.answers << file;
    // The callback receives the modal dialog that openMemberImport shows. It browses and imports
    // from inside that modal state, before openMemberImport returns.
    whenModal([&](QWidget *w) {
        auto *d = qobject_cast<Tdaoru *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("导入会员档案"));
        QCOMPARE(QApplication::focusWidget(), d->pathEdit);
        d->browseButton->click();
        QCOMPARE(env.dlg.shown.last().title, QStringLiteral("请选择相应的Excel文件"));
        QCOMPARE(env.dlg.lastFilter, QStringLiteral("Excel(*.xls *.XLS)"));
        QCOMPARE(d->pathEdit->text(), file);
        d->importButton->click();
    });
    MAIN->openMemberImport();
    QVERIFY(seen);
    // Back in the main window, M1 has been imported and the success message was shown at some
    // point.
    QCOMPARE(env.count(QStringLiteral("会员信息")), 1);
    QVERIFY(env.dlg.saw(closingMessage(QStringLiteral("8"))));
}

QTEST_MAIN(TestMemberImport)
#include "tst_memberimport.moc"
