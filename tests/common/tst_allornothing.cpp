// Every write of money, points, stock and settings is all or nothing: each move is run with its first,
// second, third... statement failing until it succeeds, and every failed run must leave every table
// exactly as it was and hand the database's error to its caller. Three windows are swept the same way:
// the operator must see the error and nothing that tells of success.
#include "app/backup.h"
#include "app/dayinshezhifrm.h"
#include "app/shopsettings.h"
#include "app/mainfrm.h"
#include "app/operators.h"
#include "common/datagrid.h"
#include "common/dates.h"
#include "common/inifile.h"
#include "common/sql.h"
#include "datafixture.h"
#include "frontdesk/businesslines.h"
#include "frontdesk/checkout.h"
#include "frontdesk/debts.h"
#include "frontdesk/jiluchaxunfrm.h"
#include "frontdesk/mimafrm.h"
#include "frontdesk/pricelist.h"
#include "frontdesk/yingyefrm.h"
#include "members/chongzhifrm.h"
#include "members/cardloss.h"
#include "members/cardpasswords.h"
#include "members/memberimport.h"
#include "members/members.h"
#include "members/membertypes.h"
#include "members/pointsexchange.h"
#include "recordfixture.h"
#include "stock/goods.h"
#include "stock/rawmaterials.h"
#include "stock/stockin.h"
#include "windowfixture.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <vector>

using namespace salon;

// Each slot gets a fresh TestEnv; cleanup runs after every one of them, so an armed failure or a
// fixed clock never leaks into the next slot or data row.
class TestAllOrNothing : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void injector();
    void failingCommitRollsBack();
    void sweep_data();
    void sweep();
    void windowSweep_data();
    void windowSweep();
};

namespace {

// The date and time match the clock that sweep and windowSweep fix, so rows the moves stamp with
// "now" compare equal from run to run.
const QString kToday = QStringLiteral("2024-03-15");
const QString kNow = QStringLiteral("10:00:00");
// The operator number that every move passes and that the fixtures write as 经手人.
const QString kOp = QStringLiteral("0001");

// One move of the program: its fixture (returning the row the move acts on, if any), the move itself
// (it must throw when it does not do its work), and the check of what a successful run changed.
struct Move {
    const char *name;
    // Runs before anything is armed; its QVariant is handed to act unchanged, and moves that need
    // no row return a null one.
    std::function<QVariant(TestEnv &)> fixture;
    // Gets only the connection; a failure must come out as an exception, and sweep catches both
    // SqlError and std::exception.
    std::function<void(const QSqlDatabase &, const QVariant &key)> act;
    // Runs once, after the first run in which the armed failure was never reached, on the state
    // that run left.
    std::function<void(TestEnv &)> check;
};

// A refusal by a rule is not what the sweep looks at: the fixture is made so the move succeeds.
[[noreturn]] void refused(const char *what) { throw std::runtime_error(what); }

// ---- the state compared: every row of every table (read past the injector), and the settings file

QStringList dumpState(const QSqlDatabase &db)
{
    // The state is a list of text lines, so two states compare as QStringLists and differences can
    // be printed line by line.
    QStringList out;
    QSqlQuery schema(db);
    // The schema is part of the state, so a table or index created or dropped by a failed run
    // counts as a change; if it cannot be read, the state is one line naming the error.
    if (!schema.exec(QStringLiteral("select type, name, sql from sqlite_master order by type, name")))
        return {QStringLiteral("cannot read the schema: ") + schema.lastError().text()};
    while (schema.next())
        out << QStringLiteral("schema %1 %2: %3").arg(schema.value(0).toString(), schema.value(1).toString(),
                                                     schema.value(2).toString());
    out << tableSnapshot(db);
    // The settings file belongs to the state because the shop-settings move writes it as well as a
    // table; when the file cannot be opened it is simply left out, so a file missing both before
    // and after compares equal.
    QFile settings(settingsPath());
    if (settings.open(QIODevice::ReadOnly))
        out << QStringLiteral("settings: ") + QString::fromUtf8(settings.readAll());
    return out;
}

// The lines only one side has, for the failure message.
QString difference(const QStringList &before, const QStringList &after)
{
    // Lines are matched by membership only, so a state that differs just in order, or in how often
    // a line repeats, produces the "(same rows, other order)" note.
    QStringList d;
    for (const QString &l : before)
        if (!after.contains(l))
            d << QStringLiteral("- ") + l;
    for (const QString &l : after)
        if (!before.contains(l))
            d << QStringLiteral("+ ") + l;
    if (d.isEmpty())
        d << QStringLiteral("(same rows, other order)");
    // At most twenty lines go into the failure message.
    return d.mid(0, 20).join(QLatin1Char('\n'));
}

// A transaction left open would keep the move's writes visible to this connection only, and make the
// next save fail; beginning one must work again.
bool transactionClosed(QSqlDatabase db)
{
    // Beginning succeeds only if no transaction is left open on this connection, and the immediate
    // rollback leaves nothing behind.
    if (!db.transaction())
        return false;
    db.rollback();
    return true;
}

// ---- fixtures

// The members the moves act on: 张三 on a gold card.
MemberRow member(const QString &card, double balance, double points = 0)
{
    // Password 123 is the one the card-replacement and password-change moves and the checkout
    // window's prompt supply, and 金卡 is the type name used throughout.
    return {.card = card, .name = QStringLiteral("张三"), .password = QStringLiteral("123"), .balance = balance,
            .points = points, .serviceDiscount = 9, .goodsDiscount = 8, .type = QStringLiteral("金卡"),
            .phone = QStringLiteral("13800000000"), .since = QStringLiteral("2024-01-01")};
}

// A 营业记录 line; returns its rowid.
QVariant addLine(const TestEnv &env, qint64 id, qint64 billNo, const QString &card, const QString &payer,
                 const QString &state, double amount, double points, const QString &flag = QStringLiteral("否"),
                 const QString &settledBy = QString(), const QString &settledCard = QString())
{
    // The twelve bound values fill the placeholders in order: 价格, 总金额 and 折后金额 all take amount,
    // state goes to 付款情况, payer to 付款方式, and the last two to the 补收款 columns.
    env.exec(QStringLiteral("insert into 营业记录(增加积分,标志,id,营业单号,会员卡号,顾客姓名,服务项目,价格,数量,折扣,"
                            "总金额,折后金额,日期,时间,经手人,付款情况,付款方式,业务员,补收款付款方式,补收款付款卡号) "
                            "values(?,?,?,?,?,'张三','洗剪吹',?,1,10,?,?,'2024-03-10','09:00:00','0001',?,?,'小王',?,?)"),
             {points, flag, id, billNo, card, amount, amount, amount, state, payer, settledBy, settledCard});
    // The line is looked up again by id, so ids must differ among the lines of one fixture.
    return env.scalar(QStringLiteral("select rowid from 营业记录 where id=?"), {id});
}

// A 商品销售记录 line; returns its rowid.
QVariant addSaleLine(const TestEnv &env, const QString &card, const QString &payer, double quantity, double amount,
                     double points)
{
    // The seven values fill the placeholders in order; with quantity 2 and amount 40, 总进价 is 20
    // (10 per unit) and 总售价 is 40.
    env.exec(QStringLiteral("insert into 商品销售记录(增加积分,条形码,时间,付款方式,折扣,折后金额,业务员,编号,会员卡号,"
                            "会员姓名,总进价,总售价,商品名称,单位,进价,售价,数量,日期,经手人) "
                            "values(?,'B1','09:00:00',?,'10',?,'小王','0000000001',?,'张三',?,?,'洗发水','瓶',10,20,?,"
                            "'2024-03-10','0001')"),
             {points, payer, amount, card, 10 * quantity, amount, quantity});
    // The highest rowid is taken as the line just inserted.
    return env.scalar(QStringLiteral("select max(rowid) from 商品销售记录"));
}

// Rows of "table [where ...]".
int rows(const TestEnv &env, const QString &from)
{
    // The argument is appended as it stands, so it can be a table name alone or a table followed
    // by a where clause.
    return env.scalar(QStringLiteral("select count(*) from ") + from).toInt();
}

double number(const TestEnv &env, const QString &sql, const QVariantList &args = {})
{
    // A null result, such as sum() over no rows, converts to 0.
    return env.scalar(sql, args).toDouble();
}

QString text(const TestEnv &env, const QString &sql, const QVariantList &args = {})
{
    return env.scalar(sql, args).toString();
}

// Two service lines of 100 and 50 make a 150 bill; the member checks expect 500 − 150 = 350 on the
// card and 150 points.
CheckoutBill bill(bool member, bool paid)
{
    CheckoutBill b;
    b.billNo = 1;
    b.member = member;
    b.paid = paid;
    b.card = member ? QStringLiteral("C001") : QString();
    b.name = QStringLiteral("张三");
    b.date = kToday;
    b.time = kNow;
    b.operatorNo = kOp;
    b.lines = {serviceLine(QStringLiteral("洗剪吹"), 100, QStringLiteral("小王")),
               serviceLine(QStringLiteral("焗油"), 50, QStringLiteral("小王"))};
    return b;
}

// 2 × 20 + 1 × 30 = 70, the amount paid; the second line starts as a copy of the first, so only
// what differs is set. The checks expect 10 + 10 − 3 = 17 in stock and 500 − 70 = 430 on a member
// card.
GoodsSale goodsSale(bool member)
{
    GoodsSale s;
    s.member = member;
    s.card = member ? QStringLiteral("C001") : QString();
    s.customer = QStringLiteral("张三");
    s.discount = QStringLiteral("10");
    s.paid = 70;
    s.date = kToday;
    s.time = kNow;
    s.operatorNo = kOp;
    SaleLine a;
    a.barcode = QStringLiteral("B1");
    a.name = QStringLiteral("洗发水");
    a.unit = QStringLiteral("瓶");
    a.price = 20;
    a.quantity = 2;
    a.amount = 40;
    SaleLine b = a;
    b.barcode = QStringLiteral("B2");
    b.name = QStringLiteral("护发素");
    b.price = 30;
    b.quantity = 1;
    b.amount = 30;
    s.lines = {a, b};
    return s;
}

PermissionTicks ticks(std::initializer_list<int> boxes)
{
    // Value-initialised, so every box not listed stays false; each listed number indexes a box
    // directly.
    PermissionTicks t{};
    for (int b : boxes)
        t[size_t(b)] = true;
    return t;
}

// For moves that need no rows in advance: the empty database from TestEnv is the starting state.
QVariant noFixture(TestEnv &) { return {}; }

// ---- the table of moves

const std::vector<Move> &moves()
{
    // Built once, on first use; sweep_data and sweep both address it by position, so its order
    // fixes which data row is which move.
    static const std::vector<Move> table = {
        {"card issue", noFixture,
         [](const QSqlDatabase &db, const QVariant &) {
             NewMember m;
             m.card = QStringLiteral("C100");
             m.name = QStringLiteral("新客");
             m.memberType = QStringLiteral("金卡");
             m.password = QStringLiteral("666");
             m.date = kToday;
             m.charge = 500;
             m.paid = 450;
             m.salesperson = QStringLiteral("小王");
             m.operatorNo = kOp;
             issueCard(db, m);
         },
         [](TestEnv &env) {
             // The card holds the 500 charged while 收款记录 holds the 450 actually taken.
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='C100'")), 500.0);
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='充值'")), 450.0);
             QCOMPARE(number(env, QStringLiteral("select sum(充值金额) from 充值记录 where 会员卡号='C100'")), 500.0);
         }},

        {"recharge",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             rechargeCard(db, {QStringLiteral("C001"), 200, 180, kToday, QStringLiteral("小王"), kOp});
         },
         [](TestEnv &env) {
             // 100 already on the card plus 200 charged; 180 is what was taken in.
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='C001'")), 300.0);
             QCOMPARE(number(env, QStringLiteral("select sum(实收金额) from 充值记录")), 180.0);
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录")), 180.0);
         }},

        {"checkout member paid",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 500));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { saveBill(db, bill(true, true)); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息")), 350.0);
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息")), 150.0);
             QCOMPARE(rows(env, QStringLiteral("营业记录")), 2);
             QCOMPARE(number(env, QStringLiteral("select sum(总金额) from 会员刷卡记录")), 150.0);
         }},

        {"checkout walk-in paid", noFixture,
         [](const QSqlDatabase &db, const QVariant &) { saveBill(db, bill(false, true)); },
         [](TestEnv &env) {
             QCOMPARE(rows(env, QStringLiteral("营业记录")), 2);
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='散客现金'")), 150.0);
         }},

        {"checkout member unpaid",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 500));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { saveBill(db, bill(true, false)); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息")), 500.0);
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息")), 150.0);
             QCOMPARE(rows(env, QStringLiteral("营业记录 where 付款情况='未付款'")), 2);
             QCOMPARE(rows(env, QStringLiteral("会员刷卡记录")), 0);
         }},

        {"checkout walk-in unpaid", noFixture,
         [](const QSqlDatabase &db, const QVariant &) { saveBill(db, bill(false, false)); },
         [](TestEnv &env) {
             QCOMPARE(rows(env, QStringLiteral("营业记录 where 付款情况='未付款'")), 2);
             QCOMPARE(rows(env, QStringLiteral("收款记录")), 0);
         }},

        {"debt settlement cash",
         [](TestEnv &env) {
             // Two unpaid walk-in lines of one bill, 30 and 20; the settlement's expectedAmount of
             // 50 is their sum.
             addLine(env, 1, 1, QString(), QStringLiteral("散客"), QStringLiteral("未付款"), 30, 0);
             addLine(env, 2, 1, QString(), QStringLiteral("散客"), QStringLiteral("未付款"), 20, 0);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             DebtSettlement s;
             s.lineIds = {1, 2};
             s.by = SettleBy::Cash;
             s.billNo = QStringLiteral("1");
             s.date = kToday;
             s.time = kNow;
             s.operatorNo = kOp;
             s.expectedAmount = 50;
             settleDebts(db, s);
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='补收现金'")), 50.0);
             QCOMPARE(rows(env, QStringLiteral("营业记录 where 付款情况='已付款'")), 2);
         }},

        {"debt settlement card",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100));
             addLine(env, 1, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("未付款"), 30, 30);
             addLine(env, 2, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("未付款"), 20, 20);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             DebtSettlement s;
             s.lineIds = {1, 2};
             s.by = SettleBy::Card;
             s.card = QStringLiteral("C001");
             s.billNo = QStringLiteral("1");
             s.date = kToday;
             s.time = kNow;
             s.operatorNo = kOp;
             s.expectedAmount = 50;
             settleDebts(db, s);
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息")), 50.0);
             QCOMPARE(number(env, QStringLiteral("select sum(总金额) from 会员刷卡记录")), 50.0);
             QCOMPARE(rows(env, QStringLiteral("营业记录 where 付款情况='已付款' and 补收款付款卡号='C001'")), 2);
         }},

        {"business line deletion card refund",
         [](TestEnv &env) {
             // Paid from C001, which was replaced by C002 since: the money goes to C002.
             addMember(env, member(QStringLiteral("C002"), 100, 50));
             env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号,会员姓名,原有金额,日期,时间,经手人) "
                                     "values('C001','C002','张三',100,'2024-03-11','09:00:00','0001')"));
             return addLine(env, 1, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("已付款"), 80, 10);
         },
         [](const QSqlDatabase &db, const QVariant &rowid) {
             if (deleteBusinessLine(db, rowid.toLongLong(), kOp).refund != DeletedLine::Refund::Card)
                 refused("no card refund");
         },
         [](TestEnv &env) {
             // 100 + 80 refunded = 180 on the replacement card, and its points fall from 50 by the
             // 10 the line had added.
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号='C002'")), 180.0);
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息 where 会员卡号='C002'")), 40.0);
             QCOMPARE(text(env, QStringLiteral("select 备注 from 充值记录 where 会员卡号='C002'")),
                      QStringLiteral("营业记录删除"));
             QCOMPARE(rows(env, QStringLiteral("营业记录")), 0);
         }},

        {"business line deletion cash refund",
         [](TestEnv &env) {
             return addLine(env, 1, 1, QString(), QStringLiteral("散客"), QStringLiteral("已付款"), 60, 0);
         },
         [](const QSqlDatabase &db, const QVariant &rowid) {
             if (deleteBusinessLine(db, rowid.toLongLong(), kOp).refund != DeletedLine::Refund::Cash)
                 refused("no cash refund");
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='营业记录删除'")), -60.0);
             QCOMPARE(rows(env, QStringLiteral("营业记录")), 0);
         }},

        {"card replacement",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100));
             addLine(env, 1, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("已付款"), 30, 30);
             // C001 has one row in each of these three tables, so the check expects one row per
             // table under C009 after the replacement.
             env.exec(QStringLiteral("insert into 会员刷卡记录(营业单号,会员卡号,会员姓名,总金额,日期,时间,经手人) "
                                     "values('1','C001','张三',30,'2024-03-10','09:00:00','0001')"));
             env.exec(QStringLiteral("insert into 充值记录(会员卡号,姓名,日期,时间,充值金额,经手人,业务员,实收金额) "
                                     "values('C001','张三','2024-03-01','09:00:00',130,'0001','小王',130)"));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             if (replaceCard(db, QStringLiteral("C001"), QStringLiteral("123"), QStringLiteral("C009"), kOp)
                 != Replacement::Replaced)
                 refused("not replaced");
         },
         [](TestEnv &env) {
             QCOMPARE(rows(env, QStringLiteral("会员信息 where 会员卡号='C009'")), 1);
             QCOMPARE(rows(env, QStringLiteral("挂失记录 where 旧卡号='C001' and 新卡号='C009'")), 1);
             for (const char *table : {"营业记录", "会员刷卡记录", "充值记录"})
                 QCOMPARE(rows(env, QString::fromUtf8(table) + QStringLiteral(" where 会员卡号='C009'")), 1);
         }},

        {"points exchange",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 0, 100));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             if (exchangePoints(db, QStringLiteral("C001"), 30, QStringLiteral("毛巾"), kOp) != Exchange::Exchanged)
                 refused("not exchanged");
         },
         [](TestEnv &env) {
             // 100 points less the 30 exchanged.
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息")), 70.0);
             QCOMPARE(number(env, QStringLiteral("select 增减积分 from 流水记录")), -30.0);
         }},

        {"member deletion",
         [](TestEnv &env) {
             // Both members get one row in each related table, so the check can see that only
             // C001's rows go and C002's stay.
             for (const char *c : {"C001", "C002"}) {
                 const QString card = QString::fromUtf8(c);
                 addMember(env, member(card, 100));
                 env.exec(QStringLiteral("insert into 充值记录(会员卡号,充值金额) values(?,100)"), {card});
                 env.exec(QStringLiteral("insert into 会员刷卡记录(会员卡号,总金额) values(?,30)"), {card});
                 env.exec(QStringLiteral("insert into 商品销售记录(会员卡号,折后金额) values(?,40)"), {card});
                 env.exec(QStringLiteral("insert into 流水记录(会员卡号,增减积分) values(?,-5)"), {card});
             }
             addLine(env, 1, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("已付款"), 30, 30);
             addLine(env, 2, 2, QStringLiteral("C002"), QStringLiteral("会员"), QStringLiteral("已付款"), 30, 30);
             // This 挂失记录 row names C001 as the old card; the check expects the table empty
             // afterwards.
             env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('C001','C003')"));
             return env.scalar(QStringLiteral("select rowid from 会员信息 where 会员卡号='C001'"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { deleteMember(db, rowid, QStringLiteral("C001")); },
         [](TestEnv &env) {
             for (const char *table : {"会员信息", "充值记录", "会员刷卡记录", "商品销售记录", "营业记录"}) {
                 QCOMPARE(rows(env, QString::fromUtf8(table) + QStringLiteral(" where 会员卡号='C001'")), 0);
                 QCOMPARE(rows(env, QString::fromUtf8(table) + QStringLiteral(" where 会员卡号='C002'")), 1);
             }
             QCOMPARE(rows(env, QStringLiteral("挂失记录")), 0);
             // The 流水记录 rows of both cards are kept.
             QCOMPARE(rows(env, QStringLiteral("流水记录")), 2);
         }},

        {"goods stock-in",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 5);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             // B1 already stocks 5, so 3 more make 8; B2 is not yet in 商品管理 and is expected to
             // appear with 4.
             takeIntoStock(db,
                           {{QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 11, 22, 3, QString()},
                            {QStringLiteral("B2"), QStringLiteral("护发素"), QStringLiteral("瓶"), 8, 16, 4, QString()}},
                           kToday, kOp);
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理 where 条形码='B1'")), 8.0);
             QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理 where 条形码='B2'")), 4.0);
             QCOMPARE(rows(env, QStringLiteral("商品入库记录")), 2);
         }},

        {"goods sale member",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 500));
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 10);
             addGoods(env, QStringLiteral("B2"), QStringLiteral("护发素"), QStringLiteral("瓶"), 10, 20, 10);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { sellGoods(db, goodsSale(true)); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息")), 430.0);
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息")), 70.0);
             QCOMPARE(number(env, QStringLiteral("select sum(数量) from 商品管理")), 17.0);
             QCOMPARE(rows(env, QStringLiteral("商品销售记录")), 2);
             QCOMPARE(number(env, QStringLiteral("select sum(总金额) from 会员刷卡记录")), 70.0);
         }},

        {"goods sale walk-in",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 10);
             addGoods(env, QStringLiteral("B2"), QStringLiteral("护发素"), QStringLiteral("瓶"), 10, 20, 10);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { sellGoods(db, goodsSale(false)); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select sum(数量) from 商品管理")), 17.0);
             QCOMPARE(rows(env, QStringLiteral("商品销售记录")), 2);
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='商品销售'")), 70.0);
         }},

        {"goods return member",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100, 40));
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             // A member sale of 2 units for 40 that added 40 points; the return brings the card to
             // 140, the points to 0 and the stock from 8 to 10.
             return addSaleLine(env, QStringLiteral("C001"), QStringLiteral("会员"), 2, 40, 40);
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { returnSaleLine(db, rowid.toLongLong(), kOp); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 卡内金额 from 会员信息")), 140.0);
             QCOMPARE(number(env, QStringLiteral("select 积分 from 会员信息")), 0.0);
             QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理")), 10.0);
             QCOMPARE(text(env, QStringLiteral("select 备注 from 充值记录")), QStringLiteral("销售退货"));
             QCOMPARE(rows(env, QStringLiteral("商品销售记录")), 0);
         }},

        {"goods return walk-in",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             return addSaleLine(env, QString(), QStringLiteral("散客"), 2, 40, 40);
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { returnSaleLine(db, rowid.toLongLong(), kOp); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理")), 10.0);
             QCOMPARE(number(env, QStringLiteral("select sum(金额) from 收款记录 where 类别='散客退货'")), -40.0);
             QCOMPARE(rows(env, QStringLiteral("商品销售记录")), 0);
         }},

        {"raw-material purchase",
         [](TestEnv &env) {
             addRawStock(env, QStringLiteral("染膏"), QStringLiteral("支"), 5, 10);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             // Each list gives name, unit, price and quantity: 染膏 goes from 10 to 14, and 烫发水, not
             // stocked before, is expected at 2.
             saveRawPurchase(db,
                             {{QStringLiteral("染膏"), QStringLiteral("支"), 6, 4, QString()},
                              {QStringLiteral("烫发水"), QStringLiteral("瓶"), 3, 2, QString()}},
                             kToday, kOp);
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理 where 原料名称='染膏'")), 14.0);
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理 where 原料名称='烫发水'")), 2.0);
             QCOMPARE(rows(env, QStringLiteral("原料进货记录")), 2);
         }},

        {"raw-material consumption",
         [](TestEnv &env) {
             addRawStock(env, QStringLiteral("染膏"), QStringLiteral("支"), 5, 10);
             addRawStock(env, QStringLiteral("烫发水"), QStringLiteral("瓶"), 3, 6);
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             saveRawConsumption(db,
                                {{QStringLiteral("染膏"), QStringLiteral("支"), 4, QString()},
                                 {QStringLiteral("烫发水"), QStringLiteral("瓶"), 1, QString()}},
                                kToday, kOp);
         },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理 where 原料名称='染膏'")), 6.0);
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理 where 原料名称='烫发水'")), 5.0);
             // Both consumption lines are expected to share the one number 0000000001.
             QCOMPARE(rows(env, QStringLiteral("原料支出记录 where 编号='0000000001'")), 2);
         }},

        {"goods stock-in deletion",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             env.exec(QStringLiteral("insert into 商品入库记录(商品名称,单位,进价,售价,数量,日期) "
                                     "values('洗发水','瓶',10,20,3,'2024-03-10')"));
             return env.scalar(QStringLiteral("select rowid from 商品入库记录"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { deleteGoodsStockIn(db, rowid); },
         [](TestEnv &env) {
             // Deleting a stock-in of 3 takes the stock from 8 back to 5.
             QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理")), 5.0);
             QCOMPARE(rows(env, QStringLiteral("商品入库记录")), 0);
         }},

        {"raw-material purchase record deletion",
         [](TestEnv &env) {
             addRawStock(env, QStringLiteral("染膏"), QStringLiteral("支"), 5, 10);
             env.exec(QStringLiteral("insert into 原料进货记录(原料名称,单位,进价,数量,日期) values('染膏','支',5,4,'2024-03-10')"));
             return env.scalar(QStringLiteral("select rowid from 原料进货记录"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { deleteRawPurchaseRecord(db, rowid); },
         [](TestEnv &env) {
             // Deleting a purchase of 4 takes the stock from 10 to 6, and deleting a consumption
             // of 4 below raises it to 14.
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理")), 6.0);
             QCOMPARE(rows(env, QStringLiteral("原料进货记录")), 0);
         }},

        {"raw-material consumption record deletion",
         [](TestEnv &env) {
             addRawStock(env, QStringLiteral("染膏"), QStringLiteral("支"), 5, 10);
             env.exec(QStringLiteral("insert into 原料支出记录(编号,原料名称,单位,进价,数量,日期) "
                                     "values('0000000001','染膏','支',5,4,'2024-03-10')"));
             return env.scalar(QStringLiteral("select rowid from 原料支出记录"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { deleteRawConsumptionRecord(db, rowid); },
         [](TestEnv &env) {
             QCOMPARE(number(env, QStringLiteral("select 数量 from 原料管理")), 14.0);
             QCOMPARE(rows(env, QStringLiteral("原料支出记录")), 0);
         }},

        {"member import",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             QList<SheetMember> rows;
             // Three sheet rows, D000 to D002, each with 100 on the card; importMembers must
             // report all 3 imported, giving 4 members and 300 on the new cards.
             for (int i = 0; i < 3; ++i)
                 rows << SheetMember{i + 2,
                                     {QStringLiteral("D00%1").arg(i), QStringLiteral("会员%1").arg(i), QString(),
                                      QString(), QString(), QStringLiteral("金卡"), QStringLiteral("9"), QString(),
                                      QStringLiteral("100"), QString()}};
             if (importMembers(db, rows, QStringLiteral("8"), QDate(2024, 3, 15)) != 3)
                 refused("not all imported");
         },
         [](TestEnv &env) {
             QCOMPARE(rows(env, QStringLiteral("会员信息")), 4);
             QCOMPARE(number(env, QStringLiteral("select sum(卡内金额) from 会员信息 where 会员卡号 like 'D%'")), 300.0);
         }},

        {"initialisation",
         [](TestEnv &env) {
             // Every cleared table gets at least one row first, so the check can tell each one was
             // emptied.
             addRecordFixture(env);
             addMember(env, member(QStringLiteral("C001"), 100));
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             addRawStock(env, QStringLiteral("染膏"), QStringLiteral("支"), 5, 10);
             env.exec(QStringLiteral("insert into 会员类型 values('金卡',9,8)"));
             env.exec(QStringLiteral("insert into 服务项目 values('洗剪吹',30)"));
             env.exec(QStringLiteral("insert into 流水记录(会员卡号,增减积分) values('C001',-5)"));
             env.exec(QStringLiteral("insert into 收款记录(金额,类别) values(100,'充值')"));
             env.exec(QStringLiteral("update 积分比例 set 积分比例=2"));
             env.exec(QStringLiteral("update 小票 set 店铺='别的店'"));
             env.addOperator(QStringLiteral("0002"), QStringLiteral("小张"), QStringLiteral("pw"),
                             {QStringLiteral("前台营业")});
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { initialiseData(db); },
         [](TestEnv &env) {
             for (const char *table : {"会员信息", "营业记录", "商品管理", "原料管理", "会员类型", "服务项目",
                                       "流水记录", "权限清单", "业务员", "充值记录", "会员刷卡记录", "商品销售记录"})
                 QCOMPARE(rows(env, QString::fromUtf8(table)), 0);
             // Only operator 0001 is left, the ratio is back to 1, and 收款记录 keeps its rows.
             QCOMPARE(text(env, QStringLiteral("select group_concat(操作员) from 操作员")), QStringLiteral("0001"));
             QCOMPARE(number(env, QStringLiteral("select 积分比例 from 积分比例")), 1.0);
             QVERIFY(rows(env, QStringLiteral("收款记录")) > 0);
         }},

        {"operator add", noFixture,
         [](const QSqlDatabase &db, const QVariant &) {
             // Boxes 0, 13 and 32 give three permission rows for 0002.
             insertOperator(db, QStringLiteral("0002"), QStringLiteral("小张"), QStringLiteral("pw"), ticks({0, 13, 32}));
         },
         [](TestEnv &env) {
             QCOMPARE(rows(env, QStringLiteral("操作员 where 操作员='0002'")), 1);
             QCOMPARE(rows(env, QStringLiteral("权限清单 where bianhao='0002'")), 3);
         }},

        {"operator modify",
         [](TestEnv &env) {
             env.addOperator(QStringLiteral("0002"), QStringLiteral("小张"), QStringLiteral("old"),
                             {QStringLiteral("会员充值"), QStringLiteral("前台营业")});
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             // Three new boxes replace the two old permissions, so 前台营业 must be gone and three
             // rows remain.
             updateOperator(db, QStringLiteral("0002"), QStringLiteral("张工"), QStringLiteral("new"), ticks({1, 2, 3}));
         },
         [](TestEnv &env) {
             QCOMPARE(text(env, QStringLiteral("select 姓名 from 操作员 where 操作员='0002'")), QStringLiteral("张工"));
             QCOMPARE(rows(env, QStringLiteral("权限清单 where bianhao='0002'")), 3);
             QCOMPARE(rows(env, QStringLiteral("权限清单 where quanxianming='前台营业'")), 0);
         }},

        {"operator delete",
         [](TestEnv &env) {
             env.addOperator(QStringLiteral("0002"), QStringLiteral("小张"), QStringLiteral("pw"),
                             {QStringLiteral("会员充值"), QStringLiteral("前台营业")});
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) { deleteOperator(db, QStringLiteral("0002")); },
         [](TestEnv &env) {
             // Only one operator is left and no permission rows remain.
             QCOMPARE(rows(env, QStringLiteral("操作员")), 1);
             QCOMPARE(rows(env, QStringLiteral("权限清单")), 0);
         }},

        {"price list save", noFixture,
         [](const QSqlDatabase &db, const QVariant &) {
             // 30 + 200 + 150 = 380.
             addServiceItems(db, {{QStringLiteral("洗剪吹"), 30}, {QStringLiteral("烫发"), 200}, {QStringLiteral("染发"), 150}});
         },
         [](TestEnv &env) { QCOMPARE(number(env, QStringLiteral("select sum(价格) from 服务项目")), 380.0); }},

        // Single writes inside a transaction: the begin, the reads before and the commit can fail too.
        {"price item change",
         [](TestEnv &env) {
             env.exec(QStringLiteral("insert into 服务项目 values('洗剪吹',30)"));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             updateServiceItem(db, QStringLiteral("洗剪吹"), QStringLiteral("精剪"), 40);
         },
         [](TestEnv &env) { QCOMPARE(text(env, QStringLiteral("select 服务项目 from 服务项目")), QStringLiteral("精剪")); }},

        {"card password change",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 0));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             if (changeCardPassword(db, QStringLiteral("C001"), QStringLiteral("123"), QStringLiteral("456"))
                 != PasswordChange::Changed)
                 refused("not changed");
         },
         [](TestEnv &env) { QCOMPARE(text(env, QStringLiteral("select 密码 from 会员信息")), QStringLiteral("456")); }},

        {"member edit",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 0));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             MemberChanges c;
             c.name = QStringLiteral("张三丰");
             c.points = 12;
             c.startDate = kToday;
             updateMember(db, QStringLiteral("C001"), c);
         },
         [](TestEnv &env) { QCOMPARE(text(env, QStringLiteral("select 会员姓名 from 会员信息")), QStringLiteral("张三丰")); }},

        {"points ratio", noFixture,
         [](const QSqlDatabase &db, const QVariant &) { setPointsRatio(db, 2.5); },
         [](TestEnv &env) { QCOMPARE(number(env, QStringLiteral("select 积分比例 from 积分比例")), 2.5); }},

        {"member type add", noFixture,
         [](const QSqlDatabase &db, const QVariant &) { addMemberType(db, QStringLiteral("金卡"), 9, 8); },
         [](TestEnv &env) { QCOMPARE(rows(env, QStringLiteral("会员类型")), 1); }},

        {"member type change",
         [](TestEnv &env) {
             env.exec(QStringLiteral("insert into 会员类型 values('金卡',9,8)"));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             if (!updateMemberType(db, QStringLiteral("金卡"), 7, 6))
                 refused("not changed");
         },
         [](TestEnv &env) { QCOMPARE(number(env, QStringLiteral("select 服务折扣 from 会员类型")), 7.0); }},

        {"goods stock correction",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             return env.scalar(QStringLiteral("select rowid from 商品管理"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { correctStockRow(db, rowid.toLongLong(), 11, 21, 5); },
         [](TestEnv &env) { QCOMPARE(number(env, QStringLiteral("select 数量 from 商品管理")), 5.0); }},

        {"goods stock row removal",
         [](TestEnv &env) {
             addGoods(env, QStringLiteral("B1"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 10, 20, 8);
             return env.scalar(QStringLiteral("select rowid from 商品管理"));
         },
         [](const QSqlDatabase &db, const QVariant &rowid) { deleteStockRow(db, rowid.toLongLong()); },
         [](TestEnv &env) { QCOMPARE(rows(env, QStringLiteral("商品管理")), 0); }},

        {"shop settings",
         [](TestEnv &env) {
             // A table left without its row gets it back: an update that finds nothing, then an insert.
             env.exec(QStringLiteral("delete from 小票"));
             return QVariant();
         },
         [](const QSqlDatabase &db, const QVariant &) {
             ShopSettings s = readShopSettings();
             s.shopName = QStringLiteral("新店名");
             s.tail = QStringLiteral("欢迎再来");
             QString why;
             if (!saveShopSettings(db, s, &why))
                 throw SqlError(why);
         },
         [](TestEnv &env) {
             QCOMPARE(text(env, QStringLiteral("select 店铺 from 小票")), QStringLiteral("新店名"));
             // The new name must reach both the 小票 table and the settings file, which is why the
             // file is part of the compared state.
             QCOMPARE(readSetting(QStringLiteral("店铺名称")), QStringLiteral("新店名"));
         }},
    };
    return table;
}

// ---- the same sweep through the windows: the operator sees the error and nothing that tells of success

// A window's save as the operator makes it: the window is opened afresh for every run and filled in;
// save() presses the button with the answers queued that a successful save needs.
struct WindowMove {
    const char *name;
    std::function<void(TestEnv &)> fixture;
    const char *caption;
    // A function rather than a pointer: windowSweep_data builds this table before any program is
    // started, so MAIN is read only when a run opens the window.
    std::function<QAction *()> menuItem;
    std::function<void(QWidget *)> fillIn;
    std::function<void(TestEnv &, QWidget *)> save;
    QStringList shownBefore;   // what the window asks before it saves (a confirmation)
    QString success;           // the text that tells the operator the save stands
};

QWidget *openWindow(const WindowMove &m)
{
    // Every open window is closed and its deferred deletion carried out, so the previous run's
    // window is destroyed before a fresh, unfilled one is opened.
    MAIN->mdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return openChildWindow<QWidget>(m.menuItem(), QString::fromUtf8(m.caption));
}

const std::vector<WindowMove> &windowMoves()
{
    static const std::vector<WindowMove> table = {
        {"checkout member bill",
         [](TestEnv &env) { addMember(env, member(QStringLiteral("C001"), 500)); },
         "前台营业", [] { return MAIN->checkoutItem; },
         [](QWidget *window) {
             auto *w = static_cast<Tyingye *>(window);
             w->cardNoEdit->setFocus();
             w->cardNoEdit->setText(QStringLiteral("C001"));
             // Enter after the card number, then two service lines of 100 and 50, the same bill as
             // the checkout moves above.
             QTest::keyClick(w->cardNoEdit, Qt::Key_Return);
             for (const auto &[item, price] : {std::pair{"洗剪吹", "100"}, std::pair{"焗油", "50"}}) {
                 w->serviceItemEdit->setText(QString::fromUtf8(item));
                 w->priceEdit->setText(QString::fromUtf8(price));
                 w->addLineButton->click();
             }
         },
         [](TestEnv &env, QWidget *window) {
             // The card password prompt is answered with the 123 the member fixture sets.
             whenModal(QStringLiteral("mima"), [](QWidget *d) {
                 auto *prompt = qobject_cast<Tmima *>(d);
                 prompt->passwordEdit->setText(QStringLiteral("123"));
                 prompt->confirmButton->click();
             });
             env.dlg.answers << false; // no receipt
             static_cast<Tyingye *>(window)->saveButton->click();
         },
         {},
         QStringLiteral("保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！")},

        {"recharge",
         [](TestEnv &env) { addMember(env, member(QStringLiteral("C001"), 100)); },
         "会员充值", [] { return MAIN->rechargeItem; },
         [](QWidget *window) {
             auto *w = static_cast<Tchongzhi *>(window);
             w->cardEdit->setFocus();
             w->cardEdit->setText(QStringLiteral("C001"));
             QTest::keyClick(w->cardEdit, Qt::Key_Return);
             w->amountEdit->setText(QStringLiteral("200"));
             QTest::keyClick(w->amountEdit, Qt::Key_Return);
             w->paidEdit->setText(QStringLiteral("180"));
         },
         [](TestEnv &env, QWidget *window) {
             env.dlg.answers << false; // no voucher
             static_cast<Tchongzhi *>(window)->saveButton->click();
         },
         {},
         QStringLiteral("会员充值保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！")},

        {"business line deletion",
         [](TestEnv &env) {
             addMember(env, member(QStringLiteral("C001"), 100, 50));
             addLine(env, 1, 1, QStringLiteral("C001"), QStringLiteral("会员"), QStringLiteral("已付款"), 80, 10);
         },
         "前台营业记录查询", [] { return MAIN->businessQueryItem; },
         [](QWidget *window) {
             auto *w = static_cast<Tjiluchaxun *>(window);
             // A failed QVERIFY here only leaves this lambda, which is why windowSweep checks
             // currentTestFailed after fillIn.
             QVERIFY(w->businessLines->rowCount() == 1 && w->businessLines->setCurrentRow(0));
         },
         [](TestEnv &env, QWidget *window) {
             // The yes is queued before the click, so the delete confirmation finds it waiting.
             env.dlg.answers << true; // yes, delete
             static_cast<Tjiluchaxun *>(window)->deleteButton->click();
         },
         {QStringLiteral("确实删除前台营业历史记录？该操作不可恢复！")},
         QStringLiteral("前台营业记录删除成功！如果付款情况是：“已付款”，那么会员的钱已经回到会员卡里，散客的钱已经从收款记录里扣除！"
                        "如果付款情况是：“未付款”，那么直接把营业记录删除！")},
    };
    return table;
}

} // namespace

void TestAllOrNothing::cleanup()
{
    // Disarms the injector and gives the real clock back even when a test failed halfway through.
    failStatement(0);
    setClock({});
}

void TestAllOrNothing::injector()
{
    TestEnv env;
    QVERIFY(env.connect());
    const QSqlDatabase db = env.db();

    // Arming makes the second statement from here on fail; the first runs normally.
    failStatement(2);
    QVERIFY(injectedFailurePending());
    QCOMPARE(scalar(db, QStringLiteral("select 1")).toInt(), 1);
    try {
        scalarText(db, QStringLiteral("select 2"));
        QFAIL("the second statement ran");
    } catch (const SqlError &e) {
        QCOMPARE(e.text(), kInjectedFailure);
    }
    // It fires once; afterwards statements run and are still counted.
    QVERIFY(!injectedFailurePending());
    QCOMPARE(scalar(db, QStringLiteral("select 3")).toInt(), 3);
    // The count includes the statement that failed.
    QCOMPARE(statementsCounted(), 3);

    // A transaction's begin counts: failing it leaves no transaction open.
    failStatement(1);
    // The transaction's begin is the armed first statement, so the constructor throws; the lambda
    // is called on the spot so the macro sees the exception.
    QVERIFY_THROWS_EXCEPTION(SqlError, [&] { Transaction t(db); }());
    QVERIFY(transactionClosed(db));

    // Arming with 0 disarms and also restarts the count, so one insert afterwards counts as 1.
    failStatement(0);
    QVERIFY(!injectedFailurePending());
    run(db, QStringLiteral("insert into 业务员 values('小王')"));
    QCOMPARE(statementsCounted(), 1);
}

void TestAllOrNothing::failingCommitRollsBack()
{
    TestEnv env;
    QVERIFY(env.connect());
    const QSqlDatabase db = env.db();
    try {
        Transaction t(db);
        run(db, QStringLiteral("insert into 业务员 values('小王')"));
        // Armed after the insert, so the commit is the first statement counted and the one that
        // fails.
        failStatement(1);
        t.commit();
        QFAIL("the commit did not fail");
    } catch (const SqlError &e) {
        QCOMPARE(e.text(), kInjectedFailure);
    }
    // The insert made before the failed commit must be gone.
    QCOMPARE(rows(env, QStringLiteral("业务员")), 0);
    QVERIFY(transactionClosed(db));
}

void TestAllOrNothing::sweep_data()
{
    QTest::addColumn<int>("move");
    for (size_t i = 0; i < moves().size(); ++i)
        QTest::newRow(moves()[i].name) << int(i);
}

void TestAllOrNothing::sweep()
{
    QFETCH(int, move);
    const Move &m = moves()[size_t(move)];
    TestEnv env;
    QVERIFY(env.connect());
    // The clock is fixed before the fixture so that fixture and move see the same "now".
    setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    // The fixture runs with nothing armed, since cleanup disarmed the injector, and its writes
    // form the state every failed run must restore.
    const QVariant key = m.fixture(env);
    const QSqlDatabase db = env.db();
    const QStringList before = dumpState(db);

    // Run n fails the move's nth statement. The first run whose armed failure is never reached is
    // the successful one: with 4 statements, runs 1 to 4 fail and run 5 succeeds, leaving n = 5.
    int n = 1;
    for (;; ++n) {
        // A cap so that a move which never completes ends the test instead of looping forever.
        QVERIFY2(n < 500, "the move never got through");
        env.dlg.clear();
        failStatement(n);
        bool threw = false;
        QString error;
        try {
            // Every run starts from the state of before, since each earlier run either failed and
            // had to restore it or ended the loop.
            m.act(db, key);
        } catch (const SqlError &e) {
            threw = true;
            error = e.text();
        } catch (const std::exception &e) {
            threw = true;
            error = QString::fromUtf8(e.what());
        }
        // The injector is spent only if the move reached statement n.
        const bool failed = !injectedFailurePending();
        // Disarmed before the state is read, so the checks below cannot be the ones that fail.
        failStatement(0);
        const QByteArray where = QByteArray("statement ") + QByteArray::number(n) + ": ";

        if (!failed) { // the move ran all its statements without meeting the failure
            // The move got through without meeting the failure, so it must not have thrown either:
            // a throw here is the move refusing, which means the fixture did not set it up to
            // succeed.
            QVERIFY2(!threw, (where + "the move refused without any failure: " + error.toUtf8()).constData());
            break;
        }
        QVERIFY2(threw, (where + "the failure was swallowed and the move went on as a success").constData());
        // Wrapping the error is allowed as long as the database's text still reaches the caller.
        QVERIFY2(error.contains(kInjectedFailure),
                 (where + "the caller got another error than the database's: " + error.toUtf8()).constData());
        // A move called straight on the database must show nothing to the operator; failures reach
        // the caller only as exceptions.
        QVERIFY2(env.dlg.shown.isEmpty(), (where + "something was shown: " + env.dlg.texts().join(u'/').toUtf8()).constData());
        const QStringList after = dumpState(db);
        QVERIFY2(after == before, (where + "left the database changed:\n" + difference(before, after).toUtf8()).constData());
        QVERIFY2(transactionClosed(db), (where + "left a transaction open").constData());
    }
    // Statements 1 .. n-1 each failed once; a move of one statement would not prove much.
    QVERIFY2(n > 2, "the move ran fewer than two statements");
    qInfo("%d statements, each failed once", n - 1);
    // After the successful run too, no transaction may be left open, and something must have
    // changed.
    QVERIFY(transactionClosed(db));
    QVERIFY(dumpState(db) != before);
    m.check(env);
}

void TestAllOrNothing::windowSweep_data()
{
    QTest::addColumn<int>("move");
    for (size_t i = 0; i < windowMoves().size(); ++i)
        QTest::newRow(windowMoves()[i].name) << int(i);
}

void TestAllOrNothing::windowSweep()
{
    QFETCH(int, move);
    const WindowMove &m = windowMoves()[size_t(move)];

    // What the save writes when nothing fails, in a program of its own.
    QStringList expected;
    {
        TestEnv env;
        m.fixture(env);
        QVERIFY(env.start());
        setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
        QWidget *w = openWindow(m);
        QVERIFY(w);
        m.fillIn(w);
        // Stops here when fillIn failed a check inside its lambda, which would not have ended the
        // test by itself.
        if (QTest::currentTestFailed())
            return;
        m.save(env, w);
        QVERIFY2(env.dlg.saw(m.success), qPrintable(env.dlg.texts().join(u'/')));
        expected = dumpState(env.db());
    }

    TestEnv env;
    m.fixture(env);
    QVERIFY(env.start());
    setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    const QSqlDatabase db = env.db();
    const QStringList before = dumpState(db);
    // If a complete save changed nothing, the comparisons below could not tell a save from a
    // failure.
    QVERIFY(expected != before);

    for (int n = 1;; ++n) {
        QVERIFY2(n < 500, "the save never got through");
        // Reopened and refilled for every run, so what a failed save left in the window cannot
        // carry over into the next try.
        QWidget *w = openWindow(m);
        QVERIFY(w);
        m.fillIn(w);
        if (QTest::currentTestFailed())
            return;
        env.dlg.clear();
        failStatement(n);
        m.save(env, w);
        const bool failed = !injectedFailurePending();
        failStatement(0);
        // Modal handlers and answers the save never used, such as the password prompt when an
        // earlier statement failed, are dropped so they cannot catch the next run's windows.
        clearModalQueue();
        env.dlg.answers.clear();
        const QByteArray where = QByteArray("statement ") + QByteArray::number(n) + ": ";
        const QStringList shown = env.dlg.texts();
        const QStringList after = dumpState(db);
        QVERIFY2(transactionClosed(db), (where + "left a transaction open").constData());

        // A changed state means the save committed; the armed statement, if reached, came after
        // the commit.
        if (after != before) {
            // The save went through (a failure after its commit is the window's to report on its own):
            // all of it, and the operator is told.
            QVERIFY2(after == expected, (where + "wrote part of the save:\n" + difference(expected, after).toUtf8()).constData());
            QVERIFY2(shown.contains(m.success), (where + "no success shown: " + shown.join(u'/').toUtf8()).constData());
            qInfo("a failure at any of statements 1-%d stopped the save; statement %d came after its commit", n - 1, n);
            break;
        }
        // Unchanged with the injector unspent means the save ran to its end and wrote nothing.
        QVERIFY2(failed, (where + "the save ran without any failure and wrote nothing").constData());
        // Whatever the window asked first, then the database's error, and nothing more: no success
        // message, no notice, no print question, nothing printed.
        QVERIFY2(shown.size() == m.shownBefore.size() + 1 && shown.mid(0, m.shownBefore.size()) == m.shownBefore
                     && shown.last().contains(kInjectedFailure),
                 (where + "shown: " + shown.join(u'/').toUtf8()).constData());
        // A failed save must neither preview nor print anything.
        QVERIFY(env.dlg.previews.isEmpty() && env.dlg.printed.isEmpty());
    }
}

QTEST_MAIN(TestAllOrNothing)
#include "tst_allornothing.moc"
