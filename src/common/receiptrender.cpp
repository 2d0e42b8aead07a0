// The one renderer for receipts and printed reports.
#include "common/receiptrender.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace salon {
namespace {

// Layout works in tenths of a millimetre, so fonts get whole pixel sizes and nothing depends on
// the device's resolution until the painter scales it.
constexpr double kUnitsPerMm = 10.0;

double pt(double points) { return points * 25.4 / 72.0 * kUnitsPerMm; }

struct Look {
    double basePt;
    QMarginsF marginsMm;
};

Look lookOf(Paper p)
{
    switch (p) {
    case Paper::Roll58: return {8, {2, 2, 2, 6}};
    case Paper::Roll76: return {9, {3, 3, 3, 6}};
    case Paper::Roll115:
    case Paper::Roll120: return {10, {4, 3, 4, 6}};
    case Paper::A4: return {10, {15, 15, 15, 12}};
    }
    return {9, {3, 3, 3, 6}};
}

QFont makeFont(double points, bool bold)
{
    QFont f;
    f.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")});
    f.setPixelSize(std::max(1, qRound(pt(points))));
    f.setBold(bold);
    // Unhinted metrics scale linearly, so what was measured is what the printer draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont fontFor(const Look &look, TextStyle s)
{
    const bool a4 = look.marginsMm.left() > 10;
    switch (s) {
    case TextStyle::Shop: return makeFont(look.basePt * 1.25, true);
    case TextStyle::Title: return makeFont(a4 ? 16 : look.basePt * 1.45, true);
    case TextStyle::Heading: return makeFont(look.basePt * 1.1, true);
    case TextStyle::Small: return makeFont(look.basePt * 0.85, false);
    case TextStyle::Normal: break;
    }
    return makeFont(look.basePt, false);
}

struct Piece {
    enum Kind { Text, HLine, Box };
    Kind kind = Text;
    QRectF rect;   // Text: the line box; HLine: y of the line in top(); Box: the frame
    QString text;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft;
};

struct Item {
    double height = 0;
    QList<Piece> pieces;    // positioned from the item's top
    bool keepWithNext = false;
    int heading = -1;       // table rows: index of their heading item, repeated on a new page
};

struct Wrapped {
    QStringList lines;
    double lineHeight = 0;
    double height() const { return lines.size() * lineHeight; }
};

Wrapped wrap(const QString &text, const QFont &font, double width)
{
    Wrapped w;
    const QFontMetricsF fm(font);
    w.lineHeight = fm.height() * 1.15;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        if (para.isEmpty()) {
            w.lines << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            w.lines << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return w;
}

// The font made smaller (down to 55%) so that text fits on one line of the width.
QFont shrinkToFit(const QFont &font, const QString &text, double width)
{
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    QFont f = font;
    f.setPixelSize(std::max(1, int(font.pixelSize() * std::max(0.55, width / natural))));
    return f;
}

// Lines of wrapped text as pieces inside a cell starting at (x, y).
void placeText(QList<Piece> &out, const Wrapped &w, const QFont &font, double x, double y, double width,
               Qt::Alignment align)
{
    for (int i = 0; i < w.lines.size(); ++i) {
        Piece p;
        p.kind = Piece::Text;
        p.rect = QRectF(x, y + i * w.lineHeight, width, w.lineHeight);
        p.text = w.lines[i];
        p.font = font;
        p.align = align;
        out << p;
    }
}

QList<Item> layoutItems(const ReceiptDoc &doc, double width)
{
    const Look look = lookOf(doc.paper);
    const bool a4 = doc.paper == Paper::A4;
    const double gap = 0.8 * kUnitsPerMm;
    const double colGap = 2 * kUnitsPerMm;
    QList<Item> items;

    for (const ReceiptBlock &b : doc.blocks) {
        switch (b.kind) {
        case ReceiptBlock::Text: {
            const QFont f = fontFor(look, b.style);
            const Wrapped w = wrap(b.text, f, width);
            // One item per line, so a long text can run onto the next page.
            for (int i = 0; i < w.lines.size(); ++i) {
                Item it;
                Wrapped one;
                one.lines << w.lines[i];
                one.lineHeight = w.lineHeight;
                placeText(it.pieces, one, f, 0, 0, width, b.align);
                it.height = w.lineHeight + (i + 1 == w.lines.size() ? gap : 0);
                items << it;
            }
            break;
        }
        case ReceiptBlock::Fields: {
            const QFont f = fontFor(look, TextStyle::Normal);
            const int n = std::max<qsizetype>(1, b.fields.size());
            const double cellW = (width - (n - 1) * colGap) / n;
            Item it;
            double h = 0;
            for (int i = 0; i < b.fields.size(); ++i) {
                const Wrapped w = wrap(fieldText(b.fields[i]), f, cellW);
                placeText(it.pieces, w, f, i * (cellW + colGap), 0, cellW, Qt::AlignLeft);
                h = std::max(h, w.height());
            }
            it.height = h + gap * 0.5;
            items << it;
            break;
        }
        case ReceiptBlock::Rule: {
            Item it;
            it.height = 2 * kUnitsPerMm;
            Piece p;
            p.kind = Piece::HLine;
            p.rect = QRectF(0, it.height / 2, width, 0);
            it.pieces << p;
            items << it;
            break;
        }
        case ReceiptBlock::Table: {
            double total = 0;
            for (const ReceiptColumn &c : b.columns)
                total += c.weight > 0 ? c.weight : 1;
            QList<double> xs, ws;
            double x = 0;
            for (const ReceiptColumn &c : b.columns) {
                const double cw = width * (c.weight > 0 ? c.weight : 1) / total;
                xs << x;
                ws << cw;
                x += cw;
            }
            const double pad = (b.grid ? 0.8 : 0.4) * kUnitsPerMm;
            const double vpad = b.grid ? 0.6 * kUnitsPerMm : 0.2 * kUnitsPerMm;
            auto rowItem = [&](const QStringList &cells, const QFont &f, bool heading) {
                Item it;
                double h = 0;
                QList<Wrapped> ww;
                QList<QFont> fonts;
                for (int c = 0; c < b.columns.size(); ++c) {
                    const QString cell = c < cells.size() ? cells[c] : QString();
                    QFont cf = f;
                    // A number split over two lines reads as two numbers: shrink it to fit instead.
                    if (!heading && !(b.columns[c].align & Qt::AlignLeft) && !cell.contains(QLatin1Char('\n')))
                        cf = shrinkToFit(f, cell, ws[c] - 2 * pad);
                    Wrapped w = wrap(cell, cf, ws[c] - 2 * pad);
                    if (cf.pixelSize() != f.pixelSize())
                        w.lineHeight = QFontMetricsF(f).height() * 1.15;   // centred on the row's line
                    h = std::max(h, w.height());
                    ww << w;
                    fonts << cf;
                }
                h += 2 * vpad;
                for (int c = 0; c < b.columns.size(); ++c) {
                    const Qt::Alignment al = heading ? Qt::Alignment(Qt::AlignHCenter) : b.columns[c].align;
                    placeText(it.pieces, ww[c], fonts[c], xs[c] + pad, vpad, ws[c] - 2 * pad, al);
                    if (b.grid) {
                        Piece box;
                        box.kind = Piece::Box;
                        box.rect = QRectF(xs[c], 0, ws[c], h);
                        it.pieces << box;
                    }
                }
                if (heading && !b.grid) {
                    Piece line;
                    line.kind = Piece::HLine;
                    line.rect = QRectF(0, h, width, 0);
                    it.pieces << line;
                    h += 0.6 * kUnitsPerMm;
                }
                it.height = h;
                return it;
            };
            QStringList headings;
            for (const ReceiptColumn &c : b.columns)
                headings << c.heading;
            Item head = rowItem(headings, fontFor(look, a4 ? TextStyle::Heading : TextStyle::Normal), true);
            head.keepWithNext = !b.rows.isEmpty();
            const int headIndex = int(items.size());
            items << head;
            const QFont body = fontFor(look, TextStyle::Normal);
            for (const QStringList &r : b.rows) {
                Item it = rowItem(r, body, false);
                it.heading = a4 ? headIndex : -1;
                items << it;
            }
            if (!items.isEmpty())
                items.last().height += gap;
            break;
        }
        case ReceiptBlock::Space: {
            Item it;
            it.height = b.heightMm * kUnitsPerMm;
            items << it;
            break;
        }
        }
    }
    return items;
}

double contentHeight(const QList<Item> &items)
{
    double h = 0;
    for (const Item &it : items)
        h += it.height;
    return h;
}

double footerHeight(const ReceiptDoc &doc) { return doc.pageFooter ? 8 * kUnitsPerMm : 0; }

// Items per page; a table row opening a page is preceded by its heading again.
QList<QList<int>> paginate(const QList<Item> &items, double pageHeight)
{
    QList<QList<int>> pages(1);
    double y = 0;
    for (int i = 0; i < items.size(); ++i) {
        double need = items[i].height;
        if (items[i].keepWithNext && i + 1 < items.size())
            need += items[i + 1].height;
        if (y > 0 && y + need > pageHeight) {
            pages.append(QList<int>());
            y = 0;
            if (items[i].heading >= 0) {
                pages.last() << items[i].heading;
                y += items[items[i].heading].height;
            }
        }
        pages.last() << i;
        y += items[i].height;
    }
    return pages;
}

QPageLayout layoutFor(const ReceiptDoc &doc)
{
    const Look look = lookOf(doc.paper);
    if (doc.paper == Paper::A4)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, look.marginsMm, QPageLayout::Millimeter);
    const double w = paperWidthMm(doc.paper);
    const double inner = (w - look.marginsMm.left() - look.marginsMm.right()) * kUnitsPerMm;
    double h = contentHeight(layoutItems(doc, inner)) / kUnitsPerMm + look.marginsMm.top() + look.marginsMm.bottom();
    h = std::ceil(std::max(h, 20.0));
    // A page wider than long is stored turned, so say landscape and give the size upright.
    if (h < w)
        return QPageLayout(QPageSize(QSizeF(h, w), QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                           QPageLayout::Landscape, look.marginsMm, QPageLayout::Millimeter);
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                       QPageLayout::Portrait, look.marginsMm, QPageLayout::Millimeter);
}

void drawPiece(QPainter &p, const Piece &piece, double dy)
{
    switch (piece.kind) {
    case Piece::Text: {
        if (piece.text.isEmpty())
            return;
        p.setFont(piece.font);
        const QFontMetricsF fm(piece.font);
        const double textW = fm.horizontalAdvance(piece.text);
        double x = piece.rect.left();
        if (piece.align & Qt::AlignHCenter)
            x += (piece.rect.width() - textW) / 2;
        else if (piece.align & Qt::AlignRight)
            x += piece.rect.width() - textW;
        const double baseline = piece.rect.top() + dy + (piece.rect.height() - fm.height()) / 2 + fm.ascent();
        p.drawText(QPointF(x, baseline), piece.text);
        break;
    }
    case Piece::HLine:
        p.drawLine(QPointF(piece.rect.left(), piece.rect.top() + dy), QPointF(piece.rect.right(), piece.rect.top() + dy));
        break;
    case Piece::Box:
        p.drawRect(piece.rect.translated(0, dy));
        break;
    }
}

} // namespace

QPageLayout receiptPageLayout(const ReceiptDoc &doc) { return layoutFor(doc); }

int receiptPageCount(const ReceiptDoc &doc)
{
    const QPageLayout pl = layoutFor(doc);
    const QRectF r = pl.paintRect(QPageLayout::Millimeter);
    const QList<Item> items = layoutItems(doc, r.width() * kUnitsPerMm);
    return int(paginate(items, r.height() * kUnitsPerMm - footerHeight(doc)).size());
}

bool renderReceipt(const ReceiptDoc &doc, QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The printer may have changed the page we asked for; lay out on the page it really has.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // A printer that refused the roll size keeps the receipt at its own width.
    const double width = std::min(area.width(), layoutFor(doc).paintRect(QPageLayout::Millimeter).width()) * kUnitsPerMm;
    const double height = area.height() * kUnitsPerMm;
    const QList<Item> items = layoutItems(doc, width);
    const double footer = footerHeight(doc);
    const QList<QList<int>> pages = paginate(items, height - footer);
    const double scale = printer.resolution() / (25.4 * kUnitsPerMm);
    QPen pen(Qt::black);
    pen.setWidthF(0.15 * kUnitsPerMm);
    const QFont footerFont = fontFor(lookOf(doc.paper), TextStyle::Small);

    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            printer.newPage();
        p.save();
        p.scale(scale, scale);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        double y = 0;
        for (int i : pages[n]) {
            for (const Piece &piece : items[i].pieces)
                drawPiece(p, piece, y);
            y += items[i].height;
        }
        if (doc.pageFooter) {
            const double top = height - footer + 2 * kUnitsPerMm;
            drawPiece(p, Piece{Piece::HLine, QRectF(0, top, width, 0), {}, {}, {}}, 0);
            const double lh = QFontMetricsF(footerFont).height();
            drawPiece(p, Piece{Piece::Text, QRectF(0, top + kUnitsPerMm, width, lh),
                               doc.printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), footerFont,
                               Qt::AlignLeft}, 0);
            drawPiece(p, Piece{Piece::Text, QRectF(0, top + kUnitsPerMm, width, lh),
                               QStringLiteral("%1 of %2").arg(n + 1).arg(pages.size()), footerFont,
                               Qt::AlignRight}, 0);
        }
        p.restore();
    }
    return p.end();
}

PrintJob receiptJob(const ReceiptDoc &doc)
{
    PrintJob job;
    job.documentName = doc.name;
    job.layout = receiptPageLayout(doc);
    job.paint = [doc](QPrinter &printer) { renderReceipt(doc, printer); };
    return job;
}

bool writeReceiptPdf(const ReceiptDoc &doc, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(doc.name);
    printer.setPageLayout(receiptPageLayout(doc));
    return renderReceipt(doc, printer);
}

} // namespace salon
