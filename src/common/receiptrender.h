// Draws a receipt document with QPainter on a printer of its paper: rolls as one page as long as
// the content, A4 in pages with a footer "第 x 页 共 y 页".
#pragma once
#include "common/dialogs.h"
#include "common/receipt.h"

#include <QPageLayout>

class QPrinter;

namespace salon {

// The page the document needs: a roll is its width by the content's length; A4 is portrait.
QPageLayout receiptPageLayout(const ReceiptDoc &doc);
// Number of pages the document takes on its own page layout.
int receiptPageCount(const ReceiptDoc &doc);
// Draws every page on an open-able printer (its page layout should come from receiptPageLayout;
// a printer that forces another size gets the content broken into pages). False when the printer
// cannot be opened.
bool renderReceipt(const ReceiptDoc &doc, QPrinter &printer);
// A job for the dialog seam: preview or print.
PrintJob receiptJob(const ReceiptDoc &doc);
// Writes the document as a PDF file of its paper size; false when the file cannot be written.
bool writeReceiptPdf(const ReceiptDoc &doc, const QString &path);

} // namespace salon
