/*
 * Reads the receipt settings with the dialog's defaults and saves them to two stores, the settings
 * file and table 小票. When the table write fails, the file write is undone.
 */
#include "app/shopsettings.h"

#include "common/inifile.h"
#include "common/printreceipt.h"
#include "common/sql.h"

#include <QFile>
#include <QSaveFile>

using namespace salon;

namespace {

const QString kShop = QStringLiteral("店铺名称");
const QString kSlogan = QStringLiteral("广告语");
const QString kBackground = QStringLiteral("背景");
const QString kTail = QStringLiteral("小票尾");
const QString kCopies = QStringLiteral("份数");
const QString kPort = QStringLiteral("打印端口");
const QString kWidth = QStringLiteral("宽度");
const QString kPreview = QStringLiteral("预览");

} // namespace

ShopSettings readShopSettings()
{
    ShopSettings s;
    s.shopName = readSetting(kShop, QString());
    s.slogan = readSetting(kSlogan, QString());
    s.background = readSetting(kBackground, QString());
    s.tail = readSetting(kTail, QString());
    s.copies = copiesFromFile(readSetting(kCopies, QStringLiteral("1")));
    s.port = readSetting(kPort, QStringLiteral("lpt1"));
    s.width = readSetting(kWidth, QStringLiteral("76"));
    s.preview = readSetting(kPreview, QStringLiteral("是"));
    return s;
}

bool saveShopSettings(const QSqlDatabase &db, const ShopSettings &s, QString *why)
{
    const QString path = settingsPath();
    // Taken before any write, since writing creates the file. It decides whether a failed save
    // restores the old bytes or removes the new file.
    const bool existed = QFile::exists(path);
    // Kept to put back when the table cannot be written; read without waiting on what is there.
    const std::optional<QByteArray> before = settingsFileBytes(why);
    if (!before)
        return false;
    if (!writeSettings({{kShop, s.shopName},
                        {kSlogan, s.slogan},
                        {kBackground, s.background},
                        {kTail, s.tail},
                        {kCopies, s.copies},
                        {kPort, s.port},
                        {kWidth, s.width},
                        {kPreview, s.preview}})) {
        // The settings file could not be written. The caller gets its path, and the table is not
        // touched.
        if (why)
            *why = path;
        return false;
    }
    try {
        Transaction t(db);
        // With no where clause, every row of 小票 gets the same shop name and tail.
        QSqlQuery q = run(db, QStringLiteral("update 小票 set 店铺=?,票尾=?"), {s.shopName, s.tail});
        // The receipts read the one row; a table left without it gets it back.
        if (q.numRowsAffected() == 0)
            run(db, QStringLiteral("insert into 小票(店铺,票尾) values (?,?)"), {s.shopName, s.tail});
        t.commit();
    } catch (const SqlError &e) {
        if (existed) {
            // QSaveFile replaces the file only on commit, so a half-written restore never takes
            // the file's place.
            QSaveFile f(path);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(*before);
                f.commit();
            }
        } else {
            QFile::remove(path);
        }
        if (why)
            *why = e.text();
        return false;
    }
    return true;
}
