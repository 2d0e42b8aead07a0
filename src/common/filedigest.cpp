/*
 * Hashes a database file page by page with a seed drawn once per run, so that changedPages can
 * compare two digests of one file and name the pages whose bytes differ. It also parses SQLite's
 * write-ahead log: readLogHeader proves the header by its checksum, and readLogFrames walks frames
 * from a given number, continuing that checksum and keeping only frames up to the last commit.
 * hashOfPage uses the same seed as the digests, so a frame's page hash can be compared with a
 * digest entry. Every read goes through pread on a descriptor the caller owns, and nothing here
 * closes it.
 */
#include "common/filedigest.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace salon {

namespace {

// Each read covers about this many bytes, rounded down to whole pages.
constexpr qint64 kChunk = qint64(1) << 20;

// Keyed by a seed of this run, so no file can be made to match another's digest on purpose.
size_t seed()
{
    // Drawn from the system generator on first use and shared by every digest and page hash of the
    // run, so hashes from different runs cannot be compared.
    static const size_t s = size_t(QRandomGenerator::system()->generate64());
    return s;
}

// Reads the file's blocks on a few threads, the hash of each page handed to take(page, hash).
// False when a block could not be read whole, or on a stop.
bool hashPages(int fd, qint64 size, qint64 pageSize, const std::atomic<bool> *stop,
               const std::function<void(size_t, size_t)> &take)
{
    // A block is the most whole pages that fit in kChunk, and never less than one page: 4096-byte
    // pages give 256 pages per block, while a 3 MiB page gives one page per block.
    const qint64 block = std::max<qint64>(1, kChunk / pageSize) * pageSize;
    // Blocks round up so a partial last block still counts: a 2.5 MiB file in 1 MiB blocks gives
    // 3.
    const size_t count = size_t((size + block - 1) / block);
    // One to four threads, never more than there are blocks; an empty file gets none, so it hashes
    // to no pages and succeeds.
    const size_t threads = std::min<size_t>(count, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4));
    std::atomic<bool> failed{false};
    // Thread first takes blocks first, first+threads and so on, round-robin, so each page index is
    // written by exactly one thread.
    auto work = [&](size_t first) {
        std::vector<char> buffer(static_cast<size_t>(block));
        for (size_t i = first; i < count; i += threads) {
            // A failure or a stop on any thread makes every thread give up at its next block.
            if (failed || (stop && *stop)) {
                failed = true;
                return;
            }
            const qint64 offset = qint64(i) * block;
            const qint64 length = std::min(block, size - offset);
            qint64 got = 0;
            while (got < length) {
                // pread uses no shared file offset, so all threads can read one descriptor at
                // once; a short read is resumed from where it stopped.
                const ssize_t n = ::pread(fd, buffer.data() + got, size_t(length - got), off_t(offset + got));
                if (n < 0 && errno == EINTR)
                    continue;
                // Hitting end of file before length (the file shrank) or any read error fails the
                // whole digest.
                if (n <= 0) {
                    failed = true;
                    return;
                }
                got += n;
            }
            // Only the file's last page can be short, and it is hashed on its remaining bytes
            // alone.
            for (qint64 at = 0; at < length; at += pageSize)
                take(size_t((offset + at) / pageSize),
                     qHashBits(buffer.data() + at, size_t(std::min(pageSize, length - at)), seed()));
        }
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(work, t);
    // The calling thread works as thread 0 instead of waiting idle for the helpers.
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
    // Only whole 8-byte pairs are summed; a tail shorter than 8 bytes is ignored.
    for (qint64 i = 0; i + 8 <= length; i += 8) {
        const quint32 a = bigEndian ? qFromBigEndian<quint32>(data + i) : qFromLittleEndian<quint32>(data + i);
        const quint32 b = bigEndian ? qFromBigEndian<quint32>(data + i + 4) : qFromLittleEndian<quint32>(data + i + 4);
        // Each sum takes in the other's new value, so word order matters and every word changes
        // all later sums.
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

constexpr qint64 kLogHeader = 32;
constexpr qint64 kFrameHeader = 24;

} // namespace

// Returns an invalid digest (size -1) on a bad descriptor, a non-positive page size, a failed
// fstat, an unreadable block or a stop.
FileDigest digestOf(int fd, qint64 pageSize, const std::atomic<bool> *stop)
{
    struct stat st;
    if (fd < 0 || pageSize <= 0 || ::fstat(fd, &st) != 0)
        return {};
    const qint64 size = st.st_size;
    FileDigest d;
    d.pageSize = pageSize;
    // Pages round up: a 10000-byte file in 4096-byte pages has 3, the last holding 1808 bytes.
    d.pages.resize(size_t((size + pageSize - 1) / pageSize));
    if (!hashPages(fd, size, pageSize, stop, [&d](size_t i, size_t h) { d.pages[i] = h; }))
        return {};
    // size is set only after every page is hashed, so a failed digest is never valid.
    d.size = size;
    return d;
}

std::vector<qint64> changedPages(const FileDigest &before, const FileDigest &now)
{
    std::vector<qint64> changed;
    // Only now's pages are walked: pages past before's end count as changed, and pages the file
    // lost are not reported.
    for (size_t i = 0; i < now.pages.size(); ++i)
        if (i >= before.pages.size() || before.pages[i] != now.pages[i])
            changed.push_back(qint64(i));
    return changed;
}

size_t hashOfPage(const char *data, qint64 length) { return qHashBits(data, size_t(length), seed()); }

LogHeader readLogHeader(int fd)
{
    LogHeader h;
    uchar bytes[kLogHeader];
    // A bad descriptor or a short read returns the default header, whose valid is false.
    if (fd < 0 || ::pread(fd, bytes, kLogHeader, 0) != kLogHeader)
        return h;
    const quint32 magic = qFromBigEndian<quint32>(bytes);
    // The magic number is compared with its low bit masked off; that bit gives the checksum byte
    // order below.
    if ((magic & ~quint32(1)) != 0x377f0682 || qFromBigEndian<quint32>(bytes + 4) != 3007000)
        return h;
    h.bigEndian = magic & 1;
    quint32 sum[2] = {0, 0};
    // The checksum covers the header's first 24 bytes and is stored in its last 8.
    addChecksum(h.bigEndian, bytes, 24, sum);
    if (sum[0] != qFromBigEndian<quint32>(bytes + 24) || sum[1] != qFromBigEndian<quint32>(bytes + 28))
        return h;
    h.valid = true;
    h.pageSize = qFromBigEndian<quint32>(bytes + 8);
    h.salts = qFromBigEndian<quint64>(bytes + 16);
    // The header's sums are kept so readLogFrames can continue them from frame 1.
    h.checksum[0] = sum[0];
    h.checksum[1] = sum[1];
    return h;
}

LogRun readLogFrames(int fd, const LogHeader &header, quint32 from, const quint32 checksum[2])
{
    LogRun run;
    run.checksum[0] = checksum[0];
    run.checksum[1] = checksum[1];
    // Without a sound header nothing is read, and the given checksum comes back unchanged.
    if (!header.valid || header.pageSize == 0)
        return run;
    const qint64 pageSize = header.pageSize;
    const qint64 frameSize = kFrameHeader + pageSize;
    uchar salts[8];
    qToBigEndian<quint64>(header.salts, salts);
    quint32 sum[2] = {checksum[0], checksum[1]};
    std::vector<LogFrame> uncommitted;
    std::vector<uchar> frame(static_cast<size_t>(frameSize));
    for (quint32 number = from;; ++number) {
        // Frame n starts after the 32-byte header at n-1 frame sizes: with 4096-byte pages, frame
        // 3 is at 32 + 2*4120 = 8272.
        const off_t at = off_t(kLogHeader + qint64(number - 1) * frameSize);
        if (::pread(fd, frame.data(), size_t(frameSize), at) != frameSize)
            break;
        const quint32 page = qFromBigEndian<quint32>(frame.data());
        // A zero page number or salts that differ from the header's end the run.
        if (page == 0 || std::memcmp(frame.data() + 8, salts, 8) != 0)
            break;
        // The checksum runs over the frame header's first 8 bytes and the page, continuing from
        // the previous frame, so one bad frame ends every later one.
        addChecksum(header.bigEndian, frame.data(), 8, sum);
        addChecksum(header.bigEndian, frame.data() + kFrameHeader, pageSize, sum);
        if (sum[0] != qFromBigEndian<quint32>(frame.data() + 16) || sum[1] != qFromBigEndian<quint32>(frame.data() + 20))
            break;
        ++run.validFrames;
        const quint32 commitPages = qFromBigEndian<quint32>(frame.data() + 4);
        uncommitted.push_back({page, commitPages, hashOfPage(reinterpret_cast<const char *>(frame.data()) + kFrameHeader, pageSize)});
        // A nonzero database size ends a commit: the frames gathered since the last commit join
        // frames, and the resume checksum moves past them; frames after the last commit stay out.
        if (commitPages != 0) {
            run.frames.insert(run.frames.end(), uncommitted.begin(), uncommitted.end());
            uncommitted.clear();
            run.checksum[0] = sum[0];
            run.checksum[1] = sum[1];
        }
    }
    return run;
}

quint32 lastFrameWithSalts(int fd, qint64 pageSize, quint64 salts)
{
    struct stat st;
    if (fd < 0 || pageSize <= 0 || ::fstat(fd, &st) != 0)
        return 0;
    const qint64 frameSize = kFrameHeader + pageSize;
    // Counts whole frame slots only; a partial trailing frame is not examined.
    const quint32 count = st.st_size > kLogHeader ? quint32((st.st_size - kLogHeader) / frameSize) : 0;
    uchar wanted[8];
    qToBigEndian<quint64>(salts, wanted);
    quint32 last = 0;
    uchar head[kFrameHeader];
    // Every slot is read without stopping at a mismatch, so the last slot carrying these salts is
    // found even beyond unproven frames.
    for (quint32 number = 1; number <= count; ++number)
        if (::pread(fd, head, kFrameHeader, off_t(kLogHeader + qint64(number - 1) * frameSize)) == kFrameHeader
            && std::memcmp(head + 8, wanted, 8) == 0)
            last = number;
    return last;
}

} // namespace salon
