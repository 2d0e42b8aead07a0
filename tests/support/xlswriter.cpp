/*
 * Builds an .xls file in memory and writes it in one go. Each sheet becomes a stream of BIFF
 * records, and the workbook globals (a few fixed records, two cell formats, the shared strings and
 * one BOUNDSHEET per sheet) go in front of them. The whole is then wrapped in a one-stream
 * compound file with its header, directory and FAT. Sheets are serialised first, because their
 * text cells fill the shared string table the globals carry, and their sizes give each sheet's
 * offset.
 */
#include "xlswriter.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <cstring>

namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}
void putUtf16(QByteArray &b, const QString &s)
{
    for (QChar ch : s)
        put16(b, ch.unicode());
}

// Each record is a 16-bit type, a 16-bit data length, then the data, all little-endian.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray r;
    put16(r, type);
    put16(r, quint16(data.size()));
    return r + data;
}

// kind tells the streams apart: workbookStream passes 0x0005 for the globals and sheetStream
// passes 0x0010 for each sheet.
QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x0006);
    return record(0x0809, d);
}

// Cells pick their XF by position: index 0 is the general format used for numbers and text, and
// index 1 is the date format used for QDate cells.
QByteArray xf(quint16 format)
{
    QByteArray d;
    put16(d, 0);      // font
    put16(d, format); // 0 general, 14 a date
    put16(d, 0x0001); // locked cell
    d.append(14, '\0');
    return record(0x00E0, d);
}

// A BIFF8 unicode string: length, the 16-bit flag, the characters.
QByteArray unicodeString(const QString &s, bool shortLength)
{
    QByteArray d;
    // Sheet names use the one-byte length. The length counts UTF-16 code units, so a character
    // outside the basic plane counts as two, matching what putUtf16 writes.
    if (shortLength)
        d.append(char(s.size()));
    else
        put16(d, quint16(s.size()));
    d.append(char(0x01));
    putUtf16(d, s);
    return d;
}

// The shared strings, with whole strings moved on to CONTINUE records when one record is full.
QByteArray sst(const QStringList &strings, int total)
{
    const int maxData = 8224;
    QByteArray out;
    QByteArray current;
    put32(current, quint32(total));
    put32(current, quint32(strings.size()));
    quint16 type = 0x00FC;
    for (const QString &s : strings) {
        const QByteArray one = unicodeString(s, false);
        // Example: a 10-character string takes 2+1+20 = 23 bytes. Once adding the next string
        // would pass 8224 bytes, the record is closed and later strings start a new record of the
        // continuation type.
        if (current.size() + one.size() > maxData) {
            out += record(type, current);
            current.clear();
            type = 0x003C;
        }
        current += one;
    }
    out += record(type, current);
    return out;
}

// Days since 30 Dec 1899: 1 Jan 1900 gives 2.0, which is shown as a date through the date XF.
double excelSerial(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// sstIndex, strings and total are shared across all sheets, so the same text in two sheets gets
// one index. total counts every text cell, while strings holds only the distinct texts.
QByteArray sheetStream(const XlsSheet &sheet, QHash<QString, int> &sstIndex, QStringList &strings, int &total)
{
    int lastColumn = 0;
    for (const QVariantList &row : sheet.rows)
        lastColumn = std::max(lastColumn, int(row.size()));
    QByteArray s = bof(0x0010);
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(sheet.rows.size()));
    put16(dim, 0);
    // The column end is one past the widest row: rows of 2 and 5 cells give 5.
    put16(dim, quint16(lastColumn));
    put16(dim, 0);
    s += record(0x0200, dim);
    for (int r = 0; r < sheet.rows.size(); ++r) {
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            const QVariant &v = sheet.rows[r][c];
            // An invalid QVariant writes no record, leaving the cell empty.
            if (!v.isValid())
                continue;
            QByteArray cell;
            put16(cell, quint16(r));
            put16(cell, quint16(c));
            if (v.typeId() == QMetaType::QString) {
                const QString text = v.toString();
                if (!sstIndex.contains(text)) {
                    sstIndex.insert(text, int(strings.size()));
                    strings << text;
                }
                ++total;
                put16(cell, 0);
                put32(cell, quint32(sstIndex.value(text)));
                s += record(0x00FD, cell);
            } else if (v.typeId() == QMetaType::QDate) {
                put16(cell, 1);
                putDouble(cell, excelSerial(v.toDate()));
                s += record(0x0203, cell);
            } else {
                put16(cell, 0);
                putDouble(cell, v.toDouble());
                s += record(0x0203, cell);
            }
        }
    }
    s += record(0x000A, {});
    return s;
}

QByteArray workbookStream(const QList<XlsSheet> &sheets)
{
    QHash<QString, int> sstIndex;
    QStringList strings;
    int total = 0;
    QList<QByteArray> sheetData;
    for (const XlsSheet &sh : sheets)
        sheetData << sheetStream(sh, sstIndex, strings, total);

    QByteArray head = bof(0x0005);
    QByteArray cp;
    put16(cp, 1200);
    head += record(0x0042, cp);
    QByteArray dateMode;
    put16(dateMode, 0);
    head += record(0x0022, dateMode);
    head += xf(0);
    head += xf(14);
    head += sst(strings, total);

    // BOUNDSHEET records carry the offset of each sheet's BOF: sizes are known before the offsets.
    int boundSize = 0;
    for (const XlsSheet &sh : sheets)
        boundSize += 4 + 4 + 2 + unicodeString(sh.name, true).size();
    const int eofSize = 4;
    // Offsets count from the start of the stream. The first sheet's BOF comes after the head,
    // every BOUNDSHEET record (4-byte header, 4-byte offset, two flag bytes, the name) and the
    // 4-byte EOF. Example: a 600-byte head and one sheet named "A" (1+1+2 bytes) give 600+14+4 =
    // 618.
    int offset = int(head.size()) + boundSize + eofSize;
    QByteArray globals = head;
    for (int i = 0; i < sheets.size(); ++i) {
        QByteArray d;
        put32(d, quint32(offset));
        d.append(char(0)); // visible
        d.append(char(0)); // worksheet
        d += unicodeString(sheets[i].name, true);
        globals += record(0x0085, d);
        offset += int(sheetData[i].size());
    }
    globals += record(0x000A, {});
    QByteArray all = globals;
    for (const QByteArray &d : sheetData)
        all += d;
    // Below 4096 bytes a stream would go to the mini stream; pad as other writers do.
    if (all.size() < 4096)
        all.append(4096 - all.size(), '\0');
    return all;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    QByteArray n;
    putUtf16(n, name);
    if (!name.isEmpty())
        put16(n, 0);
    e += n;
    e.append(64 - n.size(), '\0');
    put16(e, quint16(n.size()));
    e.append(char(type));
    e.append(char(type ? 1 : 0)); // black
    put32(e, 0xFFFFFFFF);
    put32(e, 0xFFFFFFFF);
    put32(e, child);
    e.append(16 + 4 + 16, '\0');
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

} // namespace

bool writeXls(const QString &path, const QList<XlsSheet> &sheets)
{
    const QByteArray stream = workbookStream(sheets);
    const quint32 endOfChain = 0xFFFFFFFE, freeSector = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
    const int sector = 512;
    // Sectors are 512 bytes: a 4096-byte stream takes 8 sectors, the directory then takes one
    // sector (four 128-byte entries), and the FAT follows.
    const int streamSectors = int((stream.size() + sector - 1) / sector);
    int fatSectors = 1;
    // The FAT must map every sector, its own included, at 128 entries per sector. With 8 stream
    // sectors, one FAT sector covers 8+1+1 = 10 sectors.
    while (streamSectors + 1 + fatSectors > fatSectors * (sector / 4))
        ++fatSectors;
    // The header lists at most 109 FAT sectors and no further list is written, so a larger
    // workbook is refused.
    if (fatSectors > 109)
        return false;
    const int dirSector = streamSectors;
    const int firstFat = streamSectors + 1;

    QByteArray header;
    header += QByteArray::fromHex("D0CF11E0A1B11AE1");
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);
    put32(header, quint32(fatSectors));
    put32(header, quint32(dirSector));
    put32(header, 0);
    put32(header, 0x1000);
    put32(header, endOfChain);
    put32(header, 0);
    put32(header, endOfChain);
    put32(header, 0);
    for (int i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? quint32(firstFat + i) : freeSector);

    QByteArray body = stream;
    body.append(streamSectors * sector - stream.size(), '\0');
    QByteArray dir;
    // Entry 0 is the root, whose child 1 is the Workbook entry; the two nameless entries fill out
    // the directory sector.
    dir += directoryEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    dir += directoryEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
    dir += directoryEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
    dir += directoryEntry(QString(), 0, 0xFFFFFFFF, 0, 0);
    body += dir;
    QByteArray fat;
    // The stream's sectors form one chain 0→1→…→last, ended by the end-of-chain mark; the
    // directory's single sector is a chain of its own.
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? quint32(i + 1) : endOfChain);
    put32(fat, endOfChain); // the directory
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, fatSector);
    while (fat.size() < fatSectors * sector)
        put32(fat, freeSector);
    body += fat;

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written and flushed.
    return f.write(header + body) == header.size() + body.size() && f.flush();
}
