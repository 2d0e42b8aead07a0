// Digests of a file's bytes, to tell a file whose bytes changed from one whose times alone did.
#pragma once
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace salon {

// A file's size and one keyed hash for each of its chunks (of a mebibyte).
struct FileDigest {
    qint64 size = -1; // -1: no digest (the file could not be read whole)
    std::vector<size_t> chunks;
    bool isValid() const { return size >= 0; }
};

// The digest of the file at path, read on a few threads at once. Invalid when the file cannot be
// read whole, or when stop is set before it is.
FileDigest digestOf(const QString &path, const std::atomic<bool> *stop = nullptr);

// Whether the file at path holds the bytes digest was taken of; stops at the first chunk that
// differs. False when the file cannot be read.
bool holdsDigested(const QString &path, const FileDigest &digest);

// A digest taken on a thread of its own, so a big file costs the caller nothing. unchanged() tells
// whether the file still is as it was meant to be digested; it is asked before and after the
// reading, and a digest taken while the file changed is thrown away (wait() then gives an invalid
// one). Dropping the object stops the reading.
class BackgroundDigest {
public:
    BackgroundDigest(const QString &path, std::function<bool()> unchanged);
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
