// Test prints of the receipt settings.
#include "reports/dayinshezhitest.h"

#include "common/dates.h"
#include "common/printreceipt.h"

namespace salon {

// Each width sets its own document name, paper and sentence. The 120 mm case prints on Roll115
// paper.
ReceiptDoc buildTestPrint(ReceiptWidth w, const QString &shopName)
{
    ReceiptDoc d;
    QString sentence;
    switch (w) {
    case ReceiptWidth::W58:
        d.name = QStringLiteral("58毫米打印纸测试");
        d.paper = Paper::Roll58;
        sentence = QStringLiteral("恭喜你，如果你能看到这段文字，说明58毫米宽的打印是正常的！");
        break;
    case ReceiptWidth::W76:
        d.name = QStringLiteral("76毫米宽度打印测试");
        d.paper = Paper::Roll76;
        sentence = QStringLiteral("恭喜你，如果你能看到这段完整的文字，说明76毫米宽的打印是正常的！");
        break;
    case ReceiptWidth::W120:
        d.name = QStringLiteral("120毫米宽度打印测试");
        d.paper = Paper::Roll115;
        sentence = QStringLiteral("恭喜你，如果你能看到这段完整的文字，那就说明120毫米宽的打印是正常的！");
        break;
    }
    d.printedAt = now();
    // The test page prints the welcome title, the shop name as passed in, two units of space and
    // the width's sentence.
    d.text(QStringLiteral("欢迎光临"), TextStyle::Title, Qt::AlignHCenter)
        .text(shopName, TextStyle::Shop, Qt::AlignHCenter)
        .space(2)
        .text(sentence);
    return d;
}

// A new test document is built on each call, so any change to the shop name shows at once.
void showTestPrint(QWidget *parent, ReceiptWidth w, const QString &shopName)
{
    previewOnce(parent, buildTestPrint(w, shopName));
}

} // namespace salon
