#include "common/exportgrid.h"

#include "common/dialogs.h"
#include "common/numbers.h"
#include "common/safefile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryFile>
#include <QTextStream>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace salon {

namespace {

struct TypeInfo {
    const char *entry;
    const char *pattern;
    const char *ext;
};
const TypeInfo kTypes[] = {
    {"文本", "*.TXT", "txt"}, {"CSV", "*.CSV", "csv"}, {"HTLM", "*.HTM", "htm"},
    {"RTF", "*.RTF", "rtf"}, {"XLSX", "*.XLSX", "xlsx"},
};

const TypeInfo &info(ExportType t) { return kTypes[int(t) - 1]; }

QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// RTF is 7-bit: backslash and braces escaped, anything else beyond ASCII as \uN? (N a signed
// 16-bit UTF-16 unit, "?" the fallback for readers without Unicode).
QString rtfText(const QString &s)
{
    QString out;
    out.reserve(s.size() * 2);
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\line ");
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += QLatin1String("\\tab ");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
        }
    }
    return out;
}

// One table row of the RTF file; every column 1.5 inches wide.
QString rtfRowDef(int columns)
{
    QString def = QStringLiteral("\\trowd\\trgaph60");
    for (int c = 1; c <= columns; ++c)
        def += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(c * 2160);
    return def;
}

// A text that a spreadsheet would run as a formula gets a leading apostrophe: one that begins
// with a tab or carriage return, or whose first character after blanks and line breaks is
// =, +, - or @ (spreadsheets skip those blanks too).
QString guardedText(QString s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    static const QString starts = QStringLiteral("=+-@");
    if ((i < s.size() && starts.contains(s.at(i))) || s.startsWith(QLatin1Char('\t')) || s.startsWith(QLatin1Char('\r')))
        s.prepend(QLatin1Char('\''));
    return s;
}

QString textCell(QString s)
{
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Rows of a text or CSV file written straight to UTF-8, the cells as textCell() and csvField()
// write gridText(): a long export writes millions of cells, none with a string of its own.
class PlainRows {
public:
    explicit PlainRows(ExportType type) : m_csv(type == ExportType::Csv) { m_out.reserve(1 << 21); }

    void add(const QVariantList &row)
    {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                m_out += m_csv ? ',' : '\t';
            const QVariant &v = row[i];
            const QMetaType type = v.metaType();
            if (type.id() == QMetaType::Double && !v.isNull())
                appendNumber(m_out, v.toDouble()); // no comma, quote or line end in a number
            else if (type.id() == QMetaType::QString)
                cell(guardedText(*static_cast<const QString *>(v.constData())));
            else if (isNumericValue(v))
                cell(gridText(v));
            else
                cell(guardedText(gridText(v)));
        }
        m_out += "\r\n";
    }

    QByteArray &bytes() { return m_out; }

private:
    void cell(const QString &s)
    {
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u == '\n' || u == '\r' || (m_csv ? u == ',' || u == '"' : u == '\t')) {
                text(m_csv ? csvField(s) : textCell(s));
                return;
            }
        }
        text(s);
    }

    void text(QStringView s)
    {
        const qsizetype at = m_out.size();
        m_out.resize(at + m_utf8.requiredSpace(s.size()));
        char *end = m_utf8.appendToBuffer(m_out.data() + at, s);
        m_out.resize(end - m_out.constData());
    }

    bool m_csv;
    QByteArray m_out;
    QStringEncoder m_utf8{QStringConverter::Utf8};
};

// The text formats, written piece by piece: head, one piece per row, tail.
QString textHead(const GridRows &t, ExportType type)
{
    const QString eol = QStringLiteral("\r\n");
    switch (type) {
    case ExportType::Text:
        return t.headings.join(QLatin1Char('\t')) + eol;
    case ExportType::Csv: {
        QStringList head;
        for (const QString &h : t.headings)
            head << csvField(h);
        return head.join(QLatin1Char(',')) + eol;
    }
    case ExportType::Html: {
        QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n</head>\r\n<body>\r\n"
                                     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n<tr>");
        for (const QString &h : t.headings)
            out += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
        return out + QStringLiteral("</tr>") + eol;
    }
    case ExportType::Rtf: {
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}") + eol;
        out += rtfRowDef(int(t.headings.size())) + eol;
        for (const QString &h : t.headings)
            out += QStringLiteral("\\pard\\intbl\\b ") + rtfText(h) + QStringLiteral("\\b0\\cell ");
        return out + QStringLiteral("\\row") + eol;
    }
    case ExportType::Xls:
        break;
    }
    return QString();
}

// One row of an HTML file, or of an RTF file when html is false (text and CSV rows are PlainRows).
QString textRow(const QVariantList &row, bool html, int columns)
{
    const QString eol = QStringLiteral("\r\n");
    if (html) {
        QString out = QStringLiteral("<tr>");
        // Spreadsheets open HTML tables too: texts get the same formula guard as in CSV.
        for (const QVariant &v : row)
            out += QStringLiteral("<td>") + (isNumericValue(v) ? gridText(v) : guardedText(gridText(v))).toHtmlEscaped() +
                   QStringLiteral("</td>");
        return out + QStringLiteral("</tr>") + eol;
    }
    QString out = rtfRowDef(columns) + eol;
    for (const QVariant &v : row)
        out += QStringLiteral("\\pard\\intbl ") + rtfText(gridText(v)) + QStringLiteral("\\cell ");
    return out + QStringLiteral("\\row") + eol;
}

QString textTail(ExportType type)
{
    if (type == ExportType::Html)
        return QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    if (type == ExportType::Rtf)
        return QStringLiteral("\\pard\r\n}\r\n");
    return QString();
}


// Reports every so many rows written; false once the export is to stop.
class RowsWritten {
public:
    RowsWritten(const ExportProgress &progress, int total) : m_progress(progress), m_total(total) {}
    bool next(int row)
    {
        if (!m_progress || row % 256 != 0)
            return true;
        m_stopped = m_stopped || !m_progress(row, m_total);
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    const ExportProgress &m_progress;
    int m_total;
    bool m_stopped = false;
};

// Writes the rows' text to f after what buf holds; false when a write fails or it is stopped.
bool writeTextRows(const GridRows &t, QFileDevice &f, ExportType type, QByteArray buf, RowsWritten &written)
{
    if (type == ExportType::Text || type == ExportType::Csv) {
        if (f.write(buf) != buf.size())
            return false;
        PlainRows rows(type);
        for (int r = 0; r < t.count; ++r) {
            if (!written.next(r))
                return false;
            rows.add(t.row(r));
            if (rows.bytes().size() > (1 << 20)) {
                if (f.write(rows.bytes()) != rows.bytes().size())
                    return false;
                rows.bytes().resize(0);
                startWriteback(f);
            }
        }
        return f.write(rows.bytes()) == rows.bytes().size();
    }
    const int columns = int(t.headings.size());
    const bool html = type == ExportType::Html;
    QString text;
    for (int r = 0; r < t.count; ++r) {
        if (!written.next(r))
            return false;
        text += textRow(t.row(r), html, columns);
        if (text.size() > (1 << 19)) {
            buf += text.toUtf8();
            text.resize(0);
            if (f.write(buf) != buf.size())
                return false;
            buf = QByteArray();
            startWriteback(f);
        }
    }
    buf += text.toUtf8();
    return f.write(buf) == buf.size();
}

bool writeTextFile(const GridRows &t, const QString &fileName, ExportType type, QString *error,
                   const ExportProgress &progress)
{
    if (!mayReplace(fileName, error))
        return false;
    QTemporaryFile f;
    if (!openBeside(f, fileName, QStringLiteral(".export-"), error))
        return false;
    auto fail = [&] {
        if (error)
            *error = f.errorString();
        return false;
    };
    QByteArray buf;
    // Text and CSV carry the UTF-8 mark so that spreadsheet programs read the Chinese text.
    if (type == ExportType::Text || type == ExportType::Csv)
        buf = QByteArrayLiteral("\xEF\xBB\xBF");
    buf += textHead(t, type).toUtf8();
    RowsWritten written(progress, t.count);
    // Stopped: the temporary goes with f, and the name keeps what it held.
    if (!writeTextRows(t, f, type, std::move(buf), written))
        return written.stopped() ? false : fail();
    const QByteArray tail = textTail(type).toUtf8();
    if (f.write(tail) != tail.size() || !f.flush())
        return fail();
    f.close();
    return moveIntoPlace(f, fileName, error);
}

// Excel's limits on one sheet.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxCellText = 32767;
constexpr int kConstantMemoryRows = 50000;

bool writeXlsx(const GridRows &t, const QString &fileName, QString *error, const ExportProgress &progress)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (t.count + 1 > kMaxRows || t.headings.size() > kMaxCols)
        return fail(QStringLiteral("行数或列数超出了Excel工作表的上限"));
    if (!mayReplace(fileName, error))
        return false;
    // Written beside the target under a temporary name and moved over it when complete.
    const QFileInfo target(fileName);
    QTemporaryFile tmp;
    if (!openBeside(tmp, fileName, QStringLiteral(".export-"), error))
        return false;
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    tmp.close();

    // Long lists are written row by row (cell texts inline) instead of being held in memory.
    lxw_workbook_options options{};
    options.constant_memory = t.count > kConstantMemoryRows ? LXW_TRUE : LXW_FALSE;
    const QByteArray tmpDir = QFile::encodeName(target.absolutePath());
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &options);
    if (!wb)
        return fail(QStringLiteral("无法创建文件"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_error err = LXW_NO_ERROR;
    auto str = [&](int r, int c, const QString &s, lxw_format *fmt) {
        // write_string stores the text as it stands: a leading "=" never becomes a formula.
        const QByteArray u = s.left(kMaxCellText).toUtf8();
        const lxw_error e = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), u.constData(), fmt);
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };
    for (int c = 0; c < t.headings.size(); ++c) {
        str(0, c, t.headings[c], bold);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
    }
    RowsWritten written(progress, t.count);
    for (int r = 0; r < t.count; ++r) {
        if (!written.next(r)) {
            // Let go of the workbook without assembling it; its sheet's own temporary (removed
            // from the folder when made) is closed first, as the library leaves it open.
            if (ws->optimize_tmpfile) {
                std::fclose(ws->optimize_tmpfile);
                ws->optimize_tmpfile = nullptr;
            }
            lxw_workbook_free(wb);
            return false;
        }
        const QVariantList row = t.row(r);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            if (v.isNull())
                continue;
            if (isNumericValue(v) && std::isfinite(v.toDouble())) {
                const lxw_error e = worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
                if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
                    err = e;
            } else {
                str(r + 1, c, gridText(v), nullptr);
            }
        }
    }
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR)
        err = closed;
    if (err != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(err)));
    return moveIntoPlace(tmp, fileName, error);
}

// Lists of this many rows or more show the export's progress.
constexpr int kRowsWithProgress = 5000;

} // namespace

QString exportDialogEntry(ExportType type)
{
    const TypeInfo &i = info(type);
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(i.entry), QString::fromUtf8(i.pattern));
}

QString exportDialogFilter()
{
    QStringList parts;
    for (int i = 1; i <= 5; ++i)
        parts << exportDialogEntry(ExportType(i));
    return parts.join(QStringLiteral(";;"));
}

QString exportExtension(ExportType type) { return QString::fromLatin1(info(type).ext); }

QString exportFileName(const QString &chosen, ExportType type)
{
    const QString ext = exportExtension(type);
    if (chosen.right(ext.size()).toUpper() != ext.toUpper())
        return chosen + QLatin1Char('.') + ext;
    return chosen;
}

bool writeExport(const GridRows &rows, const QString &fileName, ExportType type, QString *error,
                 const ExportProgress &progress)
{
    if (type == ExportType::Xls)
        return writeXlsx(rows, fileName, error, progress);
    return writeTextFile(rows, fileName, type, error, progress);
}

bool writeExport(const GridTable &table, const QString &fileName, ExportType type, QString *error)
{
    return writeExport(table.source(), fileName, type, error);
}

void ExportGrid(QWidget *window, DataGrid *grid, const QString &defaultName, bool guarded)
{
    if (!grid || (guarded && grid->rowCount() == 0))
        return;
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : window;
    QString selected = exportDialogEntry(ExportType::Xls);
    const QString chosen =
        dialogs().saveFileName(window, QStringLiteral("另存为"), defaultName, exportDialogFilter(), &selected);
    if (chosen.isEmpty())
        return;
    ExportType type = ExportType::Xls;
    for (int i = 1; i <= 5; ++i)
        if (selected == exportDialogEntry(ExportType(i)))
            type = ExportType(i);
    const QString fileName = exportFileName(chosen, type);
    // The question is asked for the file that is actually written, so no file is replaced unasked.
    if (QFileInfo::exists(fileName)
        && !dialogs().question(owner, QStringLiteral("确认另存为"),
                               QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(fileName)),
                               MsgIcon::Warning))
        return;
    // A long list shows its progress, and 取消 leaves no file and no temporary behind; a short
    // one is written before a progress dialog would show.
    QString why;
    bool cancelled = false;
    bool written = false;
    {
        std::unique_ptr<Progress> progress;
        ListDataset *list = grid->model();
        if (grid->rowCount() >= kRowsWithProgress || (list && list->isReading())) {
            progress = dialogs().progress(owner, QStringLiteral("导出数据"), QStringLiteral("正在导出数据，请稍候……"));
            progress->advance(0, grid->rowCount());
            // A long list still being read is read to its end first, under the same progress.
            while (!cancelled && list && list->readKeysFor(40))
                cancelled = !progress->advance(0, grid->rowCount());
        }
        if (!cancelled)
            written = writeExport(grid->exportRows(), fileName, type, &why, [&](qint64 done, qint64 total) {
                cancelled = progress && !progress->advance(done, total);
                return !cancelled;
            });
    }
    if (cancelled)
        return;
    if (!written) {
        error(owner, QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(fileName), why),
              QStringLiteral("错误"));
        return;
    }
    info(owner, QStringLiteral("导出数据成功！"));
}

} // namespace salon
