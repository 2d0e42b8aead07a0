// Reading a long list off the window's thread: on a thread of its own, with a connection of its
// own to the same database file (written ahead to its log, so it reads the last committed state
// while the program's connection goes on), so the window keeps repainting meanwhile.
//
//   // The caller waits; the window repaints under a busy cursor, input waits its turn.
//   auto order = salon::waitOffThread<std::vector<int>>(db, [](const QSqlDatabase &own) { ... });
//
//   // The caller goes on; done() runs on context's thread later, never once context has gone.
//   salon::startOffThread<double>(db, grid, [](const QSqlDatabase &own) { ... }, [](double v) { ... });
//
// The work gets only its own connection: it must not touch objects of the window's thread.
// A database without a file to open again (in memory) runs the work in place. What the work
// throws is thrown again by waitOffThread, and reaches failed() of startOffThread.
#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace salon {

namespace detail {
// The file and options to open db again with; an empty file when it has none.
struct ConnectionParts {
    QString file;
    QString options;
    QString refusal; // set when db's file was found replaced: the work gets it as SqlError
};
ConnectionParts connectionParts(const QSqlDatabase &db);
// Opens a connection to the file on the calling thread, runs work with it, closes it.
void withOwnConnection(const ConnectionParts &parts, const std::function<void(const QSqlDatabase &)> &work);
// Runs job on a thread of its own and waits in a local event loop that repaints but takes no input.
void runAndWait(std::function<void()> job);
// Runs job on a thread of its own; finished then runs on context's thread, unless context has gone.
void runThenNotify(QObject *context, std::function<void()> job, std::function<void()> finished);
} // namespace detail

// Runs work(i, connection) for i from 0 to n - 1, side by side, each on a thread and a connection
// of its own to db's file, and returns when all have ended; what one throws is thrown again here
// (the first in order). A database without a file runs them in turn on db itself.
void runSideBySide(const QSqlDatabase &db, int n, const std::function<void(int, const QSqlDatabase &)> &work);

// A busy cursor over the whole program while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

template <class R>
R waitOffThread(const QSqlDatabase &db, const std::function<R(const QSqlDatabase &)> &work)
{
    BusyCursor busy;
    const detail::ConnectionParts parts = detail::connectionParts(db);
    if (parts.file.isEmpty())
        return work(db);
    std::optional<R> result;
    std::exception_ptr failure;
    detail::runAndWait([&] {
        try {
            detail::withOwnConnection(parts, [&](const QSqlDatabase &own) { result.emplace(work(own)); });
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

template <class R>
void startOffThread(const QSqlDatabase &db, QObject *context, std::function<R(const QSqlDatabase &)> work,
                    std::function<void(R)> done, std::function<void(std::exception_ptr)> failed = {})
{
    struct Outcome {
        std::optional<R> result;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto finished = [outcome, done = std::move(done), failed = std::move(failed)] {
        if (outcome->failure) {
            if (failed)
                failed(outcome->failure);
        } else if (outcome->result) {
            done(std::move(*outcome->result));
        }
    };
    const detail::ConnectionParts parts = detail::connectionParts(db);
    if (parts.file.isEmpty()) {
        // In place, though still after the caller has returned.
        detail::runThenNotify(context, {}, [db, work = std::move(work), outcome, finished] {
            try {
                outcome->result.emplace(work(db));
            } catch (...) {
                outcome->failure = std::current_exception();
            }
            finished();
        });
        return;
    }
    detail::runThenNotify(
        context,
        [parts, work = std::move(work), outcome] {
            try {
                detail::withOwnConnection(parts, [&](const QSqlDatabase &own) { outcome->result.emplace(work(own)); });
            } catch (...) {
                outcome->failure = std::current_exception();
            }
        },
        std::move(finished));
}

// Waits until no work started by startOffThread is running (the program does at its end).
void waitForOffThreadWork();

} // namespace salon
