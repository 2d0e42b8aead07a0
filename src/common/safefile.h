// Files the program writes whole: a synced temporary file beside the name, renamed over it, so the
// name holds the old file or the whole new one, and a link at the name is replaced, never written
// through.
#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QTemporaryFile>

namespace salon {

QString systemError(int err);

// The name may be replaced: nothing there, a file the operator may write, or a link. A read-only
// file, a folder or a device is refused with the reason in *error.
bool mayReplace(const QString &fileName, QString *error);

// A temporary file beside fileName, hidden, named prefix + six characters + ".tmp".
bool openBeside(QTemporaryFile &tmp, const QString &fileName, const QString &prefix, QString *error);

// Asks the system to start writing to disk what has been written to f so far, without waiting,
// so that the sync before a long file is moved into place has little left to do.
void startWriteback(QFileDevice &f);

// Flushes a file, or a folder's entries, to the disk; false (errno set) when it cannot.
bool syncPath(const QString &path);

// Syncs the finished temporary file and renames it over fileName.
bool moveIntoPlace(QTemporaryFile &tmp, const QString &fileName, QString *error);

// base when no file (nor link) has that name, else base followed by "-2", "-3"... the first free.
QString unusedName(const QString &base);

// The three steps for bytes held in memory.
bool replaceFile(const QString &fileName, const QByteArray &bytes, const QString &prefix, QString *error = nullptr);

} // namespace salon
