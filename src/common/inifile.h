// A small UTF-8 INI file, written at once, keys kept in their order. It is read once and kept while
// the file stays the one read (a change by hand is read again; our own write drops what was kept).
// Only a regular file of at most 1 MB is read, and it is opened without waiting: anything else in
// its place (a FIFO, a huge file) reads as no keys and is never written over.
#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace salon {

class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Replaces the key in place or appends it to its section (the section to the file).
    bool writeString(const QString &section, const QString &key, const QString &value);
    // Writes several keys in the given order in one go: either all land or the file is unchanged.
    bool writeStrings(const QString &section, const QList<QPair<QString, QString>> &entries);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// A value holds one line in the file: a line break is stored as \n and a backslash as \\.
// Reading turns those two back and leaves any other backslash as it stands.
QString encodeIniValue(const QString &value);
QString decodeIniValue(const QString &stored);

// myini.ini in the program's folder, section 程序参数. A settings file that is there but cannot be
// read is told of once, with a message; its keys read as their defaults.
QString settingsPath();
QString readSetting(const QString &key, const QString &def = QString());
bool writeSetting(const QString &key, const QString &value);
bool writeSettings(const QList<QPair<QString, QString>> &entries);
// The settings file's bytes as they stand (empty when there is none), read the same careful way;
// nothing, with the reason, when a file is there that cannot be read.
std::optional<QByteArray> settingsFileBytes(QString *why = nullptr);

} // namespace salon
