/*
 * Measures how long the program's windows take to put their rows and footers on the screen, and
 * holds the tools every bench case shares. PaintWatch and FooterWatch filter a widget's paint
 * events, draw the first paint that counts themselves and note its time on a clock the caller
 * owns. waitForPaint and waitUntil turn the event loop until such a flag is set. StallMeter finds
 * the longest gap between turns of that loop. Memory figures are read from /proc/self, and
 * bareOnce and shellMs time a statement through the SQLite library the database driver already
 * loaded, or through the sqlite3 shell.
 */
#include "benchkit.h"

#include "common/datagrid.h"
#include "data/dm1frm.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>

namespace bench {

// Default-constructed, so the ten-year goals apply until threeTimes is set.
Goals g_goals;

// The clock is held by reference, so the caller's timer must outlive the watch; its readings are
// taken against whenever the caller started it.
PaintWatch::PaintWatch(QWidget *w, const QElapsedTimer &clock) : m_w(w), m_clock(clock)
{
    w->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    // m_w is a QPointer, so a widget destroyed before the watch reads as null and no removal is
    // tried on it.
    if (m_w)
        m_w->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject *o, QEvent *e)
{
    // Only the first paint is handled; every other event, and every later paint, passes through
    // untouched.
    if (e->type() != QEvent::Paint || painted)
        return false;
    // Drawn here, so the time is taken when the rows are on the screen.
    painted = true;
    // The filter comes off before the resend, so the resent event and later paints go straight to
    // the widget.
    o->removeEventFilter(this);
    // Sending the event synchronously makes the widget paint now, so the time read next includes
    // the drawing itself.
    QCoreApplication::sendEvent(o, e);
    ms = m_clock.nsecsElapsed() / 1e6;
    if (onPaint)
        onPaint();
    // True swallows the original event, which has already been delivered by the sendEvent above.
    return true;
}

// Looks for a direct child named "footer"; with none, m_footer stays null and only shown() can
// decide.
FooterWatch::FooterWatch(salon::DataGrid *grid, const QElapsedTimer &clock)
    : m_grid(grid), m_footer(grid->findChild<QWidget *>(QStringLiteral("footer"), Qt::FindDirectChildrenOnly)), m_clock(clock)
{
    if (m_footer)
        m_footer->installEventFilter(this);
}

FooterWatch::~FooterWatch()
{
    if (m_footer)
        m_footer->removeEventFilter(this);
}

bool FooterWatch::shown()
{
    // With no footer strip, or a hidden one, there is no paint to wait for, so the first call that
    // finds the totals no longer pending notes the time; it is meant to be polled, as from
    // waitUntil.
    if (!m_shown && m_grid && !m_grid->isFooterPending() && (!m_footer || !m_footer->isVisible())) {
        m_shown = true;
        ms = m_clock.nsecsElapsed() / 1e6;
    }
    // A grid destroyed meanwhile (the QPointer reads null) also answers true, so a wait on it ends
    // at once; ms then keeps whatever it held, 0 if never set.
    return m_shown || !m_grid;
}

bool FooterWatch::eventFilter(QObject *o, QEvent *e)
{
    // Paints that come while the totals are still pending are let through: they draw the strip
    // without its counts and must not stop the clock.
    if (e->type() != QEvent::Paint || m_shown || !m_grid || m_grid->isFooterPending())
        return false;
    // Drawn here, so the time is taken when the totals are on the screen.
    m_shown = true;
    // Same order as in PaintWatch: off the filter, paint now, then read the clock.
    o->removeEventFilter(this);
    QCoreApplication::sendEvent(o, e);
    ms = m_clock.nsecsElapsed() / 1e6;
    return true;
}

// If the 60 s limit passes with no paint, this still returns watch.ms, which is then 0.
double waitForPaint(PaintWatch &watch)
{
    waitUntil([&] { return watch.painted; });
    return watch.ms;
}

void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    // done() is checked before every turn, so a condition already true costs no event processing;
    // each turn handles at most 2 ms of events so done() is asked often. The wait gives up after
    // 60 s.
    while (!done() && limit.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
}

StallMeter::StallMeter()
{
    // A precise 2 ms timer fires on each turn of a free loop, so any gap much longer than 2 ms
    // means the thread was busy.
    m_timer.setInterval(2);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { note(); });
    m_since.start();
    m_timer.start();
}

void StallMeter::note()
{
    // The gap since the previous tick; for ticks at 0, 2 and 350 ms the longest is 348 ms.
    m_longest = std::max(m_longest, m_since.nsecsElapsed() / 1e6);
    m_since.restart();
}

double StallMeter::longestMs()
{
    // Noting first makes a stall still running at the time of the call count too.
    note();
    return m_longest;
}

double median(std::vector<double> v)
{
    // An empty list gives 0.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // Odd count takes the middle: {5,1,3} sorts to 1,3,5 and gives 3. Even count averages the two
    // middles: {4,1,3,2} gives (2+3)/2 = 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

namespace {

// The /proc/self/status fields are in kB: "VmRSS:   20480 kB" leaves "20480 kB" after the name,
// the first word 20480, divided by 1024 gives 20 MB. An unreadable file or a missing field gives
// 0.
double statusMB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// SQLite's own interface, from the library the program's database driver has loaded: the bench
// needs no headers or libraries of its own for it.
struct Sqlite {
    // void * stands for sqlite3 * and sqlite3_stmt *, so no SQLite header is needed.
    int (*prepare)(void *, const char *, int, void **, const char **) = nullptr;
    int (*bindText)(void *, int, const char *, int, void (*)(void *)) = nullptr;
    int (*bindDouble)(void *, int, double) = nullptr;
    int (*bindInt64)(void *, int, long long) = nullptr;
    int (*bindNull)(void *, int) = nullptr;
    int (*step)(void *) = nullptr;
    int (*columnCount)(void *) = nullptr;
    int (*columnType)(void *, int) = nullptr;
    const unsigned char *(*columnText)(void *, int) = nullptr;
    int (*columnBytes)(void *, int) = nullptr;
    double (*columnDouble)(void *, int) = nullptr;
    long long (*columnInt64)(void *, int) = nullptr;
    int (*finalize)(void *) = nullptr;
    const char *(*errmsg)(void *) = nullptr;
    // True only when every pointer above was found.
    bool ok = false;
};

const Sqlite &sqlite()
{
    // A function-local static: resolved once, on the first call, and kept for the process.
    static const Sqlite s = [] {
        Sqlite s;
        // RTLD_NOLOAD hands back a handle only if the library is already in the process; if it is
        // not, nothing is loaded and ok stays false.
        void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!lib)
            return s;
        // Casts dlsym's result to the exact pointer type of the member being filled.
        auto get = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        // && stops at the first missing symbol, leaving the later pointers null and ok false.
        s.ok = get(s.prepare, "sqlite3_prepare_v2") && get(s.bindText, "sqlite3_bind_text") &&
               get(s.bindDouble, "sqlite3_bind_double") && get(s.bindInt64, "sqlite3_bind_int64") &&
               get(s.bindNull, "sqlite3_bind_null") && get(s.step, "sqlite3_step") &&
               get(s.columnCount, "sqlite3_column_count") && get(s.columnType, "sqlite3_column_type") &&
               get(s.columnText, "sqlite3_column_text") && get(s.columnBytes, "sqlite3_column_bytes") &&
               get(s.columnDouble, "sqlite3_column_double") && get(s.columnInt64, "sqlite3_column_int64") &&
               get(s.finalize, "sqlite3_finalize") && get(s.errmsg, "sqlite3_errmsg");
        return s;
    }();
    return s;
}

void *handleOf(const QSqlDatabase &db)
{
    // The driver's handle is checked by type name, so a connection from a driver other than SQLite
    // gives null.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the sqlite3 pointer itself; data() points at that pointer.
    return *static_cast<void *const *>(v.data());
}

} // namespace

namespace {
double g_processPeak = 0; // the peaks before each lowering, so the process's own is kept
}

double residentMB() { return statusMB("VmRSS:"); }
double peakMB() { return statusMB("VmHWM:"); }
// The higher of the kernel's current high-water mark and the highest one saved before any
// lowering.
double processPeakMB() { return std::max(g_processPeak, peakMB()); }

void resetPeak()
{
    // Saved before the lowering so processPeakMB still sees it afterwards.
    g_processPeak = processPeakMB();
    // On Linux, writing 5 to clear_refs sets VmHWM back to the present resident size; if the file
    // cannot be opened the peak stays as it was.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

Bare bareOnce(const QString &sql, const QVariantList &args)
{
    const Sqlite &s = sqlite();
    void *db = handleOf(DM1->db());
    if (!s.ok || !db) {
        std::printf("  (no SQLite interface for the bare query)\n");
        return {};
    }
    QElapsedTimer t;
    // The clock starts before prepare, so compiling the statement is part of the figure.
    t.start();
    void *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // prepare_v2 returns 0 (SQLITE_OK) on success; anything else is reported with the connection's
    // message.
    if (s.prepare(db, text.constData(), int(text.size()), &stmt, nullptr) != 0) {
        std::printf("  (bare query failed: %s)\n", s.errmsg(db));
        return {};
    }
    // SQLite numbers parameters from 1.
    int i = 1;
    for (const QVariant &a : args) {
        // Nulls, doubles and the two integer types have their own binds; any other value, such as
        // a date, is bound as its toString() text.
        if (a.isNull())
            s.bindNull(stmt, i);
        else if (a.typeId() == QMetaType::Double)
            s.bindDouble(stmt, i, a.toDouble());
        else if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong)
            s.bindInt64(stmt, i, a.toLongLong());
        else {
            const QByteArray v = a.toString().toUtf8();
            // -1 is SQLITE_TRANSIENT: SQLite copies the text at once, as v is gone when this
            // branch ends.
            s.bindText(stmt, i, v.constData(), int(v.size()), reinterpret_cast<void (*)(void *)>(-1));
        }
        ++i;
    }
    const int columns = s.columnCount(stmt);
    int rows = 0;
    // volatile makes every read feed a sum the compiler must keep, so the column reads cannot be
    // left out.
    volatile long long sink = 0;
    // 100 is SQLITE_ROW; the loop ends when the statement is done or on any error.
    while (s.step(stmt) == 100) {
        for (int c = 0; c < columns; ++c) {
            switch (s.columnType(stmt, c)) {
            // SQLite's type codes: 1 integer, 2 float, 5 null; the default covers text and blobs,
            // whose length and first byte are read.
            case 1:
                sink = sink + s.columnInt64(stmt, c);
                break;
            case 2:
                sink = sink + static_cast<long long>(s.columnDouble(stmt, c));
                break;
            case 5:
                break;
            default: {
                const unsigned char *v = s.columnText(stmt, c);
                sink = sink + s.columnBytes(stmt, c) + (v ? v[0] : 0);
            }
            }
        }
        ++rows;
    }
    s.finalize(stmt);
    // rows counts the rows stepped through, and the time covers prepare, binding and every step.
    return {msSince(t), rows};
}

double shellMs(const QString &path, const QString &sql, const QVariantList &args)
{
    // Looked up once per process on the PATH; no shell gives -1.
    static const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return -1;
    // The bench's values are dates and numbers: written into the statement as literals.
    QString text = sql;
    for (const QVariant &a : args) {
        // Each value takes the first ? still in the text, so values must come in the order of
        // their marks; once no mark is left, the rest are ignored.
        const int at = int(text.indexOf(QLatin1Char('?')));
        if (at < 0)
            break;
        // Strings are quoted with their quotes doubled, so O'Neil becomes 'O''Neil'; every other
        // value goes in as its toString() text.
        QString literal = a.typeId() == QMetaType::QString
                              ? QLatin1Char('\'') + a.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'')
                              : a.toString();
        text.replace(at, 1, literal);
    }
    QProcess p;
    p.start(shell, {QStringLiteral("-readonly"), path});
    // .timer on makes the shell print a Run Time line; .output /dev/null sends the rows there so
    // they are not carried back through the pipe.
    p.write(QStringLiteral(".timer on\n.output /dev/null\n%1;\n").arg(text).toUtf8());
    p.closeWriteChannel();
    // Waits up to 120 s for the shell.
    p.waitForFinished(120000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    // The shell reports seconds: "Run Time: real 0.123" gives 123 ms; no such line gives -1.
    return m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1;
}

std::unique_ptr<salon::Progress> AnsweringDialogs::progress(QWidget *parent, const QString &title, const QString &text)
{
    // install returns what was installed before; with null installed for this one call, the
    // progress is asked of salon::dialogs() rather than of this object, and the previous object is
    // put back afterwards.
    salon::Dialogs *mine = salon::Dialogs::install(nullptr);
    std::unique_ptr<salon::Progress> p = salon::dialogs().progress(parent, title, text);
    salon::Dialogs::install(mine);
    return p;
}

} // namespace bench
