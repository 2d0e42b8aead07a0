// Moves of goods stock and the money and points that go with them: stock-in, sale, return,
// and the administrator's correction and removal of a stock row. Each runs in one transaction
// and throws SqlError with a text for the operator when anything fails; nothing is then written.
#pragma once
#include "reports/peijianxiaoshoureceipt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace salon {

// A stock row of 商品管理 is one goods item: 条形码, 商品名称 and 单位 together.

// One typed line of a delivery, numbers already converted.
struct StockInLine {
    QString barcode, name, unit;
    double cost = 0;       // 进价
    double price = 0;      // 售价
    double quantity = 0;   // 数量
    QString note;          // 备注
};

// Records a delivery dated date (yyyy-MM-dd): a 商品入库记录 row per line, and per line the stock row
// of its barcode, name and unit gets the line's prices and its quantity added, or is created.
void takeIntoStock(const QSqlDatabase &db, const QList<StockInLine> &lines, const QString &date,
                   const QString &operatorNo);

// One line of a goods sale, numbers already converted.
struct SaleLine {
    QString barcode, name, unit;
    double price = 0;      // 售价
    double quantity = 0;   // 数量 sold
    double amount = 0;     // 金额, kept as 总售价 (the operator may have typed it)
    QString salesperson;   // 业务员, may be empty
};

struct GoodsSale {
    bool member = false;   // paid from the card; otherwise a walk-in paying cash
    QString card;          // the confirmed card (trimmed); ignored for a walk-in
    QString customer;      // 会员姓名: the member's name, or the walk-in's typed name
    QString discount;      // the discount in 折 as shown; stored as text
    double paid = 0;       // the amount to pay: charged to the card or taken in cash
    QString date, time;    // the sale date and the time of saving
    QString operatorNo;
    QList<SaleLine> lines;
};

// An amount after a discount in 折 (10 = full price): the 折后金额 of a line, the amount to pay of a sale.
inline double afterDiscount(double amount, double discount) { return discount * amount / 10; }

// The number the next sale gets: ten digits, one past the largest stored.
QString nextSaleNumber(const QSqlDatabase &db);

// Writes the sale under a fresh ten-digit number and returns it. Every line lowers the stock of its
// goods row (none when no row matches) and earns Round2(折后金额 ÷ ratio) points, where
// 折后金额 = discount × 金额 ÷ 10. A member sale lowers the card's balance by the amount to pay
// (no balance test), adds the points and writes a 会员刷卡记录 row; a walk-in sale writes a
// 收款记录 row "商品销售". Refused for a lost or unknown card and a zero points ratio.
QString sellGoods(const QSqlDatabase &db, const GoodsSale &sale);

// The member paying a goods sale, as the window shows it once the card is confirmed.
struct SaleMember {
    QString name, phone, address, type;
    QVariant balance;        // 卡内金额 as stored
    QVariant goodsDiscount;  // 商品折扣 as stored
};

enum class SaleCard { Confirmed, Lost, Unknown, WrongPassword };

// Confirms the card paying a sale by its card password through the shared check (exact, and a
// lost card never passes), and reads its member into member when confirmed.
SaleCard confirmSaleCard(const QSqlDatabase &db, const QString &card, const QString &password,
                         SaleMember *member = nullptr);

// What the sale window showed at the save that the sale's lines do not keep.
struct SaleAsShown {
    QString phone;   // 电话
    QString total;   // 合计金额
    QString paid;    // 折后金额: the amount to pay as it stood
};

// The receipt of a saved sale: its lines in order with 编号, 日期 and 经手人, the card, customer
// and discount they carry, table 小票, and for a member sale the card's balance as it is now.
// A number without lines gives no lines. Throws SqlError.
GoodsSaleReceipt readGoodsSaleReceipt(const QSqlDatabase &db, const QString &saleNo, const SaleAsShown &shown);

// What a return did, for the message after it.
struct SaleReturn {
    bool member = false;
    QString card;          // the card credited (the current one when the line's card was replaced)
    double amount = 0;     // the line's 折后金额 given back
};

// Takes back the 商品销售记录 line with this rowid: its quantity back to stock, then for a member line
// 折后金额 back to the card (a 充值记录 row "销售退货") with its points taken off, otherwise a
// 收款记录 row of minus 折后金额 "散客退货"; and the line is deleted. The stock goes back to the row
// the sale took it from (barcode, name and unit); when that row is gone, to the first row with the
// line's name and unit; with neither, no stock moves. Refused when the line is gone or a member
// line has no card left.
SaleReturn returnSaleLine(const QSqlDatabase &db, qint64 rowid, const QString &operatorNo);

// A pattern for "like ? escape '\'" that finds the text anywhere, its own % and _ taken literally.
QString likeContaining(QString text);

// Sets 进价, 售价 and 数量 of the stock row with this rowid (the stock on hand is replaced, not moved).
void correctStockRow(const QSqlDatabase &db, qint64 rowid, double cost, double price, double quantity);
// Removes the stock row with this rowid.
void deleteStockRow(const QSqlDatabase &db, qint64 rowid);

} // namespace salon
