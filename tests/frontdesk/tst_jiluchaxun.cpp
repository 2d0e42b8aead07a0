// Business-line query: the filters, export, and the administrator's deletion with its refunds.
#include "app/mainfrm.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/dropdownbox.h"
#include "common/sql.h"
#include "frontdesk/businesslines.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "recordfixture.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace salon;

namespace {

// Caption that childWindow matches in openQuery.
const QString kCaption = QStringLiteral("前台营业记录查询");
// Text expected after each deletion that goes through; the refused cases expect their own error
// instead.
const QString kDeleted = QStringLiteral("前台营业记录删除成功！如果付款情况是：“已付款”，那么会员的钱已经回到会员卡里，"
                                        "散客的钱已经从收款记录里扣除！如果付款情况是：“未付款”，那么直接把营业记录删除！");

// One 营业记录 row as the fixture needs it; addLine fills the remaining columns from whether card is
// empty.
struct Line {
    qint64 id;
    qint64 bill;
    QString card;          // empty: walk-in
    QString state;         // 付款情况
    double amount;
    double points;
    QString date;
    // Lines default to 标志 否; the settled fields are set only on lines marked 是.
    QString flag = QStringLiteral("否");
    QString settledBy;     // 补收款付款方式
    QString settledCard;
    QString settledName;
};

// Writes price, 总金额 and 折后金额 all equal to amount, with quantity 1, discount 10, time 09:00:00 and
// operator 0001. Member lines get 张三, 烫发, 会员 and 小王; walk-in lines get 散客, 洗剪吹, 散客 and 小李.
void addLine(TestEnv &env, const Line &l)
{
    const bool member = !l.card.isEmpty();
    env.exec(QStringLiteral("insert into 营业记录(id,营业单号,会员卡号,顾客姓名,联系电话,服务项目,价格,数量,折扣,总金额,"
                            "折后金额,增加积分,付款情况,付款方式,业务员,日期,时间,经手人,备注,标志,补收款付款方式,"
                            "补收款付款卡号,补收款付款姓名) values(?,?,?,?,'139',?,?,1,10,?,?,?,?,?,?,?,'09:00:00','0001','',?,?,?,?)"),
             {l.id, l.bill, l.card, member ? QStringLiteral("张三") : QStringLiteral("散客"),
              member ? QStringLiteral("烫发") : QStringLiteral("洗剪吹"), l.amount, l.amount, l.amount, l.points, l.state,
              member ? QStringLiteral("会员") : QStringLiteral("散客"), member ? QStringLiteral("小王") : QStringLiteral("小李"),
              l.date, l.flag, l.settledBy, l.settledCard, l.settledName});
}

// Every kind of line the deletion tells apart.
void fixture(TestEnv &env)
{
    const QString paid = QStringLiteral("已付款"), unpaid = QStringLiteral("未付款");
    const QString d1 = QStringLiteral("2025-04-01"), d2 = QStringLiteral("2025-04-02"), d3 = QStringLiteral("2025-04-03");
    // The starting state the deletion rows compare against: A001 at 100 and 500, B002 at 10 with 0
    // points, C003 at 1 and 50.
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("1"),
                    .balance = 100, .points = 500});
    addMember(env, {.card = QStringLiteral("B002"), .name = QStringLiteral("李四"), .password = QStringLiteral("1"),
                    .balance = 10});
    addMember(env, {.card = QStringLiteral("C003"), .name = QStringLiteral("王五"), .password = QStringLiteral("1"),
                    .balance = 1, .points = 50});
    // OLD9 was replaced by C003, so money owed to OLD9 goes to C003; GONE2 points to GONE3, which
    // no member holds.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号,会员姓名) values('OLD9','C003','王五')"));
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号,会员姓名) values('GONE2','GONE3','赵六')"));
    addLine(env, {1, 1, QString(), paid, 40, 0, d1});
    addLine(env, {2, 2, QStringLiteral("A001"), paid, 30, 30, d1});
    addLine(env, {3, 3, QStringLiteral("A001"), unpaid, 25, 25, d2});
    addLine(env, {4, 4, QStringLiteral("A001"), paid, 20, 20, d2, QStringLiteral("是"), QStringLiteral("散客")});
    addLine(env, {5, 4, QStringLiteral("A001"), paid, 15, 15, d2, QStringLiteral("是"), QStringLiteral("会员"),
                  QStringLiteral("B002"), QStringLiteral("李四")});
    addLine(env, {6, 5, QStringLiteral("OLD9"), paid, 12, 12, d3});
    // GONE1 has no member and no lost-card entry.
    addLine(env, {7, 6, QStringLiteral("GONE1"), paid, 8, 0, d3});
    addLine(env, {8, 7, QStringLiteral("GONE2"), paid, 9, 0, d3});
    addLine(env, {9, 8, QString(), unpaid, 11, 0, d3});
    addLine(env, {10, 9, QStringLiteral("C003"), paid, 5, 5, d3, QStringLiteral("是"), QStringLiteral("会员"),
                  QStringLiteral("OLD9"), QStringLiteral("王小五")});
}

Tjiluchaxun *openQuery()
{
    MAIN->invokeMenuItem(MAIN->businessQueryItem);
    return childWindow<Tjiluchaxun>(kCaption);
}

// Ids in the grid's current order, used to compare listings and to see what a deletion removed.
QStringList listedIds(const Tjiluchaxun *w)
{
    QStringList ids;
    for (int r = 0; r < w->businessLines->rowCount(); ++r)
        ids << w->businessLines->value(r, QStringLiteral("id")).toString();
    return ids;
}

// Moves the grid to the row with this id; callers check that it returned true before deleting.
bool selectLine(Tjiluchaxun *w, qint64 id)
{
    return w->businessLines->setCurrentRow(gridRowWith(w->businessLines, QStringLiteral("id"), id));
}

// Gives each member as card, balance and points, ordered by card; callers turn commas into | to
// match the expected strings.
QString members(TestEnv &env)
{
    return queryRows(env, QStringLiteral("select 会员卡号, 卡内金额, 积分 from 会员信息 order by 会员卡号"))
        .join(QLatin1Char(' '));
}

} // namespace

class TestJiluchaxun : public QObject {
    Q_OBJECT
private slots:
    void opensWithEveryLine();
    void filters();
    void exportList();
    void deletion_data();
    void deletion();
    void deletionIsForTheAdministrator();
    void anotherPeriodOpensAtItsFirstLine();
};

void TestJiluchaxun::opensWithEveryLine()
{
    TestEnv env;
    fixture(env);
    QVERIFY(env.start());
    Tjiluchaxun *w = openQuery();
    QVERIFY(w);
    // Invoking the menu again must not open a second window.
    MAIN->invokeMenuItem(MAIN->businessQueryItem);
    QCOMPARE(MAIN->mdiArea->subWindowList().size(), 1);
    QCOMPARE(qobject_cast<QMdiSubWindow *>(w->parentWidget())->pos(), QPoint(0, 0));
    // Every fixture line is listed on opening, without a query, in id order.
    QCOMPARE(listedIds(w), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    // The column box offers 11 columns and starts on 服务项目.
    QCOMPARE(w->columnBox->count(), 11);
    QCOMPARE(w->columnBox->currentText(), QStringLiteral("服务项目"));
    // The value box offers the services and stands on the first, read after the list shows.
    QTRY_COMPARE(w->valueBox->currentText(), QStringLiteral("洗剪吹"));
    // Only two services appear: 洗剪吹 from the walk-in lines and 烫发 from the member lines, each
    // once.
    QCOMPARE(w->valueBox->count(), 2);
    QCOMPARE(w->valueBox->itemText(1), QStringLiteral("烫发"));
    QVERIFY(w->allDatesBox->isChecked() && w->allColumnsBox->isChecked());
    QVERIFY(w->allCustomersChoice->isChecked() && w->allStatesChoice->isChecked());
    QCOMPARE(dateText(w->fromDate->date()), todayText());
    DataGrid *g = w->businessLines;
    QCOMPARE(g->footerText(QStringLiteral("营业单号")), QStringLiteral("合计笔数"));
    // The footer holds the line count under 会员卡号 and the quantity sum under 数量.
    QCOMPARE(g->footerText(QStringLiteral("会员卡号")), QStringLiteral("10"));
    QCOMPARE(g->footerText(QStringLiteral("价格")), QStringLiteral("合计"));
    QCOMPARE(g->footerText(QStringLiteral("数量")), QStringLiteral("10"));
    // 40 + 30 + 25 + 20 + 15 + 12 + 8 + 9 + 11 + 5 = 175; the points are 30 + 25 + 20 + 15 + 12 +
    // 5 = 107, since walk-ins and the GONE lines add none.
    QCOMPARE(g->footerText(QStringLiteral("折后金额")), QStringLiteral("175"));
    QCOMPARE(g->footerText(QStringLiteral("增加积分")), QStringLiteral("107"));
    QVERIFY(env.dlg.shown.isEmpty());

    // A query with the value box untouched lists that service's lines.
    w->allColumnsBox->setChecked(false);
    w->queryButton->click();
    QCOMPARE(listedIds(w), (QStringList{"1", "9"}));
    // So does one asked for at once in a window just opened, the values still being read.
    w->close();
    // Waits for the closed window to leave the MDI area, so that openQuery creates a fresh one.
    QTRY_VERIFY(MAIN->mdiArea->subWindowList().isEmpty());
    w = openQuery();
    QVERIFY(w);
    w->allColumnsBox->setChecked(false);
    w->queryButton->click();
    QCOMPARE(listedIds(w), (QStringList{"1", "9"}));
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestJiluchaxun::filters()
{
    TestEnv env;
    fixture(env);
    // A name with a quote, to show that the value is matched as typed.
    env.exec(QStringLiteral("update 营业记录 set 顾客姓名='O''Brien' where id=9"));
    QVERIFY(env.start());
    Tjiluchaxun *w = openQuery();
    // Clears the recorded dialogs before each query, so texts() holds only that query's messages.
    auto query = [&] {
        env.dlg.clear();
        w->queryButton->click();
        return listedIds(w);
    };
    // Column = value: picking a column offers its values; equality is exact.
    w->allColumnsBox->setChecked(false);
    // setCurrentIndex does not emit activated, so the signal is emitted as a user's pick would,
    // and the value box gets that column's values.
    w->columnBox->setCurrentIndex(5);
    emit w->columnBox->activated(5);
    QCOMPARE(w->valueBox->currentText(), QStringLiteral("A001"));
    QCOMPARE(w->valueBox->count(), 5);   // A001, C003, GONE1, GONE2, OLD9; walk-ins have no card
    QCOMPARE(query(), (QStringList{"2", "3", "4", "5"}));
    w->valueBox->setEditText(QStringLiteral(" C003  "));   // card numbers trimmed
    QCOMPARE(query(), QStringList{"10"});
    // Equality, not a prefix: C00 matches no card.
    w->valueBox->setEditText(QStringLiteral("C00"));
    QCOMPARE(query(), QStringList());
    w->columnBox->setCurrentIndex(6);
    emit w->columnBox->activated(6);
    w->valueBox->setEditText(QStringLiteral("O'Brien"));
    QCOMPARE(query(), QStringList{"9"});
    QVERIFY(env.dlg.shown.isEmpty());

    // Bill numbers are numbers.
    w->columnBox->setCurrentIndex(4);
    emit w->columnBox->activated(4);
    QCOMPARE(w->valueBox->currentText(), QStringLiteral("1"));
    w->valueBox->setEditText(QStringLiteral("4"));
    QCOMPARE(query(), (QStringList{"4", "5"}));
    // Text that is not a number is refused with a message, and the previous listing stays on
    // screen.
    w->valueBox->setEditText(QStringLiteral("4 or 1=1"));
    query();
    QCOMPARE(env.dlg.texts(), QStringList{QStringLiteral("“4 or 1=1”不是有效的数字")});
    QCOMPARE(listedIds(w), (QStringList{"4", "5"}));

    // With the settled-by column.
    w->columnBox->setCurrentIndex(8);
    emit w->columnBox->activated(8);
    w->valueBox->setEditText(QStringLiteral("会员"));
    QCOMPARE(query(), (QStringList{"5", "10"}));

    // Dates, both ends included; customer type; payment state; all together.
    w->allColumnsBox->setChecked(false);
    w->allColumnsBox->setChecked(true);
    w->allDatesBox->setChecked(false);
    // 2 Apr to 2 Apr gives that day's three lines: 3, 4 and 5.
    w->fromDate->setDate(QDate(2025, 4, 2));
    w->toDate->setDate(QDate(2025, 4, 2));
    QCOMPARE(query(), (QStringList{"3", "4", "5"}));
    w->toDate->setDate(QDate(2025, 4, 3));
    w->walkInChoice->setChecked(true);
    QCOMPARE(query(), QStringList{"9"});
    w->memberChoice->setChecked(true);
    w->unpaidChoice->setChecked(true);
    QCOMPARE(query(), QStringList{"3"});
    w->paidChoice->setChecked(true);
    w->allColumnsBox->setChecked(false);
    w->columnBox->setCurrentIndex(5);
    emit w->columnBox->activated(5);
    w->valueBox->setEditText(QStringLiteral("A001"));
    QCOMPARE(query(), (QStringList{"4", "5"}));
    w->allDatesBox->setChecked(true);
    QCOMPARE(query(), (QStringList{"2", "4", "5"}));
    QCOMPARE(w->businessLines->footerText(QStringLiteral("总金额")), QStringLiteral("65"));
}

void TestJiluchaxun::exportList()
{
    TestEnv env;
    fixture(env);
    QVERIFY(env.start());
    Tjiluchaxun *w = openQuery();
    const QString file = env.path(QStringLiteral("lines"));
    // Answers queued for the save dialog: the CSV type, then the path, to which .csv is added.
    env.dlg.answerFilter = QStringLiteral("CSV (*.CSV)");
    env.dlg.answers << file;
    // A double click on the grid starts an export.
    emit w->businessLines->doubleClicked();
    QCOMPARE(env.dlg.lastDefaultName, QStringLiteral("营业记录查询"));
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("导出数据成功！"));
    QFile f(file + QStringLiteral(".csv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Both the settled-by columns and a line whose card is gone reach the file.
    QVERIFY(text.contains(QStringLiteral("补收款经手人")));
    QVERIFY(text.contains(QStringLiteral("GONE2")));
    // The grid's columns only: no card passwords, no internal keys.
    QVERIFY(!text.section(QLatin1Char('\n'), 0, 0).contains(QStringLiteral("rowid")));

    // An empty list exports too (unguarded).
    w->allColumnsBox->setChecked(false);
    // The value nobody matches no line, so the grid is left empty.
    w->columnBox->setCurrentIndex(1);
    w->valueBox->setEditText(QStringLiteral("nobody"));
    w->queryButton->click();
    QCOMPARE(w->businessLines->rowCount(), 0);
    // Clears the earlier dialogs; a new path answer is queued because the first was used up.
    env.dlg.clear();
    env.dlg.answers << env.path(QStringLiteral("empty"));
    w->exportButton->click();
    QCOMPARE(env.dlg.texts().last(), QStringLiteral("导出数据成功！"));
}

void TestJiluchaxun::deletion_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("message");       // empty: the success message
    QTest::addColumn<QString>("membersAfter");  // card|balance|points ...
    QTest::addColumn<QStringList>("cash");      // 收款记录 rows
    QTest::addColumn<QStringList>("refunds");   // 充值记录 rows

    // Member state before any deletion, in the form members() gives once commas become |.
    const QString base = QStringLiteral("A001|100|500 B002|10|0 C003|1|50");
    // The fixed clock and the operator; section(0, 1) keeps only date and time, since both row
    // kinds put other fields between them and the operator.
    const QString when = QStringLiteral("2025-05-06|11:12:13|0001");
    // A paid walk-in line is taken back as a negative cash row; cards and refunds are untouched.
    QTest::newRow("walk-in paid in cash") << qint64(1) << QString() << base
                                          << QStringList{"-40|" + when.section('|', 0, 1) + "|营业记录删除|0001"}
                                          << QStringList();
    // Paid by card: 30 goes back to A001 (100 → 130) and its 30 points come off (500 → 470); the
    // refund is written to 充值记录 with the remark 营业记录删除.
    QTest::newRow("member paid by card") << qint64(2) << QString() << "A001|130|470 B002|10|0 C003|1|50"
                                         << QStringList()
                                         << QStringList{"A001|张三|" + when.section('|', 0, 1) + "|30|0001|无|30|营业记录删除"};
    // Unpaid: no money moves, and only the 25 points come off, 500 → 475.
    QTest::newRow("unpaid member line") << qint64(3) << QString() << "A001|100|475 B002|10|0 C003|1|50"
                                        << QStringList() << QStringList();
    // Settled later in cash: a cash row of -20, and 20 points off A001.
    QTest::newRow("debt settled in cash") << qint64(4) << QString() << "A001|100|480 B002|10|0 C003|1|50"
                                          << QStringList{"-20|" + when.section('|', 0, 1) + "|营业记录删除|0001"}
                                          << QStringList();
    // Settled by B002: the 15 goes back to B002 (10 → 25), while the 15 points come off A001, the
    // line's card (500 → 485).
    QTest::newRow("debt settled by another card") << qint64(5) << QString() << "A001|100|485 B002|25|0 C003|1|50"
                                                  << QStringList()
                                                  << QStringList{"B002|李四|" + when.section('|', 0, 1) + "|15|0001|无|15|营业记录删除"};
    // OLD9 now means C003: 12 goes back (1 → 13) and 12 points come off (50 → 38).
    QTest::newRow("card since replaced") << qint64(6) << QString() << "A001|100|500 B002|10|0 C003|13|38"
                                         << QStringList()
                                         // named as the line names its customer, not as the card's holder now
                                         << QStringList{"C003|张三|" + when.section('|', 0, 1) + "|12|0001|无|12|营业记录删除"};
    // The settling card OLD9 also resolves to C003: 5 goes back (1 → 6) and 5 points come off (50
    // → 45), under the settler's name as the line records it.
    QTest::newRow("settling card since replaced") << qint64(10) << QString() << "A001|100|500 B002|10|0 C003|6|45"
                                                  << QStringList()
                                                  << QStringList{"C003|王小五|" + when.section('|', 0, 1) + "|5|0001|无|5|营业记录删除"};
    // GONE1 has neither a member nor a lost-card entry, so the deletion is refused with an error
    // and nothing changes, the line included.
    QTest::newRow("no card left") << qint64(7) << QStringLiteral("会员卡“GONE1”已不存在，不能退还！") << base
                                  << QStringList() << QStringList();
    // GONE2 is followed to GONE3, but no member holds GONE3, so the same refusal follows.
    QTest::newRow("replaced card without member") << qint64(8) << QStringLiteral("会员卡“GONE2”已不存在，不能退还！")
                                                  << base << QStringList() << QStringList();
    // An unpaid walk-in line is removed with no other change.
    QTest::newRow("unpaid walk-in line") << qint64(9) << QString() << base << QStringList() << QStringList();
}

void TestJiluchaxun::deletion()
{
    QFETCH(qint64, id);
    QFETCH(QString, message);
    QFETCH(QString, membersAfter);
    QFETCH(QStringList, cash);
    QFETCH(QStringList, refunds);

    TestEnv env;
    fixture(env);
    QVERIFY(env.start());
    // Fixed clock, so the cash and refund rows carry 2025-05-06 11:12:13.
    setClock([] { return QDateTime(QDate(2025, 5, 6), QTime(11, 12, 13)); });
    Tjiluchaxun *w = openQuery();
    QVERIFY(selectLine(w, id));
    // Answers the confirmation with yes.
    env.dlg.answers << true;
    w->deleteButton->click();

    // Exactly two messages: the confirmation, then the result.
    QCOMPARE(env.dlg.shown.size(), 2);
    QCOMPARE(env.dlg.shown[0].title, QStringLiteral("提示"));
    QCOMPARE(env.dlg.shown[0].text, QStringLiteral("确实删除前台营业历史记录？该操作不可恢复！"));
    QCOMPARE(env.dlg.shown[1].text, message.isEmpty() ? kDeleted : message);
    QCOMPARE(env.dlg.shown[1].icon, message.isEmpty() ? MsgIcon::Information : MsgIcon::Error);
    QCOMPARE(members(env).replace(QLatin1Char(','), QLatin1Char('|')), membersAfter);
    QCOMPARE(queryRows(env, QStringLiteral("select 金额,日期,时间,类别,经手人 from 收款记录")), cash);
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号,姓名,日期,时间,充值金额,经手人,业务员,实收金额,备注 from 充值记录")),
             refunds);
    // A refused deletion leaves all ten lines, both in the table and in the grid.
    const bool gone = message.isEmpty();
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 营业记录 where id=?"), {id}).toInt(), gone ? 0 : 1);
    QCOMPARE(env.count(QStringLiteral("营业记录")), gone ? 9 : 10);
    QCOMPARE(w->businessLines->rowCount(), gone ? 9 : 10);
    // If the line was deleted, the grid no longer lists it.
    QVERIFY(!listedIds(w).contains(QString::number(id)) || !gone);
    // The card journal keeps the bill's payment.
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
}

void TestJiluchaxun::deletionIsForTheAdministrator()
{
    TestEnv env;
    fixture(env);
    // Operator 0002 may open the query window but is not the administrator.
    env.addOperator(QStringLiteral("0002"), QStringLiteral("前台"), QStringLiteral("pw"),
                    {QStringLiteral("前台营业记录查询")});
    QVERIFY(env.start(QStringLiteral("0002"), QStringLiteral("pw")));
    Tjiluchaxun *w = openQuery();
    QVERIFY(w);
    QVERIFY(selectLine(w, 2));
    w->deleteButton->click();
    // The refusal comes at once, with no confirmation asked first.
    QCOMPARE(env.dlg.texts(),
             QStringList{QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！")});
    QCOMPARE(env.dlg.shown[0].icon, MsgIcon::Error);
    QCOMPARE(env.count(QStringLiteral("营业记录")), 10);
    // Stops the first application before the second environment starts.
    env.stop();

    // The administrator's Cancel changes nothing; with an empty list the deletion asks and does nothing.
    TestEnv admin;
    fixture(admin);
    QVERIFY(admin.start());
    w = openQuery();
    QVERIFY(selectLine(w, 2));
    // Answers no to the confirmation.
    admin.dlg.answers << false;
    w->deleteButton->click();
    // Only the question was shown, and no line, balance or points changed.
    QCOMPARE(admin.dlg.shown.size(), 1);
    QCOMPARE(admin.count(QStringLiteral("营业记录")), 10);
    QCOMPARE(members(admin).replace(QLatin1Char(','), QLatin1Char('|')), QStringLiteral("A001|100|500 B002|10|0 C003|1|50"));
    // Column 1 with the value nobody empties the list.
    w->allColumnsBox->setChecked(false);
    w->columnBox->setCurrentIndex(1);
    w->valueBox->setEditText(QStringLiteral("nobody"));
    w->queryButton->click();
    admin.dlg.clear();
    admin.dlg.answers << true;
    w->deleteButton->click();
    // With nothing listed the question is still asked, but after yes no line is deleted and no
    // message follows.
    QCOMPARE(admin.dlg.shown.size(), 1);
    QCOMPARE(admin.count(QStringLiteral("营业记录")), 10);

    // A line deleted meanwhile elsewhere is refused, nothing given back twice.
    w->allColumnsBox->setChecked(true);
    w->queryButton->click();
    QVERIFY(selectLine(w, 2));
    QCOMPARE(deleteBusinessLine(admin.db(), w->businessLines->currentKey().toLongLong(), QStringLiteral("0001")).refund,
             DeletedLine::Refund::Card);
    admin.dlg.clear();
    admin.dlg.answers << true;
    w->deleteButton->click();
    QCOMPARE(admin.dlg.texts().last(), QStringLiteral("该营业记录已经不存在，可能已被删除！请重新查询。"));
    // Only the refund from the direct deletion exists.
    QCOMPARE(admin.count(QStringLiteral("充值记录")), 1);
}

// 当天 switched to this month: the month's list opens at its first line, not on the day's first
// line deep inside it; the same query read again (after a deletion, or 查询 once more) keeps the
// operator on the line stood on.
void TestJiluchaxun::anotherPeriodOpensAtItsFirstLine()
{
    TestEnv env;
    // 100 paid walk-in lines a day in April 2025, ids in date order.
    env.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                            "insert into 营业记录(id, 营业单号, 顾客姓名, 服务项目, 总金额, 折后金额, 付款情况, 付款方式, "
                            "日期, 时间) select i, i, '散客', '洗剪吹', 10, 10, '已付款', '散客', "
                            "printf('2025-04-%02d', (i - 1) / 100 + 1), '09:00:00' from n"));
    QVERIFY(env.start());
    // 20 Apr 2025 is the day of ids 1901 to 2000, since (i - 1) / 100 + 1 = 20 for those.
    setClock([] { return QDateTime(QDate(2025, 4, 20), QTime(10, 0)); });
    Tjiluchaxun *w = openQuery();
    QVERIFY(w);
    DataGrid *g = w->businessLines;
    QTableView *v = g->view();
    // Current, highlighted and on screen.
    auto standsOn = [&](qint64 id) {
        const QModelIndex cur = v->currentIndex();
        return cur.isValid() && g->currentValue(QStringLiteral("id")).toLongLong() == id &&
               v->selectionModel()->isRowSelected(cur.row(), QModelIndex()) &&
               v->viewport()->rect().contains(v->visualRect(cur));
    };
    // With the date filter on and both edits on 20 Apr, only that day is listed: 100 lines
    // starting at 1901.
    w->allDatesBox->setChecked(false);
    w->queryButton->click();
    QCOMPARE(g->rowCount(), 100);
    QVERIFY(standsOn(1901));

    // 1 Apr to 20 Apr gives ids 1 to 2000; the current line moves to the first row and the scroll
    // bar to the top, not to 1901.
    w->fromDate->setDate(QDate(2025, 4, 1));
    w->queryButton->click();
    QCOMPARE(g->rowCount(), 2000);
    QVERIFY(standsOn(1));
    QCOMPARE(v->currentIndex().row(), 0);
    QCOMPARE(v->verticalScrollBar()->value(), 0);

    // The operator clicks a line further down and deletes it: the list stands on the next one.
    const QModelIndex line = v->model()->index(gridRowWith(g, QStringLiteral("id"), 1500), v->currentIndex().column());
    v->scrollTo(line);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(line).center());
    QVERIFY(standsOn(1500));
    env.dlg.answers << true;
    w->deleteButton->click();
    // The success message closes the deletion.
    QCOMPARE(env.dlg.shown.last().text, kDeleted);
    QCOMPARE(g->rowCount(), 1999);
    // After the deletion, the next line, 1501, is current and on screen.
    QVERIFY(standsOn(1501));
    // Running the same query again keeps 1501.
    w->queryButton->click();
    QVERIFY(standsOn(1501));
}

QTEST_MAIN(TestJiluchaxun)
#include "tst_jiluchaxun.moc"
