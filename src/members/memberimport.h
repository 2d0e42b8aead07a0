// Members imported in bulk from one sheet of an .xls workbook: reading the sheet, the defaults of
// empty cells, and the import itself in one transaction.
#pragma once
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace salon {

// A sheet that cannot be imported as it stands; the text is shown to the operator as it is.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The columns the import reads, by the names in the sheet's first row.
inline const QStringList kImportColumns{
    QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("身份证号"), QStringLiteral("联系电话"),
    QStringLiteral("地址"),     QStringLiteral("会员类型"), QStringLiteral("服务折扣"), QStringLiteral("商品折扣"),
    QStringLiteral("卡内金额"), QStringLiteral("起用日期")};

// One sheet row as text, cells in the order of kImportColumns; sheetRow counts from 1 like Excel.
struct SheetMember {
    int sheetRow = 0;
    QStringList cells;
};

// The rows of the named sheet (found ignoring case) whose 会员卡号 is not empty. Numbers become text
// without ".0" or exponents, date cells yyyy-MM-dd. Throws ImportError when the file cannot be read,
// has no such sheet or lacks one of the columns.
QList<SheetMember> readMemberSheet(const QString &path, const QString &sheetName);

// The member one row becomes, after the defaults of empty cells.
struct ImportedMember {
    QString card, name, idNumber, phone, address, type;
    double serviceDiscount = 10;
    double goodsDiscount = 10;
    double balance = 0;
    QString since; // 起用日期, yyyy-MM-dd
};

// Applies the defaults (discounts 10, balance 0, start date today) and reads the numbers and the
// date. Throws ImportError naming the row and column of a cell that is not a number (or one too
// large, as a typed number would be) or not a real date.
ImportedMember importedMember(const SheetMember &row, const QDate &today);

// Inserts the members with the password, all in one transaction, after refusing (ImportError, nothing
// written) a card number that is already a member, appears twice, or is an old or new number of
// 挂失记录. Throws SqlError on a database
// failure, with nothing written. Returns the number of members added.
int importMembers(const QSqlDatabase &db, const QList<SheetMember> &rows, const QString &password,
                  const QDate &today);

// The card password every imported member starts with: the setting 导入会员密码, one character by default.
inline const QString kImportPasswordKey = QStringLiteral("导入会员密码");
inline const QString kDefaultImportPassword = QStringLiteral("8");
QString importPassword();

} // namespace salon
