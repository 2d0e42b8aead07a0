/*
 * Runs the salon_peer program (at SALON_PEER) and cp in processes of their own. PeerProcess keeps
 * one peer for a line-by-line exchange: start waits for its "ready" line, ask writes a command and
 * reads one answer line, and end closes stdin and collects what is left, or kill stops it at once.
 * runPeer runs one peer to its exit, and otherProgram and sharedLockHolder build its arguments.
 */
#include "otherprocess.h"

#include <QFile>
#include <QFileInfo>

bool PeerProcess::start(const QStringList &args)
{
    // Only stdout carries answers; stderr goes to the test's own.
    m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_p.start(QStringLiteral(SALON_PEER), args);
    return m_p.waitForStarted() && answer() == QLatin1String("ready");
}

QString PeerProcess::ask(const QString &command)
{
    m_p.write(command.toUtf8() + '\n');
    return answer();
}

QString PeerProcess::end()
{
    m_p.closeWriteChannel();
    // A timeout after 30 s, a crash or a nonzero exit code all give "failed".
    if (!m_p.waitForFinished(30000) || m_p.exitStatus() != QProcess::NormalExit || m_p.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(m_p.readAllStandardOutput()).trimmed();
}

void PeerProcess::kill()
{
    // A peer that has already ended is left alone, so the destructor is harmless after end.
    if (m_p.state() == QProcess::NotRunning)
        return;
    m_p.kill();
    m_p.waitForFinished();
}

QString PeerProcess::answer()
{
    // Only a whole line is returned; after 30 s without one it gives up.
    while (!m_p.canReadLine())
        if (!m_p.waitForReadyRead(30000))
            return QStringLiteral("no answer");
    return QString::fromUtf8(m_p.readLine()).trimmed();
}

bool runPeer(const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(SALON_PEER), args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return ok;
}

bool otherProgram(const QString &file, const QStringList &statements, QString *output)
{
    return runPeer(QStringList{QStringLiteral("sql"), file} + statements, output);
}

qint64 sharedLockHolder(const QString &file)
{
    QString holder;
    bool number = false;
    // "1234" gives 1234; a failed run or output that is not a number gives -1.
    const qint64 pid = runPeer({QStringLiteral("lockholder"), file}, &holder) ? holder.toLongLong(&number) : -1;
    return number ? pid : -1;
}

bool copyOutside(const QString &from, const QString &to)
{
    return QProcess::execute(QStringLiteral("cp"), {from, to}) == 0;
}

bool copyWithLog(const QString &file, const QString &log, const QString &copy)
{
    // The old copy and any -wal and -shm files beside it go first, so a stale log or index is not
    // paired with the new copy.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(copy + suffix);
    return copyOutside(file, copy) && (!QFileInfo::exists(log) || copyOutside(log, copy + QStringLiteral("-wal")));
}
