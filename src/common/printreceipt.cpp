// PrintReceipt: template by width, copies, preview or direct print, through the dialog seam.
#include "common/printreceipt.h"

#include "common/dialogs.h"
#include "common/inifile.h"
#include "common/receiptrender.h"

#include <QRegularExpression>

namespace salon {

// Copies pass through copiesFromFile here, so a hand-edited "150" becomes "1", while text such as
// "abc" survives to be refused by PrintReceipt.
PrintSettings readPrintSettings()
{
    PrintSettings s;
    s.width = readSetting(QStringLiteral("宽度"), QStringLiteral("76"));
    s.copies = copiesFromFile(readSetting(QStringLiteral("份数"), QStringLiteral("1")));
    s.preview = readSetting(QStringLiteral("预览"), QStringLiteral("是"));
    return s;
}

std::optional<int> parseCopies(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // After the regex check, toInt fails only on overflow, so "99999999999" gives nullopt.
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString copiesFromFile(const QString &stored)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(stored.trimmed()).hasMatch())
        return stored;
    const std::optional<int> n = parseCopies(stored);
    // "2" stays "2", while "150" and "-3" become "1".
    return n && *n >= 0 && *n <= 99 ? stored : QStringLiteral("1");
}

QString copiesNotANumberMessage(const QString &text)
{
    return QStringLiteral("打印份数“%1”不是有效的整数，小票没有打印！").arg(text);
}

PrintResult PrintReceipt(QWidget *parent, const ReceiptBuilder &build, const PrintSettings &settings)
{
    const std::optional<ReceiptWidth> width = receiptWidthFromSetting(settings.width);
    // The width is checked first, so an unknown width prints nothing without any message, even
    // when copies is also invalid.
    if (!width)
        return PrintResult::Nothing;
    const std::optional<int> copies = parseCopies(settings.copies);
    if (!copies) {
        error(parent, copiesNotANumberMessage(settings.copies));
        return PrintResult::Failed;
    }
    // "0" or "-2" copies return Nothing silently.
    if (*copies <= 0)
        return PrintResult::Nothing;

    // The document and job are built once and reused for every copy.
    const PrintJob job = receiptJob(build(*width));
    const bool preview = settings.preview == QStringLiteral("是");
    for (int i = 0; i < *copies; ++i) {
        if (preview) {
            // The preview's outcome is not examined, so previewing always ends in Printed.
            dialogs().preview(parent, job);
            continue;
        }
        QString why;
        // The first failing copy stops the loop; copies before it have already been sent.
        if (!dialogs().print(job, &why)) {
            error(parent, why.isEmpty() ? QStringLiteral("打印失败！") : why);
            return PrintResult::Failed;
        }
    }
    return PrintResult::Printed;
}

void previewOnce(QWidget *parent, const ReceiptDoc &doc) { dialogs().preview(parent, receiptJob(doc)); }

bool askToPrint(QWidget *parent, const QString &question)
{
    return ask(parent, QStringLiteral("询问"), question);
}

} // namespace salon
