// Cash drawer: a fixed pulse written to a character device, silently.
#include "common/cashdrawer.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {

QByteArray cashDrawerPulse()
{
    static const char bytes[] = {
        '\x1B', '\x70', '\x07', '\x0D', '\x0A',
        '\x1B', '\x70', '\x00', '\x11', '\x08', '\x0D', '\x0A',
        '\x1B', '\x70', '\x00', '\x3C', '\xFF', '\x0D', '\x0A',
        '\x1B', '\x70', '\x00', '\x19', '\xFF', '\x0D', '\x0A',
    };
    return QByteArray(bytes, sizeof bytes);
}

QString cashDrawerDevice(const QString &port)
{
    const QString p = port.trimmed();
    if (p.isEmpty() || p == QStringLiteral("无"))
        return {};
    static const QRegularExpression lpt(QStringLiteral("^lpt([1-4])$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = lpt.match(p); m.hasMatch())
        return QStringLiteral("/dev/lp%1").arg(m.captured(1).toInt() - 1);
    struct stat st {};
    if (::stat(QFile::encodeName(p).constData(), &st) == 0 && S_ISCHR(st.st_mode))
        return p;
    return {};
}

void OpenCashDrawer(const QString &port)
{
    const QString device = cashDrawerDevice(port);
    if (device.isEmpty())
        return;
    // No O_CREAT and no O_TRUNC: a missing device is simply not there.
    const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return;
    }
    const QByteArray pulse = cashDrawerPulse();
    qsizetype done = 0;
    int waits = 0;
    while (done < pulse.size()) {
        const ssize_t n = ::write(fd, pulse.constData() + done, size_t(pulse.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A busy port gets a short grace, then the pulse is dropped.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < 5) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
            continue;
        }
        break;
    }
    ::close(fd);
}

} // namespace salon
