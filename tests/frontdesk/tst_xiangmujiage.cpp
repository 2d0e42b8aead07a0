// The service price list and its edit dialog, driven through the windows.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dropdownbox.h"
#include "common/entrygrid.h"
#include "frontdesk/pricelist.h"
#include "frontdesk/xiangmujiagefrm.h"
#include "frontdesk/xiugaileixingfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

using namespace salon;

namespace {

const QString kCaption = QStringLiteral("服务项目/价格设置");

// Opens the window through the same menu item a user would, then returns what childWindow finds
// under kCaption; the tests that rely on the window check it with QVERIFY.
Txiangmujiage *openPriceList()
{
    MAIN->invokeMenuItem(MAIN->priceListItem);
    return childWindow<Txiangmujiage>(kCaption);
}

// Inserts the row straight into the 服务项目 table with bound values. Tests call it before
// env.start(), so the window finds the rows when it first loads.
void addItem(TestEnv &env, const QString &name, double price)
{
    env.exec(QStringLiteral("insert into 服务项目(服务项目,价格) values (?,?)"), {name, price});
}

// Rows given as "row|name|price".
void fillGrid(EntryGrid *g, const QStringList &rows)
{
    // Each entry is split on '|' into a row number, a name and a price. The name goes to column 1
    // and the price to column 2, so "2|烫发 'A'|120.5" fills row 2. An empty last part, as in
    // "5|半行|", writes an empty price. Each entry must hold both separators.
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char('|'));
        g->setText(p[0].toInt(), 1, p[1]);
        g->setText(p[0].toInt(), 2, p[2]);
    }
}

// Reads the table in rowid order, which is insertion order, as "name=price". The expectations rely
// on a whole price reading without a decimal part (护理=50) and a fraction reading as stored
// (120.5).
QStringList storedItems(TestEnv &env)
{
    QStringList out;
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 服务项目, 价格 from 服务项目 order by rowid"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return out;
}

// Returns null when the modal widget is not the edit dialog; editDialog checks this with QVERIFY
// on first use.
Txiugaileixing *dialogOf(QWidget *w) { return qobject_cast<Txiugaileixing *>(w); }

} // namespace

// Each slot builds its own TestEnv, so no rows, operators or recorded message boxes carry over
// from one test to the next.
class TestXiangmujiage : public QObject {
    Q_OBJECT
private slots:
    void opensOnceAtItsPlace();
    void savesTheRowsAndEmptiesTheGrid();
    void refusedSavesWriteNothing_data();
    void refusedSavesWriteNothing();
    void failingInsertRollsTheWholeSaveBack();
    void filterAndShowAll();
    void editDialog();
    void editRefusesNegativePriceAndVanishedItem();
    void deletionIsForTheAdministrator();
    void moduleRefusalsAreRulesAndWriteNothing_data();
    void moduleRefusalsAreRulesAndWriteNothing();
};

void TestXiangmujiage::opensOnceAtItsPlace()
{
    TestEnv env;
    addItem(env, QStringLiteral("洗剪吹"), 30);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    QVERIFY(w);
    // A second use of the menu item must bring back the open window, not add another sub-window.
    MAIN->invokeMenuItem(MAIN->priceListItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    // The sub-window frame is placed at a fixed position, x 100 and y 0.
    QCOMPARE(frame->pos(), QPoint(100, 0));
    QCOMPARE(w->itemGrid->rowCount(), 1);
    // The footer holds a label under 服务项目 and a row count under 价格, not a price sum: one stored
    // item gives "1".
    QCOMPARE(w->itemGrid->footerText(QStringLiteral("服务项目")), QStringLiteral("合计数量"));
    QCOMPARE(w->itemGrid->footerText(QStringLiteral("价格")), QStringLiteral("1"));
    // The grid for new items starts with its cursor on data row 1.
    QCOMPARE(w->newItemsGrid->currentDataRow(), 1);

    w->closeButton->click();
    // The check is polled because the sub-window can leave the MDI list only after the event loop
    // has handled the close.
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
}

void TestXiangmujiage::savesTheRowsAndEmptiesTheGrid()
{
    TestEnv env;
    addItem(env, QStringLiteral("护理"), 50);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    // Names are kept exactly as typed, blanks and quotes included; rows below 13 count.
    fillGrid(w->newItemsGrid, {QStringLiteral("1|洗剪吹|30"), QStringLiteral("2|烫发 'A'|120.5"),
                                 QStringLiteral("40| 染发|200")});
    // Row 7 has no name, so clearing its price leaves it wholly empty. An empty row is skipped,
    // not reported as incomplete.
    w->newItemsGrid->setText(7, 2, QString());
    w->saveButton->click();

    // A successful save shows exactly one box: an information icon with the title 提示.
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("增加服务项目/价格成功！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Information);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // The stored 护理 comes first, then the new rows in grid order 1, 2, 40. The leading blank of "
    // 染发" and the quotes in 烫发 'A' are stored as typed.
    QCOMPARE(storedItems(env), (QStringList{QStringLiteral("护理=50"), QStringLiteral("洗剪吹=30"),
                                            QStringLiteral("烫发 'A'=120.5"), QStringLiteral(" 染发=200")}));
    // After saving, the grid is rebuilt as 1000 rows. Column 0 holds the row number and columns 1
    // and 2 are empty.
    for (int r = 1; r <= 1000; ++r) {
        QCOMPARE(w->newItemsGrid->text(r, 0), QString::number(r));
        QVERIFY(w->newItemsGrid->text(r, 1).isEmpty() && w->newItemsGrid->text(r, 2).isEmpty());
    }
    // The list is reloaded: 1 stored item plus 3 new gives 4 rows, and the count in the footer
    // follows.
    QCOMPARE(w->itemGrid->rowCount(), 4);
    QCOMPARE(w->itemGrid->footerText(QStringLiteral("价格")), QStringLiteral("4"));

    // Saving the emptied grid again is refused as empty.
    env.dlg.clear();
    w->saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("至少要输入一个服务项目和价格！")});
}

void TestXiangmujiage::refusedSavesWriteNothing_data()
{
    // Columns: the rows to type, the single expected error text, and the data row that must be
    // current after the refusal (0 means that row is not checked).
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("row");
    const QString exists = QStringLiteral("该服务项目已经存在！");
    const QString incomplete = QStringLiteral("请将表格填写完整！");
    // 护理 is already stored, so typing it again at row 3 is refused at row 3.
    QTest::newRow("stored item") << QStringList{QStringLiteral("1|新项目|10"), QStringLiteral("3|护理|60")}
                                 << exists << 3;
    // When several rows are faulty, the first faulty row in grid order is the one reported. Here
    // row 3 (existing name) comes before row 5 (no price), and in the next case row 2 (no name)
    // comes before row 3.
    QTest::newRow("stored item before a later incomplete row")
        << QStringList{QStringLiteral("3|护理|60"), QStringLiteral("5|半行|")} << exists << 3;
    QTest::newRow("incomplete before a later stored item")
        << QStringList{QStringLiteral("2||15"), QStringLiteral("3|护理|60")} << incomplete << 2;
    QTest::newRow("name without price") << QStringList{QStringLiteral("1|a|1"), QStringLiteral("6|b|")}
                                        << incomplete << 6;
    // A name repeated within one save counts as existing, and the refusal points at its second
    // occurrence, row 4.
    QTest::newRow("same new item twice in one save")
        << QStringList{QStringLiteral("1|头皮护理|80"), QStringLiteral("2|洗头|10"), QStringLiteral("4|头皮护理|90")}
        << exists << 4;
    QTest::newRow("only below row 13") << QStringList{QStringLiteral("14|洗头|10")}
                                       << QStringLiteral("至少要输入一个服务项目和价格！") << 0;
    // The offending price text is quoted in the message.
    QTest::newRow("price not a number")
        << QStringList{QStringLiteral("1|洗头|10"), QStringLiteral("2|剪发|abc")}
        << QStringLiteral("“abc”不是有效的数字") << 2;
    QTest::newRow("negative price") << QStringList{QStringLiteral("1|洗头|10"), QStringLiteral("2|剪发|-5")}
                                    << QStringLiteral("价格不能为负数！") << 2;
    // A lone minus sign is refused as not a number, not as a negative price.
    QTest::newRow("price only a minus sign") << QStringList{QStringLiteral("1|洗头|-")}
                                             << QStringLiteral("“-”不是有效的数字") << 1;
}

void TestXiangmujiage::refusedSavesWriteNothing()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    QFETCH(int, row);
    TestEnv env;
    addItem(env, QStringLiteral("护理"), 50);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    // The cursor starts at row 30. So when the current row afterwards equals the expected row, it
    // was the refusal that moved the cursor there.
    w->newItemsGrid->goToCell(30, 1);
    fillGrid(w->newItemsGrid, rows);
    w->saveButton->click();

    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    // No rows are added, not even the valid rows typed before the faulty one.
    QCOMPARE(storedItems(env), QStringList{QStringLiteral("护理=50")});
    if (row > 0)
        QCOMPARE(w->newItemsGrid->currentDataRow(), row);
    // Everything typed stays in the grid, so the user can correct it and save again.
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char('|'));
        QCOMPARE(w->newItemsGrid->text(p[0].toInt(), 1), p[1]);
        QCOMPARE(w->newItemsGrid->text(p[0].toInt(), 2), p[2]);
    }
}

void TestXiangmujiage::failingInsertRollsTheWholeSaveBack()
{
    TestEnv env;
    env.exec(QStringLiteral("create trigger 拒绝 before insert on 服务项目 when new.服务项目 = '坏' "
                            "begin select raise(abort, '磁盘写入失败'); end"));
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    fillGrid(w->newItemsGrid, {QStringLiteral("1|好|10"), QStringLiteral("2|坏|20")});
    w->saveButton->click();

    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY(env.dlg.shown[0].text.contains(QStringLiteral("磁盘写入失败")));
    // The database's error text is shown with no icon. Rule refusals, by contrast, use
    // MsgIcon::Error.
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::None);
    QCOMPARE(env.count(QStringLiteral("服务项目")), 0);
    QCOMPARE(w->newItemsGrid->text(1, 1), QStringLiteral("好"));
    QCOMPARE(w->newItemsGrid->text(2, 1), QStringLiteral("坏"));
}

void TestXiangmujiage::filterAndShowAll()
{
    TestEnv env;
    addItem(env, QStringLiteral("洗剪吹"), 30);
    addItem(env, QStringLiteral("烫发"), 100);
    addItem(env, QStringLiteral("洗头"), 10);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    QCOMPARE(w->itemGrid->rowCount(), 3);
    // The filter matches a substring: 洗 keeps 洗剪吹 and 洗头. The footer count follows the filtered
    // rows.
    w->filterEdit->insert(QStringLiteral("洗"));
    QCOMPARE(w->itemGrid->rowCount(), 2);
    QCOMPARE(w->itemGrid->footerText(QStringLiteral("价格")), QStringLiteral("2"));
    // A quote and SQL words in the filter are matched as literal text, so no row matches instead
    // of every row.
    w->filterEdit->setText(QStringLiteral("' or 1=1 --"));
    QCOMPARE(w->itemGrid->rowCount(), 0);
    w->showAllButton->click();
    QCOMPARE(w->itemGrid->rowCount(), 3);
}

void TestXiangmujiage::editDialog()
{
    TestEnv env;
    addItem(env, QStringLiteral("洗剪吹"), 30);
    addItem(env, QStringLiteral("烫发"), 100);
    addItem(env, QStringLiteral("洗头"), 10);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    w->filterEdit->setText(QStringLiteral("洗"));
    QCOMPARE(w->itemGrid->rowCount(), 2);
    // In the filtered list, row 1 is 洗头.
    QVERIFY(w->itemGrid->setCurrentRow(1)); // 洗头

    // Refusals keep the dialog open and change nothing; then a price change under the same name.
    QStringList seen;
    whenModal([&](QWidget *d) {
        Txiugaileixing *dlg = dialogOf(d);
        QVERIFY(dlg);
        // The dialog is filled from the selected row: the name in both the box and EditedItemName,
        // and the price as "10".
        QCOMPARE(dlg->itemBox->currentText(), QStringLiteral("洗头"));
        QCOMPARE(dlg->EditedItemName, QStringLiteral("洗头"));
        QCOMPARE(dlg->priceEdit->text(), QStringLiteral("10"));
        // refill loads every stored name, not just the filtered ones, which makes 3.
        QVERIFY(dlg->itemBox->refill());
        QCOMPARE(dlg->itemBox->count(), 3);

        // Four refusals in turn: empty name, empty price, "-.-" (the input lets it through but it
        // is not a number), and a rename onto the stored 烫发.
        dlg->itemBox->setEditText(QString());
        dlg->saveButton->click();
        dlg->itemBox->setEditText(QStringLiteral("洗头"));
        dlg->priceEdit->clear();
        dlg->saveButton->click();
        QTest::keyClicks(dlg->priceEdit, QStringLiteral("-.-"));
        QCOMPARE(dlg->priceEdit->text(), QStringLiteral("-.-"));
        dlg->saveButton->click();
        dlg->itemBox->setEditText(QStringLiteral("烫发"));
        dlg->priceEdit->setText(QStringLiteral("15"));
        dlg->saveButton->click();
        // After the duplicate-name refusal the name box is cleared and the dialog stays open.
        QCOMPARE(dlg->itemBox->currentText(), QString());
        QVERIFY(dlg->isVisible());
        seen = env.dlg.texts();

        // Letters cannot be typed into the price.
        dlg->priceEdit->clear();
        // The price input drops the letter, so typing "1a2.5" leaves "12.5".
        QTest::keyClicks(dlg->priceEdit, QStringLiteral("1a2.5"));
        QCOMPARE(dlg->priceEdit->text(), QStringLiteral("12.5"));
        dlg->itemBox->setEditText(QStringLiteral("洗头"));
        // This successful save is the handler's last action, and it ends the dialog.
        dlg->saveButton->click();
    });
    w->editButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(seen, (QStringList{QStringLiteral("服务项目不能为空！"), QStringLiteral("价格不能为空！"),
                                QStringLiteral("“-.-”不是有效的数字"), QStringLiteral("该服务项目已经存在！")}));
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("服务项目/价格成功！"));
    QCOMPARE(env.dlg.shown.last().icon, MsgIcon::Information);
    QCOMPARE(storedItems(env), (QStringList{QStringLiteral("洗剪吹=30"), QStringLiteral("烫发=100"),
                                            QStringLiteral("洗头=12.5")}));
    // The filtered list is shown again.
    QCOMPARE(w->itemGrid->rowCount(), 2);

    // A rename through a double-click on the list; 退出 in a second session changes nothing.
    QVERIFY(w->itemGrid->setCurrentRow(0)); // 洗剪吹
    whenModal([](QWidget *d) {
        Txiugaileixing *dlg = dialogOf(d);
        dlg->itemBox->setEditText(QStringLiteral("洗剪吹造型"));
        // Return moves focus from the name to the price, then from the price to the save button.
        // Neither key saves or closes.
        QTest::keyClick(dlg->itemBox->lineEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg->priceEdit);
        dlg->priceEdit->setText(QStringLiteral("45"));
        QTest::keyClick(dlg->priceEdit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg->saveButton);
        QVERIFY(dlg->isVisible());
        dlg->saveButton->click();
    });
    // Emitting rowActivated opens the same dialog that a double click on the list opens.
    emit w->itemGrid->rowActivated(0);
    QVERIFY(modalQueueEmpty());
    // The rename keeps the row's place in rowid order and stores the new price.
    QCOMPARE(storedItems(env), (QStringList{QStringLiteral("洗剪吹造型=45"), QStringLiteral("烫发=100"),
                                            QStringLiteral("洗头=12.5")}));

    whenModal([](QWidget *d) {
        Txiugaileixing *dlg = dialogOf(d);
        dlg->priceEdit->setText(QStringLiteral("999"));
        // Closing the dialog drops the typed 999 unsaved.
        dlg->closeButton->click();
    });
    w->editButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 服务项目 where 价格 = 999")).toInt(), 0);
}

void TestXiangmujiage::editRefusesNegativePriceAndVanishedItem()
{
    TestEnv env;
    addItem(env, QStringLiteral("洗头"), 10);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    QVERIFY(w->itemGrid->setCurrentRow(0));
    QStringList seen;
    bool stayedOpen = false;
    whenModal([&](QWidget *d) {
        Txiugaileixing *dlg = dialogOf(d);
        dlg->priceEdit->setText(QStringLiteral("-5"));
        // The negative price is refused before anything is written, so the stored price is still
        // 10.
        dlg->saveButton->click();
        QCOMPARE(env.scalar(QStringLiteral("select 价格 from 服务项目")).toDouble(), 10.0);
        // Deleted meanwhile, by another window: the change is refused, not reported as made.
        env.exec(QStringLiteral("delete from 服务项目"));
        dlg->priceEdit->setText(QStringLiteral("12"));
        dlg->saveButton->click();
        stayedOpen = dlg->isVisible();
        seen = env.dlg.texts();
        dlg->closeButton->click();
    });
    w->editButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(seen, (QStringList{QStringLiteral("价格不能为负数！"), QStringLiteral("服务项目“洗头”已不存在！")}));
    QVERIFY(stayedOpen);
    // The refused update does not insert the item again.
    QCOMPARE(env.count(QStringLiteral("服务项目")), 0);
}

void TestXiangmujiage::deletionIsForTheAdministrator()
{
    {
        // The first environment is destroyed at the end of this block, before the second one is
        // built.
        TestEnv env;
        addItem(env, QStringLiteral("洗剪吹"), 30);
        // Operator 0002 has the right to this module but is not the administrator. Delete is
        // refused with an error box and nothing is removed.
        env.addOperator(QStringLiteral("0002"), QStringLiteral("店员"), QStringLiteral("pw"),
                        {QStringLiteral("服务项目-价格设置")});
        QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
        Txiangmujiage *w = openPriceList();
        QVERIFY(w);
        w->itemGrid->setCurrentRow(0);
        w->deleteButton->click();
        QCOMPARE(env.dlg.texts(),
                 QStringList{QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！")});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        QCOMPARE(env.count(QStringLiteral("服务项目")), 1);
    }
    TestEnv env;
    addItem(env, QStringLiteral("洗剪吹"), 30);
    addItem(env, QStringLiteral("烫发"), 100);
    QVERIFY(env.start());
    Txiangmujiage *w = openPriceList();
    QVERIFY(w->itemGrid->setCurrentRow(1));
    // Queued answers for the confirmation: No on the first delete leaves both rows, and Yes on the
    // second removes row 1, 烫发.
    env.dlg.answers << false << true;
    w->deleteButton->click();
    QCOMPARE(env.count(QStringLiteral("服务项目")), 2);
    const ShownMessage *q = env.dlg.find(QStringLiteral("确实删除该服务项目/价格？该操作不可恢复！请谨慎操作！"));
    QVERIFY(q);
    QCOMPARE(q->title, QStringLiteral("提示"));
    QCOMPARE(q->kind, QStringLiteral("question"));
    w->deleteButton->click();
    QCOMPARE(storedItems(env), QStringList{QStringLiteral("洗剪吹=30")});
    QCOMPARE(w->itemGrid->footerText(QStringLiteral("价格")), QStringLiteral("1"));
    // Only the expected boxes were shown.
    QVERIFY(!env.dlg.unexpected);
}

void TestXiangmujiage::moduleRefusalsAreRulesAndWriteNothing_data()
{
    // Items to add ("name=price", comma separated), or one change "old>new=price".
    QTest::addColumn<QString>("change");
    // The module functions are called directly, with no window. Each row must be refused with the
    // given text.
    QTest::addColumn<QString>("message");
    QTest::newRow("add a negative price") << "洗头=10,剪发=-5" << kNegativePrice;
    QTest::newRow("add a stored name") << "洗头=10,护理=60" << kServiceItemExists;
    QTest::newRow("add one name twice") << "头皮护理=80,洗头=10,头皮护理=90" << kServiceItemExists;
    QTest::newRow("rename onto another item") << "护理>烫发=60" << kServiceItemExists;
    QTest::newRow("change to a negative price") << "护理>护理=-1" << kNegativePrice;
    // Only 护理 and 烫发 are stored here, so 洗头 counts as an item that no longer exists.
    QTest::newRow("change a vanished item") << "洗头>洗发=10" << "服务项目“洗头”已不存在！";
}

void TestXiangmujiage::moduleRefusalsAreRulesAndWriteNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    TestEnv env;
    addItem(env, QStringLiteral("护理"), 50);
    addItem(env, QStringLiteral("烫发"), 100);
    // Only the database connection is opened; no main window is started.
    QVERIFY(env.connect());
    // Every row must throw. Reaching QFAIL("saved") means the call returned normally.
    try {
        if (change.contains(QLatin1Char('>'))) {
            // "护理>烫发=60" splits into old name 护理, new name 烫发 and price 60. Without '>',
            // "洗头=10,剪发=-5" becomes two items.
            const QStringList oldAndNew = change.split(QLatin1Char('>'));
            const QStringList newAndPrice = oldAndNew[1].split(QLatin1Char('='));
            updateServiceItem(env.db(), oldAndNew[0], newAndPrice[0], newAndPrice[1].toDouble());
        } else {
            QList<NewServiceItem> items;
            for (const QString &item : change.split(QLatin1Char(','))) {
                const QStringList p = item.split(QLatin1Char('='));
                items.append({p[0], p[1].toDouble()});
            }
            addServiceItems(env.db(), items);
        }
        QFAIL("saved");
    } catch (const PriceListRefused &e) {
        QCOMPARE(e.text(), message);
    } catch (const SqlError &e) {
        QFAIL(qPrintable(QStringLiteral("not refused as a rule: ") + e.text()));
    }
    // Nothing is written, not even 洗头=10 listed before the bad item.
    QCOMPARE(storedItems(env), (QStringList{QStringLiteral("护理=50"), QStringLiteral("烫发=100")}));
    // Starting a transaction succeeds only if none is left open on this connection. The rollback
    // ends this probe.
    QVERIFY(env.db().transaction()); // none left open
    env.db().rollback();
}

QTEST_MAIN(TestXiangmujiage)
#include "tst_xiangmujiage.moc"
