// Cash drawer: a fixed pulse written to a printer or serial port, silently.
#include "common/cashdrawer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace salon {

namespace {

// Printer and serial ports, and pseudo-terminals; never a console, the kernel log or a disk.
bool isDrawerPort(const QString &realPath)
{
    static const QRegularExpression ports(
        QStringLiteral("^/dev/(lp[0-9]+|usb/lp[0-9]+|ttyS[0-9]+|ttyUSB[0-9]+|ttyACM[0-9]+|pts/[0-9]+)$"));
    return ports.match(realPath).hasMatch();
}

// The port's real path when it is a character device of an accepted kind, else "".
QString acceptedPort(const QString &path, struct stat *st)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty() || !isDrawerPort(real))
        return {};
    if (::stat(QFile::encodeName(real).constData(), st) != 0 || !S_ISCHR(st->st_mode))
        return {};
    return real;
}

} // namespace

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
    return acceptedPort(p, &st);
}

void OpenCashDrawer(const QString &port)
{
    const QString device = cashDrawerDevice(port);
    if (device.isEmpty())
        return;
    struct stat checked {};
    const QString real = acceptedPort(device, &checked);
    if (real.isEmpty())
        return;
    // No O_CREAT and no O_TRUNC: a missing device is simply not there.
    const int fd = ::open(QFile::encodeName(real).constData(),
                          O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != checked.st_rdev) {
        ::close(fd);
        return;
    }
    // A serial port in its default mode would turn every LF into CR LF: write raw.
    if (::isatty(fd)) {
        termios t{};
        if (::tcgetattr(fd, &t) != 0) {
            ::close(fd);
            return;
        }
        ::cfmakeraw(&t);
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            ::close(fd);
            return;
        }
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
