#include "common/inifile.h"

#include "common/appfolder.h"
#include "common/dialogs.h"
#include "common/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace salon {
namespace {

// A settings file is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxIniBytes = 1024 * 1024;

// What a stat tells of a file, enough to see that it was not changed since it was read.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState &) const = default;
};

FileState stateOf(const struct stat &st)
{
    FileState s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// A file as last read: its lines, or why it was not read (then its keys are taken as absent).
struct ReadFile {
    FileState state;
    QStringList lines;
    QByteArray bytes;
    QString problem;
    bool reported = false;
};

// Read once and kept, by path; read again only when the file is no longer the one that was read,
// and dropped when we write it.
QMutex cacheMutex;
QHash<QString, ReadFile> cache;

QStringList splitLines(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString tooLarge() { return QStringLiteral("大于1 MB，不是设置文件"); }
QString notAFile() { return QStringLiteral("不是普通文件"); }

// Reads path as it is now. Never waits: opened non-blocking, and only a regular file of a
// settings file's size is read.
ReadFile readFile(const QString &path)
{
    ReadFile r;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            r.problem = systemError(errno);
        return r;
    }
    r.state = stateOf(st);
    if (!S_ISREG(st.st_mode)) {
        r.problem = notAFile();
        return r;
    }
    if (st.st_size > kMaxIniBytes) {
        r.problem = tooLarge();
        return r;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.problem = systemError(errno);
        return r;
    }
    // What was opened may not be what was looked at a moment ago.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxIniBytes) {
        r.problem = S_ISREG(st.st_mode) ? tooLarge() : notAFile();
        ::close(fd);
        return r;
    }
    r.state = stateOf(st);
    QByteArray bytes;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.problem = systemError(errno);
            break;
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
        if (bytes.size() > kMaxIniBytes) {
            r.problem = tooLarge();
            break;
        }
    }
    ::close(fd);
    if (r.problem.isEmpty()) {
        r.lines = splitLines(bytes);
        r.bytes = bytes;
    }
    return r;
}

QString cacheKey(const QString &path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

// The file's lines, from the cache while the file is the one read. ok: false when a file is there
// that was not read (too large, not a regular file, unreadable).
QStringList readLines(const QString &path, bool *ok = nullptr)
{
    const QString key = cacheKey(path);
    FileState now;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        now = stateOf(st);
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(key);
        if (it != cache.cend() && it->state == now && now.exists) {
            if (ok)
                *ok = it->problem.isEmpty();
            return it->lines;
        }
    }
    ReadFile r = readFile(path);
    if (ok)
        *ok = r.problem.isEmpty();
    const QStringList lines = r.lines;
    QMutexLocker lock(&cacheMutex);
    // A problem already told of stays told while the file stays as it is.
    const auto it = cache.constFind(key);
    if (it != cache.cend() && it->state == r.state && it->problem == r.problem)
        r.reported = it->reported;
    cache.insert(key, std::move(r));
    return lines;
}

void forget(const QString &path)
{
    QMutexLocker lock(&cacheMutex);
    cache.remove(cacheKey(path));
}

bool isSection(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString &line, const QString &key, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    *value = line.mid(eq + 1);
    return true;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    bool inSection = false;
    QString name, value;
    for (const QString &line : readLines(m_path)) {
        if (isSection(line, &name))
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && isKey(line, key, &value))
            return decodeIniValue(value);
    }
    return def;
}

namespace {

// Puts key=value into lines: in place when the section holds the key, else at the end of its section.
void setEntry(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + encodeIniValue(value);
    int sectionStart = -1, sectionEnd = -1;
    QString name, old;
    for (int i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i], &name)) {
            if (sectionStart >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (sectionStart < 0 && name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
        } else if (sectionStart >= 0 && sectionEnd < 0 && isKey(lines[i], key, &old)) {
            lines[i] = entry;
            return;
        }
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        return;
    }
    int at = sectionEnd < 0 ? lines.size() : sectionEnd;
    while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
}

bool writeLines(const QString &path, const QStringList &lines)
{
    return replaceFile(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                       QStringLiteral(".myini-"));
}

} // namespace

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    return writeStrings(section, {{key, value}});
}

bool IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &entries)
{
    bool readable = true;
    QStringList lines = readLines(m_path, &readable);
    if (!readable) // never replace a file whose other keys could not be read
        return false;
    for (const auto &e : entries)
        setEntry(lines, section, e.first, e.second);
    const bool written = writeLines(m_path, lines);
    forget(m_path);
    return written;
}

QString encodeIniValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString decodeIniValue(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar n = stored[i + 1];
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString settingsPath() { return appPath(QStringLiteral("myini.ini")); }

namespace {

// A settings file that is there but was not read is told of once: the program goes on with the
// defaults. Only the GUI thread shows it.
void reportUnreadSettings(const QString &path)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QString problem;
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.find(cacheKey(path));
        if (it == cache.end() || it->problem.isEmpty() || it->reported)
            return;
        it->reported = true;
        problem = it->problem;
    }
    error(nullptr, QStringLiteral("设置文件“%1”%2，没有读取，本次运行使用默认设置。")
                       .arg(QDir::toNativeSeparators(path), problem));
}

} // namespace

QString readSetting(const QString &key, const QString &def)
{
    const QString path = settingsPath();
    const QString value = IniFile(path).readString(QStringLiteral("程序参数"), key, def);
    reportUnreadSettings(path);
    return value;
}

bool writeSetting(const QString &key, const QString &value)
{
    return IniFile(settingsPath()).writeString(QStringLiteral("程序参数"), key, value);
}

bool writeSettings(const QList<QPair<QString, QString>> &entries)
{
    return IniFile(settingsPath()).writeStrings(QStringLiteral("程序参数"), entries);
}

std::optional<QByteArray> settingsFileBytes(QString *why)
{
    const ReadFile r = readFile(settingsPath());
    if (!r.problem.isEmpty()) {
        if (why)
            *why = r.problem;
        return std::nullopt;
    }
    return r.bytes;
}

} // namespace salon
