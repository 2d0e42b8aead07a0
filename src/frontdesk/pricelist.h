// The service price list (table 服务项目) as data: its writes and the rules they keep.
#pragma once
#include "common/sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace salon {

struct NewServiceItem {
    QString name;
    double price = 0;
};

// A change of the price list refused by a rule: nothing was written, and the text is meant for the
// operator as a refusal.
class PriceListRefused : public SqlError {
public:
    using SqlError::SqlError;
};

inline const QString kNegativePrice = QStringLiteral("价格不能为负数！");
inline const QString kServiceItemExists = QStringLiteral("该服务项目已经存在！");

// True when the price list holds an item of exactly this name.
bool serviceItemExists(const QSqlDatabase &db, const QString &name);

// Adds the items in one transaction: all of them or none. Refuses a negative price and a name that is
// stored already or given twice (PriceListRefused); throws SqlError when the database fails.
void addServiceItems(const QSqlDatabase &db, const QList<NewServiceItem> &items);

// Renames and reprices one item in one transaction. Refuses a new name that another item holds, a
// negative price and an item no longer stored (PriceListRefused); throws SqlError when the database fails.
void updateServiceItem(const QSqlDatabase &db, const QString &oldName, const QString &newName, double price);

// Removes one item. Saved business lines keep its name as text.
void deleteServiceItem(const QSqlDatabase &db, const QString &name);

} // namespace salon
