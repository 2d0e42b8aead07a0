/*
 * Writes files by whole replacement: the bytes go to a temporary file in the target's directory,
 * which is synced and then renamed over the target. replaceFile sets the order: mayReplace checks
 * the target, openBeside creates the temporary, and moveIntoPlace syncs, chmods and renames.
 * Failures return false and, when given, fill the error string.
 */
#include "common/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool mayReplace(const QString &fileName, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT || fail(systemError(errno));
    // A symlink is accepted without checking what it points to, since rename replaces the link
    // itself.
    if (S_ISLNK(st.st_mode))
        return true;
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("不是普通文件"));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return fail(QStringLiteral("文件是只读的"));
    if (::access(name.constData(), W_OK) != 0)
        return fail(systemError(errno));
    return true;
}

bool openBeside(QTemporaryFile &tmp, const QString &fileName, const QString &prefix, QString *error)
{
    // Keeping the temporary in the same directory keeps the rename on one filesystem.
    tmp.setFileTemplate(QFileInfo(fileName).absoluteDir().filePath(prefix + QStringLiteral("XXXXXX.tmp")));
    if (tmp.open())
        return true;
    if (error)
        *error = tmp.errorString();
    return false;
}

void startWriteback(QFileDevice &f)
{
    if (f.flush() && f.handle() >= 0)
        ::sync_file_range(f.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    // errno is saved around close so callers read the open or fsync error.
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    errno = err;
    return synced;
}

bool moveIntoPlace(QTemporaryFile &tmp, const QString &fileName, QString *error)
{
    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QFileInfo target(fileName);
    // Syncing before the rename keeps the target name from pointing at data not yet on disk.
    if (!syncPath(tmp.fileName())) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    ::chmod(from.constData(), 0644);
    if (std::rename(from.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    // Auto-removal stays on after any failure, so the temporary is deleted.
    tmp.setAutoRemove(false);
    return true;
}

bool replaceFile(const QString &fileName, const QByteArray &bytes, const QString &prefix, QString *error)
{
    if (!mayReplace(fileName, error))
        return false;
    QTemporaryFile tmp;
    if (!openBeside(tmp, fileName, prefix, error))
        return false;
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) {
        if (error)
            *error = tmp.errorString();
        return false;
    }
    tmp.close();
    return moveIntoPlace(tmp, fileName, error);
}

QString unusedName(const QString &base)
{
    QString name = base;
    // With a.pdf and a.pdf-2 taken, this returns a.pdf-3; isSymLink makes dangling links count as
    // taken.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace salon
