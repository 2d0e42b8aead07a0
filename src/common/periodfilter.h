// The period conditions of the record windows: a piece of a where clause on a date column with
// "?" marks, and the bound values that go with it. Bounds are local dates (common/dates.h).
//
//   salon::DateCondition c = salon::periodCondition(salon::PeriodKind::ThisMonth);
//   salon::openDataset(model, db, {.columns = "...", .from = "收款记录" + c.where(), .args = c.args});
//   // with other conditions: "... where 经手人=?" + c.andClause(), {op} + c.args
#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>

namespace salon {

enum class PeriodKind { Today, ThisMonth, ThisYear, Range, All };

struct DateCondition {
    QString sql;        // "日期 between ? and ?", empty for all rows
    QVariantList args;  // the two bounds as yyyy-MM-dd text
    bool isEmpty() const { return sql.isEmpty(); }
    // " where <sql>" or nothing.
    QString where() const { return isEmpty() ? QString() : QStringLiteral(" where ") + sql; }
    // " and <sql>" or nothing, to follow other conditions.
    QString andClause() const { return isEmpty() ? QString() : QStringLiteral(" and ") + sql; }
};

// The condition of a period on a date column holding yyyy-MM-dd text; both ends included.
// from and to are used by Range only and are not put in order: a from after to lists nothing.
// column is a name fixed in the calling code, never a typed text.
DateCondition periodCondition(PeriodKind kind, const QDate &from = QDate(), const QDate &to = QDate(),
                              const QString &column = QStringLiteral("日期"));

} // namespace salon
