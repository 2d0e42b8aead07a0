// Printing a receipt by the settings: the width picks the template, the copies setting repeats it,
// and the preview setting "是" previews each copy; otherwise each copy goes to the default printer.
//
// Callers commit their save first, then ask the print question and call PrintReceipt; a printing
// failure is reported on its own and never undoes the save.
//
//   const PrintSettings s = readPrintSettings();          // read afresh for every print
//   ... commit ...
//   if (askToPrint(this, kAskPrintRecharge))
//       PrintReceipt(this, [&](ReceiptWidth w) { return buildRechargeVoucher(v, w); }, s);
#pragma once
#include "common/receipt.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace salon {

// 宽度, 份数 and 预览 of myini.ini, with the defaults "76", "1" and "是".
struct PrintSettings {
    QString width = QStringLiteral("76");
    QString copies = QStringLiteral("1");
    QString preview = QStringLiteral("是");
};
PrintSettings readPrintSettings();

// The window's template for a width (58 mm, 76 mm, or the widest one for "120").
using ReceiptBuilder = std::function<ReceiptDoc(ReceiptWidth)>;

enum class PrintResult {
    Printed,   // every copy previewed or sent to the printer
    Nothing,   // a width other than 58/76/120, or zero or fewer copies: nothing shown
    Failed     // copies not a whole number, or the printer failed: a message was shown
};

PrintResult PrintReceipt(QWidget *parent, const ReceiptBuilder &build, const PrintSettings &settings);

// Fixed prints (test prints, A4 reports): shown once in the preview, no settings read.
void previewOnce(QWidget *parent, const ReceiptDoc &doc);

// The copies setting as a whole number: optional sign and digits, blanks around ignored.
std::optional<int> parseCopies(const QString &text);
// The copies setting as read from the settings file: a whole number outside 0–99 (a file edited by
// hand) counts as one copy; other text stays, to be refused when printing.
QString copiesFromFile(const QString &stored);
// The message for a copies setting that is not a whole number.
QString copiesNotANumberMessage(const QString &text);

// The print question (title "询问", OK/Cancel); true on OK.
bool askToPrint(QWidget *parent, const QString &question);
inline const QString kAskPrintCheckout = QStringLiteral("保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");
inline const QString kAskPrintNewMember = QStringLiteral("新增会员保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");
inline const QString kAskPrintRecharge = QStringLiteral("会员充值保存成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");
inline const QString kAskPrintDebt = QStringLiteral("补收欠款成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");
inline const QString kAskPrintGoodsSale = QStringLiteral("商品销售成功！打印小票吗?\"确定\"打印；\"取消\"不打印！");

} // namespace salon
