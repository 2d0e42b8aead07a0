// Receipts and printed reports as data: a document is an ordered list of blocks on one kind of paper.
//
// A builder fills a ReceiptDoc from plain values; renderReceipt() (common/receiptrender.h) draws any
// document; PrintReceipt() (common/printreceipt.h) prints it by the settings. The blocks, in order:
//   text    one paragraph (shop name, title, tail, notes), wrapped to the paper width
//   fields  one line of "label：value" pairs sharing the width
//   rule    a horizontal line
//   table   column headings and one row per line; text cells wrap in their column, cells of
//           right-aligned or centred columns (numbers) shrink to stay on one line
//   space   empty room, e.g. for a customer's signature
// With pageFooter set (the A4 lists) every page ends with the print time and "x of y".
//
// Builders, one header per printing window, in src/reports/:
//   yingyereceipt.h            营业单            buildBillReceipt
//   xinkafafangreceipt.h       新增会员凭证      buildNewMemberVoucher
//   chongzhireceipt.h          旧卡充值凭证      buildRechargeVoucher
//   qiankuanjiezhangreceipt.h  补收款凭证        buildDebtVoucher
//   peijianxiaoshoureceipt.h   商品销售单        buildGoodsSaleReceipt
//   baobiaoreports.h           收款报表 / 操作人员收款报表 (A4)   buildCashReceipt / buildCashReport
//   chongzhijilureport.h       会员充值历史记录 (A4)              buildRechargeHistory
//   dayinshezhitest.h          the three test prints             buildTestPrint / showTestPrint
#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace salon {

// Roll papers have a fixed width and grow as long as the content; A4 is portrait with pages.
enum class Paper { Roll58, Roll76, Roll115, Roll120, A4 };
double paperWidthMm(Paper p);

// The width setting 宽度 of a receipt: "58", "76" or "120" exactly; anything else prints nothing.
enum class ReceiptWidth { W58, W76, W120 };
std::optional<ReceiptWidth> receiptWidthFromSetting(const QString &setting);
// The roll for a width; the widest setting prints on `widest` (120 mm, or 115 mm for vouchers).
Paper rollFor(ReceiptWidth w, Paper widest = Paper::Roll120);

enum class TextStyle { Normal, Shop, Title, Heading, Small };

struct ReceiptField {
    QString label;   // printed with a colon after it; an empty label prints the value alone
    QString value;
};

// "label：value", or the value alone for an empty label.
QString fieldText(const ReceiptField &f);

struct ReceiptColumn {
    QString heading;
    double weight = 1;                 // share of the table width
    Qt::Alignment align = Qt::AlignLeft;
};

struct ReceiptBlock {
    enum Kind { Text, Fields, Rule, Table, Space };
    Kind kind = Text;
    QString text;                      // Text
    TextStyle style = TextStyle::Normal;
    Qt::Alignment align = Qt::AlignLeft;
    QList<ReceiptField> fields;        // Fields
    QList<ReceiptColumn> columns;      // Table
    QList<QStringList> rows;           // Table, one list of cell texts per line
    bool grid = false;                 // Table: frame every cell (A4 lists, signature columns)
    double heightMm = 0;               // Space
};

struct ReceiptDoc {
    QString name;                      // the report name: preview caption and document name
    Paper paper = Paper::Roll76;
    bool pageFooter = false;           // "x of y" footer with the print time (A4 lists)
    QDateTime printedAt;               // print time shown by footers and fields; set by the builder
    QList<ReceiptBlock> blocks;

    ReceiptDoc &text(const QString &t, TextStyle style = TextStyle::Normal, Qt::Alignment align = Qt::AlignLeft);
    ReceiptDoc &fields(const QList<ReceiptField> &f);
    ReceiptDoc &field(const QString &label, const QString &value) { return fields({{label, value}}); }
    ReceiptDoc &rule();
    ReceiptDoc &table(const QList<ReceiptColumn> &columns, const QList<QStringList> &rows, bool grid = false);
    ReceiptDoc &space(double mm);

    // Reading a document back (tests, and a plain-text view of what prints).
    std::optional<QString> value(const QString &label) const;  // value of the first field with this label
    const ReceiptBlock *tableAt(int index = 0) const;         // the index-th table, or nullptr
    QStringList headings(int table = 0) const;
    // One line per block: texts as they stand, fields "a：x  b：y", a rule "----",
    // a table as its headings then its rows, cells joined by " | ", a space as "".
    QStringList lines() const;
};

} // namespace salon
