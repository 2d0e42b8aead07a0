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
// database on its own (journal_mode=DELETE), through SQLite's online backup; a list half read on
// db does not stop it. One state is copied: a read transaction is held on db from the first page
// to the last (db's own transaction, when it is in one, is used and left open), so another
// program's commits meanwhile neither reach the copy nor start it over.
// The copy goes a megabyte at a time, progress told after the first batch and then every 50 ms
// or so, so the caller can repaint; a copy of one batch tells none.
// The file is not synced: the caller syncs it before relying on it.
// Throws SqlError with the reason (kCopyStopped when progress stopped it).
void copyDatabase(const QSqlDatabase &db, const QString &file, const CopyProgress &progress = {});

} // namespace salon
