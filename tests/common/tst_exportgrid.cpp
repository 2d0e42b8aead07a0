// Grid export: the dialog, the extension rule, the guard, and each written format read back.
#include "data/dm1frm.h"
#include "common/datagrid.h"
#include "common/exportgrid.h"
#include "common/sql.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using salon::ExportType;

// Each slot drives salon::ExportGrid with the test environment's scripted dialogs and then reads
// back what was written; every _data slot supplies the rows for the slot of the same name without
// the suffix.
class TestExportGrid : public QObject {
    Q_OBJECT
private slots:
    void extensionRule_data();
    void extensionRule();
    void guardedEmptyListOpensNothing();
    void unguardedEmptyListWritesHeadings();
    void formats_data();
    void formats();
    void excelCellsAreValuesNotFormulas();
    void textCellsAreNoFormulas_data();
    void textCellsAreNoFormulas();
    void cancelReplaceAndFailure();
    void linkIsReplacedNeverWrittenThrough_data();
    void linkIsReplacedNeverWrittenThrough();
    void longList();
    void cancelledFromItsProgressLeavesNothing();
};

namespace {

// Has the unzip tool print one archive entry to standard output and returns that output as UTF-8,
// waiting at most 30 seconds; if the tool or the entry is missing there is no output, so the
// caller's contains checks fail instead of the test crashing.
QString unzipEntry(const QString &zip, const QString &entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every fixture lists the grid with this query, and fillLong reopens with it so the grid picks up
// rows added later; the rowid column is selected but the grid shows no column for it.
const salon::ListQuery kItems{.columns = QStringLiteral("rowid, 服务项目, 价格"), .from = QStringLiteral("服务项目")};

// A grid over 服务项目 with the rows given; the grid lives as long as the test case.
struct Fixture {
    // Declared before the grid, so the connection exists before the grid is built and is destroyed
    // after it.
    TestEnv env;
    salon::DataGrid grid;
    // Comes from DM1's PriceList dataset and is never deleted by the fixture, which keeps only the
    // pointer.
    salon::ListDataset *model = nullptr;
    explicit Fixture(const QList<QPair<QString, QVariant>> &rows = {})
    {
        // The connection has to be open before the inserts below, and the inserts must come before
        // the dataset is opened so the listing includes them.
        env.connect();
        for (const auto &r : rows)
            env.exec(QStringLiteral("insert into 服务项目 values (?, ?)"), {r.first, r.second});
        model = DM1->dataset(Dataset::PriceList);
        // These two headings, with widths 250 and 100, are what every export writes as its first
        // row.
        grid.setColumns({{QStringLiteral("服务项目"), QString(), 250}, {QStringLiteral("价格"), QString(), 100}});
        grid.setModel(model);
        // The model is attached to the grid before it is opened, so the grid sees the rows as soon
        // as they are listed.
        salon::openDataset(model, env.db(), kItems);
    }
    // 60,000 items (项目1 at 0.25 … 项目60000 at 15000), listed again: a list long enough for
    // the progress dialog and the row-by-row sheet.
    void fillLong()
    {
        // All 60,000 inserts go into one transaction, committed once below.
        salon::Transaction t(env.db());
        for (int i = 1; i <= 60000; ++i)
            salon::run(env.db(), QStringLiteral("insert into 服务项目 values (?, ?)"), {QStringLiteral("项目%1").arg(i), i / 4.0});
        t.commit();
        // Reopening is required; without it the grid would still show the list from before the
        // inserts.
        salon::openDataset(model, env.db(), kItems);
    }
};

} // namespace

void TestExportGrid::extensionRule_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    // Together these rows fix the rule: the type's extension is appended unless the name already
    // ends with it, in any letter case and with or without a dot before it. A near miss such as
    // .xls for Excel or .html for HTML still gets the extension appended.
    QTest::newRow("bare name, Excel") << "m" << int(ExportType::Xls) << "m.xlsx";
    QTest::newRow("ends in xlsx without a dot") << "mxlsx" << int(ExportType::Xls) << "mxlsx";
    QTest::newRow("upper case kept") << "b.XLSX" << int(ExportType::Xls) << "b.XLSX";
    QTest::newRow("old xls name") << "b.xls" << int(ExportType::Xls) << "b.xls.xlsx";
    QTest::newRow("xls name with CSV") << "a.xls" << int(ExportType::Csv) << "a.xls.csv";
    QTest::newRow("text") << "t" << int(ExportType::Text) << "t.txt";
    QTest::newRow("html keeps three letters") << "page.html" << int(ExportType::Html) << "page.html.htm";
    QTest::newRow("rtf") << "r.Rtf" << int(ExportType::Rtf) << "r.Rtf";
    QTest::newRow("Chinese name") << "会员档案" << int(ExportType::Xls) << "会员档案.xlsx";
}

void TestExportGrid::extensionRule()
{
    QFETCH(QString, chosen);
    QFETCH(int, type);
    QFETCH(QString, written);
    // exportFileName is checked by itself, with no dialog and no file involved.
    QCOMPARE(salon::exportFileName(chosen, ExportType(type)), written);
}

void TestExportGrid::guardedEmptyListOpensNothing()
{
    Fixture fx;
    // The last argument is true, so an empty list is refused before any dialog opens; the pattern
    // file1* would catch the name with any extension.
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("file1"), true);
    QVERIFY(fx.env.dlg.shown.isEmpty());
    QVERIFY(QDir(fx.env.dir()).entryList({QStringLiteral("file1*")}).isEmpty());
}

void TestExportGrid::unguardedEmptyListWritesHeadings()
{
    Fixture fx;
    const QString base = fx.env.path(QStringLiteral("m"));
    // The queued answer is what the next file dialog returns, here a path with no extension.
    fx.env.dlg.answers << base;
    // With false, an empty list is still exported and writes only the heading row.
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("会员档案"), false);
    // The dialog: default name, the five types, the Excel workbook preselected and named .xlsx.
    QCOMPARE(fx.env.dlg.lastDefaultName, QStringLiteral("会员档案"));
    QCOMPARE(fx.env.dlg.lastFilter,
             QStringLiteral("文本 (*.TXT);;CSV (*.CSV);;HTLM (*.HTM);;RTF (*.RTF);;XLSX (*.XLSX)"));
    QCOMPARE(fx.env.dlg.lastSelectedFilter, QStringLiteral("XLSX (*.XLSX)"));
    // No filter answer is set, so the preselected Excel entry applies and .xlsx is added to the
    // bare name.
    QVERIFY(QFile::exists(base + QStringLiteral(".xlsx")));
    // The headings are stored as shared strings, so they appear in sharedStrings.xml and not in
    // the sheet itself.
    const QString sheet = unzipEntry(base + QStringLiteral(".xlsx"), QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY2(sheet.contains(QStringLiteral("服务项目")) && sheet.contains(QStringLiteral("价格")), qPrintable(sheet));
    const ShownMessage *ok = fx.env.dlg.find(QStringLiteral("导出数据成功！"));
    QVERIFY(ok);
    QCOMPARE(ok->title, QStringLiteral("提示"));
    QCOMPARE(ok->icon, salon::MsgIcon::Information);
}

void TestExportGrid::formats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");   // pieces the file holds
    QTest::addColumn<QStringList>("absent");     // pieces it must not hold

    // Text output starts with a UTF-8 byte order mark, separates fields with tabs, ends each line
    // with CRLF, and writes markup and braces untouched; a null price leaves the field after the
    // tab empty.
    QTest::newRow("text") << int(ExportType::Text) << "out.txt"
        << QStringList{"\xEF\xBB\xBF服务项目\t价格\r\n", "剪发<b>&\"x\"\t20.5\r\n", "烫发{a}\\b\t180\r\n", "染发,长\t\r\n"}
        << QStringList{};
    // CSV wraps a field in quotes only when it holds a quote or a comma, and doubles the quotes
    // inside it; the numbers stay unquoted.
    QTest::newRow("csv") << int(ExportType::Csv) << "out.csv"
        << QStringList{"服务项目,价格\r\n", "\"剪发<b>&\"\"x\"\"\",20.5\r\n", "\"染发,长\",\r\n"}
        << QStringList{};
    // HTML escapes <, >, & and ", so the raw "<b>&" must not appear; braces and backslashes are
    // written as they are.
    QTest::newRow("html") << int(ExportType::Html) << "out.htm"
        << QStringList{"<meta charset=\"utf-8\">", "<th>服务项目</th><th>价格</th>",
                       "<td>剪发&lt;b&gt;&amp;&quot;x&quot;</td><td>20.5</td>", "<td>烫发{a}\\b</td>"}
        << QStringList{"<b>&"};
    // 剪 U+526A = 21098, 烫 U+70EB = 28907; 服 U+670D = 26381.
    QTest::newRow("rtf") << int(ExportType::Rtf) << "out.rtf"
        << QStringList{"{\\rtf1", "\\u26381?", "\\u21098?\\u21457?<b>&\"x\"\\cell", "\\u28907?\\u21457?\\{a\\}\\\\b\\cell",
                       "20.5\\cell"}
        << QStringList{"剪"};
}

void TestExportGrid::formats()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    // Three rows test different escapes: markup with quotes, braces with a backslash, and a comma
    // with a null price.
    Fixture fx({{QStringLiteral("剪发<b>&\"x\""), 20.5}, {QStringLiteral("烫发{a}\\b"), 180}, {QStringLiteral("染发,长"), QVariant()}});
    fx.env.dlg.answers << fx.env.path(name);
    // Answering with the type's dialog entry chooses the format; the name already carries the
    // matching extension, so nothing is added to it.
    fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType(type));
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QVERIFY(fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    const QString text = QString::fromUtf8(fileBytes(fx.env.path(name)));
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral("\n---\n") + text));
    for (const QString &piece : absent)
        QVERIFY2(!text.contains(piece), qPrintable(piece));
    if (ExportType(type) == ExportType::Rtf)
        for (char c : fileBytes(fx.env.path(name)))
            QVERIFY(uchar(c) < 0x80);
}

void TestExportGrid::excelCellsAreValuesNotFormulas()
{
    Fixture fx({{QStringLiteral("=1+1"), 20.5}, {QStringLiteral("烫发"), 180}, {QStringLiteral("@SUM(A1)"), QVariant()}});
    // Sorted by the operator: the export follows the rows as shown.
    fx.grid.sortBy(QStringLiteral("价格"), Qt::DescendingOrder);
    fx.env.dlg.answers << fx.env.path(QStringLiteral("book"));
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), false);
    const QString file = fx.env.path(QStringLiteral("book.xlsx"));
    QVERIFY(QFile::exists(file));
    // "PK" is the zip signature an xlsx workbook begins with.
    QCOMPARE(fileBytes(file).left(2), QByteArray("PK"));
    const QString strings = unzipEntry(file, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *s : {"服务项目", "价格", "=1+1", "烫发", "@SUM(A1)"})
        QVERIFY2(strings.contains(QString::fromUtf8(s)), s);
    // No <f> element may appear: texts starting with = or @ must be stored as strings and not as
    // formulas.
    QVERIFY2(!sheet.contains(QStringLiteral("<f>")), qPrintable(sheet));
    // Row 2 is 烫发 with the number 180, row 3 the "=1+1" text with 20.5.
    QVERIFY2(sheet.contains(QStringLiteral("<c r=\"B2\"><v>180</v></c>")), qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("<c r=\"B3\"><v>20.5</v></c>")), qPrintable(sheet));
    // t="s" marks A3 as a shared-string text cell, although its text begins with =.
    QVERIFY2(sheet.contains(QStringLiteral("<c r=\"A3\" t=\"s\">")), qPrintable(sheet));
    // The null price in row 4 writes no B4 cell at all.
    QVERIFY(!sheet.contains(QStringLiteral("r=\"B4\"")));
    // Any temporary the writer used, named .export-*, has to be gone once it finishes.
    QVERIFY(QDir(fx.env.dir()).entryList({QStringLiteral(".export-*")}, QDir::Hidden | QDir::Files).isEmpty());
}

void TestExportGrid::textCellsAreNoFormulas_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("lines"); // the data lines as written, in the rows' order
    // CSV puts ' before a text that begins, after any spaces, with =, +, -, @, tab or CR, and also
    // before the text "-5"; real numbers, the negative one included, stay bare, and a = later in
    // the text is left alone. The prefixed text is then quoted if it holds a quote, CR or LF.
    QTest::newRow("csv") << int(ExportType::Csv)
                         << QStringList{"'=1+1,-5", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",2", "'+1,", "'-x,0.5",
                                        "'@SUM(A1),", "'\tTAB,", "\"'\rCR\",", "a=1,", "' =1,", "'-5,",
                                        "\"'\n\t@x\",", "'  +1,"};
    // In text output, tabs, CRs and LFs inside a cell become spaces, so "\n\t@x" is written as '
    // followed by two spaces and then @x.
    QTest::newRow("text") << int(ExportType::Text)
                          << QStringList{"'=1+1\t-5", "'=HYPERLINK(\"http://x\",\"y\")\t2", "'+1\t", "'-x\t0.5",
                                         "'@SUM(A1)\t", "' TAB\t", "' CR\t", "a=1\t", "' =1\t", "'-5\t",
                                         "'  @x\t", "'  +1\t"};
    // HTML gets the same ' prefixes but keeps tab, CR and LF inside the cell and escapes the
    // quotes.
    QTest::newRow("html") << int(ExportType::Html)
                          << QStringList{"<tr><td>'=1+1</td><td>-5</td></tr>",
                                         "<tr><td>'=HYPERLINK(&quot;http://x&quot;,&quot;y&quot;)</td><td>2</td></tr>",
                                         "<tr><td>'+1</td><td></td></tr>", "<tr><td>'-x</td><td>0.5</td></tr>",
                                         "<tr><td>'@SUM(A1)</td><td></td></tr>", "<tr><td>'\tTAB</td><td></td></tr>",
                                         "<tr><td>'\rCR</td><td></td></tr>", "<tr><td>a=1</td><td></td></tr>",
                                         "<tr><td>' =1</td><td></td></tr>", "<tr><td>'-5</td><td></td></tr>",
                                         "<tr><td>'\n\t@x</td><td></td></tr>", "<tr><td>'  +1</td><td></td></tr>"};
}

void TestExportGrid::textCellsAreNoFormulas()
{
    QFETCH(int, type);
    QFETCH(QStringList, lines);
    // Texts a spreadsheet would run; numbers (the negative one too) stay numbers; a text "-5" is text.
    Fixture fx({{QStringLiteral("=1+1"), -5}, {QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), 2},
                {QStringLiteral("+1"), QVariant()}, {QStringLiteral("-x"), 0.5}, {QStringLiteral("@SUM(A1)"), QVariant()},
                {QStringLiteral("\tTAB"), QVariant()}, {QStringLiteral("\rCR"), QVariant()}, {QStringLiteral("a=1"), QVariant()},
                {QStringLiteral(" =1"), QVariant()}, {QStringLiteral("-5"), QVariant()},
                {QStringLiteral("\n\t@x"), QVariant()}, {QStringLiteral("  +1"), QVariant()}});
    const QString name = fx.env.path(QStringLiteral("cells"));
    fx.env.dlg.answers << name;
    fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType(type));
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    // The chosen name had no extension, so the file on disk has the type's extension added.
    const QByteArray bytes = fileBytes(name + QLatin1Char('.') + salon::exportExtension(ExportType(type)));
    if (ExportType(type) == ExportType::Html) {
        // Splitting on CRLF and keeping only the lines with <td> leaves exactly one line per data
        // row.
        QStringList rows = QString::fromUtf8(bytes).split(QStringLiteral("\r\n")).filter(QStringLiteral("<td>"));
        QCOMPARE(rows, lines);
        return;
    }
    // Only the CSV and text rows reach this point; both begin with the byte order mark, which is
    // skipped before the lines are split.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QStringList written = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    // The final CRLF leaves an empty piece after the last line; taking it off also proves that the
    // file ends with a line end.
    QCOMPARE(written.takeLast(), QString());
    written.removeFirst(); // headings
    QCOMPARE(written, lines);
}

void TestExportGrid::cancelReplaceAndFailure()
{
    Fixture fx({{QStringLiteral("剪发"), 20}});
    // Cancel in the dialog: nothing more.
    fx.env.dlg.answers << QString();
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QCOMPARE(fx.env.dlg.shown.size(), 1);

    // The file to be written exists: the operator is asked; No leaves it as it was.
    const QString target = fx.env.path(QStringLiteral("keep.xlsx"));
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    fx.env.dlg.clear();
    // The answers are used in order: first the name, then false for the question whether to
    // replace the existing file.
    fx.env.dlg.answers << fx.env.path(QStringLiteral("keep")) << false;
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QCOMPARE(fileBytes(target), QByteArray("old"));
    QVERIFY(!fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    // Answering true replaces the old three bytes with a real workbook.
    fx.env.dlg.answers << fx.env.path(QStringLiteral("keep")) << true;
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QCOMPARE(fileBytes(target).left(2), QByteArray("PK"));
    QVERIFY(fx.env.dlg.saw(QStringLiteral("导出数据成功！")));

    // A folder that does not exist: an error, no success message, for each kind of writer.
    for (ExportType t : {ExportType::Text, ExportType::Xls}) {
        fx.env.dlg.clear();
        fx.env.dlg.answerFilter = salon::exportDialogEntry(t);
        fx.env.dlg.answers << fx.env.path(QStringLiteral("no/such/dir/f"));
        salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
        QVERIFY(!fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
        QCOMPARE(fx.env.dlg.shown.last().icon, salon::MsgIcon::Error);
        // The error names the file, written as "f." followed by its extension.
        QVERIFY(fx.env.dlg.shown.last().text.contains(QStringLiteral("f.")));
    }
}

void TestExportGrid::linkIsReplacedNeverWrittenThrough_data()
{
    QTest::addColumn<int>("type");
    // The types are numbered 1 to 5, and each row is named after its extension.
    for (int t = 1; t <= 5; ++t)
        QTest::newRow(qPrintable(salon::exportExtension(ExportType(t)))) << t;
}

void TestExportGrid::linkIsReplacedNeverWrittenThrough()
{
    QFETCH(int, type);
    Fixture fx({{QStringLiteral("剪发"), 20}});
    const QString ext = salon::exportExtension(ExportType(type));
    fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType(type));

    // The name chosen is a link to the database: the link is replaced, the database stays whole.
    const QString database = fx.env.path(QStringLiteral("database/database.db"));
    const QByteArray before = fileBytes(database);
    const QString link = fx.env.path(QStringLiteral("out.") + ext);
    // The target name is made a symlink to the live database file.
    QVERIFY(QFile::link(database, link));
    fx.env.dlg.answers << link << true;
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QVERIFY(fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    // Writing through the link would change these bytes; instead the link itself is replaced.
    QCOMPARE(fileBytes(database), before);
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(link).isFile());
    QVERIFY(fileBytes(link).size() > 0);

    // A read-only file is refused and left as it was, whoever runs the program.
    const QString readOnly = fx.env.path(QStringLiteral("ro.") + ext);
    {
        QFile f(readOnly);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Read permission only, for owner, group and others.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    fx.env.dlg.clear();
    // The replace question is answered yes, and the export still has to refuse the file.
    fx.env.dlg.answers << readOnly << true;
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QVERIFY(!fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    QCOMPARE(fx.env.dlg.shown.last().icon, salon::MsgIcon::Error);
    QCOMPARE(fileBytes(readOnly), QByteArray("old"));
    QVERIFY(QDir(fx.env.dir()).entryList({QStringLiteral(".export-*")}, QDir::Hidden | QDir::Files).isEmpty());
}

void TestExportGrid::longList()
{
    Fixture fx;
    fx.fillLong();
    // The long list is fully loaded into the grid before the export starts.
    QCOMPARE(fx.grid.rowCount(), 60000);

    fx.env.dlg.answers << fx.env.path(QStringLiteral("long.txt"));
    fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType::Text);
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    const QList<QByteArray> lines = fileBytes(fx.env.path(QStringLiteral("long.txt"))).split('\n');
    // A heading line plus 60,000 rows, each ending in \n, gives 60,002 pieces when split on \n.
    QCOMPARE(lines.size(), 60002); // headings, rows, and the empty piece after the last line end
    // Piece 0 holds the headings, so piece 60000 is the last row; the \r stays because the split
    // was on \n only.
    QCOMPARE(lines[60000], QByteArray("项目60000\t15000\r"));

    // A long list goes to Excel row by row, its texts inline in the sheet.
    fx.env.dlg.answers << fx.env.path(QStringLiteral("long"));
    // With no filter answer, the Excel default applies and .xlsx is added to "long".
    fx.env.dlg.answerFilter.clear();
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    const QString sheet = unzipEntry(fx.env.path(QStringLiteral("long.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 holds the headings, so the 60,000th item sits in row 60001, written as an inline
    // string and not a shared one.
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"A60001\" t=\"inlineStr\"><is><t>项目60000</t></is></c>")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"B60001\"><v>15000</v></c>")));
    QVERIFY(!sheet.contains(QStringLiteral("<f>")));
}

void TestExportGrid::cancelledFromItsProgressLeavesNothing()
{
    Fixture fx;
    fx.fillLong();
    // Both temporary name patterns are checked, hidden files included.
    auto temporaries = [&] {
        return QDir(fx.env.dir()).entryList({QStringLiteral(".export-*"), QStringLiteral("*.tmp")},
                                            QDir::Hidden | QDir::Files);
    };
    for (int type = 1; type <= 5; ++type) {
        const QString ext = salon::exportExtension(ExportType(type));
        fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType(type));
        // 取消 part-way through a new file: no file and no temporary, and no message.
        fx.env.dlg.clear();
        // The scripted progress dialog reports Cancel once the export reaches row 20000.
        fx.env.dlg.cancelProgressAt = 20000;
        fx.env.dlg.answers << fx.env.path(QStringLiteral("new"));
        salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
        // The export has to stop soon after the cancel, before it reaches the end of the list.
        QVERIFY2(fx.env.dlg.progressDone >= 20000 && fx.env.dlg.progressDone < 60000, qPrintable(ext));
        const ShownMessage *progress = fx.env.dlg.find(QStringLiteral("正在导出数据，请稍候……"));
        QVERIFY(progress);
        QCOMPARE(progress->kind, QStringLiteral("progress"));
        QCOMPARE(progress->title, QStringLiteral("导出数据"));
        // The progress dialog is the last thing shown: no success or error message follows a
        // cancel.
        QCOMPARE(fx.env.dlg.shown.last().kind, QStringLiteral("progress"));
        QVERIFY2(!QFileInfo::exists(fx.env.path(QStringLiteral("new.") + ext)), qPrintable(ext));
        QVERIFY2(temporaries().isEmpty(), qPrintable(temporaries().join(QLatin1Char(' '))));
        // And over a file that was there: it stays as it was.
        const QString kept = fx.env.path(QStringLiteral("kept.") + ext);
        {
            QFile f(kept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        // The replace question is answered yes, so the cancel happens while an existing file is
        // being replaced.
        fx.env.dlg.answers << kept << true;
        salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
        QCOMPARE(fileBytes(kept), QByteArray("old"));
        QVERIFY(temporaries().isEmpty());
        QVERIFY(!fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    }
    // Not cancelled, the same export writes the whole file.
    fx.env.dlg.cancelProgressAt = -1;
    fx.env.dlg.answerFilter = salon::exportDialogEntry(ExportType::Csv);
    fx.env.dlg.answers << fx.env.path(QStringLiteral("whole"));
    salon::ExportGrid(nullptr, &fx.grid, QStringLiteral("x"), true);
    QVERIFY(fx.env.dlg.saw(QStringLiteral("导出数据成功！")));
    QVERIFY(fx.env.dlg.progressDone >= 59904);
    // 60,001 line ends: one for the heading row and one for each of the 60,000 rows.
    QCOMPARE(fileBytes(fx.env.path(QStringLiteral("whole.csv"))).count('\n'), 60001);
}

QTEST_MAIN(TestExportGrid)
#include "tst_exportgrid.moc"
