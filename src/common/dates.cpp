/*
 * Every date and time here comes from one replaceable clock, which falls back to the system's
 * local time while none is set. Dates become the yyyy-MM-dd text that the period bounds compare
 * against.
 */
#include "common/dates.h"

namespace salon {
namespace {
std::function<QDateTime()> &clockFn()
{
    // A function-local static is built on the first call, so the clock exists whenever now or
    // setClock first runs.
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime now() { return clockFn() ? clockFn()() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setClock(std::function<QDateTime()> clock) { clockFn() = std::move(clock); }

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText(const QTime &t) { return t.toString(QStringLiteral("hh:mm:ss")); }

Period periodToday()
{
    const QString t = dateText(today());
    return {t, t};
}

Period periodThisMonth()
{
    const QDate d = today();
    const QDate first(d.year(), d.month(), 1);
    // The last day is the first of next month minus one day: 2024-02-10 gives 2024-02-01 to
    // 2024-02-29.
    return {dateText(first), dateText(first.addMonths(1).addDays(-1))};
}

Period periodThisYear()
{
    const int y = today().year();
    return {dateText(QDate(y, 1, 1)), dateText(QDate(y, 12, 31))};
}

Period periodRange(const QDate &from, const QDate &to) { return {dateText(from), dateText(to)}; }

} // namespace salon
