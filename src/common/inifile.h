// A small UTF-8 INI file: read afresh on every call, written at once, keys kept in their order.
#pragma once
#include <QString>

namespace salon {

class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Replaces the key in place or appends it to its section (the section to the file).
    bool writeString(const QString &section, const QString &key, const QString &value);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// myini.ini in the program's folder, section 程序参数.
QString settingsPath();
QString readSetting(const QString &key, const QString &def = QString());
bool writeSetting(const QString &key, const QString &value);

} // namespace salon
