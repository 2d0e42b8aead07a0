// Digests of a database file's pages, to tell a file whose bytes changed from one whose times alone
// did, and the frames of its log (SQLite's write-ahead log) read as SQLite's file format defines
// them, to know which bytes SQLite's checkpoints copy into the file.
#pragma once
#include <QString>
#include <QtGlobal>

#include <atomic>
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

// The hash of one page's bytes, as the digests hash pages.
size_t hashOfPage(const char *data, qint64 length);

// A log's header when it is sound (magic number, format and checksum).
struct LogHeader {
    bool valid = false;
    bool bigEndian = false; // the byte order of its checksums
    quint32 pageSize = 0;
    quint64 salts = 0;    // both salts; the first goes up by one when the log starts over
    quint32 checksum[2] = {0, 0};
};
LogHeader readLogHeader(int fd);

// One frame of a log: the page it holds, the database's size in pages when it ends a commit (else
// 0), and the hash of its page.
struct LogFrame {
    quint32 page = 0;
    quint32 commitPages = 0;
    size_t hash = 0;
};

// The frames of the log open at fd from frame number from (the first is 1) on, each proven by
// its salts and its checksum continuing checksum (the header's, for the first frame): frames holds
// those up to the last commit, checksum the running sum after it, validFrames every proven frame
// (uncommitted ones after the last commit too). Only read with pread, never closed.
struct LogRun {
    std::vector<LogFrame> frames;
    quint32 checksum[2] = {0, 0};
    quint32 validFrames = 0;
};
LogRun readLogFrames(int fd, const LogHeader &header, quint32 from, const quint32 checksum[2]);

// The number of the last frame slot of the log open at fd (pages of pageSize) whose header carries
// salts, proven or not; 0 when none does.
quint32 lastFrameWithSalts(int fd, qint64 pageSize, quint64 salts);

} // namespace salon
