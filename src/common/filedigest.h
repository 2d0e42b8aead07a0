// Digests of a database file's pages, to tell a file whose bytes changed from one whose times alone
// did, and pages a checkpoint copied from the file's log from bytes that came from anywhere else.
#pragma once
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace salon {

// A file's size and one keyed hash for each of its pages.
struct FileDigest {
    qint64 size = -1; // -1: no digest (the file could not be read whole)
    qint64 pageSize = 0;
    std::vector<size_t> pages;
    bool isValid() const { return size >= 0; }
};

// The digest of the file open at fd, in pages of pageSize, read on a few threads at once. The
// descriptor is only read, never closed: closing any descriptor of a database file would drop every
// lock the process holds on it, SQLite's own among them. Invalid when the file cannot be read
// whole, or when stop is set before it is.
FileDigest digestOf(int fd, qint64 pageSize, const std::atomic<bool> *stop = nullptr);

// The pages (from 0) whose bytes differ between two digests of one file, pages it grew by included.
std::vector<qint64> changedPages(const FileDigest &before, const FileDigest &now);

// What a database's log (SQLite's write-ahead log) holds, as its checksums prove it: every frame up
// to the last commit, by page, with the hash of its page (hashed as the digests hash pages); and
// the commit frames with the database's size in pages after each. Frames are numbered from 1.
struct LoggedPages {
    bool valid = false;     // a log with a sound header of the digest's page size
    quint64 generation = 0; // its salts: a log started again over has another
    std::vector<std::pair<quint32, quint32>> commits;                // (frame, pages in the database)
    QHash<quint32, std::vector<std::pair<quint32, size_t>>> frames; // page -> (frame, hash), in order
};
LoggedPages loggedPages(const QString &logPath, qint64 pageSize);

// The salts of the log's header; 0 when there is no log or no sound header.
quint64 logGeneration(const QString &logPath);

// Whether the file digested as now can be what SQLite's checkpoint of log made of the file digested
// as before: each changed page holds that page's latest frame up to one commit of the log (a
// checkpoint held back by a reader stops short of the last), and a file that shrank has that
// commit's size. Any other changed byte came from elsewhere.
bool isCheckpointOf(const FileDigest &before, const FileDigest &now, const LoggedPages &log);

// A digest taken on a thread of its own, so a big file costs the caller nothing. unchanged() tells
// whether the file still is as it was meant to be digested; it is asked before and after the
// reading, and a digest taken while the file changed is thrown away (wait() then gives an invalid
// one). Dropping the object stops the reading. The descriptor must stay open meanwhile.
class BackgroundDigest {
public:
    BackgroundDigest(int fd, qint64 pageSize, std::function<bool()> unchanged);
    // One taken already.
    explicit BackgroundDigest(FileDigest done);
    ~BackgroundDigest();
    BackgroundDigest(const BackgroundDigest &) = delete;
    BackgroundDigest &operator=(const BackgroundDigest &) = delete;

    // Waits for the digest and returns it.
    FileDigest wait() const;

    struct Job;

private:
    std::shared_ptr<Job> m_job;
};

} // namespace salon
