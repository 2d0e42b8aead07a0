#include "benchkit.h"

#include "data/dm1frm.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace bench {

PaintWatch::PaintWatch(QWidget *w, const QElapsedTimer &clock) : m_w(w), m_clock(clock)
{
    w->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    if (m_w)
        m_w->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() != QEvent::Paint || painted)
        return false;
    // Drawn here, so the time is taken when the rows are on the screen.
    painted = true;
    o->removeEventFilter(this);
    QCoreApplication::sendEvent(o, e);
    ms = m_clock.nsecsElapsed() / 1e6;
    if (onPaint)
        onPaint();
    return true;
}

double waitForPaint(PaintWatch &watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return watch.ms;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

Bare bareOnce(const QString &sql, const QVariantList &args)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(DM1->db());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        std::printf("  (bare query failed: %s)\n", qPrintable(q.lastError().text()));
        return {};
    }
    for (const QVariant &a : args)
        q.addBindValue(a);
    q.exec();
    const int cols = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            (void)q.value(c);
        ++rows;
    }
    return {msSince(t), rows};
}

} // namespace bench
