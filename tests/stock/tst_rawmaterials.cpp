// Raw-material purchase and consumption: the stock moves, and the two entry windows driven through the menu.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/entrygrid.h"
#include "common/sql.h"
#include "stock/rawmaterials.h"
#include "stock/yuanliaojinhuofrm.h"
#include "stock/yuanliaozhichufrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

// Rows of a query as "a|b|c" texts; a price left empty reads NULL.
QStringList rows(TestEnv &env, const QString &sql) { return queryRows(env, sql, QStringLiteral("NULL")); }

// Returns every stock row in insertion order as "name|unit|price|quantity", so a purchase that
// adds a new material shows up at the end of the list.
QStringList stock(TestEnv &env)
{
    return rows(env, QStringLiteral("select 原料名称, 单位, 进价, 数量 from 原料管理 order by rowid"));
}

// Fills grid rows given as "row|c1|c2|...".
void fill(EntryGrid *g, const QStringList &lines)
{
    // The first field of each line is the grid row and each later field goes to columns 1, 2, … in
    // turn. An empty field writes empty text, so "2||||||只有备注" empties columns 1–5 of row 2 and
    // puts the note in column 6. Columns past the last field are left as they were.
    for (const QString &l : lines) {
        const QStringList p = l.split(QLatin1Char('|'));
        for (int c = 1; c < p.size(); ++c)
            g->setText(p[0].toInt(), c, p[c]);
    }
}

} // namespace

// Each slot builds its own TestEnv, so no database state carries over from one test to the next.
class TestRawMaterials : public QObject {
    Q_OBJECT
private slots:
    void purchaseKeepsOneStockRowPerNameAndUnit();
    void purchaseIsWhollyOrNotAtAll();
    void consumptionNumbersPricesAndLowersStock();
    void consumptionOfAnUnknownMaterialStoresNothing();
    void emptyStockCountsFromZero();
    void purchaseWindow();
    void purchaseWindowRefusals_data();
    void purchaseWindowRefusals();
    void purchaseWindowFillsTheLastPrice();
    void consumptionWindow();
};

// Two 洗发水 lines with unit 瓶 (10×2, then 12×3) merge into one stock row with quantity 5, and the
// later price 12 replaces the earlier one. The 箱 line gets a row of its own. The existing 染发膏 row
// goes from price 40 and quantity 1 to price 0.1 and quantity 4. New rows come after the existing
// one, in the order their lines first appear. A negative price, a zero quantity and a name holding
// a quote are all stored as given.
void TestRawMaterials::purchaseKeepsOneStockRowPerNameAndUnit()
{
    TestEnv env;
    QVERIFY(env.connect());
    addRawStock(env, QStringLiteral("染发膏"), QStringLiteral("盒"), 40, 1);
    saveRawPurchase(env.db(),
                    {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 2, QString()},
                     {QStringLiteral("洗发水"), QStringLiteral("箱"), 100, 1, QStringLiteral("整箱")},
                     {QStringLiteral("洗发水"), QStringLiteral("瓶"), 12, 3, QStringLiteral("第二批")},
                     {QStringLiteral("染发膏"), QStringLiteral("盒"), 0.1, 3, QString()},
                     {QStringLiteral("O'Neil"), QStringLiteral("支"), -1, 0, QString()}},
                    QStringLiteral("2024-03-05"), QStringLiteral("0002"));

    QCOMPARE(stock(env), (QStringList{QStringLiteral("染发膏|盒|0.1|4"), QStringLiteral("洗发水|瓶|12|5"),
                                      QStringLiteral("洗发水|箱|100|1"), QStringLiteral("O'Neil|支|-1|0")}));
    // 0.1 × 3 is stored as the decimal 0.3; an empty note is empty text.
    QCOMPARE(rows(env, QStringLiteral("select * from 原料进货记录 order by rowid")),
             (QStringList{QStringLiteral("20|洗发水|瓶|10|2|2024-03-05|0002|"),
                          QStringLiteral("100|洗发水|箱|100|1|2024-03-05|0002|整箱"),
                          QStringLiteral("36|洗发水|瓶|12|3|2024-03-05|0002|第二批"),
                          QStringLiteral("0.3|染发膏|盒|0.1|3|2024-03-05|0002|"),
                          QStringLiteral("0|O'Neil|支|-1|0|2024-03-05|0002|")}));
}

void TestRawMaterials::purchaseIsWhollyOrNotAtAll()
{
    TestEnv env;
    QVERIFY(env.connect());
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 5);
    // The trigger aborts only the insert of the third line, named 坏. By then the first two lines
    // have already been handled inside the same save call.
    env.exec(QStringLiteral("create trigger 拒绝 before insert on 原料进货记录 when new.原料名称 = '坏' "
                            "begin select raise(abort, '磁盘写入失败'); end"));
    try {
        saveRawPurchase(env.db(),
                        {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 11, 2, QString()},
                         {QStringLiteral("新料"), QStringLiteral("包"), 3, 1, QString()},
                         {QStringLiteral("坏"), QStringLiteral("包"), 3, 1, QString()}},
                        QStringLiteral("2024-03-05"), QStringLiteral("0001"));
        // This line is reached only if the save returns without throwing SqlError.
        QFAIL("the save went through");
    } catch (const SqlError &e) {
        QVERIFY(e.text().contains(QStringLiteral("磁盘写入失败")));
    }
    // The 洗发水 row keeps 10 and 5 and no 新料 row exists. This shows that the stock changes from the
    // first two lines were undone together with the records.
    QCOMPARE(stock(env), QStringList{QStringLiteral("洗发水|瓶|10|5")});
    QCOMPARE(env.count(QStringLiteral("原料进货记录")), 0);
}

// Each save takes the next ten-digit, zero-padded number, and every line of that save shares it.
// Both lines of the first save therefore carry 0000000001.
void TestRawMaterials::consumptionNumbersPricesAndLowersStock()
{
    TestEnv env;
    QVERIFY(env.connect());
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("瓶"), 25.5, 10);
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("箱"), 200, 1);

    const QString first = saveRawConsumption(env.db(),
                                             {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 2, QStringLiteral("烫发")},
                                              {QStringLiteral("洗发水"), QStringLiteral("箱"), 3, QString()}},
                                             QStringLiteral("2024-03-05"), QStringLiteral("0002"));
    QCOMPARE(first, QStringLiteral("0000000001"));
    // The price is the stock row's at the time of the save, not one typed in the window.
    env.exec(QStringLiteral("update 原料管理 set 进价=0.1 where 单位='瓶'"));
    const QString second = saveRawConsumption(
        env.db(), {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 3, QString()}}, QStringLiteral("2024-03-06"),
        QStringLiteral("0001"));
    QCOMPARE(second, QStringLiteral("0000000002"));

    // More than the stock is taken without a test: the stock goes negative.
    QCOMPARE(stock(env), (QStringList{QStringLiteral("洗发水|瓶|0.1|5"), QStringLiteral("洗发水|箱|200|-2")}));
    // The totals are the stock price at save time × quantity: 25.5×2 = 51, 200×3 = 600 and 0.1×3 =
    // 0.3. The stock ends at 10−2−3 = 5 for 瓶 and 1−3 = −2 for 箱.
    QCOMPARE(rows(env, QStringLiteral("select * from 原料支出记录 order by rowid")),
             (QStringList{QStringLiteral("0000000001|51|洗发水|瓶|25.5|2|2024-03-05|0002|烫发"),
                          QStringLiteral("0000000001|600|洗发水|箱|200|3|2024-03-05|0002|"),
                          QStringLiteral("0000000002|0.3|洗发水|瓶|0.1|3|2024-03-06|0001|")}));
}

// Two failing cases are tried. One is a unit with no stock row for that name (洗发水 in 箱). The other
// is a stock row whose price is NULL (无价 in 包). Either one refuses the whole save, including the
// valid 洗发水 瓶 line in front of it.
void TestRawMaterials::consumptionOfAnUnknownMaterialStoresNothing()
{
    TestEnv env;
    QVERIFY(env.connect());
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("瓶"), 25.5, 10);
    env.exec(QStringLiteral("insert into 原料管理(原料名称,单位,进价,数量) values ('无价','包',NULL,4)"));
    for (const QString &unit : {QStringLiteral("箱"), QStringLiteral("包")}) {
        const QString name = unit == QStringLiteral("包") ? QStringLiteral("无价") : QStringLiteral("洗发水");
        try {
            saveRawConsumption(env.db(),
                               {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 2, QString()}, {name, unit, 1, QString()}},
                               QStringLiteral("2024-03-05"), QStringLiteral("0001"));
            QFAIL("the save went through");
        } catch (const SqlError &e) {
            // The message names the unit first and the material second.
            QCOMPARE(e.text(), QStringLiteral("库存中没有单位为“%1”的原料“%2”，不能支出！").arg(unit, name));
        }
    }
    QCOMPARE(stock(env), (QStringList{QStringLiteral("洗发水|瓶|25.5|10"), QStringLiteral("无价|包|NULL|4")}));
    QCOMPARE(env.count(QStringLiteral("原料支出记录")), 0);
    // No number was used up.
    QCOMPARE(saveRawConsumption(env.db(), {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 1, QString()}},
                                QStringLiteral("2024-03-05"), QStringLiteral("0001")),
             QStringLiteral("0000000001"));
}

// A NULL quantity counts as 0. The purchase gives 0+3 = 3 and replaces the price 10 with 12. The
// consumption gives 0−2 = −2.
void TestRawMaterials::emptyStockCountsFromZero()
{
    // A restored backup may hold a stock row whose 数量 is NULL.
    TestEnv env;
    QVERIFY(env.connect());
    env.exec(QStringLiteral("insert into 原料管理(原料名称,单位,进价,数量) values ('洗发水','瓶',10,NULL),('染发膏','盒',20,NULL)"));
    saveRawPurchase(env.db(), {{QStringLiteral("洗发水"), QStringLiteral("瓶"), 12, 3, QString()}},
                    QStringLiteral("2024-03-05"), QStringLiteral("0001"));
    saveRawConsumption(env.db(), {{QStringLiteral("染发膏"), QStringLiteral("盒"), 2, QString()}},
                       QStringLiteral("2024-03-05"), QStringLiteral("0001"));
    QCOMPARE(stock(env), (QStringList{QStringLiteral("洗发水|瓶|12|3"), QStringLiteral("染发膏|盒|20|-2")}));
}

// The operator is granted only the 原料进货 right. The clock is fixed so the date picker opens on 5
// March; it is then changed to 1 March, and the stored records show that the picker's date is the
// one saved.
void TestRawMaterials::purchaseWindow()
{
    TestEnv env;
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("原料进货")});
    setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    int committedAtMessage = -1;
    // The handler counts the committed 原料进货记录 rows at the moment the success message appears. This
    // is how the test checks that the commit happens before the message.
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.text == QStringLiteral("原料进货成功！"))
            committedAtMessage = committedRows(env, QStringLiteral("原料进货记录"));
    };
    runModalWindow<Tyuanliaojinhuo>(MAIN->rawPurchaseItem, [&](Tyuanliaojinhuo *w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("原料进货"));
        QCOMPARE(w->purchaseDate->date(), QDate(2024, 3, 5));
        QVERIFY(!w->savingNotice->isVisible());
        w->purchaseDate->setDate(QDate(2024, 3, 1));
        // A row with only a note is neither refused nor saved, and is emptied with the rest.
        fill(w->lines, {QStringLiteral("1|洗发水|瓶|10|2|"), QStringLiteral("2||||||只有备注"),
                        QStringLiteral("3|洗发水|瓶|12|3|补货")});
        w->saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("原料进货成功！")});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Information);
        QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
        QVERIFY(!w->savingNotice->isVisible());
        // After a successful save every data cell of rows 1–3 is empty, but the row-number column
        // 0 keeps its text. The chosen date also survives the reset.
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 5; ++c)
                QVERIFY(w->lines->text(r, c).isEmpty());
        QCOMPARE(w->lines->text(3, 0), QStringLiteral("3"));
        QCOMPARE(w->purchaseDate->date(), QDate(2024, 3, 1));
    });
    // Two records had been committed when the message appeared: the note-only row 2 produced none.
    QCOMPARE(committedAtMessage, 2);
    // Stock for 洗发水 瓶 is 2+3 = 5, priced at the later line's 12.
    QCOMPARE(stock(env), QStringList{QStringLiteral("洗发水|瓶|12|5")});
    QCOMPARE(rows(env, QStringLiteral("select 总进价, 日期, 经手人, 备注 from 原料进货记录 order by rowid")),
             (QStringList{QStringLiteral("20|2024-03-01|0002|"), QStringLiteral("36|2024-03-01|0002|补货")}));
}

// Each case gives the lines to type, the single error text expected, and the data row and column
// the cursor must move to. A row or column of 0 means that position is not checked.
void TestRawMaterials::purchaseWindowRefusals_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("no quantity") << QStringList{QStringLiteral("1|洗发水|瓶|10|2"), QStringLiteral("4|护发素|瓶|8|")}
                                 << QStringLiteral("请将表格填写完整！") << 4 << 0;
    // A line typed only in row 13 is not read, so the table counts as empty.
    QTest::newRow("only below row 12") << QStringList{QStringLiteral("13|洗发水|瓶|10|2")}
                                       << QStringLiteral("对不起！空表不能保存！") << 0 << 0;
    QTest::newRow("quantity not a number")
        << QStringList{QStringLiteral("1|洗发水|瓶|10|2"), QStringLiteral("2|护发素|瓶|8|两瓶")}
        << QStringLiteral("“两瓶”不是有效的数字") << 2 << 4;
    // "1O" contains a letter, so it is not a number, and the cursor moves to row 1, column 3.
    QTest::newRow("price not a number") << QStringList{QStringLiteral("1|洗发水|瓶|1O|2")}
                                        << QStringLiteral("“1O”不是有效的数字") << 1 << 3;
}

void TestRawMaterials::purchaseWindowRefusals()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    QFETCH(int, row);
    QFETCH(int, column);
    TestEnv env;
    QVERIFY(env.start());
    runModalWindow<Tyuanliaojinhuo>(MAIN->rawPurchaseItem, [&](Tyuanliaojinhuo *w) {
        fill(w->lines, lines);
        // The cursor is parked at row 20 before saving, so the position checks below prove that
        // the refusal moved it to the offending cell.
        w->lines->goToCell(20, 1);
        w->saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{message});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        if (row > 0)
            QCOMPARE(w->lines->currentDataRow(), row);
        if (column > 0)
            QCOMPARE(w->lines->currentColumn(), column);
        // After a refusal the typed lines stay: the name column of each given row still holds what
        // was typed.
        for (const QString &l : lines)
            QCOMPARE(w->lines->text(l.section(QLatin1Char('|'), 0, 0).toInt(), 1), l.section(QLatin1Char('|'), 1, 1));
    });
    // A refused save writes neither records nor stock rows.
    QCOMPARE(env.count(QStringLiteral("原料进货记录")), 0);
    QCOMPARE(env.count(QStringLiteral("原料管理")), 0);
}

void TestRawMaterials::purchaseWindowFillsTheLastPrice()
{
    TestEnv env;
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("瓶"), 12.5, 5);
    QVERIFY(env.start());
    runModalWindow<Tyuanliaojinhuo>(MAIN->rawPurchaseItem, [&](Tyuanliaojinhuo *w) {
        // Both rows get a typed price of 99. Entering the price cell (column 3) of a row whose
        // name and unit match a stock row overwrites the price with that row's price, 12.5.
        fill(w->lines, {QStringLiteral("1|洗发水|瓶|99"), QStringLiteral("2|洗发水|箱|99")});
        w->lines->goToCell(1, 2);
        w->lines->goToCell(1, 3);
        QCOMPARE(w->lines->text(1, 3), QStringLiteral("12.5"));
        // Another unit is another material: a typed price is emptied.
        w->lines->goToCell(2, 3);
        QCOMPARE(w->lines->text(2, 3), QString());
        // Enter moves along the row into the price as well.
        w->lines->setText(3, 1, QStringLiteral("洗发水"));
        w->lines->setText(3, 2, QStringLiteral("瓶"));
        w->lines->goToCell(3, 2);
        // Return in the unit cell of row 3 moves on to column 3 and fills the price just as moving
        // with goToCell does.
        QTest::keyClick(w->lines, Qt::Key_Return);
        QCOMPARE(w->lines->currentColumn(), 3);
        QCOMPARE(w->lines->text(3, 3), QStringLiteral("12.5"));
    });
    // Filling prices never shows a message.
    QVERIFY(env.dlg.shown.isEmpty());
}

// Column 3 of the consumption grid holds the stock figure and column 4 holds the quantity. The
// save takes prices from the stock table, not from the grid.
void TestRawMaterials::consumptionWindow()
{
    TestEnv env;
    addRawStock(env, QStringLiteral("洗发水"), QStringLiteral("瓶"), 25.5, 10);
    addRawStock(env, QStringLiteral("染发膏"), QStringLiteral("盒"), 40, 3);
    addRawStock(env, QStringLiteral("护发素"), QStringLiteral("瓶"), 8, 6);
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("原料支出")});
    setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    QList<int> committedAtMessage;
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.text == QStringLiteral("原料支出成功！"))
            committedAtMessage << committedRows(env, QStringLiteral("原料支出记录"));
    };
    runModalWindow<Tyuanliaozhichu>(MAIN->rawConsumptionItem, [&](Tyuanliaozhichu *w) {
        QCOMPARE(w->consumptionDate->date(), QDate(2024, 3, 5));
        QVERIFY(!w->picker->isVisible());

        // Entering the name cell opens the picker on the names holding the cell's text.
        w->lines->setText(1, 1, QStringLiteral("发"));
        w->lines->goToCell(1, 2);
        w->lines->goToCell(1, 1);
        QVERIFY(w->picker->isVisible());
        QCOMPARE(w->pickerList->rowCount(), 3);
        w->pickerFilter->insert(QStringLiteral("染"));
        QCOMPARE(w->pickerList->rowCount(), 1);
        w->hidePickerButton->click();
        QVERIFY(!w->picker->isVisible());
        w->lines->goToCell(1, 2);
        w->lines->goToCell(1, 1);
        // Hiding and reopening the picker clears its filter.
        QCOMPARE(w->pickerFilter->text(), QString());
        w->pickerFilter->setText(QStringLiteral("洗"));
        QCOMPARE(w->pickerList->rowCount(), 1);
        QTableView *view = w->pickerList->view();
        const QPoint cell = view->visualRect(view->model()->index(0, 1)).center();
        // A single click followed by a double click on row 0 picks the material. The picker closes
        // and fills the name, the unit and the stock figure 10 into row 1.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(!w->picker->isVisible());
        QCOMPARE(w->lines->text(1, 1), QStringLiteral("洗发水"));
        QCOMPARE(w->lines->text(1, 2), QStringLiteral("瓶"));
        QCOMPARE(w->lines->text(1, 3), QStringLiteral("10"));
        w->lines->setText(1, 4, QStringLiteral("2"));
        // A line typed by hand needs a stock figure too, though the save never reads it.
        fill(w->lines, {QStringLiteral("2|染发膏|盒||1")});
        w->saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请将表格填写完整！")});
        QCOMPARE(w->lines->currentDataRow(), 2);
        // Any non-empty text in the stock-figure cell is accepted, "?" included, because the save
        // never reads it.
        w->lines->setText(2, 3, QStringLiteral("?"));
        w->saveButton->click();
        // This first save stores 洗发水 2 at 25.5 = 51 and 染发膏 1 at 40 under number 0000000001, then
        // empties the grid.
        QCOMPARE(env.dlg.texts().last(), QStringLiteral("原料支出成功！"));
        QCOMPARE(env.dlg.shown.last().icon, MsgIcon::Information);
        QVERIFY(w->lines->text(1, 1).isEmpty() && w->lines->text(2, 4).isEmpty());

        // 1.5 × 8 = 12, stored under number 0000000002.
        fill(w->lines, {QStringLiteral("1|护发素|瓶|6|1.5|洗护")});
        w->saveButton->click();

        // A material that has no stock row stops the save: nothing stored, the lines stay.
        env.dlg.clear();
        fill(w->lines, {QStringLiteral("1|洗发水|瓶|8|1"), QStringLiteral("2|洗发水|箱|0|1")});
        w->saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("库存中没有单位为“箱”的原料“洗发水”，不能支出！")});
        // This refusal shows its message with no icon, unlike the Error icon used for an
        // incomplete grid.
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::None);
        QCOMPARE(w->lines->text(2, 2), QStringLiteral("箱"));

        // A quantity that is not a number is caught before anything is written.
        env.dlg.clear();
        w->lines->setText(2, 2, QStringLiteral("瓶"));
        w->lines->setText(2, 4, QStringLiteral("一"));
        w->saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“一”不是有效的数字")});
        QCOMPARE(w->lines->currentDataRow(), 2);
        QCOMPARE(w->lines->currentColumn(), 4);

        // This save gets 0000000003, so the refused saves used no number. Its two identical lines
        // become two separate records.
        w->lines->setText(2, 4, QStringLiteral("1"));
        w->saveButton->click();
        QCOMPARE(env.dlg.texts().last(), QStringLiteral("原料支出成功！"));
    });
    // Each success message came after its commit.
    QCOMPARE(committedAtMessage, (QList<int>{2, 3, 5}));
    QCOMPARE(rows(env, QStringLiteral("select 编号, 原料名称, 数量, 总进价, 日期, 经手人 from 原料支出记录 order by rowid")),
             (QStringList{QStringLiteral("0000000001|洗发水|2|51|2024-03-05|0002"),
                          QStringLiteral("0000000001|染发膏|1|40|2024-03-05|0002"),
                          QStringLiteral("0000000002|护发素|1.5|12|2024-03-05|0002"),
                          QStringLiteral("0000000003|洗发水|1|25.5|2024-03-05|0002"),
                          QStringLiteral("0000000003|洗发水|1|25.5|2024-03-05|0002")}));
    // Stock after the saves: 洗发水 10−2−1−1 = 6, 染发膏 3−1 = 2, 护发素 6−1.5 = 4.5.
    QCOMPARE(stock(env), (QStringList{QStringLiteral("洗发水|瓶|25.5|6"), QStringLiteral("染发膏|盒|40|2"),
                                      QStringLiteral("护发素|瓶|8|4.5")}));
}

QTEST_MAIN(TestRawMaterials)
#include "tst_rawmaterials.moc"
