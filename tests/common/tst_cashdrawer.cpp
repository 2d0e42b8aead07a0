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
    for (const char *device : {"/dev/null", "/dev/zero", "/dev/kmsg", "/dev/console", "/dev/tty", "/dev/full"})
        QTest::newRow(device) << device << "";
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
    // The terminal stays in its default mode (LF sent as CR LF) until the drawer writes.
    const int keep = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(keep >= 0);
    termios t{};
    QVERIFY(::tcgetattr(keep, &t) == 0);
    QVERIFY(t.c_oflag & OPOST);
    QVERIFY(t.c_oflag & ONLCR);
    QCOMPARE(cashDrawerDevice(slave), slave);

    // Reached through a link, too.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("drawer"));
    QVERIFY(QFile::link(slave, link));
    for (const QString &port : {slave, link}) {
        OpenCashDrawer(port);
        QCOMPARE(drain(master, kPulse.size()), kPulse);
    }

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
    // A link to a name that does not exist: opening it with O_CREAT would make the file, whoever runs this.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("lp"))));
    // A link to /dev/null looks like a port name but leads to no port.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("ttyS9"))));

    for (const QString &port : {QStringLiteral("lpt3"), QStringLiteral("无"), QStringLiteral("prn"),
                                dir.filePath(QStringLiteral("new.txt")), dir.filePath(QStringLiteral("drawer.txt")),
                                QStringLiteral("drawer.txt"), dir.path(), dir.filePath(QStringLiteral("lp")),
                                dir.filePath(QStringLiteral("ttyS9"))})
        OpenCashDrawer(port);

    QDir::setCurrent(before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             (QStringList{QStringLiteral("drawer.txt"), QStringLiteral("lp"), QStringLiteral("ttyS9")}));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
    QCOMPARE(cashDrawerDevice(dir.filePath(QStringLiteral("ttyS9"))), QString());
}

QTEST_MAIN(TestCashDrawer)
#include "tst_cashdrawer.moc"
