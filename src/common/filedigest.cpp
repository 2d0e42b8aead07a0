#include "common/filedigest.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace salon {

namespace {

constexpr qint64 kChunk = qint64(1) << 20;

// Keyed by a seed of this run, so no file can be made to match another's digest on purpose.
size_t seed()
{
    static const size_t s = size_t(QRandomGenerator::system()->generate64());
    return s;
}

class OpenFile {
public:
    explicit OpenFile(const QByteArray &path) : m_fd(::open(path.constData(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    int fd() const { return m_fd; }
    qint64 size() const
    {
        struct stat st;
        return m_fd >= 0 && ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
    }

private:
    int m_fd;
};

// Reads the file's chunks on a few threads, each chunk's hash handed to take(index, hash), which
// returns false to stop all of them. False when a chunk could not be read whole, or on a stop.
bool hashChunks(const OpenFile &file, qint64 size, const std::atomic<bool> *stop,
                const std::function<bool(size_t, size_t)> &take)
{
    const size_t count = size_t((size + kChunk - 1) / kChunk);
    const size_t threads = std::min<size_t>(count, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    std::atomic<bool> halted{false};
    std::atomic<bool> failed{false};
    auto work = [&](size_t first) {
        std::vector<char> buffer(kChunk);
        for (size_t i = first; i < count; i += threads) {
            if (halted || (stop && *stop)) {
                failed = true;
                return;
            }
            const qint64 offset = qint64(i) * kChunk;
            const qint64 length = std::min(kChunk, size - offset);
            qint64 got = 0;
            while (got < length) {
                const ssize_t n = ::pread(file.fd(), buffer.data() + got, size_t(length - got), off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    failed = halted = true;
                    return;
                }
                got += n;
            }
            if (!take(i, qHashBits(buffer.data(), size_t(length), seed()))) {
                failed = halted = true;
                return;
            }
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    if (threads > 0)
        work(0);
    for (std::thread &h : helpers)
        h.join();
    return !failed;
}

} // namespace

FileDigest digestOf(const QString &path, const std::atomic<bool> *stop)
{
    const OpenFile file(QFile::encodeName(path));
    const qint64 size = file.size();
    if (size < 0)
        return {};
    FileDigest d;
    d.chunks.resize(size_t((size + kChunk - 1) / kChunk));
    if (!hashChunks(file, size, stop, [&d](size_t i, size_t h) {
            d.chunks[i] = h;
            return true;
        }))
        return {};
    d.size = size;
    return d;
}

bool holdsDigested(const QString &path, const FileDigest &digest)
{
    if (!digest.isValid())
        return false;
    const OpenFile file(QFile::encodeName(path));
    if (file.size() != digest.size)
        return false;
    return hashChunks(file, digest.size, nullptr, [&digest](size_t i, size_t h) { return digest.chunks[i] == h; });
}

struct BackgroundDigest::Job {
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    FileDigest digest;
    std::atomic<bool> stop{false};
};

namespace {

// The digest threads, joined once ended and at the end of the program (they touch nothing but
// their job and the file).
class DigestThreads {
public:
    ~DigestThreads()
    {
        std::lock_guard lock(m_mutex);
        for (Entry &e : m_entries) {
            e.job->stop = true;
            e.thread.join();
        }
    }
    void start(std::shared_ptr<BackgroundDigest::Job> job, std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (isDone(*it->job)) {
                it->thread.join();
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
        m_entries.push_back({std::move(job), std::thread(std::move(work))});
    }

private:
    struct Entry {
        std::shared_ptr<BackgroundDigest::Job> job;
        std::thread thread;
    };
    static bool isDone(BackgroundDigest::Job &job)
    {
        std::lock_guard lock(job.mutex);
        return job.done;
    }
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

DigestThreads &digestThreads()
{
    static DigestThreads threads;
    return threads;
}

} // namespace

BackgroundDigest::BackgroundDigest(const QString &path, std::function<bool()> unchanged)
    : m_job(std::make_shared<Job>())
{
    seed(); // made once, before any thread needs it
    digestThreads().start(m_job, [job = m_job, path, unchanged = std::move(unchanged)] {
        FileDigest d;
        if (unchanged()) {
            d = digestOf(path, &job->stop);
            if (job->stop || !unchanged())
                d = {};
        }
        std::lock_guard lock(job->mutex);
        job->digest = std::move(d);
        job->done = true;
        job->doneChanged.notify_all();
    });
}

BackgroundDigest::~BackgroundDigest() { m_job->stop = true; }

FileDigest BackgroundDigest::wait() const
{
    std::unique_lock lock(m_job->mutex);
    m_job->doneChanged.wait(lock, [this] { return m_job->done; });
    return m_job->digest;
}

} // namespace salon
