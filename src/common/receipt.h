// Receipts and printed reports as data: a document is an ordered list of blocks on one kind of paper.
//
// A builder fills a ReceiptDoc from plain values; renderReceipt() (common/receiptrender.h) draws any
// document; PrintReceipt() (common/printreceipt.h) prints it by the settings. The blocks, in order:
//   text    one paragraph (shop name, title, tail, notes), wrapped to the paper width
//   fields  one line of "label：value" pairs sharing the width
//   rule    a horizontal line
//   table   column headings and one row per line, then its total rows; columns are as wide as their
//           contents and a fill column takes the rest of the width: its cells wrap, the others stay
//           on one line (drawn smaller only when even the fill column cannot give way)
//   space   empty room
//   signature  a label and a line to sign on
// With pageFooter set (the A4 lists) every page starts with the title and ends with the print time
// and "第 x 页 共 y 页".
//
// Roll templates are laid out inside the printable width of their paper (printableWidthMm), centred
// on it. Amounts (money fields and columns) keep the text the builder gave them in the document and
// print with two decimals (moneyText).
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
// The width a printer can print on the paper: 48 mm of 58 mm rolls (384 dots at 203 dpi), 64 mm of
// 76 mm rolls (40 columns of impact printers), 104 mm of 115 and 120 mm rolls (832 dots), 180 mm of A4.
double printableWidthMm(Paper p);

// An amount as printed: a number with two decimals, halves away from zero ("1288.5" -> "1288.50");
// any other text (an empty balance) as it stands.
QString moneyText(const QString &value);

// The width setting 宽度 of a receipt: "58", "76" or "120" exactly; anything else prints nothing.
enum class ReceiptWidth { W58, W76, W120 };
std::optional<ReceiptWidth> receiptWidthFromSetting(const QString &setting);
// The roll for a width; the widest setting prints on `widest` (120 mm, or 115 mm for vouchers).
Paper rollFor(ReceiptWidth w, Paper widest = Paper::Roll120);

enum class TextStyle { Normal, Shop, Title, Heading, Small };

struct ReceiptField {
    QString label;   // printed with a colon after it; an empty label prints the value alone
    QString value;
    bool money = false;    // an amount: printed with two decimals, right-aligned on a line of its own
    bool strong = false;   // the lines a customer looks for (合计, 实收, 余额): bold and a size larger
    int column = -1;       // a table's total row: the column the value stands under
};

// An amount field; strong for the totals.
inline ReceiptField moneyField(const QString &label, const QString &value, bool strong = false)
{
    return {label, value, true, strong};
}

// "label：value", or the value alone for an empty label.
QString fieldText(const ReceiptField &f);

struct ReceiptColumn {
    QString heading;
    double weight = 1;                 // share of the room the contents leave over
    Qt::Alignment align = Qt::AlignLeft;   // of the cells and the heading
    bool money = false;                // amounts: printed with two decimals
    bool fill = false;                 // takes the room the other columns do not need; wraps
    bool ownLine = false;              // a fill column printed on a full-width line of its own, the
                                       // cells after it on the line below (names on narrow rolls)
};

struct ReceiptBlock {
    enum Kind { Text, Fields, Rule, Table, Space, Signature };
    Kind kind = Text;
    QString text;                      // Text; Signature: its label
    TextStyle style = TextStyle::Normal;
    Qt::Alignment align = Qt::AlignLeft;
    QList<ReceiptField> fields;        // Fields
    QList<ReceiptColumn> columns;      // Table
    QList<QStringList> rows;           // Table, one list of cell texts per line
    QList<ReceiptField> totals;        // Table: one total row each, under the field's column
    bool grid = false;                 // Table: frame every cell (A4 lists, signature columns)
    double heightMm = 0;               // Space, Signature: the height; Table: the least height of a row
};

struct ReceiptDoc {
    QString name;                      // the report name: preview caption and document name
    Paper paper = Paper::Roll76;
    bool pageFooter = false;           // "第 x 页 共 y 页" footer with the print time (A4 lists)
    QDateTime printedAt;               // print time shown by footers and fields; set by the builder
    QList<ReceiptBlock> blocks;

    ReceiptDoc &text(const QString &t, TextStyle style = TextStyle::Normal, Qt::Alignment align = Qt::AlignLeft);
    ReceiptDoc &fields(const QList<ReceiptField> &f);
    ReceiptDoc &field(const QString &label, const QString &value) { return fields({{label, value}}); }
    ReceiptDoc &rule();
    ReceiptDoc &table(const QList<ReceiptColumn> &columns, const QList<QStringList> &rows, bool grid = false);
    ReceiptDoc &space(double mm);
    // A field of its own on an amount.
    ReceiptDoc &amount(const QString &label, const QString &value, bool strong = false)
    {
        return fields({moneyField(label, value, strong)});
    }
    // "label：" and a line to sign on, the block mm tall.
    ReceiptDoc &signature(const QString &label, double mm);
    // The last table: rows at least mm tall (cells to sign in).
    ReceiptDoc &rowHeight(double mm);
    // The last table: a total row, the label before the value in the column: in the columns
    // before it, or at the start of the value's cell when that is the first column.
    ReceiptDoc &total(const QString &label, const QString &value, int column);

    // Reading a document back (tests, and a plain-text view of what prints).
    // Value of the first field or table total with this label, as the builder gave it.
    std::optional<QString> value(const QString &label) const;
    const ReceiptBlock *tableAt(int index = 0) const;         // the index-th table, or nullptr
    QStringList headings(int table = 0) const;
    // One line per block: texts as they stand, fields "a：x  b：y", a rule "----",
    // a table as its headings, its rows with cells joined by " | " and its totals "a：x",
    // a space as "", a signature as "a：". Values as the builder gave them.
    QStringList lines() const;
};

} // namespace salon
