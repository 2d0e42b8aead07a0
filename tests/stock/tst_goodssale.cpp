// The goods sale window "商品销售", driven as the operator would.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/entrygrid.h"
#include "common/inifile.h"
#include "common/printreceipt.h"
#include "reports/peijianxiaoshoureceipt.h"
#include "stock/peijianxiaoshoufrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

const QString kAskPrint = QStringLiteral("商品销售成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");

// Types a barcode in a row and presses Enter, as a scanner does.
void scan(Tpeijianxiaoshou &w, int row, const QString &barcode)
{
    // Enter is sent to the grid as a whole, so goToCell first makes column 1 of this row the
    // current cell that the key acts on.
    w.lines->goToCell(row, 1);
    w.lines->setText(row, 1, barcode);
    QTest::keyClick(w.lines, Qt::Key_Return);
}

// Types the quantity and leaves the cell, which works out the amounts.
void sell(Tpeijianxiaoshou &w, int row, const QString &quantity)
{
    w.lines->goToCell(row, 6);
    w.lines->setText(row, 6, quantity);
    // Tab, not Enter, leaves the quantity cell; the amount lands in column 7 and the total and
    // amount to pay below the grid follow.
    QTest::keyClick(w.lines, Qt::Key_Tab);
}

// Enters a member's card and password as the operator does, with Enter in each field; after both,
// the member's name, balance, type and goods discount fill the form and focus moves to the save
// button.
void logInMember(Tpeijianxiaoshou &w, const QString &card, const QString &password)
{
    w.cardEdit->setFocus();
    w.cardEdit->setText(card);
    QTest::keyClick(w.cardEdit, Qt::Key_Return);
    w.passwordEdit->setText(password);
    QTest::keyClick(w.passwordEdit, Qt::Key_Return);
}

} // namespace

// Each slot builds its own TestEnv, seeds goods, members or raw rows before env.start(), then
// drives a Tpeijianxiaoshou through its public widgets and reads results back from the message log
// in env.dlg and from the database tables.
class TestGoodsSale : public QObject {
    Q_OBJECT
private slots:
    void opensFromMenuAndToolbar();
    void walkInSaleWithEditedAmount();
    void memberSaleThroughTheWindow();
    void printFailureKeepsTheSale();
    void refusals_data();
    void refusals();
    void passwordEnterRefusesALostCard();
    void notANumberStopsTheCellAndTheSave();
    void pickerFillsTheRow();
    void exhaustedNumbersAreRefused();
};

void TestGoodsSale::opensFromMenuAndToolbar()
{
    TestEnv env;
    QVERIFY(env.start());
    QStringList seen;
    // Runs once per modal window: it records the title, the sale number, whether the date can be
    // edited, and the discount box's current text followed by its item count, then clicks exit so
    // the blocking window returns.
    const auto look = [&](QWidget *w) {
        auto *sale = qobject_cast<Tpeijianxiaoshou *>(w);
        if (!sale)
            return;
        seen << sale->windowTitle() + QLatin1Char('|') + sale->saleNoLabel->text() + QLatin1Char('|') +
                    (sale->saleDate->isEnabled() ? QStringLiteral("date") : QString()) + QLatin1Char('|') +
                    sale->discountBox->currentText() + QString::number(sale->discountBox->count());
        sale->exitButton->click();
    };
    // Queued before each trigger, because the window opens modally and only look closes it.
    whenModal(look);
    MAIN->goodsSaleItem->trigger();
    whenModal(look);
    MAIN->findChild<QToolButton *>(QStringLiteral("RzToolButton10"))->click();
    // Both queued callbacks must have been used, so the menu item and the toolbar button each
    // opened exactly one window.
    QVERIFY(modalQueueEmpty());
    // With no earlier sales the number is 0000000001; the discount part reads the current text 10
    // followed by an item count of 20.
    const QString expected = QStringLiteral("商品销售|0000000001|date|1020");
    QCOMPARE(seen, (QStringList{expected, expected}));
}

void TestGoodsSale::walkInSaleWithEditedAmount()
{
    TestEnv env;
    // Barcode 6901 with sale price 50 and 10 in stock; those two values reappear in columns 5 and
    // 4 of the grid.
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);

    // Choosing a walk-in customer disables the member box and moves focus to the name field for a
    // typed name.
    w.walkInChoice->click();
    QVERIFY(!w.memberBox->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w.nameEdit);
    w.nameEdit->setText(QStringLiteral("路人甲"));

    scan(w, 1, QStringLiteral("6901"));
    QCOMPARE(w.lines->text(1, 2), QStringLiteral("洗发水"));
    QCOMPARE(w.lines->text(1, 3), QStringLiteral("瓶"));
    QCOMPARE(w.lines->text(1, 4), QStringLiteral("10"));
    QCOMPARE(w.lines->text(1, 5), QStringLiteral("50"));
    // Column 8 takes the operator number 0001 as soon as the barcode is found, and the current
    // cell jumps to the quantity column.
    QCOMPARE(w.lines->text(1, 8), QStringLiteral("0001"));
    QCOMPARE(w.lines->currentColumn(), 6);
    sell(w, 1, QStringLiteral("2"));
    // Amount is price times quantity: 50 × 2 = 100; at discount 10 the amount to pay equals the
    // total.
    QCOMPARE(w.lines->text(1, 7), QStringLiteral("100"));
    QCOMPARE(w.totalEdit->text(), QStringLiteral("100"));
    QCOMPARE(w.payEdit->text(), QStringLiteral("100"));
    // Discount is on a scale of 10: 100 × 9.5 / 10 = 95, recomputed as soon as the box changes.
    w.discountBox->setCurrentText(QStringLiteral("9.5"));
    QCOMPARE(w.payEdit->text(), QStringLiteral("95"));
    // The hand-typed 90 goes only to the payment row; the sale record keeps the discounted 95.
    w.payEdit->setText(QStringLiteral("90"));

    // false answers the print question with no, so nothing is previewed or printed.
    env.dlg.answers << false;
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{kAskPrint});
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("询问"));
    QCOMPARE(env.dlg.previews.size(), 0);

    // A walk-in sale writes one payment row for the amount actually taken.
    QCOMPARE(env.scalar(QStringLiteral("select 金额 from 收款记录 where 类别='商品销售'")).toDouble(), 90.0);
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 折后金额, 增加积分, 总售价, 编号, 会员姓名, 业务员, 经手人, 付款方式 from 商品销售记录"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 95.0);
    // Points added equal the discounted price, 95, not the hand-edited 90.
    QCOMPARE(q.value(1).toDouble(), 95.0);
    QCOMPARE(q.value(2).toDouble(), 100.0);
    QCOMPARE(q.value(3).toString(), QStringLiteral("0000000001"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("路人甲"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("0001"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("0001"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("散客"));
    QVERIFY(!q.next());
    // Stock falls by the quantity sold: 10 − 2 = 8.
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 8.0);

    // Ready for the next sale.
    QCOMPARE(w.saleNoLabel->text(), QStringLiteral("0000000002"));
    QCOMPARE(w.lines->text(1, 1), QString());
    // After the save the grid is emptied but keeps its row numbers, and the form returns to member
    // mode at discount 10.
    QCOMPARE(w.lines->text(1, 0), QStringLiteral("1"));
    QCOMPARE(w.totalEdit->text(), QString());
    QCOMPARE(w.payEdit->text(), QString());
    QCOMPARE(w.nameEdit->text(), QString());
    QCOMPARE(w.discountBox->currentText(), QStringLiteral("10"));
    QVERIFY(w.memberChoice->isChecked());
    QVERIFY(w.memberBox->isEnabled());
}

void TestGoodsSale::memberSaleThroughTheWindow()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    // Price 1.005 gives the total three decimals: 1.005 × 1 + 50 × 2 = 101.005.
    addGoods(env, QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), 0.5, 1.005, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 200, .goodsDiscount = 9, .type = QStringLiteral("金卡"),
                    .phone = QStringLiteral("13800000000"), .address = QStringLiteral("北京路1号")});
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);

    scan(w, 1, QStringLiteral("6902"));
    sell(w, 1, QStringLiteral("1"));
    scan(w, 2, QStringLiteral("6901"));
    sell(w, 2, QStringLiteral("2"));
    QCOMPARE(w.totalEdit->text(), QStringLiteral("101.005"));

    // The member's goods discount becomes the sale's; the operator takes it back to 10.
    logInMember(w, QStringLiteral(" A001 "), QStringLiteral("123"));
    QCOMPARE(QApplication::focusWidget(), w.saveButton);
    QCOMPARE(w.nameEdit->text(), QStringLiteral("张三"));
    QCOMPARE(w.balanceEdit->text(), QStringLiteral("200"));
    QCOMPARE(w.memberTypeEdit->text(), QStringLiteral("金卡"));
    QCOMPARE(w.discountBox->currentText(), QStringLiteral("9"));
    // 101.005 × 9 / 10 = 90.9045; the amount to pay is shown unrounded.
    QCOMPARE(w.payEdit->text(), QStringLiteral("90.9045"));
    w.discountBox->setCurrentText(QStringLiteral("10"));
    QCOMPARE(w.payEdit->text(), QStringLiteral("101.005"));

    // The receipt as it prints when the question is answered: the sale is committed by then.
    GoodsSaleReceipt receipt;
    // Runs while the print question is on screen, before its answer is used, so receipt holds what
    // the database already stores at that moment.
    env.dlg.onShown = [&](const ShownMessage &m) {
        if (m.text == kAskPrint)
            receipt = w.receiptFor(w.saleNo());
    };
    env.dlg.answers << true;
    w.saveButton->click();
    // Cleared right after the save so the hook, which holds w and receipt by reference, runs for
    // no later message.
    env.dlg.onShown = nullptr;
    QCOMPARE(env.dlg.texts(), QStringList{kAskPrint});
    QCOMPARE(receipt.saleNo, QStringLiteral("0000000001"));
    QCOMPARE(receipt.shop, QStringLiteral("Quenmar美容美发店"));
    QCOMPARE(receipt.tail, QStringLiteral("谢谢惠顾！"));
    QCOMPARE(receipt.lines.size(), 2);
    QCOMPARE(receipt.lines[0].name, QStringLiteral("护发素"));
    QCOMPARE(receipt.lines[1].quantity, 2.0);
    QCOMPARE(receipt.card + receipt.name + receipt.phone, QStringLiteral("A001张三13800000000"));
    QCOMPARE(receipt.total + QLatin1Char('|') + receipt.discount + QLatin1Char('|') + receipt.paid,
             QStringLiteral("101.005|10|101.005"));
    // The receipt's balance is after the charge: 200 − 101.005 = 98.995.
    QCOMPARE(receipt.balance, QStringLiteral("98.995"));
    QCOMPARE(receipt.operatorNo, QStringLiteral("0001"));
    // Default settings: 76 mm, one copy, previewed.
    QCOMPARE(env.dlg.previews.size(), 1);
    QCOMPARE(env.dlg.previews.first().documentName, QStringLiteral("商品销售单"));

    // Both lines share one sale number and both carry the member's card.
    QCOMPARE(env.scalar(QStringLiteral("select count(distinct 编号) from 商品销售记录")).toInt(), 1);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品销售记录 where 编号='0000000001' and 会员卡号='A001'"))
                 .toInt(),
             2);
    // Points per line are rounded to two decimals: 1.005 gives 1.01, and with 100 from the other
    // line the member's points become 101.01.
    QCOMPARE(env.scalar(QStringLiteral("select 增加积分 from 商品销售记录 where 商品名称='护发素'")).toDouble(), 1.01);
    QCOMPARE(env.scalar(QStringLiteral("select 积分 from 会员信息")).toDouble(), 101.01);
    QCOMPARE(env.scalar(QStringLiteral("select 卡内金额 from 会员信息")).toDouble(), 200 - 101.005);
    QCOMPARE(env.scalar(QStringLiteral("select 总金额 from 会员刷卡记录 where 会员卡号='A001'")).toDouble(), 101.005);
    // A member sale is charged to the card, so it writes a card-swipe row for the full total and
    // no payment row, unlike the walk-in sale.
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(w.saleNoLabel->text(), QStringLiteral("0000000002"));
    QCOMPARE(w.cardEdit->text(), QString());
    QCOMPARE(w.passwordEdit->text(), QString());
}

void TestGoodsSale::printFailureKeepsTheSale()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    QVERIFY(env.start());
    // Preview is switched off so the receipt goes straight to the printer, which env.dlg reports
    // as absent.
    QVERIFY(writeSetting(QStringLiteral("预览"), QStringLiteral("否")));
    env.dlg.printerPresent = false;
    Tpeijianxiaoshou w;
    activate(&w);
    w.walkInChoice->click();
    scan(w, 1, QStringLiteral("6901"));
    sell(w, 1, QStringLiteral("1"));
    env.dlg.answers << true;
    w.saveButton->click();
    // The printer message comes after the question, once the sale is stored, so its records stay
    // and the number still advances.
    QCOMPARE(env.dlg.texts(), (QStringList{kAskPrint, QStringLiteral("没有找到默认打印机，无法打印！")}));
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 1);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 1);
    QCOMPARE(w.saleNoLabel->text(), QStringLiteral("0000000002"));
}

void TestGoodsSale::refusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("row");          // the row filled
    QTest::addColumn<QString>("quantity"); // empty: left out
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");    // objectName of the widget then focused; empty: not checked

    // A lost card is refused with no focus check; its card, password and name fields are cleared
    // instead, checked below.
    QTest::newRow("lost card") << "L001" << "123" << 1 << "1" << "此卡号已经挂失，不能使用!" << "";
    QTest::newRow("unknown card") << "X999" << "123" << 1 << "1" << "卡号不正确！" << "Edit3";
    QTest::newRow("wrong password") << "A001" << "124" << 1 << "1" << "密码不正确！" << "Edit7";
    // B001's stored password is set to ABC at setup, so abc is refused only if the comparison is
    // case-sensitive.
    QTest::newRow("password case") << "B001" << "abc" << 1 << "1" << "密码不正确！" << "Edit7";
    // Row 3 is scanned with no quantity, leaving it half filled; the grid takes focus with row 3
    // as the current data row.
    QTest::newRow("half-filled row") << "A001" << "123" << 3 << "" << "请将表格填写完整！" << "AdvStringGrid1";
    // A line filled only in row 13 counts as an empty table.
    QTest::newRow("row 13 only") << "A001" << "123" << 13 << "1" << "对不起！空表不能保存！" << "";
}

void TestGoodsSale::refusals()
{
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(int, row);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 200, .goodsDiscount = 10, .type = QStringLiteral("金卡"),
                    .phone = QStringLiteral("13800000000"), .address = QStringLiteral("北京路1号")});
    addMember(env, {.card = QStringLiteral("B001"), .name = QStringLiteral("李四"), .password = QStringLiteral("123"),
                    .balance = 200, .goodsDiscount = 10, .type = QStringLiteral("金卡"),
                    .phone = QStringLiteral("13800000000"), .address = QStringLiteral("北京路1号")});
    // Gives B001 an upper-case password for the password case row.
    env.exec(QStringLiteral("update 会员信息 set 密码='ABC' where 会员卡号='B001'"));
    addMember(env, {.card = QStringLiteral("L001"), .name = QStringLiteral("王五"), .password = QStringLiteral("123"),
                    .balance = 200, .goodsDiscount = 10, .type = QStringLiteral("金卡"),
                    .phone = QStringLiteral("13800000000"), .address = QStringLiteral("北京路1号")});
    // Marks L001 as lost and moved to N001, so the lost card row is refused.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('L001','N001')"));
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);

    scan(w, row, QStringLiteral("6901"));
    if (!quantity.isEmpty())
        sell(w, row, quantity);
    // Card and password are set without Enter, so every check runs inside the save.
    w.cardEdit->setText(card);
    w.passwordEdit->setText(password);
    w.saveButton->click();

    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Error);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    if (focus == QStringLiteral("AdvStringGrid1"))
        QCOMPARE(w.lines->currentDataRow(), row);
    if (card == QStringLiteral("L001"))
        QCOMPARE(w.cardEdit->text() + w.passwordEdit->text() + w.nameEdit->text(), QString());
    // Each refusal leaves the sale, payment and card-swipe tables empty and stock at 10, and the
    // scanned barcode stays in the grid for correction.
    for (const char *table : {"商品销售记录", "收款记录", "会员刷卡记录"})
        QCOMPARE(env.count(QString::fromUtf8(table)), 0);
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 10.0);
    QCOMPARE(w.lines->text(row, 1), QStringLiteral("6901"));
}

void TestGoodsSale::passwordEnterRefusesALostCard()
{
    TestEnv env;
    // A lost number whose member row was never moved: the shared password check refuses it.
    addMember(env, {.card = QStringLiteral("L001"), .name = QStringLiteral("王五"), .password = QStringLiteral("123"),
                    .balance = 200});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('L001','N001')"));
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);

    // Enter in the password field checks the card by itself, with no Enter in the card field
    // having loaded the member first.
    w.passwordEdit->setFocus();
    w.cardEdit->setText(QStringLiteral("L001"));
    w.passwordEdit->setText(QStringLiteral("123"));
    QTest::keyClick(w.passwordEdit, Qt::Key_Return);
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("此卡号已经挂失，不能使用!")});
    QCOMPARE(env.dlg.shown.first().icon, MsgIcon::Error);
    QCOMPARE(w.cardEdit->text() + w.nameEdit->text() + w.balanceEdit->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w.cardEdit);
}

void TestGoodsSale::notANumberStopsTheCellAndTheSave()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);
    w.walkInChoice->click();

    // A quantity that is not a number keeps the current cell where it is.
    scan(w, 1, QStringLiteral("6901"));
    w.lines->goToCell(1, 6);
    w.lines->setText(1, 6, QStringLiteral("两"));
    QTest::keyClick(w.lines, Qt::Key_Tab);
    // The quantity is parsed when the cell is left; text that is not a number raises this message,
    // keeps the cell current and writes no amount.
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“两”不是有效的数字")});
    QCOMPARE(w.lines->currentColumn(), 6);
    QCOMPARE(w.lines->text(1, 7), QString());

    // An amount typed by hand that is not a number, or an amount to pay that is none, stops the save.
    env.dlg.clear();
    w.lines->setText(1, 6, QStringLiteral("1"));
    // A hand-typed amount in column 7 is parsed again at save time, so a bad value stops the save
    // even with a valid quantity.
    w.lines->setText(1, 7, QStringLiteral("五十"));
    w.payEdit->setText(QStringLiteral("50"));
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“五十”不是有效的数字")});
    env.dlg.clear();
    w.lines->setText(1, 7, QStringLiteral("50"));
    // A letter o in place of zero makes the amount to pay invalid, and focus goes to that field.
    w.payEdit->setText(QStringLiteral("5o"));
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“5o”不是有效的数字")});
    QCOMPARE(QApplication::focusWidget(), w.payEdit);
    env.dlg.clear();
    w.payEdit->setText(QStringLiteral("50"));
    // The discount box text is parsed at save too; a word instead of a number stops the save, and
    // none of the three failed saves writes a row or changes stock.
    w.discountBox->setCurrentText(QStringLiteral("八折"));
    w.saveButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“八折”不是有效的数字")});
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 0);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 10.0);
}

void TestGoodsSale::pickerFillsTheRow()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addGoods(env, QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), 20, 30, 4);
    addGoods(env, QStringLiteral("6903"), QStringLiteral("100%纯油"), QStringLiteral("瓶"), 20, 30, 4);
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);

    // An unknown barcode empties the goods cells and still names the operator.
    w.lines->setText(2, 2, QStringLiteral("旧名"));
    // An unknown barcode clears the goods cells, such as the old text put in column 2, yet column
    // 8 still gets the operator number.
    scan(w, 2, QStringLiteral("0000"));
    QCOMPARE(w.lines->text(2, 2), QString());
    QCOMPARE(w.lines->text(2, 8), QStringLiteral("0001"));

    // A move into the name column opens the picker on that cell's text.
    w.lines->goToCell(2, 1);
    // Moving into column 2 opens the picker filtered by that cell's text; 发 appears in 洗发水 and
    // 护发素, so two rows.
    w.lines->setText(2, 2, QStringLiteral("发"));
    w.lines->goToCell(2, 2);
    QVERIFY(w.picker->isVisible());
    QCOMPARE(w.pickerGrid->rowCount(), 2);
    // % matches only the one name that contains it, so the filter takes it as a literal character
    // rather than a wildcard.
    w.pickerFilter->setText(QStringLiteral("%"));
    QCOMPARE(w.pickerGrid->rowCount(), 1);
    w.pickerFilter->setText(QStringLiteral("护"));
    QCOMPARE(w.pickerGrid->rowCount(), 1);
    // A double click on the picker's row.
    w.pickerGrid->setCurrentRow(0);
    // rowActivated is emitted as a double click would; it hides the picker, copies the chosen
    // goods into row 2 and moves to the quantity column.
    emit w.pickerGrid->rowActivated(0);
    QVERIFY(!w.picker->isVisible());
    QCOMPARE(w.lines->text(2, 1), QStringLiteral("6902"));
    QCOMPARE(w.lines->text(2, 2), QStringLiteral("护发素"));
    QCOMPARE(w.lines->text(2, 4), QStringLiteral("4"));
    QCOMPARE(w.lines->text(2, 5), QStringLiteral("30"));
    QCOMPARE(w.lines->currentColumn(), 6);

    // Any move into the name column opens the picker again, even on an empty row; hidePickerButton
    // closes it without filling anything.
    w.lines->goToCell(3, 2);
    QVERIFY(w.picker->isVisible());
    w.hidePickerButton->click();
    QVERIFY(!w.picker->isVisible());
}

void TestGoodsSale::exhaustedNumbersAreRefused()
{
    TestEnv env;
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    // A stored sale numbered 9999999999 leaves no next ten-digit number.
    env.exec(QStringLiteral("insert into 商品销售记录(编号) values('9999999999')"));
    QVERIFY(env.start());
    Tpeijianxiaoshou w;
    activate(&w);
    const QString exhausted = QStringLiteral("编号已超过9999999999，无法生成新编号！");
    QCOMPARE(env.dlg.texts(), QStringList{exhausted});
    // Opening reports the exhaustion at once and leaves the sale number label empty.
    QCOMPARE(w.saleNoLabel->text(), QString());
    env.dlg.clear();
    w.walkInChoice->click();
    scan(w, 1, QStringLiteral("6901"));
    sell(w, 1, QStringLiteral("1"));
    // Saving without a number shows the same message first and stores nothing: the one sale row
    // counted is the seeded one, and stock and grid are untouched.
    w.saveButton->click();
    QCOMPARE(env.dlg.texts().first(), exhausted);
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 1);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(env.scalar(QStringLiteral("select 数量 from 商品管理")).toDouble(), 10.0);
    QCOMPARE(w.lines->text(1, 1), QStringLiteral("6901"));
}

QTEST_MAIN(TestGoodsSale)
#include "tst_goodssale.moc"
