// The entry grid of the six line-entry windows: save tests, clearing, Enter moves and editors.
#include "data/dm1frm.h"
#include "common/entrygrids.h"
#include "testenv.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace salon;

// Registers the enum with Qt's meta-type system so that QTest data columns can hold it and QFETCH
// can read it back.
Q_DECLARE_METATYPE(salon::EntryGridKind)

namespace {

// Writes "1" into every column from the layout's firstRequired to its lastRequired in the given
// 1-based data row, which is what the tests count as a complete line; other columns of the row are
// left as they were.
void fillRequired(EntryGrid &g, int row)
{
    for (int c = g.entryLayout().firstRequired; c <= g.entryLayout().lastRequired; ++c)
        g.setText(row, c, QStringLiteral("1"));
}

// Sends typed text and a final Enter to whatever has the focus, as a person at the keyboard.
void type(const QString &text, bool enter = true)
{
    // The focus widget is looked up again for each key, so once a key moves the focus, the
    // following keys go to the new widget. toLatin1 gives 0 for a character outside Latin-1, so
    // only Latin-1 text types as written.
    for (const QChar ch : text)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    // With enter false the typed text is left in the editor without Return.
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace

// Slots with a _data companion run once for each row of that table; the other slots build the
// grids they need themselves.
class TestEntryGrid : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void completenessMovesToFirstIncompleteRow_data() { kinds_data(); }
    void completenessMovesToFirstIncompleteRow();
    void emptyTestReadsOnlyItsDepth_data();
    void emptyTestReadsOnlyItsDepth();
    void noteOnlyRowIsIgnored_data() { kinds_data(); }
    void noteOnlyRowIsIgnored();
    void clearingLeavesNumberedEmptyRows_data() { kinds_data(); }
    void clearingLeavesNumberedEmptyRows();
    void headingsAndWidths();
    void enterMovesAlongTheRow();
    void dropDownListsFollowTheirStatements();
    void failingEditorStatementKeepsTheCell();
    void discountColumnTakesOnlyNumberKeys();
    void removingARowKeepsAThousandNumberedRows();
    void leaveCheckComesBeforeTheOperatorsMovesOnly();
};

// Six rows, one per kind, shared by every test whose _data slot calls this one.
void TestEntryGrid::kinds_data()
{
    QTest::addColumn<EntryGridKind>("kind");
    QTest::newRow("checkout") << EntryGridKind::Checkout;
    QTest::newRow("price list") << EntryGridKind::PriceList;
    QTest::newRow("stock-in") << EntryGridKind::StockIn;
    QTest::newRow("goods sale") << EntryGridKind::GoodsSale;
    QTest::newRow("purchase") << EntryGridKind::Purchase;
    QTest::newRow("consumption") << EntryGridKind::Consumption;
}

// Rows passed to the grid are 1-based data rows. Row 2 and row 400 are complete, row 5 has only
// its last required column, and row 9 has only column 1. The cursor starts on row 400, so the jump
// to row 5 shows that the search starts from the top and not from the current row.
void TestEntryGrid::completenessMovesToFirstIncompleteRow()
{
    QFETCH(EntryGridKind, kind);
    TestEnv env;
    EntryGrid g(entryGridLayout(kind));
    // Every grid starts with 1000 data rows.
    QCOMPARE(g.dataRowCount(), 1000);
    fillRequired(g, 2);
    g.setText(5, g.entryLayout().lastRequired, QStringLiteral("x"));   // started without column 1
    g.setText(9, 1, QStringLiteral("x"));                       // started without the rest
    fillRequired(g, 400);
    g.goToCell(400, 1);

    QVERIFY(!g.saveTests());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请将表格填写完整！")});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(g.currentDataRow(), 5);

    fillRequired(g, 5);
    // With row 5 fixed, completenessTest alone fails again and moves on to row 9, the next
    // incomplete row.
    QVERIFY(!g.completenessTest());
    QCOMPARE(g.currentDataRow(), 9);
    fillRequired(g, 9);
    QVERIFY(g.saveTests());
    // filledRows lists only complete rows, in ascending order, including rows far below the
    // others.
    QCOMPARE(g.filledRows(), (QList<int>{2, 5, 9, 400}));
}

// depth is the last data row the empty-table test reads: 11 for the checkout, 13 for the price
// list and 12 for the other four. The price list gives its own message.
void TestEntryGrid::emptyTestReadsOnlyItsDepth_data()
{
    QTest::addColumn<EntryGridKind>("kind");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("对不起！空表不能保存！");
    QTest::newRow("checkout") << EntryGridKind::Checkout << 11 << empty;
    QTest::newRow("price list") << EntryGridKind::PriceList << 13 << QStringLiteral("至少要输入一个服务项目和价格！");
    QTest::newRow("stock-in") << EntryGridKind::StockIn << 12 << empty;
    QTest::newRow("goods sale") << EntryGridKind::GoodsSale << 12 << empty;
    QTest::newRow("purchase") << EntryGridKind::Purchase << 12 << empty;
    QTest::newRow("consumption") << EntryGridKind::Consumption << 12 << empty;
}

void TestEntryGrid::emptyTestReadsOnlyItsDepth()
{
    QFETCH(EntryGridKind, kind);
    QFETCH(int, depth);
    QFETCH(QString, message);
    TestEnv env;
    EntryGrid g(entryGridLayout(kind));

    // The only line just below the depth (row 12 of the checkout, 13 of the goods windows).
    fillRequired(g, depth + 1);
    // A complete line at depth + 1 is the only content, yet the table still counts as empty,
    // because the test reads no further than depth.
    QVERIFY(!g.saveTests());
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);

    // A line at the last row the test reads lets the table pass, lines below it included.
    fillRequired(g, depth);
    QVERIFY(g.saveTests());
    // Once the line at depth passes the empty test, filledRows still includes depth + 1. The
    // dialog count stays at 1, so a passing save shows nothing.
    QCOMPARE(g.filledRows(), (QList<int>{depth, depth + 1}));
    QCOMPARE(env.dlg.shown.size(), 1);

    // Saving fails again after setUp, so setUp leaves no filled line behind.
    g.setUp();
    QVERIFY(!g.saveTests());
}

void TestEntryGrid::noteOnlyRowIsIgnored()
{
    QFETCH(EntryGridKind, kind);
    TestEnv env;
    EntryGrid g(entryGridLayout(kind));
    // The last column is used as the note column; kinds whose required range reaches it are
    // skipped.
    const int note = g.columnCount() - 1;
    if (note <= g.entryLayout().lastRequired)
        QSKIP("every column of this grid is required");
    fillRequired(g, 1);
    g.setText(3, note, QStringLiteral("备注而已"));
    // Row 3 holds only a note. It fails no completeness check, does not appear in filledRows and
    // raises no dialog.
    QVERIFY(g.saveTests());
    QCOMPARE(g.filledRows(), QList<int>{1});
    QVERIFY(env.dlg.shown.isEmpty());

    // Alone, a note does not make the table non-empty.
    g.clearRow(1);
    QVERIFY(!g.saveTests());
    QCOMPARE(env.dlg.shown.size(), 1);
}

void TestEntryGrid::clearingLeavesNumberedEmptyRows()
{
    QFETCH(EntryGridKind, kind);
    TestEnv env;
    EntryGrid g(entryGridLayout(kind));
    // Both ends of the row range and rows in between are filled in every column except column 0,
    // which holds the row numbers.
    for (int r : {1, 2, 13, 999, 1000})
        for (int c = 1; c < g.columnCount(); ++c)
            g.setText(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    g.clearAfterSave();

    // clearAfterSave keeps all 1000 rows. Column 0 is numbered 1 to 1000, every other cell is
    // empty, and the cleared table then fails as empty.
    QCOMPARE(g.rowCount(), 1000);
    for (int r = 1; r <= 1000; ++r) {
        QCOMPARE(g.text(r, 0), QString::number(r));
        for (int c = 1; c < g.columnCount(); ++c)
            QVERIFY2(g.text(r, c).isEmpty(), qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
    }
    QVERIFY(!g.saveTests());
}

void TestEntryGrid::headingsAndWidths()
{
    TestEnv env;
    // All kinds are checked in one run here, not through a data table.
    for (EntryGridKind kind : entryGridKinds()) {
        EntryGrid g(entryGridLayout(kind));
        const EntryGridLayout &s = g.entryLayout();
        QCOMPARE(g.horizontalHeaderItem(0)->text(), QStringLiteral("序号"));
        for (int c = 0; c < s.columns.size(); ++c) {
            QCOMPARE(g.horizontalHeaderItem(c)->text(), s.columns[c].heading);
            QCOMPARE(g.columnWidth(c), s.columns[c].width);
        }
        // Only the checkout has two heading rows.
        QCOMPARE(g.headingRows(), kind == EntryGridKind::Checkout ? 2 : 1);
        if (s.rowHeight > 0)
            QCOMPARE(g.rowHeight(500), 20);
        const Qt::Alignment align = kind == EntryGridKind::PriceList ? Qt::AlignLeft | Qt::AlignVCenter
                                                                      : Qt::Alignment(Qt::AlignCenter);
        g.setText(7, 1, QStringLiteral("x"));
        // item() takes a model row, so data row 7 is model row 6; the price list aligns text left
        // and the others centre it.
        QCOMPARE(Qt::Alignment(g.item(6, 1)->textAlignment()), align);
        // A cell the operator types into for the first time is aligned the same way.
        g.model()->setData(g.model()->index(8, 2), QStringLiteral("y"));
        QCOMPARE(Qt::Alignment(g.item(8, 2)->textAlignment()), align);
        // The numbering cell in column 0 cannot be edited.
        QVERIFY(!(g.item(0, 0)->flags() & Qt::ItemIsEditable));
    }
}

// In the price list, Enter in column 1 moves to column 2, and Enter in column 2 wraps to column 1
// of the next row.
void TestEntryGrid::enterMovesAlongTheRow()
{
    TestEnv env;
    {
        EntryGrid g(entryGridLayout(EntryGridKind::PriceList));
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.goToCell(1, 1);
        g.setFocus();
        type(QStringLiteral("cut"));
        QCOMPARE(g.text(1, 1), QStringLiteral("cut"));
        QCOMPARE(g.currentColumn(), 2);
        type(QStringLiteral("20"));
        QCOMPARE(g.text(1, 2), QStringLiteral("20"));
        QCOMPARE(g.currentDataRow(), 2);
        QCOMPARE(g.currentColumn(), 1);
        // Enter without editing moves as well; past the last row nothing happens.
        type(QString());
        QCOMPARE(g.currentColumn(), 2);
        g.goToCell(1000, 2);
        type(QString());
        QCOMPARE(g.currentDataRow(), 1000);
        QCOMPARE(g.currentColumn(), 2);
    }
    {
        // In stock-in, Enter in column 1 emits columnClicked once with data row 3 as its first
        // argument and moves on. Enter in column 7 wraps to the next row, and the typed barcode
        // stays in the cell.
        EntryGrid g(entryGridLayout(EntryGridKind::StockIn));
        QSignalSpy clicked(&g, &EntryGrid::columnClicked);
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.setFocus();
        g.goToCell(3, 1);
        type(QStringLiteral("690"));
        QCOMPARE(g.currentColumn(), 2);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toInt(), 3);
        g.goToCell(3, 6);
        type(QString());
        QCOMPARE(g.currentColumn(), 7);
        type(QString());
        QCOMPARE(g.currentDataRow(), 4);
        QCOMPARE(g.currentColumn(), 1);
        QCOMPARE(g.text(3, 1), QStringLiteral("690"));
    }
    {
        // The goods sale's Enter is the window's own; the grid only reports it.
        EntryGrid g(entryGridLayout(EntryGridKind::GoodsSale));
        // enterPressed carries the data row and the column; the cell stays current and keeps the
        // text.
        QSignalSpy enter(&g, &EntryGrid::enterPressed);
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.setFocus();
        g.goToCell(2, 1);
        type(QStringLiteral("123"));
        QCOMPARE(enter.size(), 1);
        QCOMPARE(enter.at(0).at(0).toInt(), 2);
        QCOMPARE(enter.at(0).at(1).toInt(), 1);
        QCOMPARE(g.text(2, 1), QStringLiteral("123"));
        QCOMPARE(g.currentDataRow(), 2);
        QCOMPARE(g.currentColumn(), 1);
    }
}

// The two inserted goods rows are what the stock-in name editor lists.
void TestEntryGrid::dropDownListsFollowTheirStatements()
{
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values ('1','洗发水','瓶',10,20,5)"));
    env.exec(QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values ('2','护发素','瓶',10,20,5)"));
    EntryGrid g(entryGridLayout(EntryGridKind::StockIn));
    g.setDatabase(DM1->db());
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    // Moves to the cell, starts editing at model row row - 1 and returns the combo box found in
    // the viewport, or null when there is none.
    auto openEditor = [&g](int row, int col) {
        g.goToCell(row, col);
        g.edit(g.model()->index(row - 1, col));
        return g.viewport()->findChild<QComboBox *>();
    };
    QComboBox *box = openEditor(1, 2);
    QVERIFY(box);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // The items are sorted before comparing, so the test does not depend on the order of the
    // query.
    items.sort();
    QCOMPARE(items, (QStringList{QStringLiteral("护发素"), QStringLiteral("洗发水")}));
    QVERIFY(box->isEditable());
    // The combo box is editable, so a name that is not in the list is accepted; Return commits it
    // and moves to column 3.
    box->setEditText(QStringLiteral("新商品"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(g.text(1, 2), QStringLiteral("新商品"));
    QCOMPARE(g.currentColumn(), 3);
    // Deletes the closed editor now, so the next findChild cannot return it instead of the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The list is read again each time editing starts.
    env.exec(QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values ('3','发蜡','盒',10,20,5)"));
    // A third row is inserted after the first editor closed. The column 3 editor then lists two
    // entries, one of them the new row's unit, which shows that it ran its query again.
    box = openEditor(2, 3);
    QVERIFY(box);
    QCOMPARE(box->count(), 2);
    QVERIFY(box->findText(QStringLiteral("盒")) >= 0);
}

void TestEntryGrid::failingEditorStatementKeepsTheCell()
{
    TestEnv env;
    QVERIFY(env.connect());
    EntryGridLayout layout = entryGridLayout(EntryGridKind::Purchase);
    // The first editor's statement is replaced by one that fails.
    layout.editors[0].sql = QStringLiteral("select 原料名称 from 没有这张表");
    EntryGrid g(layout);
    g.setDatabase(DM1->db());
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setText(1, 1, QStringLiteral("染膏"));
    g.goToCell(1, 1);
    g.edit(g.model()->index(0, 1));
    // QTRY_COMPARE waits for the event loop, since the error dialog may come after edit returns.
    // The message includes the database's error text.
    QTRY_COMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown[0].text.contains(QStringLiteral("没有这张表")));
    // After the failure no combo box or line edit is left open, and the cell keeps its text.
    QVERIFY(!g.viewport()->findChild<QComboBox *>());
    QVERIFY(!g.viewport()->findChild<QLineEdit *>());
    QCOMPARE(g.text(1, 1), QStringLiteral("染膏"));
}

void TestEntryGrid::discountColumnTakesOnlyNumberKeys()
{
    TestEnv env;
    EntryGrid g(entryGridLayout(EntryGridKind::Checkout));
    g.show();
    g.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    g.setFocus();
    g.goToCell(1, 5);
    // In checkout column 5 the letters are dropped and the digits and dot kept, so "a9.x5" becomes
    // "9.5".
    type(QStringLiteral("a9.x5"));
    QCOMPARE(g.text(1, 5), QStringLiteral("9.5"));
    // The checkout leaves Enter alone: the cell stays current.
    QCOMPARE(g.currentColumn(), 5);
    g.goToCell(1, 8);
    // Column 8 takes letters freely.
    type(QStringLiteral("ab"));
    QCOMPARE(g.text(1, 8), QStringLiteral("ab"));
}

void TestEntryGrid::removingARowKeepsAThousandNumberedRows()
{
    TestEnv env;
    EntryGrid g(entryGridLayout(EntryGridKind::Checkout));
    for (int r = 1; r <= 3; ++r)
        g.setText(r, 1, QStringLiteral("项目%1").arg(r));
    // The rows below the removed one move up one place. The count stays at 1000 and column 0 is
    // numbered again from 1.
    g.removeDataRow(1);
    QCOMPARE(g.rowCount(), 1000);
    QCOMPARE(g.text(1, 1), QStringLiteral("项目2"));
    QCOMPARE(g.text(2, 1), QStringLiteral("项目3"));
    QCOMPARE(g.text(3, 1), QString());
    for (int r = 1; r <= 1000; ++r)
        QCOMPARE(g.text(r, 0), QString::number(r));
}

// beforeLeaveCell is called with the cell being left and returns whether the operator's move may
// go ahead.
void TestEntryGrid::leaveCheckComesBeforeTheOperatorsMovesOnly()
{
    TestEnv env;
    EntryGrid g(entryGridLayout(EntryGridKind::StockIn));
    g.resize(900, 400);
    g.show();
    g.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&g));
    g.setFocus();
    QList<QPair<int, int>> asked;
    QStringList seen; // the text of the cell being left, as the check reads it
    bool allow = false;
    g.beforeLeaveCell = [&](int row, int col) {
        asked.append({row, col});
        seen << g.text(row, col);
        return allow;
    };
    // The grid's and the window's own moves never ask.
    g.goToCell(2, 3);
    g.goToCell(5, 2);
    QVERIFY(asked.isEmpty());

    // Each of the operator's moves asks first; refused, the cell stays at once, nothing undone later.
    const QPoint elsewhere = g.visualRect(g.model()->index(6, 4)).center();
    QTest::keyClick(&g, Qt::Key_Down);
    QTest::keyClick(&g, Qt::Key_Tab);
    QTest::keyClick(&g, Qt::Key_Return);
    QCOMPARE(asked.size(), 3);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, elsewhere);
    QCOMPARE(asked.size(), 4);
    // A refused double-click opens no editor on the target cell. Every entry in asked is (5, 2),
    // so the refused moves never left that cell.
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, elsewhere);
    QCOMPARE(g.currentDataRow(), 5);
    QCOMPARE(g.currentColumn(), 2);
    QVERIFY(g.hasFocus());
    QVERIFY(g.viewport()->findChildren<QLineEdit *>().isEmpty()); // no editor opened elsewhere
    for (const auto &cell : asked)
        QCOMPARE(cell, (QPair<int, int>{5, 2}));
    asked.clear();

    // Allowed, the move happens; what was typed in the cell is what the check reads.
    allow = true;
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.currentDataRow(), 6);
    QCOMPARE(asked.size(), 1);
    g.goToCell(6, 1);
    g.edit(g.currentIndex());
    // The editor is left open with "abc" uncommitted. When the click asks the check, the text is
    // already in the cell, and it stays there even though the move is refused.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    allow = false;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(0, 1)).center());
    QCOMPARE(seen.last(), QStringLiteral("abc"));
    QCOMPARE(g.currentDataRow(), 6);
    QCOMPARE(g.text(6, 1), QStringLiteral("abc"));

    // The completeness test shows the faulty row without asking, and the grid stays there.
    const int before = int(asked.size());
    g.setText(9, 1, QStringLiteral("690"));
    QVERIFY(!g.completenessTest());
    QCOMPARE(g.currentDataRow(), 6); // row 6 has its barcode only: the first faulty row
    // Processing pending events shows that no deferred move undoes the jump later.
    QCoreApplication::processEvents();
    QCOMPARE(g.currentDataRow(), 6);
    g.setText(6, 1, QString());
    QVERIFY(!g.completenessTest());
    // With row 6 emptied, row 9 becomes the first faulty row. The size of asked is unchanged, so
    // neither jump called the check.
    QCOMPARE(g.currentDataRow(), 9);
    QCoreApplication::processEvents();
    QCOMPARE(g.currentDataRow(), 9);
    QCOMPARE(int(asked.size()), before);
}

QTEST_MAIN(TestEntryGrid)
#include "tst_entrygrid.moc"
