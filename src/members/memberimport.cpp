/*
 * Imports member records from a worksheet of an .xls workbook read with FreeXL. readMemberSheet
 * finds the named sheet and maps its header row onto kImportColumns. It then turns every row with
 * a card number into a SheetMember of cell texts. importMembers converts each row with
 * importedMember and refuses duplicate numbers within the sheet. Inside one transaction it then
 * refuses any number that is lost, already a member, or a new number in 挂失记录, all before the first
 * insert, so a refused sheet inserts nothing. Each refusal is thrown as an ImportError that
 * carries the message to show.
 */
#include "members/memberimport.h"

#include "common/dates.h"
#include "common/inifile.h"
#include "common/numbers.h"
#include "common/sql.h"
#include "members/cards.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <freexl.h>

namespace salon {

namespace {

// These values index SheetMember::cells, which readMemberSheet fills in kImportColumns order, so
// the two orders must agree.
enum Column { Card, Name, IdNumber, Phone, Address, Type, ServiceDiscount, GoodsDiscount, Balance, Since };

// Closes the workbook however reading ends.
class Workbook {
public:
    // The open status is kept, and ok() must be checked before the handle is used.
    explicit Workbook(const QString &path) { m_status = freexl_open(QFile::encodeName(path).constData(), &m_handle); }
    ~Workbook() { freexl_close(m_handle); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    bool ok() const { return m_status == FREEXL_OK; }
    const void *handle() const { return m_handle; }

private:
    const void *m_handle = nullptr;
    int m_status = FREEXL_OK;
};

// A number cell as the shop typed it: whole numbers without ".0" and without exponents. Excel keeps
// 15 significant digits, so a longer whole number (an 18-digit ID typed as a number) reads with
// those digits and zeros, as Excel shows it, not with the binary residue of the double.
QString numberText(double v)
{
    // Fractions, infinities and NaN go to formatNumber as they are.
    if (!std::isfinite(v) || v != std::floor(v))
        return formatNumber(v);
    // Below 1e15 a whole double converts exactly: 123456789012.0 gives "123456789012", not an
    // exponent form.
    if (std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    // Trace: 123456789012345678 as a double prints as 1.23456789012346e+17, so the exponent is 17
    // and the digits without the point are 123456789012346. Padding to 18 places gives
    // 123456789012346000.
    const QString e = QString::number(v, 'e', 14); // d.dddddddddddddde+XX
    const int ePos = int(e.indexOf(QLatin1Char('e')));
    const int exponent = e.mid(ePos + 1).toInt();
    QString digits = e.left(ePos).remove(QLatin1Char('.'));
    // For a negative value the dot removal leaves a leading "-", which is stripped before padding
    // and put back afterwards.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        // FreeXL delivers text, date and time cells as text, and they are passed through
        // unchanged.
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATETIME: {
        // A date typed without a time arrives as midnight: keep the date alone.
        const QString s = QString::fromUtf8(cell.value.text_value);
        // A value ending in " 00:00:00" keeps only its first 10 characters, the yyyy-MM-dd part.
        return s.endsWith(QLatin1String(" 00:00:00")) ? s.left(10) : s;
    }
    default:
        // Blank and other cell types read as empty text, which numberOr and dateOr treat as an
        // absent value.
        return QString();
    }
}

QString unreadable(const QString &path)
{
    return QStringLiteral("无法读取EXCEL文件“%1”！请选择Excel 97-2003格式（.xls）的会员档案文件。").arg(path);
}

// A blank cell gives the default, which importedMember sets to 10 for discounts and 0 for the
// balance. Text that parseNumber rejects aborts the whole import, naming the sheet row and the
// column.
double numberOr(const SheetMember &row, int column, double empty)
{
    const QString text = row.cells.value(column);
    if (text.trimmed().isEmpty())
        return empty;
    if (const std::optional<double> v = parseNumber(text))
        return *v;
    throw ImportError(QStringLiteral("第%1行“%2”：%3，未导入任何会员档案！")
                          .arg(row.sheetRow)
                          .arg(kImportColumns[column], notANumberMessage(text)));
}

// 起用日期 as a real date, written yyyy-MM-dd like every stored date. A sheet may hold it as a date
// cell (read as yyyy-MM-dd), with a time after it, or as text with "/" or "." between the parts.
QString dateOr(const SheetMember &row, const QDate &today)
{
    const QString text = row.cells.value(Since).trimmed();
    if (text.isEmpty())
        return dateText(today);
    // The pattern takes a 4-digit year, a 1- or 2-digit month and day, and the same separator
    // twice (\2). An optional hh:mm or hh:mm:ss time may follow after a space or "T", and that
    // time is dropped.
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:[ T]\d{1,2}:\d{2}(?::\d{2})?)?$)"));
    const QRegularExpressionMatch m = re.match(text);
    // A match can still be impossible, such as month 13 or day 31 in a 30-day month; QDate makes
    // it invalid, so it is refused like text that does not match.
    const QDate date = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()) : QDate();
    if (!date.isValid())
        throw ImportError(QStringLiteral("第%1行“%2”：“%3”不是有效的日期，未导入任何会员档案！")
                              .arg(row.sheetRow)
                              .arg(kImportColumns[Since], text));
    return dateText(date);
}

} // namespace

QList<SheetMember> readMemberSheet(const QString &path, const QString &sheetName)
{
    if (!QFileInfo(path).isFile())
        throw ImportError(QStringLiteral("找不到EXCEL文件“%1”！").arg(path));
    Workbook book(path);
    if (!book.ok())
        throw ImportError(unreadable(path));
    unsigned int info = 0;
    // A password-protected workbook is refused before its sheets are read; if the info query
    // itself fails, reading goes on.
    if (freexl_get_info(book.handle(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw ImportError(QStringLiteral("EXCEL文件“%1”设有密码保护，无法读取！").arg(path));
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        throw ImportError(unreadable(path));

    int found = -1;
    // Names are compared without case, and the first matching sheet is used.
    for (unsigned int i = 0; i < sheets && found < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book.handle(), static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) == 0)
            found = int(i);
    }
    if (found < 0)
        throw ImportError(QStringLiteral("EXCEL文件中没有名为“%1”的工作表！").arg(sheetName));

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle(), static_cast<unsigned short>(found)) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle(), &rows, &columns) != FREEXL_OK)
        throw ImportError(unreadable(path));

    // Any cell that cannot be read aborts the whole read as an unreadable file.
    auto read = [&](unsigned int r, unsigned short c) {
        FreeXL_CellValue cell;
        if (freexl_get_cell_value(book.handle(), r, c, &cell) != FREEXL_OK)
            throw ImportError(unreadable(path));
        return cellText(cell);
    };

    // The first row names the columns; the first column of a name counts.
    QHash<QString, unsigned short> byName;
    // An empty sheet has no header row, so every column is then reported as missing.
    for (unsigned short c = 0; rows > 0 && c < columns; ++c) {
        const QString name = read(0, c).trimmed();
        if (!name.isEmpty() && !byName.contains(name))
            byName.insert(name, c);
    }
    QStringList missing;
    for (const QString &name : kImportColumns)
        if (!byName.contains(name))
            missing << QStringLiteral("“") + name + QStringLiteral("”");
    if (!missing.isEmpty())
        throw ImportError(QStringLiteral("工作表“%1”的第一行缺少%2列，无法导入！请按“会员档案.xls”的格式编辑。")
                              .arg(sheetName, missing.join(QStringLiteral("、"))));

    QList<SheetMember> out;
    // Row 0 is the header. sheetRow is r + 1, the row number Excel shows, so r = 1 is row 2.
    for (unsigned int r = 1; r < rows; ++r) {
        SheetMember m;
        m.sheetRow = int(r) + 1;
        for (const QString &name : kImportColumns)
            m.cells << read(r, byName.value(name));
        // Rows whose card number is empty after cardText are skipped, so blank trailing rows cause
        // no error.
        if (cardText(m.cells[Card]).isEmpty())
            continue;
        out << m;
    }
    return out;
}

ImportedMember importedMember(const SheetMember &row, const QDate &today)
{
    ImportedMember m;
    // The number is normalised with cardText, the same function readMemberSheet used for its skip
    // test, so the duplicate check and the queries compare like with like.
    m.card = cardText(row.cells.value(Card));
    m.name = row.cells.value(Name);
    m.idNumber = row.cells.value(IdNumber);
    m.phone = row.cells.value(Phone);
    m.address = row.cells.value(Address);
    m.type = row.cells.value(Type);
    m.serviceDiscount = numberOr(row, ServiceDiscount, 10);
    m.goodsDiscount = numberOr(row, GoodsDiscount, 10);
    m.balance = numberOr(row, Balance, 0);
    m.since = dateOr(row, today);
    return m;
}

int importMembers(const QSqlDatabase &db, const QList<SheetMember> &rows, const QString &password, const QDate &today)
{
    QList<ImportedMember> members;
    QHash<QString, int> firstRow; // card number -> sheet row
    for (const SheetMember &row : rows) {
        ImportedMember m = importedMember(row, today);
        // Duplicates are caught on normalised numbers before any database access, and the message
        // names both rows.
        if (firstRow.contains(m.card))
            throw ImportError(QStringLiteral("会员卡号“%1”在工作表中重复出现（第%2行和第%3行），未导入任何会员档案！")
                                  .arg(m.card)
                                  .arg(firstRow.value(m.card))
                                  .arg(row.sheetRow));
        firstRow.insert(m.card, row.sheetRow);
        members << m;
    }

    // The checks and inserts share one transaction, and commit runs only after every insert.
    Transaction t(db);
    for (const ImportedMember &m : members) {
        // The row number is unique here, since duplicate numbers were refused above.
        const int sheetRow = firstRow.value(m.card);
        // A lost card's number would be refused at once, stranding the imported balance.
        if (isLostCard(db, m.card))
            throw ImportError(QStringLiteral("第%1行的会员卡号“%2”已经挂失，不能使用，未导入任何会员档案！")
                                  .arg(sheetRow)
                                  .arg(m.card));
        if (scalar(db, QStringLiteral("select count(*) from 会员信息 where 会员卡号=?"), {m.card}).toInt() > 0)
            throw ImportError(
                QStringLiteral("会员卡号“%1”已经存在，未导入任何会员档案！请从表格中删除该会员后再导入。").arg(m.card));
        // Any valid value from scalar means a row of 挂失记录 names this card as its new number.
        if (scalar(db, QStringLiteral("select 1 from 挂失记录 where 新卡号=?"), {m.card}).isValid())
            throw ImportError(QStringLiteral("第%1行的会员卡号“%2”是挂失记录中的新卡号，不能使用，未导入任何会员档案！")
                                  .arg(sheetRow)
                                  .arg(m.card));
    }
    // Every imported card gets the same password, the one passed in.
    for (const ImportedMember &m : members)
        run(db,
            QStringLiteral("insert into 会员信息(会员卡号, 会员姓名, 身份证号, 联系电话, 地址, 会员类型, 服务折扣, "
                           "商品折扣, 起用日期, 卡内金额, 密码) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m.card, m.name, m.idNumber, m.phone, m.address, m.type, m.serviceDiscount, m.goodsDiscount, m.since,
             m.balance, password});
    t.commit();
    // The count equals the number of sheet rows that had a card number.
    return int(members.size());
}

QString importPassword()
{
    const QString value = readSetting(kImportPasswordKey, kDefaultImportPassword);
    // An empty stored value falls back to the default as well, so imported cards never get an
    // empty password from a blank setting.
    return value.isEmpty() ? kDefaultImportPassword : value;
}

} // namespace salon
