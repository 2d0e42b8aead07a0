// Values with line breaks and backslashes keep to one line of the settings file and read back whole;
// what is no settings file in its place is never waited on, read or written over.
#include "app/dayinshezhifrm.h"
#include "app/shopsettings.h"
#include "common/inifile.h"
#include "common/printreceipt.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace salon;

// These tests cover the escaping, key order, hand edits, links, FIFOs, oversized files, and the
// range of the copies setting.
class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void valuesStayOnOneLine_data();
    void valuesStayOnOneLine();
    void handWrittenBackslashesReadAsTheyStand();
    void severalKeysInOrder();
    void linkIsReplacedNeverWrittenThrough();
    void notASettingsFileIsIgnoredWithAMessage_data();
    void notASettingsFileIsIgnoredWithAMessage();
    void handEditIsReadAgain();
    void copiesOutsideTheRangeReadAsOne_data();
    void copiesOutsideTheRangeReadAsOne();
};

void TestIniFile::notASettingsFileIsIgnoredWithAMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("不是普通文件");
    QTest::newRow("2 MB") << QStringLiteral("huge") << QStringLiteral("大于1 MB");
}

void TestIniFile::notASettingsFileIsIgnoredWithAMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    TestEnv env;
    const QString path = settingsPath();
    const QByteArray name = QFile::encodeName(path);
    // The padded file starts with valid keys, so if those values were read back, the size limit
    // would not have been applied.
    QByteArray huge("[程序参数]\r\n份数=5\r\n店铺名称=大店\r\n");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else {
        // Lines of padding are added until the file is over 2 MB, twice the 1 MB limit named in
        // the message.
        while (huge.size() <= 2 * 1024 * 1024)
            huge += QByteArray(1000, ';') + "\r\n";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(huge);
    }
    // Nothing ever writes to the FIFO: a reader that waited on it would hang until the test harness
    // ends it.
    const QString copies = readSetting(QStringLiteral("份数"), QStringLiteral("1"));
    const QString shop = readSetting(QStringLiteral("店铺名称"), QStringLiteral("默认"));
    QCOMPARE(copies, QStringLiteral("1"));
    QCOMPARE(shop, QStringLiteral("默认"));
    // Told once, naming the file and why.
    QCOMPARE(env.dlg.shown.size(), 1);
    QVERIFY2(env.dlg.shown[0].text.contains(path) && env.dlg.shown[0].text.contains(why), qPrintable(env.dlg.shown[0].text));
    // Never written over: its other keys could not be read.
    QVERIFY(!writeSetting(QStringLiteral("份数"), QStringLiteral("2")));
    struct stat st;
    QCOMPARE(::stat(name.constData(), &st), 0);
    // The FIFO is still a FIFO, and the large file still has the size it was written with.
    if (kind == QLatin1String("fifo"))
        QVERIFY(S_ISFIFO(st.st_mode));
    else
        QCOMPARE(qint64(st.st_size), qint64(huge.size()));
    // A later read still returns the default and shows no second message.
    QCOMPARE(readSetting(QStringLiteral("份数"), QStringLiteral("1")), QStringLiteral("1"));
    QCOMPARE(env.dlg.shown.size(), 1);
}

void TestIniFile::handEditIsReadAgain()
{
    TestEnv env;
    QVERIFY(writeSetting(QStringLiteral("店铺名称"), QStringLiteral("小店")));
    QCOMPARE(readSetting(QStringLiteral("店铺名称")), QStringLiteral("小店"));
    // Edited in place, then replaced whole, as editors do.
    QFile f(settingsPath());
    // The truncate-and-write reuses the same file, and the next read must pick up the new value.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[程序参数]\r\n店铺名称=改过的店\r\n");
    f.close();
    QCOMPARE(readSetting(QStringLiteral("店铺名称")), QStringLiteral("改过的店"));
    QFile other(env.path(QStringLiteral("edited.ini")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[程序参数]\r\n店铺名称=又改\r\n");
    other.close();
    QVERIFY(QFile::remove(settingsPath()));
    // The rename puts a different file under the same name, and that replacement must also be read
    // again.
    QVERIFY(QFile::rename(other.fileName(), settingsPath()));
    QCOMPARE(readSetting(QStringLiteral("店铺名称")), QStringLiteral("又改"));
    QVERIFY(QFile::remove(settingsPath()));
    // Once the file is gone, the default comes back and no message is shown.
    QCOMPARE(readSetting(QStringLiteral("店铺名称"), QStringLiteral("无")), QStringLiteral("无"));
    QVERIFY(env.dlg.shown.isEmpty());
}

void TestIniFile::copiesOutsideTheRangeReadAsOne_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    // Stored values from 0 to 99 read as they are, while 100, -1 and values past the int range
    // read as "1"; a value that is not a number passes through unchanged.
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("99") << "99" << "99";
    QTest::newRow("100") << "100" << "1";
    QTest::newRow("-1") << "-1" << "1";
    QTest::newRow("beyond int") << "99999999999" << "1";
    QTest::newRow("not a number, refused when printing") << "abc" << "abc";
}

void TestIniFile::copiesOutsideTheRangeReadAsOne()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    TestEnv env;
    QFile f(settingsPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[程序参数]\r\n份数=%1\r\n").arg(stored).toUtf8());
    f.close();
    // Both readers of the copies setting must agree on every stored value.
    QCOMPARE(readPrintSettings().copies, read);
    QCOMPARE(readShopSettings().copies, read);
}

void TestIniFile::linkIsReplacedNeverWrittenThrough()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("other.txt"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("untouched");
    t.close();
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    // The settings path is a symlink to another file, which must keep its contents.
    QVERIFY(QFile::link(target, path));
    IniFile ini(path);
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("份数"), QStringLiteral("2")));
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("untouched"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("份数"), QString()), QStringLiteral("2"));
    // Only two files remain, the untouched target and the new regular settings file, so no
    // temporary is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestIniFile::valuesStayOnOneLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "谢谢惠顾！" << "谢谢惠顾！" << "谢谢惠顾！";
    // An LF is stored as \n; CRLF and a lone CR become \n as well, and a backslash is doubled, so
    // the value stays on one line and reads back with LF breaks.
    QTest::newRow("LF") << "一\n二" << "一\\n二" << "一\n二";
    QTest::newRow("CRLF") << "一\r\n二\r三" << "一\\n二\\n三" << "一\n二\n三";
    QTest::newRow("backslash") << "C:\\new\\a.jpg" << "C:\\\\new\\\\a.jpg" << "C:\\new\\a.jpg";
    // Quotes, apostrophes and = inside a value are stored unchanged.
    QTest::newRow("quote and equals") << "Tom's=\"店\"" << "Tom's=\"店\"" << "Tom's=\"店\"";
}

void TestIniFile::valuesStayOnOneLine()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, readBack);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("小票尾"), value));
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("份数"), QStringLiteral("1")));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is checked: the section header, then the keys in the order they were first
    // written, with every line ending in CRLF.
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[程序参数]\r\n小票尾=%1\r\n份数=1\r\n").arg(stored));
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("小票尾"), QString()), readBack);
}

void TestIniFile::handWrittenBackslashesReadAsTheyStand()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("myini.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Single backslashes written by hand, as in \p and \0, are not escapes and read back as they
    // stand.
    f.write("[程序参数]\r\n背景=D:\\pic\\001.jpg\r\n");
    f.close();
    QCOMPARE(IniFile(f.fileName()).readString(QStringLiteral("程序参数"), QStringLiteral("背景"), QString()),
             QStringLiteral("D:\\pic\\001.jpg"));
}

void TestIniFile::severalKeysInOrder()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("myini.ini")));
    QVERIFY(ini.writeString(QStringLiteral("其他"), QStringLiteral("a"), QStringLiteral("1")));
    // The second writeStrings updates 宽度 where it already is and appends 份数 after 预览; a blank line
    // separates the two sections.
    QVERIFY(ini.writeStrings(QStringLiteral("程序参数"), {{QStringLiteral("宽度"), QStringLiteral("58")},
                                                          {QStringLiteral("预览"), QStringLiteral("否")}}));
    QVERIFY(ini.writeStrings(QStringLiteral("程序参数"), {{QStringLiteral("份数"), QStringLiteral("2")},
                                                          {QStringLiteral("宽度"), QStringLiteral("76")}}));
    QFile f(ini.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("[其他]\r\na=1\r\n\r\n[程序参数]\r\n宽度=76\r\n预览=否\r\n份数=2\r\n"));
}

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
