// The goods stock-in window, the stock list and its edit dialog, driven as the operator would.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/entrygrid.h"
#include "stock/peijiankucunfrm.h"
#include "stock/peijianrukufrm.h"
#include "stock/xiugaikucunfrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QtTest>

using namespace salon;

namespace {

// A line given as "barcode|name|unit|cost|price|quantity|note".
void fill(EntryGrid *g, int row, const QString &line)
{
    // Fields go into columns 1 onward, since column 0 holds the row number. Empty fields between
    // bars set empty text, and missing trailing fields leave their cells untouched.
    const QStringList p = line.split(QLatin1Char('|'));
    for (int c = 0; c < p.size(); ++c)
        g->setText(row, c + 1, p[c]);
}

QStringList stockRows(TestEnv &env)
{
    // Sorting by rowid lists goods in the order they were inserted.
    return queryRows(env, QStringLiteral("select 条形码, 商品名称, 单位, 进价, 售价, 数量 from 商品管理 order by rowid"));
}

} // namespace

class TestGoodsStock : public QObject {
    Q_OBJECT
private slots:
    void stockInThroughTheMenu();
    void barcodeFillsTheLine();
    void stockInRefusals_data();
    void stockInRefusals();
    void badNumberKeepsEveryLine();
    void listAndTotals();
    void editActsOnTheChosenRow();
    void editDialogTests();
    void deleteActsOnTheChosenRow();
    void onlyTheAdministratorEditsAndDeletes();
};

void TestGoodsStock::stockInThroughTheMenu()
{
    TestEnv env;
    // The fixed clock sets the date the stock-in window opens with.
    setClock([] { return QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0)); });
    QVERIFY(env.start());
    QString title;
    QStringList gridAfterSave;
    whenModal([&](QWidget *w) {
        auto *in = qobject_cast<Tpeijianruku *>(w);
        if (!in)
            return;
        title = in->windowTitle();
        QCOMPARE(in->stockInDate->date(), QDate(2024, 5, 6));
        in->stockInDate->setDate(QDate(2024, 5, 4));
        fill(in->lines, 1, QStringLiteral("7001|发膜|盒|20|35|3|首批"));
        // Both lines use barcode 7001. The saved row shows cost 22 and price 38 with quantity 3 +
        // 4 = 7, so the later line's prices overwrite the earlier ones and the quantities add up.
        fill(in->lines, 2, QStringLiteral("7001|发膜|盒|22|38|4"));
        // A row holding only a note is neither refused nor saved.
        fill(in->lines, 3, QStringLiteral("||||||备注而已"));
        in->saveButton->click();
        // Records every cell still holding text in rows 1 to 3 and columns 0 to 7 after the save.
        for (int r = 1; r <= 3; ++r)
            for (int c = 0; c <= 7; ++c)
                if (in->lines->filled(r, c))
                    gridAfterSave << QString::number(r) + QLatin1Char(',') + QString::number(c);
        // Saving empties the lines but keeps the chosen date.
        QCOMPARE(in->stockInDate->date(), QDate(2024, 5, 4));
        // Saving the emptied grid again is refused.
        in->saveButton->click();
        in->exitButton->click();
    });
    MAIN->goodsStockInItem->trigger();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(title, QStringLiteral("商品入库"));
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("商品入库成功！"), QStringLiteral("对不起！空表不能保存！")}));
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Information);
    // Only the row numbers stay.
    QCOMPARE(gridAfterSave, (QStringList{QStringLiteral("1,0"), QStringLiteral("2,0"), QStringLiteral("3,0")}));
    QCOMPARE(stockRows(env), QStringList{QStringLiteral("7001|发膜|盒|22|38|7")});
    // Two stock-in records are written, one per filled line, and none for the note-only row. Both
    // carry the chosen date and operator 0001.
    QCOMPARE(env.count(QStringLiteral("商品入库记录")), 2);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品入库记录 where 日期='2024-05-04' and 经手人='0001'")).toInt(),
             2);
}

void TestGoodsStock::barcodeFillsTheLine()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45.5, 5);
    QVERIFY(env.start());
    Tpeijianruku w;
    activate(&w);
    EntryGrid *g = w.lines;
    // The cursor starts in the barcode column.
    QCOMPARE(g->currentColumn(), 1);

    // Enter moves along the row; reaching 商品名称 fills the line from its barcode.
    g->setText(1, 1, QStringLiteral("6901"));
    // Return moves from the barcode to 商品名称, and that move looks up 6901 and fills name, unit,
    // cost and price.
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->currentColumn(), 2);
    QCOMPARE(g->text(1, 2), QStringLiteral("洗发水"));
    QCOMPARE(g->text(1, 3), QStringLiteral("瓶"));
    QCOMPARE(g->text(1, 4), QStringLiteral("30"));
    QCOMPARE(g->text(1, 5), QStringLiteral("45.5"));
    // Five more Returns walk across columns 2 to 6 and land on the note column. One more wraps to
    // column 1 of the next data row.
    for (int c = 2; c <= 6; ++c)
        QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->currentColumn(), 7);
    QTest::keyClick(g, Qt::Key_Return);
    QCOMPARE(g->currentDataRow(), 2);
    QCOMPARE(g->currentColumn(), 1);

    // An unknown or empty barcode empties what was typed.
    fill(g, 2, QStringLiteral("0000|手写名|个|1|2"));
    // Moving onto 商品名称 with the unknown barcode 0000 blanks the typed name, unit, cost and price.
    // The barcode stays, and no message is shown.
    g->goToCell(2, 2);
    QCOMPARE(g->text(2, 2) + g->text(2, 3) + g->text(2, 4) + g->text(2, 5), QString());
    QCOMPARE(g->text(2, 1), QStringLiteral("0000"));
    QVERIFY(env.dlg.shown.isEmpty());
}

// Each row gives the grid row to fill, the line text and the single error message expected.
void TestGoodsStock::stockInRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("no unit") << 4 << "6901|洗发水||30|45|5" << "请将表格填写完整！";
    QTest::newRow("only a quantity") << 2 << "|||||5" << "请将表格填写完整！";
    // A complete line in row 13 counts as an empty table, so only rows up to 12 are read.
    QTest::newRow("below row 12") << 13 << "6901|洗发水|瓶|30|45|5" << "对不起！空表不能保存！";
    QTest::newRow("nothing") << 1 << "" << "对不起！空表不能保存！";
}

void TestGoodsStock::stockInRefusals()
{
    QFETCH(int, row);
    QFETCH(QString, line);
    QFETCH(QString, message);
    TestEnv env;
    QVERIFY(env.start());
    Tpeijianruku w;
    activate(&w);
    fill(w.lines, row, line);
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Error);
    // For an incomplete line the cursor is moved to the row at fault.
    if (message == QStringLiteral("请将表格填写完整！"))
        QCOMPARE(w.lines->currentDataRow(), row);
    // A refused save writes nothing to either table.
    QCOMPARE(env.count(QStringLiteral("商品管理")) + env.count(QStringLiteral("商品入库记录")), 0);
}

void TestGoodsStock::badNumberKeepsEveryLine()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    QVERIFY(env.start());
    Tpeijianruku w;
    activate(&w);
    fill(w.lines, 1, QStringLiteral("6901|洗发水|瓶|30|45|5"));
    fill(w.lines, 2, QStringLiteral("7001|发膜|盒|20|35|3"));
    // "三" is not a number, so the quantity of row 3 is refused.
    fill(w.lines, 3, QStringLiteral("7002|发蜡|盒|20|35|三"));
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“三”不是有效的数字")});
    // The cursor goes to the bad cell: row 3, quantity column 6.
    QCOMPARE(w.lines->currentDataRow(), 3);
    QCOMPARE(w.lines->currentColumn(), 6);
    // The whole save is refused: 6901 keeps 5 even though its line came before the bad one.
    QCOMPARE(stockRows(env), QStringList{QStringLiteral("6901|洗发水|瓶|30|45|5")});
    QCOMPARE(env.count(QStringLiteral("商品入库记录")), 0);
    // All typed text stays in the grid after the refusal.
    QCOMPARE(w.lines->text(1, 1) + w.lines->text(2, 1) + w.lines->text(3, 6), QStringLiteral("69017001三"));
}

void TestGoodsStock::listAndTotals()
{
    TestEnv env;
    QVERIFY(env.start());
    {
        // An empty list: totals 0 and 0, and EXCEL does nothing.
        Tpeijiankucun w;
        activate(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("商品库存查询"));
        QCOMPARE(w.costTotalEdit->text(), QStringLiteral("0"));
        QCOMPARE(w.saleTotalEdit->text(), QStringLiteral("0"));
        w.exportButton->click();
        QVERIFY(env.dlg.shown.isEmpty());
    }
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    // A negative quantity of −2 is stored and counted in the totals.
    addGoods(env, QStringLiteral("7001"), QStringLiteral("发膜"), QStringLiteral("盒"), 20.5, 35, -2);
    whenModal([&](QWidget *w) {
        auto *list = qobject_cast<Tpeijiankucun *>(w);
        if (!list)
            return;
        QCOMPARE(list->stockGrid->rowCount(), 2);
        // Right after opening the last row is the current one.
        QCOMPARE(list->stockGrid->currentValue(QStringLiteral("条形码")).toString(), QStringLiteral("7001"));
        // Cost total 30 × 5 + 20.5 × (−2) = 150 − 41 = 109.
        QCOMPARE(list->costTotalEdit->text(), QStringLiteral("109"));
        // Sale total 45 × 5 + 35 × (−2) = 225 − 70 = 155. The 数量 footer is 5 − 2 = 3.
        QCOMPARE(list->saleTotalEdit->text(), QStringLiteral("155"));
        QCOMPARE(list->stockGrid->footerText(QStringLiteral("数量")), QStringLiteral("3"));
        QCOMPARE(list->stockGrid->footerText(QStringLiteral("单位")), QStringLiteral("合计"));
        env.dlg.answers << QString();
        list->exportButton->click();
        list->exitButton->click();
    });
    MAIN->goodsStockItem->trigger();
    QVERIFY(modalQueueEmpty());
    // With nothing typed, the export dialog offers file1 as the file name.
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("file1"));
}

void TestGoodsStock::editActsOnTheChosenRow()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    addGoods(env, QStringLiteral("7001"), QStringLiteral("发膜"), QStringLiteral("盒"), 20, 35, 3);
    addGoods(env, QStringLiteral("8001"), QStringLiteral("发蜡"), QStringLiteral("盒"), 10, 15, 1);
    QVERIFY(env.start());
    Tpeijiankucun w;
    activate(&w);
    w.stockGrid->setCurrentRow(gridRowWith(w.stockGrid, QStringLiteral("条形码"), QStringLiteral("7001")));
    QStringList shownFields;
    whenModal([&](QWidget *d) {
        // The edit dialog is the shared xiugaikucun instance, opened modally.
        QCOMPARE(d, static_cast<QWidget *>(xiugaikucun));
        shownFields << xiugaikucun->costEdit->text() << xiugaikucun->priceEdit->text() << xiugaikucun->quantityEdit->text();
        // Meanwhile the row above goes and the list is read again, which moves the rows up.
        env.exec(QStringLiteral("delete from 商品管理 where 条形码='6901'"));
        // After 6901 is deleted and the list reloaded, a different row sits at the chosen
        // position. The save below must still change 7001.
        w.refreshList();
        xiugaikucun->costEdit->setText(QStringLiteral("21"));
        xiugaikucun->priceEdit->setText(QStringLiteral("36"));
        xiugaikucun->quantityEdit->setText(QStringLiteral("-3"));
        xiugaikucun->saveButton->click();
    });
    w.editButton->click();
    QVERIFY(modalQueueEmpty());
    // The dialog opened with 7001's cost, price and quantity.
    QCOMPARE(shownFields, (QStringList{QStringLiteral("20"), QStringLiteral("35"), QStringLiteral("3")}));
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("库存商品信息修改成功！请返回“商品库存查询”里点“数据刷新”刷新合计金额！")});
    QCOMPARE(stockRows(env), (QStringList{QStringLiteral("7001|发膜|盒|21|36|-3"), QStringLiteral("8001|发蜡|盒|10|15|1")}));
    // The list shows the change at once and keeps the chosen row.
    QCOMPARE(w.stockGrid->currentValue(QStringLiteral("条形码")).toString(), QStringLiteral("7001"));
    // The totals are read again at once: 21 × (−3) + 10 × 1 = −63 + 10 = −53.
    QCOMPARE(w.costTotalEdit->text(), QStringLiteral("-53"));
}

void TestGoodsStock::editDialogTests()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    QVERIFY(env.start());
    const qint64 rowid = env.scalar(QStringLiteral("select rowid from 商品管理")).toLongLong();
    Txiugaikucun &d = *xiugaikucun;
    // The row is identified by rowid and not by grid position. The three strings prefill cost,
    // price and quantity.
    d.editRow(rowid, QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("5"));
    activate(&d);
    QCOMPARE(QApplication::focusWidget(), d.costEdit);

    struct Case {
        QString cost, price, quantity, message, focus;
    };
    // A cost of only a space counts as missing. Edit1, Edit2 and Edit3 are the focus names of the
    // cost, price and quantity boxes in these cases.
    const QList<Case> cases{
        {QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("必须输入进价，没有请写0!"), QStringLiteral("Edit1")},
        {QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("必须输入售价，没有请写0!"), QStringLiteral("Edit2")},
        {QStringLiteral("1"), QStringLiteral("1"), QString(), QStringLiteral("必须输入数量!"), QStringLiteral("Edit3")},
        {QStringLiteral("1.2.3"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("“1.2.3”不是有效的数字"), QStringLiteral("Edit1")},
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("-"), QStringLiteral("“-”不是有效的数字"), QStringLiteral("Edit3")}};
    // Each refusal shows one error, focuses the box at fault and keeps the dialog open.
    for (const Case &c : cases) {
        env.dlg.clear();
        d.costEdit->setText(c.cost);
        d.priceEdit->setText(c.price);
        d.quantityEdit->setText(c.quantity);
        d.saveButton->click();
        QCOMPARE(env.dlg.texts(), QStringList{c.message});
        QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Error);
        QCOMPARE(QApplication::focusWidget()->objectName(), c.focus);
        QVERIFY(d.isVisible());
    }
    // None of the refused saves changed the row.
    QCOMPARE(stockRows(env), QStringList{QStringLiteral("6901|洗发水|瓶|30|45|5")});

    // Only backspace, "-", "." and digits can be typed; Enter moves on and saves from 数量.
    env.dlg.clear();
    d.costEdit->clear();
    d.costEdit->setFocus();
    // The letter "a" is dropped as it is typed, leaving 31.5.
    QTest::keyClicks(d.costEdit, QStringLiteral("3a1.5"));
    QCOMPARE(d.costEdit->text(), QStringLiteral("31.5"));
    QTest::keyClick(d.costEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.priceEdit);
    // Price still holds "1" from the last case, and Return moves on without checking it.
    QTest::keyClick(d.priceEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.quantityEdit);
    d.quantityEdit->setText(QStringLiteral("0"));
    // Return in 数量 saves. A quantity of 0 is accepted, one information message shows and the
    // dialog hides.
    QTest::keyClick(d.quantityEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.shown.size(), 1);
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Information);
    QVERIFY(!d.isVisible());
    QCOMPARE(stockRows(env), QStringList{QStringLiteral("6901|洗发水|瓶|31.5|1|0")});
}

void TestGoodsStock::deleteActsOnTheChosenRow()
{
    TestEnv env;
    // Two rows of one name and unit under two barcodes: only the chosen one goes.
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    addGoods(env, QStringLiteral("6999"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 2);
    addGoods(env, QStringLiteral("7001"), QStringLiteral("发膜"), QStringLiteral("盒"), 20, 35, 3);
    QVERIFY(env.start());
    Tpeijiankucun w;
    activate(&w);
    // 6901 and 6999 share a name and unit, so only the barcode tells the chosen row apart.
    w.stockGrid->setCurrentRow(gridRowWith(w.stockGrid, QStringLiteral("条形码"), QStringLiteral("6999")));

    // Answering no deletes nothing.
    env.dlg.answers << false;
    w.deleteButton->click();
    QCOMPARE(env.count(QStringLiteral("商品管理")), 3);

    // While the question is open the list is read again and the rows move up.
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.kind == QStringLiteral("question")) {
            env.exec(QStringLiteral("delete from 商品管理 where 条形码='6901'"));
            w.refreshList();
        }
    };
    env.dlg.clear();
    env.dlg.answers << true;
    w.deleteButton->click();
    // Clears the hook so later messages do not delete goods.
    env.dlg.onShown = nullptr;
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("确实要删除该商品的库存？该操作不可恢复！"), QStringLiteral("删除成功！")}));
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    // Only 6999, the row that was chosen, is deleted, even though the rows moved. 6901 is gone
    // from the hook.
    QCOMPARE(stockRows(env), QStringList{QStringLiteral("7001|发膜|盒|20|35|3")});
    QCOMPARE(w.stockGrid->rowCount(), 1);
    // The total is read again: 7001 alone gives 20 × 3 = 60.
    QCOMPARE(w.costTotalEdit->text(), QStringLiteral("60"));
}

void TestGoodsStock::onlyTheAdministratorEditsAndDeletes()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    // Operator 0002 may open the stock list but is not the administrator.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("小王"), QStringLiteral("pw"), {QStringLiteral("商品库存查询")});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    Tpeijiankucun w;
    activate(&w);
    w.editButton->click();
    w.deleteButton->click();
    QCOMPARE(env.dlg.texts(), (QStringList{QStringLiteral("只有系统管理员有修改权限！请用系统管理员身份登陆后进行修改操作！"),
                                           QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！")}));
    // The edit dialog never opens for a refused edit, and the row survives the refused delete.
    QVERIFY(!xiugaikucun->isVisible());
    QCOMPARE(env.count(QStringLiteral("商品管理")), 1);
}

QTEST_MAIN(TestGoodsStock)
#include "tst_goodsstock.moc"
