/*
 * Writes goods stock movements to the database. Deliveries add to 商品管理 rows and log 商品入库记录. Sales
 * lower stock, charge a card or record cash, and log 商品销售记录 lines under one number; returns undo
 * one such line. Each writing function opens a Transaction first and commits only as its last
 * step, so an SqlError thrown by any step, the one-row checks included, means the commit is never
 * reached. A stock row is matched by 条形码, 商品名称 and 单位 together, each text passed through text() so
 * that empty values compare as empty texts.
 */
#include "stock/goods.h"

#include "common/dates.h"
#include "common/numbering.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "data/shoprow.h"
#include "members/cardpasswords.h"
#include "members/cards.h"

#include <QSqlQuery>

namespace salon {

namespace {

// Shared by the correction and the removal of a stock row; both throw it when their rowid matches
// no row.
const QString kStockRowGone = QStringLiteral("该库存商品已不存在，可能已被删除！请刷新后重试。");

// Empty texts are stored as empty texts, never as NULL, so "会员卡号=''" finds the walk-in lines.
QString text(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

// Any count but exactly one, zero or several, becomes an SqlError carrying why, which stops the
// caller before its commit.
void expectOneRow(const QSqlQuery &q, const QString &why)
{
    if (q.numRowsAffected() != 1)
        throw SqlError(why);
}

} // namespace

void takeIntoStock(const QSqlDatabase &db, const QList<StockInLine> &lines, const QString &date,
                   const QString &operatorNo)
{
    Transaction t(db);
    for (const StockInLine &l : lines) {
        // The record keeps line totals: 5 items at 进价 3 and 售价 8 are stored with 总进价 15 and 总售价
        // 40.
        run(db,
            QStringLiteral("insert into 商品入库记录(总进价,总售价,商品名称,单位,进价,售价,数量,日期,经手人,备注) "
                           "values(?,?,?,?,?,?,?,?,?,?)"),
            {l.cost * l.quantity, l.price * l.quantity, text(l.name), text(l.unit), l.cost, l.price, l.quantity,
             date, text(operatorNo), text(l.note)});
        // A later line of the same delivery finds the row an earlier one created.
        const QSqlQuery up = run(db,
                                 QStringLiteral("update 商品管理 set 进价=?, 售价=?, 数量=coalesce(数量,0)+? "
                                                "where 条形码=? and 商品名称=? and 单位=?"),
                                 {l.cost, l.price, l.quantity, text(l.barcode), text(l.name), text(l.unit)});
        // Zero affected rows means no stock row has this barcode, name and unit yet, so one is
        // created holding the delivered quantity and prices.
        if (up.numRowsAffected() == 0)
            run(db, QStringLiteral("insert into 商品管理(条形码,商品名称,单位,进价,售价,数量) values(?,?,?,?,?,?)"),
                {text(l.barcode), text(l.name), text(l.unit), l.cost, l.price, l.quantity});
    }
    t.commit();
}

QString nextSaleNumber(const QSqlDatabase &db) { return nextSerial(db, QStringLiteral("商品销售记录")); }

QString sellGoods(const QSqlDatabase &db, const GoodsSale &sale)
{
    // The discount text is parsed before the transaction opens, so a non-number is refused with
    // nothing begun; the records later store the text itself, not the parsed value.
    const std::optional<double> discount = parseNumber(sale.discount);
    if (!discount)
        throw SqlError(notANumberMessage(sale.discount));
    Transaction t(db);
    // Worked out inside the transaction: the number shown before may have been taken meanwhile.
    const QString saleNo = nextSaleNumber(db);
    // The points ratio is read once per sale; an unreadable one refuses the whole sale.
    const std::optional<double> ratio = readPointsRatio(db);
    if (!ratio)
        throw SqlError(kBadPointsRatio);

    // A walk-in sale stores an empty card in every line, which is what readGoodsSaleReceipt tests
    // to leave out the balance.
    const QString card = sale.member ? text(sale.card) : QStringLiteral("");
    if (sale.member) {
        if (isLostCard(db, card))
            throw SqlError(QStringLiteral("此卡号已经挂失，不能使用!"));
        // The balance drops by the whole amount to pay once per sale, before any line is written.
        const QSqlQuery q = run(db, QStringLiteral("update 会员信息 set 卡内金额=coalesce(卡内金额,0)-? where 会员卡号=?"),
                                {sale.paid, card});
        // A card matching no 会员信息 row affects zero rows and refuses the sale.
        expectOneRow(q, QStringLiteral("卡号不正确！"));
        run(db,
            QStringLiteral("insert into 会员刷卡记录(会员卡号,会员姓名,总金额,日期,时间,经手人) values(?,?,?,?,?,?)"),
            {card, text(sale.customer), sale.paid, sale.date, sale.time, text(sale.operatorNo)});
    } else {
        run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values(?,?,?,?,?)"),
            {sale.paid, sale.date, sale.time, QStringLiteral("商品销售"), text(sale.operatorNo)});
    }

    for (const SaleLine &l : sale.lines) {
        const QVariant cost = scalar(
            db, QStringLiteral("select 进价 from 商品管理 where 条形码=? and 商品名称=? and 单位=?"),
            {text(l.barcode), text(l.name), text(l.unit)});
        // The stock row's current 进价 is the line's cost; with no matching row or a NULL 进价 the
        // line is costed at 0, so its 总进价 is 0.
        const double costPrice = cost.isNull() ? 0 : cost.toDouble();
        // Goods typed by hand that match no stock row are sold without a stock change.
        run(db,
            QStringLiteral("update 商品管理 set 数量=coalesce(数量,0)-? where 条形码=? and 商品名称=? and 单位=?"),
            {l.quantity, text(l.barcode), text(l.name), text(l.unit)});
        // E.g. 金额 200 at discount 8.5 gives 8.5 × 200 ÷ 10 = 170 as 折后金额; the line's points come
        // from that 170 and the ratio.
        const double discounted = afterDiscount(l.amount, *discount);
        const double points = pointsFor(discounted, *ratio);
        // Points are added line by line with the same card check, so a member sale of three lines
        // updates 积分 three times.
        if (sale.member) {
            const QSqlQuery q =
                run(db, QStringLiteral("update 会员信息 set 积分=coalesce(积分,0)+? where 会员卡号=?"), {points, card});
            expectOneRow(q, QStringLiteral("卡号不正确！"));
        }
        // Every line carries the same saleNo, which is how readGoodsSaleReceipt gathers them. 付款方式
        // 会员 or 散客 is what returnSaleLine reads back to choose a card refund or a cash entry.
        run(db,
            QStringLiteral("insert into 商品销售记录(增加积分,条形码,时间,付款方式,折扣,折后金额,业务员,编号,会员卡号,"
                           "会员姓名,总进价,总售价,商品名称,单位,进价,售价,数量,日期,经手人) "
                           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {points, text(l.barcode), sale.time, sale.member ? QStringLiteral("会员") : QStringLiteral("散客"),
             sale.discount, discounted, text(l.salesperson), saleNo, card, text(sale.customer),
             costPrice * l.quantity, l.amount, text(l.name), text(l.unit), costPrice, l.price, l.quantity, sale.date,
             text(sale.operatorNo)});
    }
    t.commit();
    return saleNo;
}

SaleCard confirmSaleCard(const QSqlDatabase &db, const QString &card, const QString &password, SaleMember *member)
{
    // CardGone is split by a second look at the card: a lost card reports Lost, any other reports
    // Unknown.
    switch (checkCardPassword(db, card, password)) {
    case PasswordCheck::CardGone:
        return isLostCard(db, card) ? SaleCard::Lost : SaleCard::Unknown;
    case PasswordCheck::Differs:
        return SaleCard::WrongPassword;
    case PasswordCheck::Matches:
        break;
    }
    QSqlQuery q = run(db,
                      QStringLiteral("select 会员姓名,联系电话,地址,会员类型,卡内金额,商品折扣 from 会员信息 where 会员卡号=?"),
                      {card});
    // The password matched but no 会员信息 row was found; this is reported as Unknown and member is
    // left untouched.
    if (!q.next())
        return SaleCard::Unknown;
    // member is optional and filled only on success, with the balance and the goods discount kept
    // as the raw stored values.
    if (member)
        *member = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4), q.value(5)};
    return SaleCard::Confirmed;
}

GoodsSaleReceipt readGoodsSaleReceipt(const QSqlDatabase &db, const QString &saleNo, const SaleAsShown &shown)
{
    GoodsSaleReceipt r;
    const ShopRow shop = readShopRow(db);
    r.shop = shop.shop;
    r.tail = shop.tail;
    QSqlQuery q = run(db,
                      QStringLiteral("select 商品名称,售价,数量,日期,经手人,会员卡号,会员姓名,折扣 from 商品销售记录 "
                                     "where 编号=? order by rowid"),
                      {saleNo});
    // The sale-wide fields come only from the first line in rowid order; every line adds its name,
    // price and quantity.
    while (q.next()) {
        if (r.lines.isEmpty()) {
            r.date = q.value(3).toString();
            r.operatorNo = q.value(4).toString();
            r.card = q.value(5).toString();
            r.name = q.value(6).toString();
            r.discount = q.value(7).toString();
        }
        r.lines.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    }
    // Releases this result before scalar runs another statement on the same connection.
    q.finish();
    // A walk-in sale keeps no card, and its receipt no balance.
    if (!r.card.isEmpty()) {
        const QVariant balance = scalar(db, QStringLiteral("select 卡内金额 from 会员信息 where 会员卡号=?"), {r.card});
        // An unknown card gives an invalid value and a NULL balance a null one; either leaves
        // balance empty.
        if (balance.isValid() && !balance.isNull())
            r.balance = formatNumber(balance.toDouble());
    }
    // The number, phone and both totals come from the caller and what the window showed, not from
    // the stored lines.
    r.saleNo = saleNo;
    r.phone = shown.phone;
    r.total = shown.total;
    r.paid = shown.paid;
    return r;
}

SaleReturn returnSaleLine(const QSqlDatabase &db, qint64 rowid, const QString &operatorNo)
{
    Transaction t(db);
    QSqlQuery line = run(db,
                         QStringLiteral("select 条形码,商品名称,单位,数量,付款方式,会员卡号,折后金额,增加积分,会员姓名 "
                                        "from 商品销售记录 where rowid=?"),
                         {rowid});
    // The line is read inside the transaction, so the values given back are those of the row
    // deleted at the end.
    if (!line.next())
        throw SqlError(QStringLiteral("该销售记录已不存在，可能已被删除！请刷新后重试。"));
    const QString barcode = line.value(0).toString();
    const QString name = line.value(1).toString();
    const QString unit = line.value(2).toString();
    const double quantity = line.value(3).toDouble();
    // Member or walk-in is decided by the stored 付款方式 text, not by whether a card is stored.
    const bool member = line.value(4).toString() == QStringLiteral("会员");
    const QString card = line.value(5).toString();
    const double amount = line.value(6).toDouble();
    const double points = line.value(7).toDouble();
    const QString holder = line.value(8).toString();
    line.finish();

    // Back to the row the sale lowered; adding it to every row of that name and unit would count
    // the returned goods more than once.
    QVariant stockRow = scalar(db, QStringLiteral("select rowid from 商品管理 where 条形码=? and 商品名称=? and 单位=?"),
                               {barcode, name, unit});
    // scalar gives an invalid value when no row matches; the fallback takes the oldest row with
    // the same name and unit.
    if (!stockRow.isValid())
        stockRow = scalar(db, QStringLiteral("select rowid from 商品管理 where 商品名称=? and 单位=? order by rowid"),
                          {name, unit});
    if (stockRow.isValid())
        run(db, QStringLiteral("update 商品管理 set 数量=coalesce(数量,0)+? where rowid=?"), {quantity, stockRow});

    SaleReturn r;
    r.member = member;
    r.amount = amount;
    if (member) {
        // The refund row names the sale line's own member, wherever the money goes.
        r.card = refundToCard(db, card, amount, QStringLiteral("销售退货"), operatorNo, holder);
        // Points come off r.card, the card actually credited, which may differ from the line's own
        // card.
        addPoints(db, r.card, -points);
    } else {
        // A negative 收款记录 amount, dated at the return and not at the sale, offsets the cash taken.
        run(db, QStringLiteral("insert into 收款记录(金额,日期,时间,类别,经手人) values(?,?,?,?,?)"),
            {-amount, todayText(), nowTimeText(), QStringLiteral("散客退货"), text(operatorNo)});
    }
    // Deletion comes last and must hit exactly one row, so a line removed meanwhile refuses the
    // whole return after all the steps above.
    const QSqlQuery del = run(db, QStringLiteral("delete from 商品销售记录 where rowid=?"), {rowid});
    expectOneRow(del, QStringLiteral("该销售记录已不存在，可能已被删除！请刷新后重试。"));
    t.commit();
    return r;
}

QString likeContaining(QString text)
{
    // Backslash is doubled first, since escaping % and _ before it would have their added
    // backslashes doubled too; e.g. 50%_off becomes %50\%\_off%.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

void correctStockRow(const QSqlDatabase &db, qint64 rowid, double cost, double price, double quantity)
{
    Transaction t(db);
    // The quantity is set outright, not added to, and exactly one row must change.
    const QSqlQuery q = run(db, QStringLiteral("update 商品管理 set 进价=?, 售价=?, 数量=? where rowid=?"),
                            {cost, price, quantity, rowid});
    expectOneRow(q, kStockRowGone);
    t.commit();
}

void deleteStockRow(const QSqlDatabase &db, qint64 rowid)
{
    Transaction t(db);
    // Zero rows deleted means the row was already gone, reported with the shared text and nothing
    // committed.
    const QSqlQuery q = run(db, QStringLiteral("delete from 商品管理 where rowid=?"), {rowid});
    expectOneRow(q, kStockRowGone);
    t.commit();
}

} // namespace salon
