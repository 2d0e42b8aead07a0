/*
 * Keeps the raw-material stock in 原料管理 in step with the purchase and consumption records. Each
 * save or deletion finds the stock row by name and unit, works on it and on the record table
 * inside one Transaction, and commits only after every statement has passed. Money values go
 * through decimalValue. Every refusal is thrown as a SqlError carrying the operator's message.
 */
#include "stock/rawmaterials.h"

#include "common/numbering.h"
#include "common/numbers.h"
#include "common/sql.h"

#include <QSqlQuery>

namespace salon {

namespace {

// A value rounded as the stored text of the number would read (15 significant digits).
double decimalValue(double v)
{
    // The number is formatted and parsed back. If the parse fails, the unrounded value is kept.
    return parseStoredNumber(formatNumber(v)).value_or(v);
}

// An empty note is stored as empty text, never as NULL.
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant(QString::fromLatin1("", 0)) : QVariant(s);
}

// Corrects the stock by a record's quantity (sign -1 takes it out, +1 puts it back) and deletes
// exactly that record.
void deleteRecordCorrectingStock(const QSqlDatabase &db, const QString &table, const QVariant &rowid, int sign)
{
    Transaction t(db);
    // The table name comes only from the two fixed callers. The rowid picks exactly one record
    // even when another record has the same content.
    QSqlQuery record = run(db, QStringLiteral("select 原料名称, 单位, 数量 from %1 where rowid=?").arg(table), {rowid});
    if (!record.next())
        throw SqlError(QStringLiteral("该记录已不存在，请刷新列表！"));
    const QVariant name = record.value(0);
    const QVariant unit = record.value(1);
    const QVariant quantity = record.value(2);
    record.finish();
    if (quantity.isNull())
        throw SqlError(QStringLiteral("该记录没有数量，不能更正库存！"));
    const QString update = sign < 0 ? QStringLiteral("update 原料管理 set 数量=coalesce(数量,0)-? where 原料名称=? and 单位=?")
                                    : QStringLiteral("update 原料管理 set 数量=coalesce(数量,0)+? where 原料名称=? and 单位=?");
    // Nothing checks the count here. When the stock row has been deleted, the update touches
    // nothing and the delete still goes ahead.
    run(db, update, {quantity, name, unit});
    QSqlQuery del = run(db, QStringLiteral("delete from %1 where rowid=?").arg(table), {rowid});
    // Any count other than one means the record vanished between the read and the delete. Throwing
    // here skips the commit.
    if (del.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("该记录已不存在，请刷新列表！"));
    t.commit();
}

} // namespace

double decimalProduct(double a, double b)
{
    return decimalValue(a * b);
}

void saveRawPurchase(const QSqlDatabase &db, const QList<RawPurchaseLine> &lines, const QString &date,
                     const QString &operatorNo)
{
    Transaction t(db);
    for (const RawPurchaseLine &l : lines) {
        run(db,
            QStringLiteral("insert into 原料进货记录(总进价,原料名称,单位,进价,数量,日期,经手人,备注) "
                           "values (?,?,?,?,?,?,?,?)"),
            {decimalProduct(l.price, l.quantity), textValue(l.name), textValue(l.unit), l.price, l.quantity, date,
             operatorNo, textValue(l.note)});
        // Name and unit identify a stock row; a later line of this save finds a row an earlier one made.
        QSqlQuery update = run(db, QStringLiteral("update 原料管理 set 进价=?, 数量=coalesce(数量,0)+? where 原料名称=? and 单位=?"),
                               {l.price, l.quantity, textValue(l.name), textValue(l.unit)});
        // Zero rows means the pair is new and gets a stock row with this price and quantity. More
        // than one row means the pair is ambiguous, and the whole purchase stops.
        const int touched = update.numRowsAffected();
        if (touched == 0)
            run(db, QStringLiteral("insert into 原料管理(原料名称,单位,进价,数量) values (?,?,?,?)"),
                {textValue(l.name), textValue(l.unit), l.price, l.quantity});
        else if (touched != 1)
            throw SqlError(QStringLiteral("原料“%1”（%2）的库存有%3行，进货未保存！").arg(l.name, l.unit).arg(touched));
    }
    t.commit();
}

QString saveRawConsumption(const QSqlDatabase &db, const QList<RawConsumptionLine> &lines, const QString &date,
                           const QString &operatorNo)
{
    Transaction t(db);
    // The number is drawn inside the transaction, and every line of this save shares it.
    const QString number = nextSerial(db, QStringLiteral("原料支出记录"));
    for (const RawConsumptionLine &l : lines) {
        QSqlQuery stock = run(db, QStringLiteral("select 进价 from 原料管理 where 原料名称=? and 单位=?"),
                              {textValue(l.name), textValue(l.unit)});
        bool priced = false;
        double price = 0;
        // priced stays false for a missing row, a NULL price or a price that is not a number. With
        // several rows, the first row returned gives the price.
        if (stock.next() && !stock.value(0).isNull())
            price = stock.value(0).toDouble(&priced);
        stock.finish();
        if (!priced)
            throw SqlError(QStringLiteral("库存中没有单位为“%2”的原料“%1”，不能支出！").arg(l.name, l.unit));
        QSqlQuery update = run(db, QStringLiteral("update 原料管理 set 数量=coalesce(数量,0)-? where 原料名称=? and 单位=?"),
                               {l.quantity, textValue(l.name), textValue(l.unit)});
        // Two stock rows of the same name and unit also stop the save here, before the record is
        // written.
        if (update.numRowsAffected() != 1)
            throw SqlError(QStringLiteral("原料“%1”（%2）的库存未能更新，支出未保存！").arg(l.name, l.unit));
        // 总进价 is the quantity times the stock row's price. For example, 3 × 2.5 gives 7.5.
        run(db,
            QStringLiteral("insert into 原料支出记录(编号,总进价,原料名称,单位,进价,数量,日期,经手人,备注) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            {number, decimalProduct(l.quantity, price), textValue(l.name), textValue(l.unit), price, l.quantity, date,
             operatorNo, textValue(l.note)});
    }
    t.commit();
    return number;
}

void deleteRawPurchaseRecord(const QSqlDatabase &db, const QVariant &rowid)
{
    deleteRecordCorrectingStock(db, QStringLiteral("原料进货记录"), rowid, -1);
}

void deleteRawConsumptionRecord(const QSqlDatabase &db, const QVariant &rowid)
{
    deleteRecordCorrectingStock(db, QStringLiteral("原料支出记录"), rowid, +1);
}

void deleteRawStock(const QSqlDatabase &db, const QVariant &rowid)
{
    QSqlQuery del = run(db, QStringLiteral("delete from 原料管理 where rowid=?"), {rowid});
    // This is a single statement, so it runs without a transaction. Zero rows means the stock row
    // was already deleted.
    if (del.numRowsAffected() != 1)
        throw SqlError(QStringLiteral("该原料的库存已不存在，请刷新列表！"));
}

std::optional<double> rawStockValue(const QSqlDatabase &db)
{
    QSqlQuery q = run(db, QStringLiteral("select 进价, 数量 from 原料管理 order by rowid"));
    double total = 0;
    while (q.next()) {
        bool priceOk = false, quantityOk = false;
        // A NULL cell leaves its flag false, so it returns nullopt just as text that is not a
        // number does.
        const double price = q.value(0).isNull() ? 0 : q.value(0).toDouble(&priceOk);
        const double quantity = q.value(1).isNull() ? 0 : q.value(1).toDouble(&quantityOk);
        if (!priceOk || !quantityOk)
            return std::nullopt;
        // The total is rounded after each row. For example, rows 0.1 × 1 and 0.2 × 1 give 0.3, not
        // 0.30000000000000004.
        total = decimalValue(total + price * quantity);
    }
    return total;
}

} // namespace salon
