// What every bench case shares: the paint watch, the bare query, medians and the peak memory.
#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <vector>

namespace bench {

// Notes the time at which the first paint of a widget has been drawn, on the given clock.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *w, const QElapsedTimer &clock);
    ~PaintWatch() override;
    bool painted = false;
    double ms = 0;
    std::function<void()> onPaint; // called once the paint is drawn

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> m_w;
    const QElapsedTimer &m_clock;
};

// Runs the event loop until the widget has painted (or a long wait has passed); the time of
// the paint itself.
double waitForPaint(PaintWatch &watch);

double median(std::vector<double> v);
double msSince(const QElapsedTimer &t);

// The process's peak memory since the last reset, in MB (Linux).
void resetPeak();
double peakMB();

struct Bare {
    double ms = 0;
    int rows = 0;
};
// The statement alone on DM1's connection: forward only, every value of every row read once.
Bare bareOnce(const QString &sql, const QVariantList &args);

} // namespace bench
