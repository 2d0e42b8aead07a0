#include "common/inifile.h"

#include "common/appfolder.h"
#include "common/safefile.h"

#include <QFile>
#include <QStringList>

namespace salon {
namespace {

QStringList readLines(const QString &path, bool *ok = nullptr)
{
    QFile f(path);
    if (ok)
        *ok = !f.exists() || f.open(QIODevice::ReadOnly);
    if (!f.isOpen() && !f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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
    return writeLines(m_path, lines);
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

QString readSetting(const QString &key, const QString &def)
{
    return IniFile(settingsPath()).readString(QStringLiteral("程序参数"), key, def);
}

bool writeSetting(const QString &key, const QString &value)
{
    return IniFile(settingsPath()).writeString(QStringLiteral("程序参数"), key, value);
}

bool writeSettings(const QList<QPair<QString, QString>> &entries)
{
    return IniFile(settingsPath()).writeStrings(QStringLiteral("程序参数"), entries);
}

} // namespace salon
