// Local dates and times as stored text, with a clock that tests can set, and period bounds.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace salon {

QDateTime now();
QDate today();
// Tests fix the clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

QString dateText(const QDate &d);   // yyyy-MM-dd
QString timeText(const QTime &t);   // hh:mm:ss
inline QString todayText() { return dateText(today()); }
inline QString nowTimeText() { return timeText(now().time()); }

// Inclusive bounds on a yyyy-MM-dd date column: 日期 between from and to.
struct Period {
    QString from;
    QString to;
};
Period periodToday();
Period periodThisMonth();
Period periodThisYear();
Period periodRange(const QDate &from, const QDate &to);

} // namespace salon
