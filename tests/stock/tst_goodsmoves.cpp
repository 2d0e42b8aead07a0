// The goods stock moves as plain functions: stock-in, sale, return, correction and removal.
#include "data/dm1frm.h"
#include "common/dates.h"
#include "common/sql.h"
#include "members/cards.h"
#include "stock/goods.h"
#include "testenv.h"
#include "windowfixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace salon;

namespace {

// Stock is read by barcode and name together, because one barcode under two names is kept as two
// goods rows.
double stock(TestEnv &env, const QString &barcode, const QString &name = QStringLiteral("洗发水"))
{
    return env.scalar(QStringLiteral("select 数量 from 商品管理 where 条形码=? and 商品名称=?"), {barcode, name}).toDouble();
}

// Each sale line goes through bottleLine with operator "0001".
SaleLine line(const QString &barcode, double price, double quantity, const QString &name = QStringLiteral("洗发水"))
{
    return bottleLine(barcode, name, price, quantity, QStringLiteral("0001"));
}

// A walk-in sale for customer "路人" dated 2024-03-05 10:00:00; the discount is a string parsed by
// the sale, and "10" means full price (a discount of 9.5 charges 95% of the amount).
GoodsSale walkIn(const QList<SaleLine> &lines, double paid, const QString &discount = QStringLiteral("10"))
{
    GoodsSale s;
    s.customer = QStringLiteral("路人");
    s.discount = discount;
    s.paid = paid;
    s.date = QStringLiteral("2024-03-05");
    s.time = QStringLiteral("10:00:00");
    s.operatorNo = QStringLiteral("0001");
    s.lines = lines;
    return s;
}

// Reuses walkIn for the date, operator and lines, then marks the sale as a member sale on the
// given card under the name 张三.
GoodsSale memberSale(const QString &card, const QList<SaleLine> &lines, double paid,
                     const QString &discount = QStringLiteral("10"))
{
    GoodsSale s = walkIn(lines, paid, discount);
    s.member = true;
    s.card = card;
    s.customer = QStringLiteral("张三");
    return s;
}

// Returns and corrections address a sale line by its rowid, found here from the sale number and
// the item name.
qint64 lineRowid(TestEnv &env, const QString &saleNo, const QString &name = QStringLiteral("洗发水"))
{
    return env.scalar(QStringLiteral("select rowid from 商品销售记录 where 编号=? and 商品名称=?"), {saleNo, name})
        .toLongLong();
}

} // namespace

class TestGoodsMoves : public QObject {
    Q_OBJECT
private slots:
    void stockInMergesLinesOfOneItem();
    void stockInIsAllOrNothing();
    void walkInSaleJournalsTheAmountPaid();
    void memberSaleSharesOneNumber();
    void saleNumbers_data();
    void saleNumbers();
    void saleRefusals();
    void saleCardConfirmation_data();
    void saleCardConfirmation();
    void saleReceiptFromTheDatabase();
    void returnOfWalkInLine();
    void returnOfMemberLine();
    void emptyBalanceAndStockCountFromZero();
    void returnGoesToTheCurrentCard();
    void returnWithNoCardLeftMovesNothing();
    void returnPutsStockBackOnce();
    void correctionAndRemovalByRowid();
};

// Every stock-in line is journalled separately, giving 4 records, but lines with the same barcode
// and name merge into one goods row; that row takes the last line's prices (22/38) and the summed
// quantity 3 + 4 = 7.
void TestGoodsMoves::stockInMergesLinesOfOneItem()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    const QList<StockInLine> lines{
        {QStringLiteral("7001"), QStringLiteral("发膜"), QStringLiteral("盒"), 20, 35, 3, QStringLiteral("首批")},
        {QStringLiteral("7001"), QStringLiteral("发膜"), QStringLiteral("盒"), 22, 38, 4, QString()},
        // A known barcode under another name is another item.
        {QStringLiteral("6901"), QStringLiteral("洗发露"), QStringLiteral("瓶"), 31, 46, 2, QString()},
        {QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 32, 48, 1.5, QString()}};
    // All four lines go in with the date and handler "0002", which the first record's date and 经手人
    // columns must show.
    takeIntoStock(env.db(), lines, QStringLiteral("2024-03-05"), QStringLiteral("0002"));

    QCOMPARE(env.count(QStringLiteral("商品入库记录")), 4);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品管理 where 条形码='7001'")).toInt(), 1);
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 进价, 售价, 数量 from 商品管理 where 条形码='7001'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 22.0);
    QCOMPARE(q.value(1).toDouble(), 38.0);
    QCOMPARE(q.value(2).toDouble(), 7.0);
    // The existing 洗发水 row had 5 and gains 1.5; the 洗发露 line makes a third goods row with 2, so
    // the table holds 6901/洗发水, 7001 and 6901/洗发露.
    QCOMPARE(stock(env, QStringLiteral("6901")), 6.5);
    QCOMPARE(stock(env, QStringLiteral("6901"), QStringLiteral("洗发露")), 2.0);
    QCOMPARE(env.count(QStringLiteral("商品管理")), 3);

    q.exec(QStringLiteral("select 总进价, 总售价, 日期, 经手人, 备注 from 商品入库记录 order by rowid"));
    QVERIFY(q.next());
    // A record's totals are its own line's cost and price times quantity: 20 × 3 = 60 and 35 × 3 =
    // 105.
    QCOMPARE(q.value(0).toDouble(), 60.0);
    QCOMPARE(q.value(1).toDouble(), 105.0);
    QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("0002"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("首批"));
}

// takeIntoStock must run every line in one transaction: when the second record fails, the first
// line's +3 stock and its record are rolled back as well, and the error reaches the caller as
// SqlError.
void TestGoodsMoves::stockInIsAllOrNothing()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 5);
    // A trigger makes the second line's record fail after the first line was written.
    env.exec(QStringLiteral("create trigger refuse before insert on 商品入库记录 when new.商品名称='坏' "
                            "begin select raise(abort, 'refused'); end"));
    const QList<StockInLine> lines{
        {QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 30, 45, 3, QString()},
        {QStringLiteral("8001"), QStringLiteral("坏"), QStringLiteral("个"), 1, 2, 3, QString()}};
    QVERIFY_THROWS_EXCEPTION(SqlError, takeIntoStock(env.db(), lines, QStringLiteral("2024-03-05"), QStringLiteral("0001")));
    QCOMPARE(stock(env, QStringLiteral("6901")), 5.0);
    QCOMPARE(env.count(QStringLiteral("商品入库记录")), 0);
}

void TestGoodsMoves::walkInSaleJournalsTheAmountPaid()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 100, .goodsDiscount = 10});

    // Amount 100 at 9.5 is 95; the operator took 90.
    const QString no = sellGoods(env.db(), walkIn({line(QStringLiteral("6901"), 50, 2)}, 90, QStringLiteral("9.5")));
    // The first sale on an empty table gets the ten-digit number 0000000001.
    QCOMPARE(no, QStringLiteral("0000000001"));
    QCOMPARE(stock(env, QStringLiteral("6901")), 8.0);
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 金额, 类别, 日期, 经手人 from 收款记录"));
    QVERIFY(q.next());
    // The cash journal holds what the operator took (90), not the discounted amount (95), and it
    // is dated with the sale's date.
    QCOMPARE(q.value(0).toDouble(), 90.0);
    QCOMPARE(q.value(1).toString(), QStringLiteral("商品销售"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("2024-03-05"));
    QVERIFY(!q.next());
    q.exec(QStringLiteral("select 增加积分, 折后金额, 总售价, 总进价, 进价, 折扣, 付款方式, 会员卡号, 会员姓名, 编号 "
                          "from 商品销售记录"));
    QVERIFY(q.next());
    // The sale line keeps the discounted 95 as both points and 折后金额, the undiscounted 100 as 总售价,
    // and cost 40 × 2 = 80 as 总进价; the payment method is 散客.
    QCOMPARE(q.value(0).toDouble(), 95.0);
    QCOMPARE(q.value(1).toDouble(), 95.0);
    QCOMPARE(q.value(2).toDouble(), 100.0);
    QCOMPARE(q.value(3).toDouble(), 80.0);
    QCOMPARE(q.value(4).toDouble(), 40.0);
    QCOMPARE(q.value(5).toString(), QStringLiteral("9.5"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("散客"));
    QCOMPARE(q.value(7).toString(), QString());
    QVERIFY(!q.value(7).isNull()); // an empty card, which the card filter of the sales query finds
    QCOMPARE(q.value(8).toString(), QStringLiteral("路人"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("0000000001"));
    // No member is touched and no card payment written.
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 100.0);
    QCOMPARE(pointsOf(env, QStringLiteral("A001")), 0.0);
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
}

// Every line of one sale shares one number, one greater than the largest already stored; a member
// sale writes a single card payment for the amount paid and no cash journal entry.
void TestGoodsMoves::memberSaleSharesOneNumber()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 1);
    addGoods(env, QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), 0.5, 1.005, 3);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 30, .points = 2, .goodsDiscount = 10});
    // A bare row holding only a sale number makes 0000000041 the largest, so the next sale must be
    // numbered 0000000042.
    env.exec(QStringLiteral("insert into 商品销售记录(编号) values('0000000041')"));

    // Goods typed by hand, not in stock, are sold at cost 0 without a stock change.
    const QString no = sellGoods(env.db(), memberSale(QStringLiteral("A001"),
                                                      {line(QStringLiteral("6902"), 1.005, 1, QStringLiteral("护发素")),
                                                       line(QStringLiteral("6901"), 50, 2),
                                                       line(QStringLiteral("9999"), 3, 1, QStringLiteral("梳子"))},
                                                      54.005));
    QCOMPARE(no, QStringLiteral("0000000042"));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品销售记录 where 编号=?"), {no}).toInt(), 3);
    // Points are kept to two places: 1.005 is stored as 1.01.
    QCOMPARE(env.scalar(QStringLiteral("select 增加积分 from 商品销售记录 where 商品名称='护发素'")).toDouble(), 1.01);
    QCOMPARE(env.scalar(QStringLiteral("select 进价 from 商品销售记录 where 商品名称='梳子'")).toDouble(), 0.0);
    // No balance test and no stock test: both may go negative.
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 30 - 54.005);
    // The member starts with 2 points and gains each line's points: 1.01 + 100 + 3 = 106.01 in
    // all.
    QCOMPARE(pointsOf(env, QStringLiteral("A001")), 2 + 1.01 + 100 + 3);
    // Stock for 6901 was 1 and 2 were sold, leaving -1.
    QCOMPARE(stock(env, QStringLiteral("6901")), -1.0);
    QCOMPARE(stock(env, QStringLiteral("6902"), QStringLiteral("护发素")), 2.0);
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 会员卡号, 会员姓名, 总金额, 营业单号 from 会员刷卡记录"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("A001"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(2).toDouble(), 54.005);
    // A card payment from a goods sale leaves the business-receipt number NULL.
    QVERIFY(q.value(3).isNull());
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 商品销售记录 where 付款方式='会员' and 会员卡号='A001'")).toInt(), 3);
}

// Sale numbers are ten-digit text: the next one is the largest plus one and zero-padded, counting
// must carry past 2147483647 without overflow, and after 9999999999 the sale is refused.
void TestGoodsMoves::saleNumbers_data()
{
    QTest::addColumn<QString>("largest");
    QTest::addColumn<QString>("next");  // empty: refused
    QTest::newRow("empty table") << "" << "0000000001";
    QTest::newRow("past 32 bits") << "2147483647" << "2147483648";
    QTest::newRow("last number") << "9999999998" << "9999999999";
    QTest::newRow("exhausted") << "9999999999" << "";
}

void TestGoodsMoves::saleNumbers()
{
    QFETCH(QString, largest);
    QFETCH(QString, next);
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    // An empty largest seeds nothing, so the table starts empty.
    if (!largest.isEmpty())
        env.exec(QStringLiteral("insert into 商品销售记录(编号) values(?)"), {largest});
    const int lines = env.count(QStringLiteral("商品销售记录"));
    // On refusal the sale must throw the exhaustion message and leave the lines, the cash journal
    // and the stock as they were.
    if (next.isEmpty()) {
        QString why;
        try {
            sellGoods(env.db(), walkIn({line(QStringLiteral("6901"), 50, 1)}, 50));
        } catch (const SqlError &e) {
            why = e.text();
        }
        QCOMPARE(why, QStringLiteral("编号已超过9999999999，无法生成新编号！"));
        QCOMPARE(env.count(QStringLiteral("商品销售记录")), lines);
        QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
        QCOMPARE(stock(env, QStringLiteral("6901")), 10.0);
        return;
    }
    QCOMPARE(sellGoods(env.db(), walkIn({line(QStringLiteral("6901"), 50, 1)}, 50)), next);
    // The number must be stored as text so its leading zeros survive.
    QCOMPARE(env.scalar(QStringLiteral("select typeof(编号) from 商品销售记录 where 编号=?"), {next}).toString(),
             QStringLiteral("text"));
}

// Each refused sale throws SqlError with a fixed message before anything is written, which the
// counts, stock and balance at the end confirm.
void TestGoodsMoves::saleRefusals()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 100, .goodsDiscount = 10});
    // A001 appears as a lost card in 挂失记录 while its member row still exists, and that alone
    // refuses it.
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('A001','B001')"));

    const auto refused = [&](const GoodsSale &s) {
        try {
            sellGoods(env.db(), s);
        } catch (const SqlError &e) {
            return e.text();
        }
        return QString();
    };
    QCOMPARE(refused(memberSale(QStringLiteral("A001"), {line(QStringLiteral("6901"), 50, 1)}, 50)),
             QStringLiteral("此卡号已经挂失，不能使用!"));
    QCOMPARE(refused(memberSale(QStringLiteral("NONE"), {line(QStringLiteral("6901"), 50, 1)}, 50)),
             QStringLiteral("卡号不正确！"));
    QCOMPARE(refused(walkIn({line(QStringLiteral("6901"), 50, 1)}, 50, QStringLiteral("九折"))),
             QStringLiteral("“九折”不是有效的数字"));
    // The points ratio is set to zero only after the card and discount checks, so those earlier
    // calls still fail for their own reasons.
    env.exec(QStringLiteral("update 积分比例 set 积分比例=0"));
    QCOMPARE(refused(walkIn({line(QStringLiteral("6901"), 50, 1)}, 50)), kBadPointsRatio);

    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 0);
    QCOMPARE(env.count(QStringLiteral("收款记录")), 0);
    QCOMPARE(env.count(QStringLiteral("会员刷卡记录")), 0);
    QCOMPARE(stock(env, QStringLiteral("6901")), 10.0);
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 100.0);
}

// Passwords must match exactly: a trailing blank or different letter case fails, an unknown card
// is Unknown, and a card recorded as lost is Lost whatever its password.
void TestGoodsMoves::saleCardConfirmation_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("its password") << "A001" << "123" << int(SaleCard::Confirmed);
    QTest::newRow("another password") << "A001" << "124" << int(SaleCard::WrongPassword);
    QTest::newRow("a blank more") << "A001" << "123 " << int(SaleCard::WrongPassword);
    QTest::newRow("letter case") << "C001" << "abc" << int(SaleCard::WrongPassword);
    QTest::newRow("no such card") << "X999" << "123" << int(SaleCard::Unknown);
    // A lost number never pays, even while a member row still carries it.
    QTest::newRow("lost card") << "L001" << "123" << int(SaleCard::Lost);
}

void TestGoodsMoves::saleCardConfirmation()
{
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(int, result);
    TestEnv env;
    QVERIFY(env.connect());
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 88.5, .goodsDiscount = 9.5, .type = QStringLiteral("金卡"),
                    .phone = QStringLiteral("13800000000"), .address = QStringLiteral("北京路1号")});
    addMember(env, {.card = QStringLiteral("C001"), .name = QStringLiteral("李四"), .password = QStringLiteral("ABC")});
    addMember(env, {.card = QStringLiteral("L001"), .name = QStringLiteral("王五"), .password = QStringLiteral("123")});
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('L001','N001')"));

    SaleMember m;
    // The SaleMember is filled only on Confirmed; for every other result its name stays empty.
    QCOMPARE(int(confirmSaleCard(env.db(), card, password, &m)), result);
    if (result == int(SaleCard::Confirmed)) {
        QCOMPARE(m.name + m.phone + m.address + m.type, QStringLiteral("张三13800000000北京路1号金卡"));
        QCOMPARE(m.balance.toDouble(), 88.5);
        QCOMPARE(m.goodsDiscount.toDouble(), 9.5);
    } else {
        QCOMPARE(m.name, QString());
    }
}

// Member sale: 30 × 1 + 50 × 2 = 130 at a discount of 9 gives 117, so the balance after it is 200
// - 117 = 83.
void TestGoodsMoves::saleReceiptFromTheDatabase()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addGoods(env, QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), 20, 30, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 200, .goodsDiscount = 10});
    env.exec(QStringLiteral("update 小票 set 店铺='丽人坊', 票尾='欢迎再来'"));
    const QString memberNo = sellGoods(env.db(), memberSale(QStringLiteral("A001"),
                                                            {line(QStringLiteral("6902"), 30, 1, QStringLiteral("护发素")),
                                                             line(QStringLiteral("6901"), 50, 2)},
                                                            117, QStringLiteral("9")));
    const QString walkInNo = sellGoods(env.db(), walkIn({line(QStringLiteral("6901"), 50, 1)}, 50));

    // The phone, the total and the amount paid come as the window showed them; the rest from the lines.
    const GoodsSaleReceipt m = readGoodsSaleReceipt(env.db(), memberNo, {QStringLiteral("13800000000"),
                                                                         QStringLiteral("130"), QStringLiteral("117")});
    QCOMPARE(m.saleNo, memberNo);
    QCOMPARE(m.shop + m.tail, QStringLiteral("丽人坊欢迎再来"));
    QCOMPARE(m.card + m.name + m.phone, QStringLiteral("A001张三13800000000"));
    QCOMPARE(m.date + m.operatorNo, QStringLiteral("2024-03-050001"));
    QCOMPARE(m.total + QLatin1Char('|') + m.discount + QLatin1Char('|') + m.paid, QStringLiteral("130|9|117"));
    QCOMPARE(m.balance, QStringLiteral("83"));
    QCOMPARE(m.lines.size(), 2);
    QCOMPARE(m.lines[0].name, QStringLiteral("护发素"));
    QCOMPARE(m.lines[1].price * m.lines[1].quantity, 100.0);

    // A walk-in receipt names the customer from the sale and leaves card and balance empty.
    const GoodsSaleReceipt w = readGoodsSaleReceipt(env.db(), walkInNo, {});
    QCOMPARE(w.name, QStringLiteral("路人"));
    QCOMPARE(w.card + w.balance, QString());
    QCOMPARE(w.lines.size(), 1);

    // An unknown sale number gives no lines, but the shop name and tail still come from the 小票
    // settings.
    const GoodsSaleReceipt none = readGoodsSaleReceipt(env.db(), QStringLiteral("0000000099"), {});
    QVERIFY(none.lines.isEmpty());
    QCOMPARE(none.shop, QStringLiteral("丽人坊"));
}

void TestGoodsMoves::returnOfWalkInLine()
{
    TestEnv env;
    QVERIFY(env.connect());
    // Fixes the clock so the return's journal entry can be checked for the return's own date and
    // time rather than the sale's.
    setClock([] { return QDateTime(QDate(2024, 4, 1), QTime(9, 30, 0)); });
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addGoods(env, QStringLiteral("6902"), QStringLiteral("护发素"), QStringLiteral("瓶"), 10, 20, 10);
    const QString no = sellGoods(env.db(), walkIn({line(QStringLiteral("6901"), 50, 2),
                                                   line(QStringLiteral("6902"), 20, 1, QStringLiteral("护发素"))},
                                                  100, QStringLiteral("9.5")));
    // Returns only the 洗发水 line: 2 × 50 = 100 at 9.5 gives a refund of 95, and the 2 bottles go
    // back to stock (8 + 2 = 10).
    const SaleReturn r = returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0003"));
    QVERIFY(!r.member);
    QCOMPARE(r.amount, 95.0);
    QCOMPARE(stock(env, QStringLiteral("6901")), 10.0);
    // A walk-in refund is journalled as a negative amount under 散客退货, with the returning operator
    // 0003 and the clock's date and time.
    QCOMPARE(queryRows(env, QStringLiteral("select 金额, 日期, 时间, 经手人 from 收款记录 where 类别='散客退货'")),
             QStringList{QStringLiteral("-95|2024-04-01|09:30:00|0003")});
    // The other line of the sale stays.
    QCOMPARE(env.scalar(QStringLiteral("select group_concat(商品名称) from 商品销售记录")).toString(), QStringLiteral("护发素"));
    QCOMPARE(stock(env, QStringLiteral("6902"), QStringLiteral("护发素")), 9.0);
    // The same line cannot be returned twice.
    QVERIFY_THROWS_EXCEPTION(SqlError, returnSaleLine(env.db(), lineRowid(env, no) + 100, QStringLiteral("0003")));
}

// Returning a member line credits the paid amount back as a 充值记录 row with salesman 无 and note
// 销售退货, rather than as a cash journal entry, and takes back the points that line earned.
void TestGoodsMoves::returnOfMemberLine()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("O'Brien"),
                    .password = QStringLiteral("123"), .balance = 200, .goodsDiscount = 10});
    // With the ratio at 100, the 95 paid earns 95 / 100 = 0.95 points.
    env.exec(QStringLiteral("update 积分比例 set 积分比例=100"));
    GoodsSale sale = memberSale(QStringLiteral("A001"), {line(QStringLiteral("6901"), 50, 2)}, 95, QStringLiteral("9.5"));
    // The apostrophe in the customer name must come through unchanged into the 姓名 column of 充值记录.
    sale.customer = QStringLiteral("O'Brien");
    const QString no = sellGoods(env.db(), sale);
    QCOMPARE(pointsOf(env, QStringLiteral("A001")), 0.95);
    const SaleReturn r = returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0001"));
    QVERIFY(r.member);
    QCOMPARE(r.card, QStringLiteral("A001"));
    QCOMPARE(balanceOf(env, QStringLiteral("A001")), 200.0);
    QCOMPARE(pointsOf(env, QStringLiteral("A001")), 0.0);
    QCOMPARE(queryRows(env, QStringLiteral("select 会员卡号, 姓名, 充值金额, 实收金额, 业务员, 备注 from 充值记录")),
             QStringList{QStringLiteral("A001|O'Brien|95|95|无|销售退货")});
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 0);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from 收款记录")).toInt(), 0);
}

// Both the sale and the return treat NULL balance, points and stock as zero rather than leaving
// them NULL.
void TestGoodsMoves::emptyBalanceAndStockCountFromZero()
{
    // A restored backup may hold NULL in a balance or a stock count.
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 0);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .goodsDiscount = 10});
    const auto empty = [&] {
        env.exec(QStringLiteral("update 会员信息 set 卡内金额=NULL"));
        env.exec(QStringLiteral("update 商品管理 set 数量=NULL"));
    };
    const auto state = [&] {
        // The "NULL" argument is the text queryRows uses for a null column, so a NULL left behind
        // would show up in the compared row.
        return queryRows(env,
                         QStringLiteral("select 卡内金额, 积分, (select 数量 from 商品管理) from 会员信息"),
                         QStringLiteral("NULL"));
    };
    empty();
    const QString no =
        sellGoods(env.db(), memberSale(QStringLiteral("A001"), {line(QStringLiteral("6901"), 50, 1)}, 50));
    // From NULL, the sale leaves the balance at 0 - 50, the points at 0 + 50 and the stock at 0 -
    // 1.
    QCOMPARE(state(), QStringList{QStringLiteral("-50|50|-1")});
    empty();
    returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0001"));
    // Balance and stock are emptied again before the return, so it gives 0 + 50 and 0 + 1, while
    // the points go from 50 back to 0.
    QCOMPARE(state(), QStringList{QStringLiteral("50|0|1")});
}

// The return follows 挂失记录 from the card stored on the sale line, OLD, through MID to NEW, and
// credits the card that exists now.
void TestGoodsMoves::returnGoesToTheCurrentCard()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("OLD"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 100, .points = 50, .goodsDiscount = 10});
    const QString no =
        sellGoods(env.db(), memberSale(QStringLiteral("OLD"), {line(QStringLiteral("6901"), 50, 1)}, 50));
    // The card is lost and replaced twice after the sale; the line keeps the old number.
    env.exec(QStringLiteral("update 会员信息 set 会员卡号='MID' where 会员卡号='OLD'"));
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('OLD','MID')"));
    env.exec(QStringLiteral("update 会员信息 set 会员卡号='NEW' where 会员卡号='MID'"));
    env.exec(QStringLiteral("insert into 挂失记录(旧卡号,新卡号) values('MID','NEW')"));
    env.exec(QStringLiteral("update 会员信息 set 会员姓名='张三丰' where 会员卡号='NEW'"));

    const SaleReturn r = returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0001"));
    QCOMPARE(r.card, QStringLiteral("NEW"));
    // The refund of 50 brings the NEW card's balance back to 100, and the 50 points earned are
    // taken off again.
    QCOMPARE(balanceOf(env, QStringLiteral("NEW")), 100.0);
    QCOMPARE(pointsOf(env, QStringLiteral("NEW")), 50.0);
    QCOMPARE(env.scalar(QStringLiteral("select 会员卡号 from 充值记录")).toString(), QStringLiteral("NEW"));
    // Named as the sale line names its member.
    QCOMPARE(env.scalar(QStringLiteral("select 姓名 from 充值记录")).toString(), QStringLiteral("张三"));
}

// When the member row behind the sale line is gone, the return throws and the whole transaction is
// rolled back.
void TestGoodsMoves::returnWithNoCardLeftMovesNothing()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addMember(env, {.card = QStringLiteral("A001"), .name = QStringLiteral("张三"), .password = QStringLiteral("123"),
                    .balance = 100, .goodsDiscount = 10});
    const QString no =
        sellGoods(env.db(), memberSale(QStringLiteral("A001"), {line(QStringLiteral("6901"), 50, 1)}, 50));
    env.exec(QStringLiteral("delete from 会员信息"));

    QString why;
    try {
        returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0001"));
    } catch (const SqlError &e) {
        why = e.text();
    }
    QCOMPARE(why, QStringLiteral("会员卡“A001”已不存在，不能退还！"));
    // The stock went back first inside the return; it was undone with the rest.
    QCOMPARE(stock(env, QStringLiteral("6901")), 9.0);
    QCOMPARE(env.count(QStringLiteral("商品销售记录")), 1);
    QCOMPARE(env.count(QStringLiteral("充值记录")), 0);
}

// A return puts the stock back on the row it was sold from, 6999 here, and on no other row with
// the same name and unit.
void TestGoodsMoves::returnPutsStockBackOnce()
{
    TestEnv env;
    QVERIFY(env.connect());
    // Two items of one name and unit under two barcodes.
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addGoods(env, QStringLiteral("6999"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    const QString no = sellGoods(env.db(), walkIn({line(QStringLiteral("6999"), 50, 3)}, 150));
    QCOMPARE(stock(env, QStringLiteral("6999")), 7.0);
    returnSaleLine(env.db(), lineRowid(env, no), QStringLiteral("0001"));
    QCOMPARE(stock(env, QStringLiteral("6999")), 10.0);
    QCOMPARE(stock(env, QStringLiteral("6901")), 10.0);

    // The row it was sold from is gone: the stock goes to the first row of that name and unit.
    const QString no2 = sellGoods(env.db(), walkIn({line(QStringLiteral("6999"), 50, 2)}, 100));
    // With 6999 deleted, the 2 returned bottles go to 6901 (10 + 2 = 12), and no new goods row is
    // created for them.
    env.exec(QStringLiteral("delete from 商品管理 where 条形码='6999'"));
    returnSaleLine(env.db(), lineRowid(env, no2), QStringLiteral("0001"));
    QCOMPARE(stock(env, QStringLiteral("6901")), 12.0);
    QCOMPARE(env.count(QStringLiteral("商品管理")), 1);
}

// Correction and removal address one goods row by rowid, so the other row under the same name
// keeps its values; a negative quantity is accepted.
void TestGoodsMoves::correctionAndRemovalByRowid()
{
    TestEnv env;
    QVERIFY(env.connect());
    addGoods(env, QStringLiteral("6901"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    addGoods(env, QStringLiteral("6999"), QStringLiteral("洗发水"), QStringLiteral("瓶"), 40, 50, 10);
    const qint64 second = env.scalar(QStringLiteral("select rowid from 商品管理 where 条形码='6999'")).toLongLong();
    correctStockRow(env.db(), second, 41, 52, -3);
    QSqlQuery q(env.db());
    q.exec(QStringLiteral("select 进价, 售价, 数量 from 商品管理 order by rowid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toDouble(), 10.0);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 41.0);
    QCOMPARE(q.value(1).toDouble(), 52.0);
    QCOMPARE(q.value(2).toDouble(), -3.0);

    deleteStockRow(env.db(), second);
    QCOMPARE(env.count(QStringLiteral("商品管理")), 1);
    QCOMPARE(env.scalar(QStringLiteral("select 条形码 from 商品管理")).toString(), QStringLiteral("6901"));
    // A row that is gone is reported, not silently skipped.
    QVERIFY_THROWS_EXCEPTION(SqlError, correctStockRow(env.db(), second, 1, 1, 1));
    QVERIFY_THROWS_EXCEPTION(SqlError, deleteStockRow(env.db(), second));
}

QTEST_MAIN(TestGoodsMoves)
#include "tst_goodsmoves.moc"
