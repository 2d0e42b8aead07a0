// The settings dialog's test prints, one per paper width.
#pragma once
#include "common/receipt.h"

class QWidget;

namespace salon {

// "欢迎光临", the shop name as typed, and the sentence that the width prints whole.
ReceiptDoc buildTestPrint(ReceiptWidth width, const QString &shopName);
// Shows the test print of the width chosen in the dialog once in the preview.
void showTestPrint(QWidget *parent, ReceiptWidth width, const QString &shopName);

} // namespace salon
