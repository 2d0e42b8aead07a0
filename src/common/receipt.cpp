// Receipt documents: building blocks and reading them back.
#include "common/receipt.h"

#include "common/numbers.h"

namespace salon {

// The return after the switch covers values outside the enumerators.
double paperWidthMm(Paper p)
{
    switch (p) {
    case Paper::Roll58: return 58.0;
    case Paper::Roll76: return 76.0;
    case Paper::Roll115: return 115.0;
    case Paper::Roll120: return 120.0;
    case Paper::A4: return 210.0;
    }
    return 76.0;
}

double printableWidthMm(Paper p)
{
    switch (p) {
    case Paper::Roll58: return 48.0;
    case Paper::Roll76: return 64.0;
    case Paper::Roll115:
    case Paper::Roll120: return 104.0;
    case Paper::A4: return 180.0;
    }
    return 64.0;
}

QString moneyText(const QString &value)
{
    // Text that cannot be read as a number, such as an empty balance, comes back unchanged.
    const std::optional<double> v = parseStoredNumber(value);
    if (!v)
        return value;
    const double r = Round2(*v);
    // Round2 has already rounded on the decimal text; 'f' only writes it out.
    return QString::number(r == 0 ? 0.0 : r, 'f', 2);
}

std::optional<ReceiptWidth> receiptWidthFromSetting(const QString &setting)
{
    // Exact comparison: " 76" or "80" print nothing.
    if (setting == QLatin1String("58"))
        return ReceiptWidth::W58;
    if (setting == QLatin1String("76"))
        return ReceiptWidth::W76;
    if (setting == QLatin1String("120"))
        return ReceiptWidth::W120;
    return std::nullopt;
}

Paper rollFor(ReceiptWidth w, Paper widest)
{
    switch (w) {
    case ReceiptWidth::W58: return Paper::Roll58;
    case ReceiptWidth::W76: return Paper::Roll76;
    // The widest setting maps to Roll120 by default, or to Roll115 when the caller passes it.
    case ReceiptWidth::W120: return widest;
    }
    return Paper::Roll76;
}

// Each builder method appends one block and returns *this, so chained calls print in the order
// they are made.
ReceiptDoc &ReceiptDoc::text(const QString &t, TextStyle style, Qt::Alignment align)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Text;
    b.text = t;
    b.style = style;
    b.align = align;
    blocks << b;
    return *this;
}

ReceiptDoc &ReceiptDoc::fields(const QList<ReceiptField> &f)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Fields;
    b.fields = f;
    blocks << b;
    return *this;
}

ReceiptDoc &ReceiptDoc::rule()
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Rule;
    blocks << b;
    return *this;
}

ReceiptDoc &ReceiptDoc::table(const QList<ReceiptColumn> &columns, const QList<QStringList> &rows, bool grid)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Table;
    b.columns = columns;
    b.rows = rows;
    b.grid = grid;
    blocks << b;
    return *this;
}

ReceiptDoc &ReceiptDoc::space(double mm)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Space;
    b.heightMm = mm;
    blocks << b;
    return *this;
}

ReceiptDoc &ReceiptDoc::signature(const QString &label, double mm)
{
    ReceiptBlock b;
    b.kind = ReceiptBlock::Signature;
    b.text = label;
    b.heightMm = mm;
    blocks << b;
    return *this;
}

// Searches from the end, so rowHeight and total affect the most recently added table. With no
// table yet it returns nullptr and the caller does nothing.
static ReceiptBlock *lastTable(QList<ReceiptBlock> &blocks)
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        if (blocks[i].kind == ReceiptBlock::Table)
            return &blocks[i];
    return nullptr;
}

ReceiptDoc &ReceiptDoc::rowHeight(double mm)
{
    if (ReceiptBlock *t = lastTable(blocks))
        t->heightMm = mm;
    return *this;
}

ReceiptDoc &ReceiptDoc::total(const QString &label, const QString &value, int column)
{
    if (ReceiptBlock *t = lastTable(blocks)) {
        ReceiptField f{label, value};
        f.column = column;
        // A column outside the table, such as -1, gives a non-money total. A total under a money
        // column prints with two decimals.
        f.money = column >= 0 && column < t->columns.size() && t->columns[column].money;
        f.strong = true;
        t->totals << f;
    }
    return *this;
}

std::optional<QString> ReceiptDoc::value(const QString &label) const
{
    // Only Fields blocks and table totals are searched, in block order, and the first match wins.
    // The value is returned raw, not passed through moneyText.
    for (const ReceiptBlock &b : blocks) {
        const QList<ReceiptField> &fs = b.kind == ReceiptBlock::Fields  ? b.fields
                                        : b.kind == ReceiptBlock::Table ? b.totals
                                                                        : QList<ReceiptField>();
        for (const ReceiptField &f : fs)
            if (f.label == label)
                return f.value;
    }
    return std::nullopt;
}

const ReceiptBlock *ReceiptDoc::tableAt(int index) const
{
    for (const ReceiptBlock &b : blocks)
        if (b.kind == ReceiptBlock::Table && index-- == 0)
            return &b;
    return nullptr;
}

QStringList ReceiptDoc::headings(int table) const
{
    QStringList h;
    if (const ReceiptBlock *t = tableAt(table))
        for (const ReceiptColumn &c : t->columns)
            h << c.heading;
    return h;
}

QString fieldText(const ReceiptField &f)
{
    // The separator is the full-width colon "：".
    return f.label.isEmpty() ? f.value : f.label + QStringLiteral("：") + f.value;
}

QStringList ReceiptDoc::lines() const
{
    QStringList out;
    for (const ReceiptBlock &b : blocks) {
        switch (b.kind) {
        case ReceiptBlock::Text:
            out << b.text;
            break;
        case ReceiptBlock::Fields: {
            QStringList parts;
            for (const ReceiptField &f : b.fields)
                parts << fieldText(f);
            out << parts.join(QStringLiteral("  "));
            break;
        }
        case ReceiptBlock::Rule:
            out << QStringLiteral("----");
            break;
        // A table adds one line for its headings, then one per row and one per total.
        case ReceiptBlock::Table:
        {
            QStringList h;
            for (const ReceiptColumn &c : b.columns)
                h << c.heading;
            out << h.join(QStringLiteral(" | "));
        }
            for (const QStringList &r : b.rows)
                out << r.join(QStringLiteral(" | "));
            for (const ReceiptField &f : b.totals)
                out << fieldText(f);
            break;
        case ReceiptBlock::Space:
            // A space gives one empty line whatever its height.
            out << QString();
            break;
        case ReceiptBlock::Signature:
            // A signature shows as "label：" with no value. An empty label gives an empty line.
            out << fieldText({b.text, QString()});
            break;
        }
    }
    return out;
}

} // namespace salon
