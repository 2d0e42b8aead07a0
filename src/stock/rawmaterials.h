// Raw materials: purchases and consumption with their stock rows in 原料管理, and the corrections
// of the stock and history windows. Every move of stock runs in one transaction.
#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace salon {

struct RawPurchaseLine {
    QString name;
    QString unit;
    double price = 0;
    double quantity = 0;
    QString note;
};

struct RawConsumptionLine {
    QString name;
    QString unit;
    double quantity = 0;
    QString note;
};

// A product as the record stores it: the 15-significant-digit decimal value (0.1 × 3 gives 0.3).
double decimalProduct(double a, double b);

// Writes one 原料进货记录 row per line and raises the stock row of the line's name and unit,
// taking the line's price; a pair without a stock row gets one. All lines or none. Throws SqlError.
void saveRawPurchase(const QSqlDatabase &db, const QList<RawPurchaseLine> &lines, const QString &date,
                     const QString &operatorNo);

// Gives the lines one new ten-digit consumption number, values each at the stock row's current
// price, lowers the stock and writes one 原料支出记录 row per line. A line whose name and unit
// have no stock row (or no price) stops the whole save. All lines or none; returns the number.
// Throws SqlError.
QString saveRawConsumption(const QSqlDatabase &db, const QList<RawConsumptionLine> &lines, const QString &date,
                           const QString &operatorNo);

// Deletes the purchase record with this rowid and takes its quantity back out of the stock row of
// its name and unit (a stock row deleted meanwhile is left alone). One transaction. Throws SqlError,
// also when the record is gone.
void deleteRawPurchaseRecord(const QSqlDatabase &db, const QVariant &rowid);
// The same for a consumption record, putting its quantity back into the stock.
void deleteRawConsumptionRecord(const QSqlDatabase &db, const QVariant &rowid);

// Deletes the stock row with this rowid; its purchase and consumption records stay. Throws SqlError.
void deleteRawStock(const QSqlDatabase &db, const QVariant &rowid);

// The purchase value of the whole stock: 进价 × 数量 summed over 原料管理; nullopt when a row
// lacks its price or quantity. Throws SqlError.
std::optional<double> rawStockValue(const QSqlDatabase &db);

} // namespace salon
