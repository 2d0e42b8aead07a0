// What every bench case shares: the paint watch, the stall meter, the bare queries, medians,
// memory, and the goals the figures are held against.
#pragma once
#include "common/dialogs.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace salon {
class DataGrid;
}

namespace bench {

// The goals of the speed issue, on the ten-year database or on one three times its size.
struct Goals {
    bool threeTimes = false;
    double paintMs() const { return threeTimes ? 150 : 100; }
    double peakMB() const { return threeTimes ? 200 : 150; }
    // Footers come after the paint within twice their bare sum(), counted from the paint; below
    // 10 ms (a timer's turn and a statement's preparing) a footer is on time whatever its sum.
    static double footerMs(double bareSum) { return std::max(2 * bareSum, 10.0); }
    static constexpr double stallMs = 300; // the longest the window may go without repainting
};
extern Goals g_goals;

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

// Notes the time at which a grid's footer is drawn with its counts and sums: its first paint once
// they are there (with no footer strip to draw, the time they came). Made before the step that
// fills it, so no paint is missed.
class FooterWatch : public QObject {
public:
    FooterWatch(salon::DataGrid *grid, const QElapsedTimer &clock);
    ~FooterWatch() override;
    // Drawn with its totals; notes the time when there is nothing to draw.
    bool shown();
    double ms = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<salon::DataGrid> m_grid;
    QPointer<QWidget> m_footer;
    const QElapsedTimer &m_clock;
    bool m_shown = false;
};

// Runs the event loop until the widget has painted (or a long wait has passed); the time of
// the paint itself.
double waitForPaint(PaintWatch &watch);
// Runs the event loop until done() holds (or a long wait has passed).
void waitUntil(const std::function<bool()> &done);

// The longest time the window's thread went without turning its event loop (so without
// repainting) while this lives: a timer every 2 ms notes the gaps between its turns.
class StallMeter : public QObject {
public:
    StallMeter();
    double longestMs();

private:
    void note();
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

double median(std::vector<double> v);
double msSince(const QElapsedTimer &t);

// The process's memory in MB (Linux): resident now, and the peak resident since the start or
// since the last resetPeak() (which lowers the peak to what is resident now; nothing is trimmed).
double residentMB();
double peakMB();
void resetPeak();
// The process's peak since it began, whatever resetPeak() lowered.
double processPeakMB();

struct Bare {
    double ms = 0;
    int rows = 0;
};
// The statement alone on DM1's connection as the sqlite3 shell runs it, through SQLite's own
// interface: forward only, every value of every row read once (no Qt values made).
Bare bareOnce(const QString &sql, const QVariantList &args);
// The same statement in the sqlite3 shell with .timer on, its values written in (-1: no shell).
double shellMs(const QString &path, const QString &sql, const QVariantList &args);

// What the windows ask of an operator, answered so that nothing modal stops the bench: yes to a
// question, saveAs to a save dialog, nothing to type or open, no printing; a progress is the
// program's own dialog. What a message says is each case's own business.
class AnsweringDialogs : public salon::Dialogs {
public:
    QString saveAs;

    bool question(QWidget *, const QString &, const QString &, salon::MsgIcon) override { return true; }
    std::optional<QString> inputText(QWidget *, const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return saveAs;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    void preview(QWidget *, const salon::PrintJob &) override {}
    bool print(const salon::PrintJob &, QString *) override { return false; }
    void notice(QWidget *, const QString &, int) override {}
    void openUrl(const QUrl &) override {}
    std::unique_ptr<salon::Progress> progress(QWidget *parent, const QString &title, const QString &text) override;
};

} // namespace bench
