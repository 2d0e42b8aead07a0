/*
 * Writes to the price list table 服务项目. Adding and updating each run inside a Transaction and check
 * their rules before writing. A broken rule is thrown as PriceListRefused before commit, so
 * nothing is committed. Deleting runs one statement without a transaction or checks.
 */
#include "frontdesk/pricelist.h"

#include <QSet>

namespace salon {

bool serviceItemExists(const QSqlDatabase &db, const QString &name)
{
    return scalar(db, QStringLiteral("select count(*) from 服务项目 where 服务项目 = ?"), {name}).toInt() > 0;
}

void addServiceItems(const QSqlDatabase &db, const QList<NewServiceItem> &items)
{
    // Prices are checked for the whole batch before the transaction opens. The test is written as
    // !(price >= 0), so a NaN price is refused along with a negative one.
    for (const NewServiceItem &item : items)
        if (!(item.price >= 0))
            throw PriceListRefused(kNegativePrice);
    Transaction t(db);
    // Names already taken earlier in this batch. For [A, B, A], the third item is refused and the
    // two earlier inserts are not committed.
    QSet<QString> names;
    for (const NewServiceItem &item : items) {
        // Tested inside the transaction, so the save never stops half-way on the unique key.
        if (names.contains(item.name) || serviceItemExists(db, item.name))
            throw PriceListRefused(kServiceItemExists);
        names.insert(item.name);
        run(db, QStringLiteral("insert into 服务项目(服务项目, 价格) values (?, ?)"), {item.name, item.price});
    }
    t.commit();
}

void updateServiceItem(const QSqlDatabase &db, const QString &oldName, const QString &newName, double price)
{
    Transaction t(db);
    // The existence test runs only for a real rename; otherwise the item being updated would count
    // as taken under its own name.
    if (newName != oldName && serviceItemExists(db, newName))
        throw PriceListRefused(kServiceItemExists);
    if (!(price >= 0))
        throw PriceListRefused(kNegativePrice);
    QSqlQuery q = run(db, QStringLiteral("update 服务项目 set 服务项目 = ?, 价格 = ? where 服务项目 = ?"),
                      {newName, price, oldName});
    // No row changed means oldName is no longer stored, so the update is refused before commit.
    if (q.numRowsAffected() != 1)
        throw PriceListRefused(QStringLiteral("服务项目“%1”已不存在！").arg(oldName));
    t.commit();
}

void deleteServiceItem(const QSqlDatabase &db, const QString &name)
{
    // No check: deleting a name that is not stored changes nothing and reports nothing.
    run(db, QStringLiteral("delete from 服务项目 where 服务项目 = ?"), {name});
}

} // namespace salon
