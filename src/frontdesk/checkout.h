// The front-desk bill as data: saving it in one transaction (lines, points, balance, cash journal)
// and reading a saved bill back for its receipt.
#pragma once
#include "common/sql.h"
#include "reports/yingyereceipt.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace salon {

// One line of the bill, as the grid holds it (cells trimmed and read as numbers).
struct CheckoutLine {
    QString item;        // 服务项目
    double price = 0;    // 价格
    double quantity = 0; // 数量
    double amount = 0;   // 总金额
    double discount = 0; // 折扣
    double discounted = 0; // 折后金额
    QString salesperson; // 业务员
    QString note;        // 备注
};

struct CheckoutBill {
    qint64 billNo = 0;   // the number the window shows
    bool member = true;  // 付款方式 "会员", else "散客"
    bool paid = true;    // 付款情况 "已付款", else "未付款"
    QString card;        // the confirmed card (trimmed once); empty for a walk-in
    QString name;        // member name, or the walk-in customer's
    QString phone;
    QString date;        // business date yyyy-MM-dd
    QString time;        // hh:mm:ss
    QString operatorNo;  // 经手人
    QList<CheckoutLine> lines;
};

struct SavedBill {
    QList<qint64> lineIds;
    double total = 0;
    double points = 0;   // added to the member, over all lines
};

// A save refused by a rule (balance too low, no points ratio...): nothing was written and the text
// is meant for the operator as a refusal.
class BillRefused : public SqlError {
public:
    using SqlError::SqlError;
};

inline const QString kBalanceTooLow = QStringLiteral("该会员卡内金额不足以支付本次消费，请先充值！");
inline const QString kLostCard = QStringLiteral("此卡号已经挂失，不能使用!");
inline const QString kEmptyBill = QStringLiteral("对不起！空表不能保存！");
inline const QString kDebtsNotAllowed = QStringLiteral("对不起！本系统不允许欠款！");

// Whether the shop lets a bill stay unpaid: any stored value but "否" does.
bool debtsAllowed(const QSqlDatabase &db);
// Stores the debt setting in the table's single row (made when the table has none).
void setDebtsAllowed(const QSqlDatabase &db, bool allowed);

// The bill total as the window shows it: the discounted amounts summed, kept to 15 significant
// digits, so 0.1 + 0.2 is 0.3 and the balance test compares what the operator sees.
double billTotal(const QList<CheckoutLine> &lines);
// Money text read back as the number it shows (15 significant digits).
double shownAmount(double v);

// The largest 营业单号 plus one; 1 on an empty table.
qint64 nextBillNo(const QSqlDatabase &db);

// Saves the bill in one transaction and commits: every line under the bill number with the next
// line id, the points of each member line, and for a paid bill the card debit with its 会员刷卡记录
// row (member) or the 收款记录 row "散客现金" (walk-in). The card, its balance, the points ratio and
// the debt setting (an unpaid bill is refused while debts are not allowed) are read inside the
// transaction. Throws BillRefused for a rule, SqlError for a database failure;
// either way nothing is written.
SavedBill saveBill(const QSqlDatabase &db, const CheckoutBill &bill);

// The receipt data of a saved bill: its lines in id order, table 小票, and the balance of the card
// of its first line as it is now (empty for a walk-in). A number without lines gives no lines.
BillReceipt readBillReceipt(const QSqlDatabase &db, qint64 billNo);

} // namespace salon
