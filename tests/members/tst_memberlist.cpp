// The member list with its filter, footer, export, points ratio and member deletion, and the
// modify-member dialog it opens.
#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dropdownbox.h"
#include "common/exportgrid.h"
#include "common/sql.h"
#include "members/members.h"
#include "members/xinhuiyuanfrm.h"
#include "members/xinkafafangfrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

Txinhuiyuan *openMemberList()
{
    // Opens the list from its menu item by the list window's caption.
    return openChildWindow<Txinhuiyuan>(MAIN->memberListItem, QStringLiteral("会员卡档案管理"));
}

void addMembers(TestEnv &env)
{
    // Two member types with their discounts. 9001 and 9002 carry balances 100 and 50.5 and points
    // 12.5 and 3, giving totals of 150.5 and 15.5. 9003 has a start date not in dashed form, and a
    // password equal to 9001's card number. Later tests rely on both.
    env.exec(QStringLiteral("insert into 会员类型 values ('普通卡', 10, 10), ('金卡', 8.5, 9)"));
    addMember(env, {.card = QStringLiteral("9001"), .name = QStringLiteral("张三"), .password = QStringLiteral("zz88"),
                    .balance = 100, .points = 12.5, .serviceDiscount = 8.5, .goodsDiscount = 9,
                    .type = QStringLiteral("金卡"), .phone = QStringLiteral("1380"), .address = QStringLiteral("南京路"),
                    .idNumber = QStringLiteral("ID1"), .since = QStringLiteral("2024-01-02")});
    addMember(env, {.card = QStringLiteral("9002"), .name = QStringLiteral("张小二"), .password = QStringLiteral("qq"),
                    .balance = 50.5, .points = 3, .serviceDiscount = 10, .goodsDiscount = 10,
                    .type = QStringLiteral("普通卡"), .phone = QStringLiteral("1390"), .address = QStringLiteral("北京路"),
                    .idNumber = QStringLiteral("ID2"), .since = QStringLiteral("2024-02-03")});
    addMember(env, {.card = QStringLiteral("9003"), .name = QStringLiteral("李四"), .password = QStringLiteral("9001"),
                    .balance = 0, .serviceDiscount = 10, .goodsDiscount = 10,
                    .type = QStringLiteral("普通卡"), .phone = QStringLiteral("1500"), .address = QStringLiteral("南京路"),
                    .idNumber = QStringLiteral("ID3"), .since = QStringLiteral("20240304")});
}

// Rows of the card's history in each table, as "table=count".
QStringList history(TestEnv &env, const QString &card)
{
    // Each entry reads "table=count" for one card. Loss rows are counted by old card number. Table
    // and column names are fixed literals spliced in with arg, while the card number is bound.
    QStringList out;
    const QList<QPair<QString, QString>> tables{{QStringLiteral("会员信息"), QStringLiteral("会员卡号")},
                                                {QStringLiteral("充值记录"), QStringLiteral("会员卡号")},
                                                {QStringLiteral("挂失记录"), QStringLiteral("旧卡号")},
                                                {QStringLiteral("会员刷卡记录"), QStringLiteral("会员卡号")},
                                                {QStringLiteral("营业记录"), QStringLiteral("会员卡号")},
                                                {QStringLiteral("商品销售记录"), QStringLiteral("会员卡号")},
                                                {QStringLiteral("流水记录"), QStringLiteral("会员卡号")}};
    for (const auto &[table, column] : tables)
        out << table + QLatin1Char('=') +
                   env.scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column), {card}).toString();
    return out;
}

void addHistory(TestEnv &env, const QString &card)
{
    // Gives the card two top-up rows and one row in each other history table. The 营业记录 id is drawn
    // at random for each call. The 收款记录 row names no card, so deleting a member must leave it.
    env.exec(QStringLiteral("insert into 充值记录(会员卡号, 充值金额) values (?, 100), (?, 20)"), {card, card});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values (?, 'X')"), {card});
    env.exec(QStringLiteral("insert into 会员刷卡记录(会员卡号, 总金额) values (?, 30)"), {card});
    env.exec(QStringLiteral("insert into 营业记录(id, 会员卡号) values (abs(random() % 1000000), ?)"), {card});
    env.exec(QStringLiteral("insert into 商品销售记录(会员卡号) values (?)"), {card});
    env.exec(QStringLiteral("insert into 流水记录(会员卡号, 增减积分) values (?, -5)"), {card});
    env.exec(QStringLiteral("insert into 收款记录(金额, 类别) values (80, '充值')"));
}

} // namespace

class TestMemberList : public QObject {
    Q_OBJECT
private slots:
    void listFooterAndFilter();
    void noPasswordInListFilterOrExport();
    void pointsRatio_data();
    void pointsRatio();
    void deleteMemberWithHistory();
    void deletionRefusals();
    void deletionIsAllOrNothing();
    void buttonsFollowPermissions();
    void editMember();
    void editRefusals_data();
    void editRefusals();
    void editWithoutTypes();
};

void TestMemberList::listFooterAndFilter()
{
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    // The list window is expected at the MDI area's origin.
    QCOMPARE(w->parentWidget()->pos(), QPoint(0, 0));
    // The ratio field starts at 1 before any ratio has been saved.
    QCOMPARE(w->ratioEdit->text(), QStringLiteral("1"));
    QCOMPARE(w->memberGrid->rowCount(), 3);
    // The card and start-date columns hold footer labels. The name column holds the row count.
    // Balance and points hold sums: 100 + 50.5 + 0 = 150.5 and 12.5 + 3 + 0 = 15.5.
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("会员卡号")), QStringLiteral("合计数量"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("会员姓名")), QStringLiteral("3"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("起用日期")), QStringLiteral("总金额"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("卡内金额")), QStringLiteral("150.5"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("积分")), QStringLiteral("15.5"));

    // Five searchable fields in a box that cannot be typed into, with the card number chosen
    // first.
    QCOMPARE(w->filterFieldBox->count(), 5);
    QVERIFY(!w->filterFieldBox->isEditable());
    QCOMPARE(w->filterFieldBox->currentText(), QStringLiteral("会员卡号"));
    // Choosing another field alone does not filter; typing does, and the footer follows.
    w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(QStringLiteral("会员姓名")));
    QCOMPARE(w->memberGrid->rowCount(), 3);
    w->filterEdit->insert(QStringLiteral("张"));
    // The name filter keeps 9001 and 9002. The sums stay 150.5 and 15.5 because the row left out,
    // 9003, has neither balance nor points.
    QCOMPARE(w->memberGrid->rowCount(), 2);
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("会员姓名")), QStringLiteral("2"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("卡内金额")), QStringLiteral("150.5"));
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("积分")), QStringLiteral("15.5"));
    // A quote is only a character to look for.
    w->filterEdit->setText(QStringLiteral("' or '1'='1"));
    // The text with quotes matches no row and shows no error dialog.
    QCOMPARE(w->memberGrid->rowCount(), 0);
    QVERIFY(env.dlg.shown.isEmpty());
    w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(QStringLiteral("地址")));
    // The address filter matches 9001 and 9003 on their shared street.
    w->filterEdit->setText(QStringLiteral("南京"));
    QCOMPARE(w->memberGrid->rowCount(), 2);
    w->filterEdit->clear();
    QCOMPARE(w->memberGrid->rowCount(), 3);

    // The module refuses a column that is not offered.
    QVERIFY_THROWS_EXCEPTION(SqlError, listMembersLike(QStringLiteral("密码"), QStringLiteral("zz")));

    // 新增会员 opens the card-issue window once.
    w->addButton->click();
    w->addButton->click();
    // Two sub-windows means the list and a single card-issue window.
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 2);
}

void TestMemberList::noPasswordInListFilterOrExport()
{
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    const GridTable table = w->memberGrid->exportTable();
    // Eleven headings in the shown order, with the start date before the balance and no password
    // column.
    QCOMPARE(table.headings,
             (QStringList{"会员卡号", "会员姓名", "身份证号", "联系电话", "地址", "会员类型", "服务折扣", "商品折扣",
                          "起用日期", "卡内金额", "积分"}));
    // The dataset itself never carries the password.
    QCOMPARE(w->memberGrid->value(0, QStringLiteral("密码")), QVariant());
    // Searching for a password's text finds nobody by it (9003's card matches 李四's password only by chance).
    w->filterEdit->setText(QStringLiteral("zz88"));
    QCOMPARE(w->memberGrid->rowCount(), 0);

    w->filterEdit->clear();
    const QString file = env.path(QStringLiteral("members"));
    env.dlg.answers << file;
    // The answer is a path without an extension. With the CSV filter chosen, the file is expected
    // at that path plus ".csv".
    env.dlg.answerFilter = exportDialogEntry(ExportType::Csv);
    w->exportButton->click();
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("会员档案"));
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("导出数据成功！"));
    QFile f(file + QStringLiteral(".csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY(written.contains(QStringLiteral("张小二")));
    // Neither the password value nor its column name reaches the exported file.
    QVERIFY(!written.contains(QStringLiteral("zz88")));
    QVERIFY(!written.contains(QStringLiteral("密码")));
}

void TestMemberList::pointsRatio_data()
{
    // typed goes into the ratio field, and stored is the value expected in the single 积分比例 row
    // afterwards. shown is the field's text afterwards, which is the trimmed input in every row,
    // refusals included. Zero is recognised as a number ("0", "0.0", "00"), and "1,5" is refused
    // because a comma is not a decimal point.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("blanks around") << "  2 " << "积分比例设置成功！" << 2.0 << "2";
    QTest::newRow("fraction") << "0.5" << "积分比例设置成功！" << 0.5 << "0.5";
    QTest::newRow("empty") << "" << "积分比例不能为空!" << 1.0 << "";
    QTest::newRow("blanks only") << "   " << "积分比例不能为空!" << 1.0 << "";
    QTest::newRow("zero") << "0" << "积分比例不能等于0!" << 1.0 << "0";
    QTest::newRow("zero as 0.0") << " 0.0" << "积分比例不能等于0!" << 1.0 << "0.0";
    QTest::newRow("zero as 00") << "00" << "积分比例不能等于0!" << 1.0 << "00";
    QTest::newRow("not a number") << "1,5" << "“1,5”不是有效的数字" << 1.0 << "1,5";
}

void TestMemberList::pointsRatio()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    TestEnv env;
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    w->ratioEdit->setText(typed);
    w->ratioButton->click();
    QCOMPARE(env.dlg.texts(), QStringList{message});
    const bool saved = message == QStringLiteral("积分比例设置成功！");
    // A saved ratio shows 提示 with an information icon. Refusals show 系统提示 with an error icon.
    QCOMPARE(env.dlg.shown[0].title, saved ? QStringLiteral("提示") : QStringLiteral("系统提示"));
    QCOMPARE(env.dlg.shown[0].icon, saved ? MsgIcon::Information : MsgIcon::Error);
    QCOMPARE(env.scalar(QStringLiteral("select 积分比例 from 积分比例")).toDouble(), stored);
    // Saving updates the single row; it never adds one.
    QCOMPARE(env.count(QStringLiteral("积分比例")), 1);
    QCOMPARE(w->ratioEdit->text(), shown);
}

void TestMemberList::deleteMemberWithHistory()
{
    TestEnv env;
    addMembers(env);
    addHistory(env, QStringLiteral("9001"));
    addHistory(env, QStringLiteral("9002"));
    // A loss row that names 9001 as the new card stays.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号, 新卡号) values ('7001', '9001')"));
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    // The operator sorts by balance and picks the row shown first: 9001 (100) when descending.
    w->memberGrid->sortBy(QStringLiteral("卡内金额"), Qt::DescendingOrder);
    w->memberGrid->view()->selectRow(0);
    QCOMPARE(w->memberGrid->currentValue(QStringLiteral("会员卡号")).toString(), QStringLiteral("9001"));

    // Answering no to the confirmation deletes nothing.
    env.dlg.answers << false;
    w->deleteButton->click();
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("删除提醒"));
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("确实要删除当前会员？该操作不可恢复，请仔细核对！"));
    QCOMPARE(env.count(QStringLiteral("会员信息")), 3);

    env.dlg.clear();
    env.dlg.answers << true;
    w->deleteButton->click();
    // After confirming, 9001 disappears from every history table except 流水记录, whose row stays.
    // 9002 is untouched. Both 收款记录 rows stay, since they name no card. The loss row with 9001 as
    // the new card also stays, and the grid refreshes to two rows.
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("该会员卡及与该卡关联的历史记录删除成功！"));
    QCOMPARE(env.dlg.shown.last().icon, MsgIcon::Information);
    QCOMPARE(history(env, QStringLiteral("9001")),
             (QStringList{"会员信息=0", "充值记录=0", "挂失记录=0", "会员刷卡记录=0", "营业记录=0", "商品销售记录=0",
                          "流水记录=1"}));
    QCOMPARE(history(env, QStringLiteral("9002")),
             (QStringList{"会员信息=1", "充值记录=2", "挂失记录=1", "会员刷卡记录=1", "营业记录=1", "商品销售记录=1",
                          "流水记录=1"}));
    QCOMPARE(env.count(QStringLiteral("收款记录")), 2);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 挂失记录 where 新卡号='9001'")).toInt(), 1);
    QCOMPARE(w->memberGrid->rowCount(), 2);
}

void TestMemberList::deletionRefusals()
{
    TestEnv env;
    addMembers(env);
    env.addOperator(QStringLiteral("0002"), QStringLiteral("店长"), QStringLiteral("pw"),
                    {QStringLiteral("会员档案管理")});
    {
        // Operator 0002 may open the list but is not the administrator, so deletion is refused.
        // env.stop ends that session before the default start.
        QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
        Txinhuiyuan *w = openMemberList();
        QVERIFY(w);
        w->deleteButton->click();
        QCOMPARE(env.dlg.texts(),
                 QStringList{QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！")});
        QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
        env.stop();
    }
    env.dlg.clear();
    QVERIFY(env.start());
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    // An empty list: neither deletion nor edit does anything.
    w->filterEdit->setText(QStringLiteral("nobody"));
    QCOMPARE(w->memberGrid->rowCount(), 0);
    w->deleteButton->click();
    w->editButton->click();
    QVERIFY(env.dlg.shown.isEmpty());
    QCOMPARE(env.count(QStringLiteral("会员信息")), 3);
}

void TestMemberList::deletionIsAllOrNothing()
{
    TestEnv env;
    addMembers(env);
    addHistory(env, QStringLiteral("9001"));
    const QStringList before = history(env, QStringLiteral("9001"));
    // connect opens the database without the main window, since deleteMember is called directly.
    QVERIFY(env.connect());
    const QVariant rowid = env.scalar(QStringLiteral("select rowid from 会员信息 where 会员卡号='9001'"));
    // The row chosen no longer holds that card: nothing goes.
    QVERIFY_THROWS_EXCEPTION(SqlError, deleteMember(env.db(), rowid, QStringLiteral("9002")));
    QCOMPARE(history(env, QStringLiteral("9001")), before);
    // A failure at the last statement takes back the history deleted before it.
    env.exec(QStringLiteral("create trigger keep before delete on 会员信息 begin select raise(abort, '会员不可删'); end"));
    QVERIFY_THROWS_EXCEPTION(SqlError, deleteMember(env.db(), rowid, QStringLiteral("9001")));
    QCOMPARE(history(env, QStringLiteral("9001")), before);
}

void TestMemberList::buttonsFollowPermissions()
{
    TestEnv env;
    // 0002 has only the list right. 0003 also has 新增会员 and the points-exchange right. Only the add
    // and exchange buttons follow these rights. The other buttons, and the exchange action on the
    // grid, are present and enabled for both.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("前台"), QStringLiteral("pw"),
                    {QStringLiteral("会员档案管理")});
    env.addOperator(QStringLiteral("0003"), QStringLiteral("店长"), QStringLiteral("pw"),
                    {QStringLiteral("会员档案管理"), QStringLiteral("新增会员"), QStringLiteral("积分兑换(兑换记录查询)")});
    for (const QString &op : {QStringLiteral("0002"), QStringLiteral("0003")}) {
        QVERIFY(env.start(op, QStringLiteral("pw")));
        Txinhuiyuan *w = openMemberList();
        QVERIFY(w);
        const bool granted = op == QStringLiteral("0003");
        QCOMPARE(w->addButton->isEnabled(), granted);
        QCOMPARE(w->exchangeButton->isEnabled(), granted);
        for (QPushButton *b : {w->editButton, w->deleteButton, w->exportButton, w->exitButton, w->ratioButton})
            QVERIFY(b->isEnabled());
        QVERIFY(w->memberGrid->view()->actions().contains(w->exchangeItem));
        env.stop();
    }
}

void TestMemberList::editMember()
{
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    // The edit dialog xiugaihuiyuan is expected to exist as soon as the main window has started.
    QVERIFY(xiugaihuiyuan);
    Txinhuiyuan *w = openMemberList();
    QVERIFY(w);
    w->filterFieldBox->setCurrentIndex(w->filterFieldBox->findText(QStringLiteral("地址")));
    w->filterEdit->setText(QStringLiteral("南京"));
    // Under the 南京 filter, row 1 is 9003, since 9001 comes first.
    w->memberGrid->setCurrentRow(1);
    QCOMPARE(w->memberGrid->currentValue(QStringLiteral("会员卡号")).toString(), QStringLiteral("9003"));

    QStringList filled;
    QWidget *focused = nullptr;
    bool typesButton = false;
    // The callback ignores any modal dialog other than the edit dialog. It records what the dialog
    // was filled with and where focus was, then edits and saves.
    whenModal([&](QWidget *d) {
        auto *m = qobject_cast<Txiugaihuiyuan *>(d);
        if (!m)
            return;
        filled = {m->cardLabel->text(), m->nameEdit->text(), m->pointsEdit->text(), m->typeBox->currentText(),
                  m->serviceDiscountBox->currentText(), dateText(m->startDateEdit->date())};
        focused = QApplication::focusWidget();
        typesButton = m->memberTypesButton->isEnabled();
        m->nameEdit->setText(QStringLiteral("李四四"));
        m->pointsEdit->setText(QStringLiteral(" 0 "));
        // Choosing 金卡 from the list copies its discounts; they can still be changed.
        m->typeBox->setCurrentIndex(m->typeBox->findText(QStringLiteral("金卡")));
        // QComboBox emits activated only on user interaction, not from setCurrentIndex, so it is
        // emitted here by hand. Choosing 金卡 copies 8.5 and 9, and the goods discount is then
        // overwritten with 7.
        emit m->typeBox->activated(m->typeBox->currentIndex());
        m->goodsDiscountBox->setEditText(QStringLiteral("7"));
        m->saveButton->click();
    });
    // A double click on the row does what 修改会员 does.
    emit w->memberGrid->rowActivated(w->memberGrid->currentRow());
    QVERIFY(modalQueueEmpty());
    // 9003's stored start date is not a date: today is shown and saved.
    QCOMPARE(filled, (QStringList{"9003", "李四", "0", "普通卡", "10", todayText()}));
    // Focus starts in the name field. The card is shown as a label and cannot be edited.
    QCOMPARE(focused, xiugaihuiyuan->nameEdit);
    QVERIFY(typesButton);
    QVERIFY(!xiugaihuiyuan->isVisible());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("修改会员信息成功！")});
    // " 0 " is stored as 0.0, and the service discount 8.5 comes from the type. The goods discount
    // is the typed 7.0, and the start date is today. The balance and the password "9001" are
    // untouched. Numbers are stored as reals, so concatenation prints 0.0 and 7.0.
    QCOMPARE(env.scalar(QStringLiteral("select 会员姓名||'/'||积分||'/'||会员类型||'/'||服务折扣||'/'||商品折扣||'/'||起用日期"
                                       "||'/'||卡内金额||'/'||密码 from 会员信息 where 会员卡号='9003'"))
                 .toString(),
             QStringLiteral("李四四/0.0/金卡/8.5/7.0/%1/0.0/9001").arg(todayText()));
    // Editing points writes no 流水记录 row.
    QCOMPARE(env.count(QStringLiteral("流水记录")), 0);
    // The list shows the change under its filter.
    QCOMPARE(w->memberGrid->rowCount(), 2);
    // 12.5 is 9001's points plus 9003's new 0.
    QCOMPARE(w->memberGrid->footerText(QStringLiteral("积分")), QStringLiteral("12.5"));

    // Each showing starts from the stored row.
    whenModal([&](QWidget *d) {
        auto *m = qobject_cast<Txiugaihuiyuan *>(d);
        filled = {m->nameEdit->text(), m->pointsEdit->text(), m->goodsDiscountBox->currentText(),
                  m->addressBox->currentText()};
        m->nameEdit->setText(QStringLiteral("不保存"));
        m->exitButton->click();
    });
    // The editButton path opens the same dialog as the double click. The unsaved name "不保存" is not
    // kept, and the next showing reads the stored row again.
    w->editButton->click();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(filled, (QStringList{"李四四", "0", "7", "南京路"}));
}

void TestMemberList::editRefusals_data()
{
    // field picks the control that gets value. focus is the objectName expected to hold focus
    // after the refusal.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no type") << "type" << "" << "会员类型不能为空！" << "ComboBox3";
    QTest::newRow("no points") << "points" << "  " << "积分不能为空！" << "Edit4";
    QTest::newRow("unknown type") << "type" << "钻石卡" << "请您正确选择会员类型！" << "ComboBox3";
    // Discounts must lie in (0, 10], so 0 and 10.5 are refused.
    QTest::newRow("service 0") << "service" << "0" << "服务折扣必须大于0或者小于等于10！" << "ComboBox1";
    QTest::newRow("goods 10.5") << "goods" << "10.5" << "商品折扣必须大于0或者小于等于10！" << "ComboBox5";
    QTest::newRow("points not a number") << "points" << "1.2.3" << "“1.2.3”不是有效的数字" << "Edit4";
}

void TestMemberList::editRefusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestEnv env;
    addMembers(env);
    QVERIFY(env.start());
    // setCard loads 9001 before exec. The callback calls saveMember directly, checks that the
    // dialog stayed visible with focus on the offending control, then rejects it to end exec. The
    // new name must not be stored.
    xiugaihuiyuan->setCard(QStringLiteral("9001"));
    QString focused;
    bool stillOpen = false;
    whenModal([&](QWidget *) {
        Txiugaihuiyuan *m = xiugaihuiyuan;
        if (field == QLatin1String("type"))
            m->typeBox->setEditText(value);
        else if (field == QLatin1String("points"))
            m->pointsEdit->setText(value);
        else if (field == QLatin1String("service"))
            m->serviceDiscountBox->setEditText(value);
        else
            m->goodsDiscountBox->setEditText(value);
        m->nameEdit->setText(QStringLiteral("改名"));
        m->saveMember();
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        stillOpen = m->isVisible();
        m->reject();
    });
    xiugaihuiyuan->exec();
    QVERIFY(modalQueueEmpty());
    QCOMPARE(env.dlg.texts(), QStringList{message});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(focused, focus);
    QVERIFY(stillOpen);
    QCOMPARE(env.scalar(QStringLiteral("select 会员姓名 from 会员信息 where 会员卡号='9001'")).toString(),
             QStringLiteral("张三"));
}

void TestMemberList::editWithoutTypes()
{
    TestEnv env;
    addMembers(env);
    // With no member types left, exec is expected to warn and open the dialog named leibie.
    env.exec(QStringLiteral("delete from 会员类型"));
    QVERIFY(env.start());
    xiugaihuiyuan->setCard(QStringLiteral("9001"));
    QStringList captions;
    whenModal(QStringLiteral("leibie"), [&](QWidget *d) {
        captions << d->windowTitle();
        qobject_cast<QDialog *>(d)->reject();
    });
    // Rejecting the type dialog leaves the edit dialog rejected and hidden, without saving
    // anything.
    QCOMPARE(xiugaihuiyuan->exec(), int(QDialog::Rejected));
    QVERIFY(modalQueueEmpty());
    QCOMPARE(captions, QStringList{QStringLiteral("会员类型设置")});
    QVERIFY(!xiugaihuiyuan->isVisible());
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("请您正确设置会员类型信息！")});
    QCOMPARE(env.scalar(QStringLiteral("select 会员姓名 from 会员信息 where 会员卡号='9001'")).toString(),
             QStringLiteral("张三"));
}

QTEST_MAIN(TestMemberList)
#include "tst_memberlist.moc"
