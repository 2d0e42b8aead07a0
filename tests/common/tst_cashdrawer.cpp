// The cash drawer: port names, the exact pulse on a terminal, and no file ever created or changed.
#include "common/cashdrawer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace salon;

class TestCashDrawer : public QObject {
    Q_OBJECT
private slots:
    void deviceForPort_data();
    void deviceForPort();
    void writesPulseToTerminal();
    void noFileCreatedOrChanged();
};

namespace {

const QByteArray kPulse = QByteArray::fromHex("1B70070D0A1B700011080D0A1B70003CFF0D0A1B700019FF0D0A");

// Reads what arrives on the master side: waits for `expected` bytes, then for stragglers.
QByteArray drain(int fd, qsizetype expected)
{
    QByteArray got;
    char buf[256];
    pollfd pfd{fd, POLLIN, 0};
    while (::poll(&pfd, 1, got.size() < expected ? 2000 : 100) > 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

} // namespace

void TestCashDrawer::deviceForPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("lpt1") << "lpt1" << "/dev/lp0";
    QTest::newRow("LPT4") << "LPT4" << "/dev/lp3";
    QTest::newRow("Lpt2 with blanks") << " Lpt2 " << "/dev/lp1";
    QTest::newRow("lpt5") << "lpt5" << "";
    QTest::newRow("lpt0") << "lpt0" << "";
    QTest::newRow("none") << "无" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("character device") << "/dev/null" << "/dev/null";
    QTest::newRow("directory") << "/tmp" << "";
    QTest::newRow("missing path") << "/no/such/port" << "";
    QTest::newRow("windows name") << "COM1" << "";
}

void TestCashDrawer::deviceForPort()
{
    QFETCH(QString, port);
    QFETCH(QString, device);
    QCOMPARE(cashDrawerDevice(port), device);
}

void TestCashDrawer::writesPulseToTerminal()
{
    QCOMPARE(cashDrawerPulse(), kPulse);
    QCOMPARE(kPulse.size(), 26);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // Keep the terminal raw while the drawer writes, so CR LF and zero bytes pass untouched.
    const int keep = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(keep >= 0);
    termios t{};
    QVERIFY(::tcgetattr(keep, &t) == 0);
    ::cfmakeraw(&t);
    QVERIFY(::tcsetattr(keep, TCSANOW, &t) == 0);

    OpenCashDrawer(slave);
    QCOMPARE(drain(master, kPulse.size()), kPulse);

    OpenCashDrawer(QStringLiteral("无"));
    OpenCashDrawer(QString());
    QCOMPARE(drain(master, 0), QByteArray());

    ::close(keep);
    ::close(master);
}

void TestCashDrawer::noFileCreatedOrChanged()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile existing(dir.filePath(QStringLiteral("drawer.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    const bool lp2Existed = QFileInfo::exists(QStringLiteral("/dev/lp2"));

    for (const QString &port : {QStringLiteral("lpt3"), QStringLiteral("无"), QStringLiteral("prn"),
                                dir.filePath(QStringLiteral("new.txt")), dir.filePath(QStringLiteral("drawer.txt")),
                                QStringLiteral("drawer.txt"), dir.path()})
        OpenCashDrawer(port);

    QDir::setCurrent(before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("drawer.txt")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
    if (!lp2Existed)
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/lp2")));
}

QTEST_MAIN(TestCashDrawer)
#include "tst_cashdrawer.moc"
