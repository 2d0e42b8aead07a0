// Start-up and shut-down of the shared objects, in the program's fixed order.
#pragma once
#include <QString>
#include <memory>

// Holds the locks on one database file and on its path for the life of the object (the one on the
// file until the process ends).
class DatabaseLock {
public:
    explicit DatabaseLock(int fileFd = -1, int pathFd = -1) : m_fileFd(fileFd), m_pathFd(pathFd) {}
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

private:
    int m_fileFd;
    int m_pathFd;
};

// The program's style, icon and fonts; tests that measure windows use them too.
void applyLook();

// Creates DM1, the main window (which connects and logs in) and the long-lived dialogs.
// False when the program is to end without entering the message loop.
bool startProgram();
// Destroys everything startProgram made, in reverse order.
void endProgram();

// The locks that keep a second copy of the program off the database at dbPath. An exclusive flock
// on the file itself, so two copies meet there however they reach it (the same path, a link, a
// hard-linked copy of the folder) and whatever their users or environments; and one on the lock
// file "<database>-lock" beside it (symbolic links resolved, so beside the log SQLite keeps),
// because the log belongs to the path: a file renamed over the database while a copy runs is
// another file, and a second copy opening it would read the first one's log on top of it. The
// kernel drops both when a copy ends, crashed or not; the lock file stays and means nothing by
// itself. Null when another running copy holds either. Where the file cannot be opened or a lock
// not taken (a read-only folder without the lock file) the copy goes on (its connection then
// fails on its own, or it runs with what could be locked).
// Keep it until every connection is closed: closing the descriptor earlier would also drop
// SQLite's own locks on that file.
std::unique_ptr<DatabaseLock> lockDatabase(const QString &dbPath);
