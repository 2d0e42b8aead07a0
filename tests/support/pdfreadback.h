// Reading a drawn PDF back with poppler: words with their positions, page sizes, fonts, and text
// as drawn (see unRadical).
#pragma once
#include <QFont>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

namespace pdfreadback {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Qt writes a PDF's text map from the font's character map, lowest code first, so with Noto Sans
// CJK characters such as 人 and 长 read back as the radicals that share their glyph. Map them back
// through the same font.
inline QString unRadical(const QString &s)
{
    static const QHash<QChar, QChar> map = [] {
        QHash<QChar, QChar> out;
        const QRawFont raw = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        QString ideographs, radicals;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs += QChar(c);
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
            radicals += QChar(c);
        const QList<quint32> ig = raw.glyphIndexesForString(ideographs);
        const QList<quint32> rg = raw.glyphIndexesForString(radicals);
        QHash<quint32, QChar> byGlyph;
        for (int i = 0; i < ig.size(); ++i)
            if (ig[i] != 0 && !byGlyph.contains(ig[i]))
                byGlyph.insert(ig[i], ideographs[i]);
        for (int i = 0; i < rg.size(); ++i)
            if (rg[i] != 0 && byGlyph.contains(rg[i]))
                out.insert(radicals[i], byGlyph.value(rg[i]));
        return out;
    }();
    QString t = s;
    for (QChar &c : t)
        c = map.value(c, c);
    return t;
}

// The page's text in reading order with all blanks removed (page 0: every page).
inline QString textOf(const QString &pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << QStringLiteral("-layout") << pdf << QStringLiteral("-");
    return unRadical(run(QStringLiteral("pdftotext"), args).remove(QRegularExpression(QStringLiteral("\\s"))));
}

// Page width in millimetres and the page count, as the PDF says.
inline std::pair<double, int> pageOf(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x")).match(info);
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return {size.captured(1).toDouble() * 25.4 / 72.0, pages.captured(1).toInt()};
}

// A drawn word (text between blanks) with its box in millimetres from the page's top left.
struct Word {
    QString text;
    double left, top, right, bottom;
    int page;
};

inline QList<Word> wordsOf(const QString &pdf)
{
    QList<Word> out;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    int page = 0;
    const double k = 25.4 / 72.0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            Word w;
            w.left = a.value(QLatin1String("xMin")).toDouble() * k;
            w.top = a.value(QLatin1String("yMin")).toDouble() * k;
            w.right = a.value(QLatin1String("xMax")).toDouble() * k;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * k;
            w.page = page;
            w.text = unRadical(xml.readElementText());
            out << w;
        }
    }
    return out;
}

// The names of the fonts the PDF embeds.
inline QString fontsOf(const QString &pdf) { return run(QStringLiteral("pdffonts"), {pdf}); }

} // namespace pdfreadback
