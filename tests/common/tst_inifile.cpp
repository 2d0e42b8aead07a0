// Values with line breaks and backslashes keep to one line of the settings file and read back whole.
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace salon;

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void valuesStayOnOneLine_data();
    void valuesStayOnOneLine();
    void handWrittenBackslashesReadAsTheyStand();
    void severalKeysInOrder();
    void linkIsReplacedNeverWrittenThrough();
};

void TestIniFile::linkIsReplacedNeverWrittenThrough()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("other.txt"));
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("untouched");
    t.close();
    const QString path = dir.filePath(QStringLiteral("myini.ini"));
    QVERIFY(QFile::link(target, path));
    IniFile ini(path);
    QVERIFY(ini.writeString(QStringLiteral("程序参数"), QStringLiteral("份数"), QStringLiteral("2")));
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), QByteArray("untouched"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("份数"), QString()), QStringLiteral("2"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestIniFile::valuesStayOnOneLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "谢谢惠顾！" << "谢谢惠顾！" << "谢谢惠顾！";
    QTest::newRow("LF") << "一\n二" << "一\\n二" << "一\n二";
    QTest::newRow("CRLF") << "一\r\n二\r三" << "一\\n二\\n三" << "一\n二\n三";
    QTest::newRow("backslash") << "C:\\new\\a.jpg" << "C:\\\\new\\\\a.jpg" << "C:\\new\\a.jpg";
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
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("[程序参数]\r\n小票尾=%1\r\n份数=1\r\n").arg(stored));
    QCOMPARE(ini.readString(QStringLiteral("程序参数"), QStringLiteral("小票尾"), QString()), readBack);
}

void TestIniFile::handWrittenBackslashesReadAsTheyStand()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("myini.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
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
