#include "common/listworker.h"

#include "common/databasefile.h"
#include "common/sql.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QSqlError>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace salon {

namespace {

std::atomic<int> connectionNumber{0};

// The threads of startOffThread, joined once they have ended and at the end of the program.
class Threads {
public:
    void start(std::function<void()> job)
    {
        std::lock_guard lock(m_mutex);
        joinEnded();
        if (!m_hooked) {
            // Before static destruction: a thread still running then would end the program.
            qAddPostRoutine(waitForOffThreadWork);
            m_hooked = true;
        }
        m_threads.emplace_back();
        Entry &e = m_threads.back();
        e.thread = std::thread([this, &e, job = std::move(job)] {
            job();
            std::lock_guard lock(m_mutex);
            e.ended = true;
            m_changed.notify_all();
        });
    }

    void waitAll()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] {
            for (const Entry &e : m_threads)
                if (!e.ended)
                    return false;
            return true;
        });
        joinEnded();
    }

private:
    struct Entry {
        std::thread thread;
        bool ended = false;
    };
    void joinEnded()
    {
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (it->ended) {
                it->thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Entry> m_threads; // a list: entries stay where they are while threads run
    bool m_hooked = false;
};

Threads &threads()
{
    static Threads t;
    return t;
}

} // namespace

BusyCursor::BusyCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

BusyCursor::~BusyCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

namespace detail {

ConnectionParts connectionParts(const QSqlDatabase &db)
{
    const QString file = db.databaseName();
    if (db.driverName() != QLatin1String("QSQLITE") || file.isEmpty() || file == QLatin1String(":memory:")
        || file.startsWith(QLatin1String("file:")))
        return {};
    // Read-only: a side connection never writes a log frame nor copies the log into the file.
    ConnectionParts parts{file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY"), {}};
    // Opened again by its path, it would read another file (with the log of this one on top).
    try {
        checkDatabaseFile(db);
    } catch (const SqlError &e) {
        parts.refusal = e.text();
    }
    return parts;
}

void withOwnConnection(const ConnectionParts &parts, const std::function<void(const QSqlDatabase &)> &work)
{
    if (!parts.refusal.isEmpty())
        throw SqlError(parts.refusal);
    const QString name = QStringLiteral("salon_worker_%1").arg(++connectionNumber);
    std::exception_ptr failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(parts.file);
        db.setConnectOptions(parts.options);
        try {
            if (!db.open())
                throw SqlError(db.lastError().text());
            work(db);
        } catch (...) {
            failure = std::current_exception();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        std::rethrow_exception(failure);
}

void runAndWait(std::function<void()> job)
{
    QEventLoop loop;
    std::thread t([&] {
        job();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Paints and timers go on; what the operator does meanwhile waits until the work is done.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    t.join();
}

void runThenNotify(QObject *context, std::function<void()> job, std::function<void()> finished)
{
    if (!job) {
        QMetaObject::invokeMethod(context, std::move(finished), Qt::QueuedConnection);
        return;
    }
    // Posted to the application, which outlives the work; the context is looked at on its own thread.
    threads().start([job = std::move(job), finished = std::move(finished), guard = QPointer<QObject>(context)]() mutable {
        job();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [finished = std::move(finished), guard] {
                if (guard)
                    finished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace detail

void runSideBySide(const QSqlDatabase &db, int n, const std::function<void(int, const QSqlDatabase &)> &work)
{
    const detail::ConnectionParts parts = detail::connectionParts(db);
    if (parts.file.isEmpty() || n < 2) {
        for (int i = 0; i < n; ++i)
            work(i, db);
        return;
    }
    std::vector<std::exception_ptr> failures(static_cast<size_t>(n));
    {
        std::vector<std::thread> side;
        side.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            side.emplace_back([&, i] {
                try {
                    detail::withOwnConnection(parts, [&](const QSqlDatabase &own) {
                        // Each reads its part once: a small cache, or the thread's memory stays
                        // with the program after it has ended.
                        run(own, QStringLiteral("PRAGMA cache_size=-256"));
                        work(i, own);
                    });
                } catch (...) {
                    failures[size_t(i)] = std::current_exception();
                }
            });
        for (std::thread &t : side)
            t.join();
    }
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

void waitForOffThreadWork() { threads().waitAll(); }

} // namespace salon
