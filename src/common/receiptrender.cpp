// The one renderer for receipts and printed reports.
#include "common/receiptrender.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace salon {
namespace {

// Layout works in tenths of a millimetre, so fonts get whole pixel sizes and nothing depends on
// the device's resolution until the painter scales it.
constexpr double kUnitsPerMm = 10.0;

double mm(double v) { return v * kUnitsPerMm; }
double pt(double points) { return points * 25.4 / 72.0 * kUnitsPerMm; }

struct Look {
    double basePt;
    double topMm, bottomMm;
};

// Base sizes near the printers' own fonts: 17 Chinese characters on a 48 mm line, 20 on 64 mm
// (the 40 columns of an impact printer), 31 on 104 mm, where a bill's seven columns leave a
// ten-character service name its line.
Look lookOf(Paper p)
{
    switch (p) {
    case Paper::Roll58: return {8, 2, 6};
    case Paper::Roll76: return {9, 3, 6};
    case Paper::Roll115:
    case Paper::Roll120: return {9.5, 3, 6};
    case Paper::A4: return {10, 15, 12};
    }
    return {9, 3, 6};
}

// The printable width centred on the paper.
QMarginsF marginsOf(Paper p)
{
    const Look look = lookOf(p);
    const double side = (paperWidthMm(p) - printableWidthMm(p)) / 2;
    return {side, look.topMm, side, look.bottomMm};
}

// Noto Sans CJK SC has a real bold weight: a bold faked by drawing twice a tenth of a millimetre
// apart is thinner than one dot of a 203 dpi head. The other faces stand in where it is missing.
// Only installed faces are named: a missing one costs a slow alias search that Qt warns about.
const QStringList &receiptFamilies()
{
    static const QStringList families = [] {
        const QStringList installed = QFontDatabase::families();
        QStringList out;
        for (const QString &f : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                 QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")})
            if (installed.contains(f, Qt::CaseInsensitive))
                out << f;
        return out;
    }();
    return families;
}

QFont makeFont(double points, bool bold)
{
    QFont f;
    if (!receiptFamilies().isEmpty())
        f.setFamilies(receiptFamilies());
    f.setPixelSize(std::max(1, qRound(pt(points))));
    f.setBold(bold);
    // Unhinted metrics scale linearly, so what was measured is what the printer draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Glyphs straight from the character map: shaped Latin runs lose their digits in a PDF's text.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

struct Fonts {
    QFont normal, strong, heading, small, shop, title;
};

Fonts fontsOf(Paper p)
{
    const double base = lookOf(p).basePt;
    Fonts f;
    f.normal = makeFont(base, false);
    f.strong = makeFont(base + 2, true);
    f.heading = makeFont(base * 1.1, true);
    f.small = makeFont(base * 0.85, false);
    f.shop = makeFont(base * 1.25, true);
    f.title = makeFont(p == Paper::A4 ? 16 : base * 1.45, true);
    return f;
}

QFont fontFor(const Fonts &f, TextStyle s)
{
    switch (s) {
    case TextStyle::Shop: return f.shop;
    case TextStyle::Title: return f.title;
    case TextStyle::Heading: return f.heading;
    case TextStyle::Small: return f.small;
    case TextStyle::Normal: break;
    }
    return f.normal;
}

double advance(const QFont &f, const QString &text) { return QFontMetricsF(f).horizontalAdvance(text); }
double lineHeightOf(const QFont &f) { return QFontMetricsF(f).height() * 1.15; }

struct Piece {
    enum Kind { Text, HLine, Box };
    Kind kind = Text;
    QRectF rect;   // Text: the line box; HLine: y of the line in top(); Box: the frame
    QString text;
    QFont font;
    Qt::Alignment align = Qt::AlignLeft;
    double baseline = -1;   // Text: from the box's top; below zero: the text is centred in the box
};

struct Item {
    double height = 0;
    QList<Piece> pieces;    // positioned from the item's top
    bool keepWithNext = false;
    bool pageHeader = false;   // repeated at the top of every page (the title of the A4 lists)
    int heading = -1;          // table rows: index of their heading item, repeated on a new page
};

// Breaks one paragraph into lines of the width, at word boundaries or, for a longer word and
// Chinese text, anywhere.
QStringList breakLines(const QString &para, const QFont &font, double width)
{
    QStringList out;
    QTextLayout layout(para, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        QString text = para.mid(line.textStart(), line.textLength());
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        out << text;
    }
    layout.endLayout();
    return out;
}

// Lines of the width; a short last line (one character left alone) is evened out with the others
// by breaking narrower into as many lines.
QStringList wrapBalanced(const QString &para, const QFont &font, double width)
{
    const QStringList lines = breakLines(para, font, width);
    if (lines.size() < 2 || advance(font, lines.last()) >= width * 0.3)
        return lines;
    double lo = 1, hi = width;
    for (int i = 0; i < 14; ++i) {
        const double mid = (lo + hi) / 2;
        if (breakLines(para, font, mid).size() <= lines.size())
            hi = mid;
        else
            lo = mid;
    }
    return breakLines(para, font, hi);
}

QStringList wrapText(const QString &text, const QFont &font, double width)
{
    QStringList out;
    const QStringList paragraphs =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs)
        out << (para.isEmpty() ? QStringList{QString()} : wrapBalanced(para, font, width));
    return out;
}

// The font made smaller until the text fits on one line of the width.
QFont fitFont(const QFont &font, const QString &text, double width)
{
    double natural = advance(font, text);
    if (natural <= width + 0.01 || natural <= 0)
        return font;
    QFont f = font;
    int px = std::max(1, int(font.pixelSize() * width / natural));
    f.setPixelSize(px);
    while (px > 1 && advance(f, text) > width + 0.01)
        f.setPixelSize(--px);
    return f;
}

// Lines inside a box starting at (x, y), each line lh tall. A line that is wider than the box (a
// number in a narrow column) is drawn smaller, so nothing prints outside its box.
void placeLines(QList<Piece> &out, const QStringList &lines, const QFont &font, double lh, double x, double y,
                double width, Qt::Alignment align, double baseline = -1)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        Piece p;
        p.kind = Piece::Text;
        p.rect = QRectF(x, y + i * lh, width, lh);
        p.text = lines[i];
        p.font = fitFont(font, lines[i], width);
        p.align = align;
        p.baseline = baseline;
        out << p;
    }
}

Piece hline(double x0, double x1, double y)
{
    Piece p;
    p.kind = Piece::HLine;
    p.rect = QRectF(x0, y, x1 - x0, 0);
    return p;
}

Piece box(const QRectF &r)
{
    Piece p;
    p.kind = Piece::Box;
    p.rect = r;
    return p;
}

// Baseline of a font centred in a line box lh tall.
double centredBaseline(const QFont &f, double lh)
{
    const QFontMetricsF fm(f);
    return (lh - fm.height()) / 2 + fm.ascent();
}

// "label：" and the value beside it, the value wrapping under itself: the label never stands on a
// line without its value. An amount on a line of its own stands right-aligned.
double placeField(QList<Piece> &out, const ReceiptField &f, const QFont &font, double lh, double baseline,
                  double x, double width, bool alone)
{
    const QString label = f.label.isEmpty() ? QString() : f.label + QStringLiteral("：");
    const QString value = f.money ? moneyText(f.value) : f.value;
    const double labelW = advance(font, label);
    if (labelW > width * 0.6) {
        const QStringList lines = wrapText(label + value, font, width);
        placeLines(out, lines, font, lh, x, 0, width, Qt::AlignLeft, baseline);
        return lines.size() * lh;
    }
    placeLines(out, {label}, font, lh, x, 0, labelW, Qt::AlignLeft, baseline);
    const QStringList lines = value.isEmpty() ? QStringList{QString()} : wrapText(value, font, width - labelW);
    const Qt::Alignment align = f.money && alone ? Qt::AlignRight : Qt::AlignLeft;
    for (int i = 0; i < lines.size(); ++i)
        placeLines(out, {lines[i]}, font, lh, x + labelW, i * lh, width - labelW, align, baseline);
    return lines.size() * lh;
}

Item fieldsItem(const ReceiptBlock &b, const Fonts &fonts, double width)
{
    const double colGap = mm(2);
    const int n = int(b.fields.size());
    QList<QFont> fs;
    QList<double> natural;
    double lh = 0, baseline = 0;
    for (const ReceiptField &f : b.fields) {
        const QFont font = f.strong ? fonts.strong : fonts.normal;
        fs << font;
        natural << advance(font, fieldText({f.label, f.money ? moneyText(f.value) : f.value}));
        lh = std::max(lh, lineHeightOf(font));
    }
    // Fields sharing a line share its baseline, however large their fonts.
    for (const QFont &font : fs)
        baseline = std::max(baseline, centredBaseline(font, lh));

    QList<double> ws;
    const double share = n > 0 ? (width - (n - 1) * colGap) / n : width;
    double sum = (n - 1) * colGap;
    for (double w : natural)
        sum += w;
    const bool fitsEqual = std::all_of(natural.begin(), natural.end(), [&](double w) { return w <= share; });
    for (int i = 0; i < n; ++i)
        ws << (fitsEqual || sum > width ? share : natural[i] + (width - sum) / n);

    Item it;
    double h = 0, x = 0;
    for (int i = 0; i < n; ++i) {
        h = std::max(h, placeField(it.pieces, b.fields[i], fs[i], lh, baseline, x, ws[i], n == 1));
        x += ws[i] + colGap;
    }
    it.height = std::max(h, lh) + mm(0.4);
    return it;
}

// ---- tables -------------------------------------------------------------------------------------

struct TableFonts {
    QFont head, body, total;
};

QString cellOf(const ReceiptBlock &b, const QStringList &row, int c)
{
    const QString t = row.value(c);
    return b.columns[c].money ? moneyText(t) : t;
}

// Width of a column's widest text, heading included, with its padding.
QList<double> naturalWidths(const ReceiptBlock &b, const TableFonts &tf, double pad)
{
    QList<double> out;
    for (int c = 0; c < b.columns.size(); ++c) {
        double w = advance(tf.head, b.columns[c].heading);
        for (const QStringList &r : b.rows)
            for (const QString &line : cellOf(b, r, c).split(QLatin1Char('\n')))
                w = std::max(w, advance(tf.body, line));
        for (const ReceiptField &t : b.totals) {
            const double value = advance(tf.total, t.money ? moneyText(t.value) : t.value);
            // A total under the first column has its label in the same cell, before the value.
            if (t.column <= 0 && c == 0)
                w = std::max(w, advance(tf.total, t.label) + advance(tf.total, QStringLiteral("　")) + value);
            else if (t.column == c)
                w = std::max(w, value);
        }
        out << w + 2 * pad;
    }
    return out;
}

// Every column narrows alike to fit width, except that none goes below its heading's width (heads,
// by column), so headings stay on one line while there is room for them all.
void narrowKeepingHeadings(QList<double> &w, const QList<double> &heads, double width)
{
    QList<bool> pinned(w.size(), false);
    for (int round = 0; round <= w.size(); ++round) {
        double pinnedSum = 0, freeSum = 0;
        for (int i = 0; i < w.size(); ++i) {
            if (pinned[i])
                pinnedSum += heads[i];
            else
                freeSum += w[i];
        }
        const double room = width - pinnedSum;
        if (room <= 0 || freeSum <= 0)
            break;
        bool more = false;
        for (int i = 0; i < w.size(); ++i)
            if (!pinned[i] && w[i] * room / freeSum < heads[i])
                pinned[i] = more = true;
        if (!more) {
            for (int i = 0; i < w.size(); ++i)
                w[i] = pinned[i] ? heads[i] : w[i] * room / freeSum;
            return;
        }
    }
    double sum = 0;
    for (double x : w)
        sum += x;
    for (double &x : w)
        x *= width / sum;
}

// Widths of the columns `cols` within `width`: each as wide as its contents, the room left over
// to the fill columns (to all, by weight, when there is none). Short of room, the fill columns
// wrap down to four characters; shorter still, the columns narrow, each down to its heading, and
// their cells shrink.
QList<double> fitColumns(const ReceiptBlock &b, const QList<int> &cols, const QList<double> &natural,
                         const QList<double> &least, const QList<double> &heads, double width)
{
    QList<double> w;
    QList<int> fill;
    double sum = 0;
    for (int i = 0; i < cols.size(); ++i) {
        w << natural[cols[i]];
        sum += w.last();
        if (b.columns[cols[i]].fill || b.columns[cols[i]].ownLine)
            fill << i;
    }
    auto weight = [&](int i) { return b.columns[cols[i]].weight > 0 ? b.columns[cols[i]].weight : 1.0; };
    if (sum <= width) {
        QList<int> targets = fill;
        if (targets.isEmpty())
            for (int i = 0; i < cols.size(); ++i)
                targets << i;
        double weights = 0;
        for (int i : targets)
            weights += weight(i);
        for (int i : targets)
            w[i] += (width - sum) * weight(i) / weights;
        return w;
    }
    if (!fill.isEmpty()) {
        double fixed = sum, leastSum = 0, naturalSum = 0;
        for (int i : fill) {
            fixed -= w[i];
            leastSum += least[cols[i]];
            naturalSum += natural[cols[i]];
        }
        const double room = width - fixed;
        if (room >= leastSum) {
            for (int i : fill)
                w[i] = least[cols[i]] + (room - leastSum) * (natural[cols[i]] - least[cols[i]]) / (naturalSum - leastSum);
            return w;
        }
        for (int i : fill)
            w[i] = least[cols[i]];
    }
    QList<double> h;
    for (int c : cols)
        h << heads[c];
    narrowKeepingHeadings(w, h, width);
    return w;
}

// One table row, cells wrapping or shrinking inside their columns; grid rows frame every cell.
struct RowLayout {
    double pad, vpad;
    bool grid;
};

struct Cell {
    QString text;
    QFont font;
    double x, w;
    Qt::Alignment align;
    bool wraps;
};

// Places cells on one line band starting at y; returns the band's height.
double placeCells(QList<Piece> &out, const QList<Cell> &cells, const RowLayout &r, double y, double least,
                  bool centreVertically)
{
    QList<QStringList> lines;
    QList<double> lhs;
    double h = 0;
    for (const Cell &c : cells) {
        const double inner = c.w - 2 * r.pad;
        const QStringList ls = c.wraps ? wrapText(c.text, c.font, inner) : c.text.split(QLatin1Char('\n'));
        const double lh = lineHeightOf(c.font);
        lines << ls;
        lhs << lh;
        h = std::max(h, ls.size() * lh);
    }
    h = std::max(h + 2 * r.vpad, least);
    for (int i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        const double textH = lines[i].size() * lhs[i];
        const double top = centreVertically ? y + (h - textH) / 2 : y + r.vpad;
        placeLines(out, lines[i], c.font, lhs[i], c.x + r.pad, top, c.w - 2 * r.pad, c.align);
        if (r.grid)
            out << box(QRectF(c.x, y, c.w, h));
    }
    return h;
}

void layoutTable(QList<Item> &items, const ReceiptBlock &b, const Fonts &fonts, bool paged, double width)
{
    const bool grid = b.grid;
    const TableFonts tf{paged ? fonts.heading : fonts.normal, fonts.normal, paged ? fonts.heading : fonts.strong};
    // A4 lists keep their numbers well clear of the next column's frame.
    const RowLayout r{mm(paged ? 1.5 : 0.8), mm(grid ? 0.6 : 0.2), grid};
    const int n = int(b.columns.size());
    if (n == 0)
        return;
    const QList<double> natural = naturalWidths(b, tf, r.pad);
    QList<double> least = natural;
    for (int c = 0; c < n; ++c)
        if (b.columns[c].fill || b.columns[c].ownLine)
            least[c] = std::min(natural[c], std::max(advance(tf.head, b.columns[c].heading),
                                                     advance(tf.body, QStringLiteral("四个汉字"))) + 2 * r.pad);
    QList<double> heads;
    for (int c = 0; c < n; ++c)
        heads << advance(tf.head, b.columns[c].heading) + 2 * r.pad;
    int own = -1;
    for (int c = 0; c < n && !grid; ++c)
        if (b.columns[c].ownLine)
            own = c;

    auto headingOf = [&](int c) { return b.columns[c].heading; };
    auto alignOf = [&](int c) { return b.columns[c].align; };
    auto wrapsOf = [&](int c) { return b.columns[c].fill || b.columns[c].ownLine; };
    const double rowGap = grid ? 0 : mm(0.3);

    if (own >= 0) {
        // The item's name on a full-width line of its own, the cells after it on the line below,
        // under headings laid out the same way.
        QList<int> before, after;
        for (int c = 0; c < own; ++c)
            before << c;
        for (int c = own + 1; c < n; ++c)
            after << c;
        // As without frames below: the outer padding lies outside the width.
        const double right = width + r.pad;
        double indent = -r.pad;
        QList<double> xb;
        for (int c : before) {
            xb << indent;
            indent += natural[c];
        }
        double afterSum = 0;
        for (int c : after)
            afterSum += natural[c];
        const double afterX = afterSum <= right - indent ? indent : -r.pad;
        const QList<double> wa = fitColumns(b, after, natural, least, heads, right - afterX);

        auto twoLines = [&](const QStringList &cells, const QFont &font, bool heading) {
            Item it;
            QList<Cell> first, second;
            for (int i = 0; i < before.size(); ++i)
                first << Cell{cells.value(before[i]), font, xb[i], natural[before[i]], alignOf(before[i]), false};
            first << Cell{cells.value(own), font, indent, right - indent, Qt::AlignLeft, true};
            double x = afterX;
            for (int i = 0; i < after.size(); ++i) {
                second << Cell{cells.value(after[i]), font, x, wa[i], alignOf(after[i]), false};
                x += wa[i];
            }
            double h = placeCells(it.pieces, first, r, 0, 0, false);
            if (!second.isEmpty())
                h += placeCells(it.pieces, second, r, h, 0, false);
            if (heading) {
                it.pieces << hline(0, width, h);
                h += mm(0.6);
            }
            it.height = h + (heading ? 0 : rowGap);
            return it;
        };
        QStringList heads;
        for (int c = 0; c < n; ++c)
            heads << headingOf(c);
        Item head = twoLines(heads, tf.head, true);
        head.keepWithNext = !b.rows.isEmpty();
        items << head;
        for (const QStringList &row : b.rows) {
            QStringList cells;
            for (int c = 0; c < n; ++c)
                cells << cellOf(b, row, c);
            items << twoLines(cells, tf.body, false);
        }
        for (const ReceiptField &t : b.totals) {
            ReceiptBlock fb;
            fb.fields = {t};
            items << fieldsItem(fb, fonts, width);
        }
        items.last().height += mm(0.8);
        return;
    }

    QList<int> all;
    for (int c = 0; c < n; ++c)
        all << c;
    // Without frames the outer columns' padding lies outside, so the cells' text lines up with
    // the text above and below the table.
    const double outer = grid ? 0 : r.pad;
    const QList<double> ws = fitColumns(b, all, natural, least, heads, width + 2 * outer);
    QList<double> xs;
    double x = -outer;
    for (double w : ws) {
        xs << x;
        x += w;
    }

    Item head;
    {
        QList<Cell> cells;
        for (int c = 0; c < n; ++c)
            cells << Cell{headingOf(c), tf.head, xs[c], ws[c], alignOf(c), true};
        double h = placeCells(head.pieces, cells, r, 0, 0, true);
        if (!grid) {
            head.pieces << hline(0, width, h);
            h += mm(0.6);
        }
        head.height = h;
    }
    head.keepWithNext = !b.rows.isEmpty() || !b.totals.isEmpty();
    const int headIndex = int(items.size());
    items << head;

    for (const QStringList &row : b.rows) {
        Item it;
        QList<Cell> cells;
        for (int c = 0; c < n; ++c)
            cells << Cell{cellOf(b, row, c), tf.body, xs[c], ws[c], alignOf(c), wrapsOf(c)};
        it.height = placeCells(it.pieces, cells, r, 0, mm(b.heightMm), grid) + rowGap;
        it.heading = paged ? headIndex : -1;
        items << it;
    }

    // Totals, bold: the label, then the value under its column. The label stands in the columns
    // before the value's, right-aligned against it; a value under the first column has its label
    // at the start of the same cell.
    for (int i = 0; i < b.totals.size(); ++i) {
        const ReceiptField &t = b.totals[i];
        const int col = std::clamp(t.column, 0, n - 1);
        Item it;
        QList<Cell> cells;
        const QString value = t.money ? moneyText(t.value) : t.value;
        if (col > 0) {
            cells << Cell{t.label, tf.total, xs[0], xs[col] - xs[0], Qt::AlignRight, true};
            cells << Cell{value, tf.total, xs[col], ws[col], alignOf(col), false};
        } else {
            // One cell: the label at its start, the value at its end (under the amounts).
            cells << Cell{t.label, tf.total, xs[0], ws[0], Qt::AlignLeft, false};
            cells << Cell{value, tf.total, xs[0], ws[0], Qt::AlignRight, false};
        }
        for (int c = col + 1; c < n; ++c)
            cells << Cell{QString(), tf.total, xs[c], ws[c], alignOf(c), false};
        double top = 0;
        if (i == 0 && !grid) {
            it.pieces << hline(0, width, mm(0.3));
            top = mm(0.6);
        }
        it.height = top + placeCells(it.pieces, cells, r, top, 0, grid) + rowGap;
        it.heading = paged ? headIndex : -1;
        items << it;
    }
    items.last().height += mm(0.8);
}

QList<Item> layoutItems(const ReceiptDoc &doc, double width)
{
    const Fonts fonts = fontsOf(doc.paper);
    const bool paged = doc.paper == Paper::A4;
    const double gap = mm(0.8);
    QList<Item> items;
    bool titleSeen = false;

    for (const ReceiptBlock &b : doc.blocks) {
        switch (b.kind) {
        case ReceiptBlock::Text: {
            const QFont f = fontFor(fonts, b.style);
            const double lh = lineHeightOf(f);
            const QStringList lines = wrapText(b.text, f, width);
            const bool header = paged && b.style == TextStyle::Title && !titleSeen;
            titleSeen = titleSeen || b.style == TextStyle::Title;
            // One item per line, so a long text can run onto the next page.
            for (int i = 0; i < lines.size(); ++i) {
                Item it;
                placeLines(it.pieces, {lines[i]}, f, lh, 0, 0, width, b.align);
                it.height = lh + (i + 1 == lines.size() ? gap : 0);
                it.pageHeader = header;
                // A section heading never ends a page.
                it.keepWithNext = b.style == TextStyle::Heading || i + 1 < lines.size();
                items << it;
            }
            break;
        }
        case ReceiptBlock::Fields:
            items << fieldsItem(b, fonts, width);
            break;
        case ReceiptBlock::Rule: {
            Item it;
            it.height = mm(2);
            it.pieces << hline(0, width, it.height / 2);
            items << it;
            break;
        }
        case ReceiptBlock::Table:
            layoutTable(items, b, fonts, paged, width);
            break;
        case ReceiptBlock::Space: {
            Item it;
            it.height = mm(b.heightMm);
            items << it;
            break;
        }
        case ReceiptBlock::Signature: {
            // "顾客签字：" at the foot of the room, the line to sign on beside it.
            Item it;
            const QFont f = fonts.normal;
            const double lh = lineHeightOf(f);
            const QString label = fieldText({b.text, QString()});
            const double labelW = std::min(advance(f, label), width * 0.6);
            it.height = std::max(mm(b.heightMm), lh + mm(2));
            const double top = it.height - lh - mm(0.5);
            placeLines(it.pieces, {label}, f, lh, 0, top, labelW, Qt::AlignLeft);
            it.pieces << hline(labelW + mm(1), width, top + centredBaseline(f, lh) + mm(0.5));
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

double footerHeight(const ReceiptDoc &doc) { return doc.pageFooter ? mm(8) : 0; }

// Items per page. Every page after the first starts with the page header items, then, before a
// table row, the row's heading again; items kept with the next one move on together.
QList<QList<int>> paginate(const QList<Item> &items, double pageHeight)
{
    QList<int> header;
    double headerHeight = 0;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].pageHeader) {
            header << i;
            headerHeight += items[i].height;
        }
    QList<QList<int>> pages(1);
    double y = 0;
    bool fresh = true;   // nothing but repeated items on the page yet
    for (int i = 0; i < items.size(); ++i) {
        double need = items[i].height;
        for (int j = i; items[j].keepWithNext && j + 1 < items.size(); ++j)
            need += items[j + 1].height;
        // What cannot stay together on any page breaks where it must.
        if (need > pageHeight - headerHeight)
            need = items[i].height;
        if (!fresh && y + need > pageHeight) {
            pages.append(QList<int>());
            y = 0;
            for (int h : header)
                pages.last() << h;
            y += headerHeight;
            if (items[i].heading >= 0) {
                pages.last() << items[i].heading;
                y += items[items[i].heading].height;
            }
        }
        pages.last() << i;
        y += items[i].height;
        fresh = items[i].pageHeader && fresh;
    }
    return pages;
}

QPageLayout layoutFor(const ReceiptDoc &doc)
{
    const QMarginsF margins = marginsOf(doc.paper);
    if (doc.paper == Paper::A4)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    const double w = paperWidthMm(doc.paper);
    double h = contentHeight(layoutItems(doc, mm(printableWidthMm(doc.paper)))) / kUnitsPerMm + margins.top() +
               margins.bottom();
    h = std::ceil(std::max(h, 20.0));
    // A page wider than long is stored turned, so say landscape and give the size upright.
    if (h < w)
        return QPageLayout(QPageSize(QSizeF(h, w), QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                           QPageLayout::Landscape, margins, QPageLayout::Millimeter);
    return QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter, doc.name, QPageSize::ExactMatch),
                       QPageLayout::Portrait, margins, QPageLayout::Millimeter);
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
        const double baseline = piece.rect.top() + dy +
                                (piece.baseline >= 0 ? piece.baseline : centredBaseline(piece.font, piece.rect.height()));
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
    const QList<Item> items = layoutItems(doc, mm(r.width()));
    return int(paginate(items, mm(r.height()) - footerHeight(doc)).size());
}

bool renderReceipt(const ReceiptDoc &doc, QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // The printer may have changed the page we asked for; lay out on the page it really has.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    // A printer that refused the roll size keeps the receipt at its own printable width.
    const double width = mm(std::min(area.width(), printableWidthMm(doc.paper)));
    const double height = mm(area.height());
    const QList<Item> items = layoutItems(doc, width);
    const double footer = footerHeight(doc);
    const QList<QList<int>> pages = paginate(items, height - footer);
    const double scale = printer.resolution() / (25.4 * kUnitsPerMm);
    // The device puts the page's origin on a whole point, up to half a point off the margin asked
    // for: move back onto the margin, so the printable width is where the head prints.
    const double mmPerPixel = 25.4 / printer.resolution();
    const double shift = marginsOf(doc.paper).left() -
                         (printer.pageRect(QPrinter::DevicePixel).left() - printer.paperRect(QPrinter::DevicePixel).left()) *
                             mmPerPixel;
    const double dx = std::abs(shift) < 1 ? mm(shift) : 0;
    QPen pen(Qt::black);
    pen.setWidthF(mm(0.2));
    const QFont footerFont = fontsOf(doc.paper).small;

    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            printer.newPage();
        p.save();
        p.scale(scale, scale);
        p.translate(dx, 0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        double y = 0;
        for (int i : pages[n]) {
            for (const Piece &piece : items[i].pieces)
                drawPiece(p, piece, y);
            y += items[i].height;
        }
        if (doc.pageFooter) {
            const double top = height - footer + mm(2);
            drawPiece(p, hline(0, width, top), 0);
            const double lh = QFontMetricsF(footerFont).height();
            Piece text;
            text.rect = QRectF(0, top + mm(1), width, lh);
            text.font = footerFont;
            text.text = doc.printedAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            drawPiece(p, text, 0);
            text.text = QStringLiteral("第 %1 页 共 %2 页").arg(n + 1).arg(pages.size());
            text.align = Qt::AlignRight;
            drawPiece(p, text, 0);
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
