#include "common/filedigest.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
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

// Reads the file's blocks on a few threads, the hash of each page handed to take(page, hash).
// False when a block could not be read whole, or on a stop.
bool hashPages(int fd, qint64 size, qint64 pageSize, const std::atomic<bool> *stop,
               const std::function<void(size_t, size_t)> &take)
{
    const qint64 block = std::max<qint64>(1, kChunk / pageSize) * pageSize;
    const size_t count = size_t((size + block - 1) / block);
    const size_t threads = std::min<size_t>(count, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    std::atomic<bool> failed{false};
    auto work = [&](size_t first) {
        std::vector<char> buffer(static_cast<size_t>(block));
        for (size_t i = first; i < count; i += threads) {
            if (failed || (stop && *stop)) {
                failed = true;
                return;
            }
            const qint64 offset = qint64(i) * block;
            const qint64 length = std::min(block, size - offset);
            qint64 got = 0;
            while (got < length) {
                const ssize_t n = ::pread(fd, buffer.data() + got, size_t(length - got), off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    failed = true;
                    return;
                }
                got += n;
            }
            for (qint64 at = 0; at < length; at += pageSize)
                take(size_t((offset + at) / pageSize),
                     qHashBits(buffer.data() + at, size_t(std::min(pageSize, length - at)), seed()));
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

// SQLite's log checksum: pairs of 32-bit words, of the byte order the log's magic number names,
// added on to the running sums in s.
void addChecksum(bool bigEndian, const uchar *data, qint64 length, quint32 s[2])
{
    for (qint64 i = 0; i + 8 <= length; i += 8) {
        const quint32 a = bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        const quint32 b = bigEndian ? qFromBigEndian<quint32>(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4);
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

constexpr qint64 kLogHeader = 32;
constexpr qint64 kFrameHeader = 24;

// The log's header when it is sound: its magic number, format, page size and checksum.
bool readLogHeader(QFile &log, uchar header[kLogHeader], bool *bigEndian)
{
    if (log.read(reinterpret_cast<char *>(header), kLogHeader) != kLogHeader)
        return false;
    const quint32 magic = qFromBigEndian<quint32>(header);
    if ((magic & ~quint32(1)) != 0x377f0682 || qFromBigEndian<quint32>(header + 4) != 3007000)
        return false;
    *bigEndian = magic & 1;
    quint32 sum[2] = {0, 0};
    addChecksum(*bigEndian, header, 24, sum);
    return sum[0] == qFromBigEndian<quint32>(header + 24) && sum[1] == qFromBigEndian<quint32>(header + 28);
}

// Two sorted lists of disjoint closed ranges: the ranges both hold.
using Ranges = std::vector<std::pair<quint32, quint32>>;
Ranges intersect(const Ranges &a, const Ranges &b)
{
    Ranges both;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const quint32 from = std::max(a[i].first, b[j].first), to = std::min(a[i].second, b[j].second);
        if (from <= to)
            both.emplace_back(from, to);
        (a[i].second < b[j].second ? i : j) += 1;
    }
    return both;
}

} // namespace

FileDigest digestOf(int fd, qint64 pageSize, const std::atomic<bool> *stop)
{
    struct stat st;
    if (fd < 0 || pageSize <= 0 || ::fstat(fd, &st) != 0)
        return {};
    const qint64 size = st.st_size;
    FileDigest d;
    d.pageSize = pageSize;
    d.pages.resize(size_t((size + pageSize - 1) / pageSize));
    if (!hashPages(fd, size, pageSize, stop, [&d](size_t i, size_t h) { d.pages[i] = h; }))
        return {};
    d.size = size;
    return d;
}

std::vector<qint64> changedPages(const FileDigest &before, const FileDigest &now)
{
    std::vector<qint64> changed;
    for (size_t i = 0; i < now.pages.size(); ++i)
        if (i >= before.pages.size() || before.pages[i] != now.pages[i])
            changed.push_back(qint64(i));
    return changed;
}

LoggedPages loggedPages(const QString &logPath, qint64 pageSize)
{
    // The log holds no lock of SQLite's: opening and closing it drops none.
    LoggedPages logged;
    QFile log(logPath);
    uchar header[kLogHeader];
    bool bigEndian = false;
    if (pageSize <= 0 || !log.open(QIODevice::ReadOnly) || !readLogHeader(log, header, &bigEndian)
        || qFromBigEndian<quint32>(header + 8) != quint32(pageSize))
        return logged;
    logged.valid = true;
    logged.generation = qFromBigEndian<quint64>(header + 16);
    quint32 sum[2] = {qFromBigEndian<quint32>(header + 24), qFromBigEndian<quint32>(header + 28)};
    std::vector<std::pair<quint32, std::pair<quint32, size_t>>> uncommitted;
    std::vector<uchar> frame(size_t(kFrameHeader + pageSize));
    for (quint32 number = 1;; ++number) {
        if (log.read(reinterpret_cast<char *>(frame.data()), qint64(frame.size())) != qint64(frame.size()))
            break;
        const quint32 page = qFromBigEndian<quint32>(frame.data());
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0)
            break;
        addChecksum(bigEndian, frame.data(), 8, sum);
        addChecksum(bigEndian, frame.data() + kFrameHeader, pageSize, sum);
        if (sum[0] != qFromBigEndian<quint32>(frame.data() + 16) || sum[1] != qFromBigEndian<quint32>(frame.data() + 20))
            break;
        uncommitted.push_back({page, {number, qHashBits(frame.data() + kFrameHeader, size_t(pageSize), seed())}});
        if (const quint32 pages = qFromBigEndian<quint32>(frame.data() + 4)) {
            for (const auto &f : uncommitted)
                logged.frames[f.first].push_back(f.second);
            uncommitted.clear();
            logged.commits.emplace_back(number, pages);
        }
    }
    return logged;
}

quint64 logGeneration(const QString &logPath)
{
    QFile log(logPath);
    uchar header[kLogHeader];
    bool bigEndian = false;
    if (!log.open(QIODevice::ReadOnly) || !readLogHeader(log, header, &bigEndian))
        return 0;
    return qFromBigEndian<quint64>(header + 16);
}

bool isCheckpointOf(const FileDigest &before, const FileDigest &now, const LoggedPages &log)
{
    if (!before.isValid() || !now.isValid() || before.pageSize != now.pageSize)
        return false;
    const bool shrank = now.size < before.size;
    const std::vector<qint64> changed = changedPages(before, now);
    if (changed.empty() && !shrank)
        return true;
    if (!log.valid || log.commits.empty() || now.size % now.pageSize != 0)
        return false;
    // The commits a checkpoint may have stopped at: for each changed page, those from the frame
    // that holds its bytes up to the next frame of that page.
    const quint32 last = log.commits.back().first;
    Ranges possible{{1, last}};
    for (const qint64 i : changed) {
        const auto it = log.frames.constFind(quint32(i + 1));
        if (it == log.frames.cend())
            return false;
        Ranges holding;
        for (size_t j = 0; j < it->size(); ++j)
            if ((*it)[j].second == now.pages[size_t(i)])
                holding.emplace_back((*it)[j].first, j + 1 < it->size() ? (*it)[j + 1].first - 1 : last);
        possible = intersect(possible, holding);
        if (possible.empty())
            return false;
    }
    for (const auto &[frame, pages] : log.commits) {
        const bool sized = !shrank || qint64(pages) * now.pageSize == now.size;
        for (const auto &[from, to] : possible)
            if (sized && frame >= from && frame <= to)
                return true;
    }
    return false;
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

BackgroundDigest::BackgroundDigest(int fd, qint64 pageSize, std::function<bool()> unchanged)
    : m_job(std::make_shared<Job>())
{
    seed(); // made once, before any thread needs it
    digestThreads().start(m_job, [job = m_job, fd, pageSize, unchanged = std::move(unchanged)] {
        FileDigest d;
        if (unchanged()) {
            d = digestOf(fd, pageSize, &job->stop);
            if (job->stop || !unchanged())
                d = {};
        }
        std::lock_guard lock(job->mutex);
        job->digest = std::move(d);
        job->done = true;
        job->doneChanged.notify_all();
    });
}

BackgroundDigest::BackgroundDigest(FileDigest done) : m_job(std::make_shared<Job>())
{
    m_job->digest = std::move(done);
    m_job->done = true;
}

BackgroundDigest::~BackgroundDigest() { m_job->stop = true; }

FileDigest BackgroundDigest::wait() const
{
    std::unique_lock lock(m_job->mutex);
    m_job->doneChanged.wait(lock, [this] { return m_job->done; });
    return m_job->digest;
}

} // namespace salon
