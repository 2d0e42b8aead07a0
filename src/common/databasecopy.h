// A database copied whole through SQLite's online backup.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace salon {

// Told between the steps of a long copy the pages done and the pages in all; false stops the copy.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
// The text of the SqlError of a copy stopped by its progress.
inline const QString kCopyStopped = QStringLiteral("已取消");

// Writes what db reads, its own file with its own log on top, to file (missing or empty) as a
// database on its own, through SQLite's online backup; a list half read on db does not stop it.
// A big database is copied a few megabytes a step, progress told after each step, so the caller
// can repaint; db's own writes between steps reach the copy too, another program's start it again.
// The file is not synced: the caller syncs it before relying on it.
// Throws SqlError (kCopyStopped when progress stopped it).
void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress = {});

} // namespace salon
