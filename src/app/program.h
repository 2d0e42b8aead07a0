// Start-up and shut-down of the shared objects, in the program's fixed order.
#pragma once
#include <QString>
#include <memory>

// Holds the lock on a database's path for the life of the object. The lock on the file itself is
// held until the process ends: its descriptor is never closed, since closing it while a connection
// is open (a list still being read on a connection of its own at the end) would drop SQLite's
// locks on that file too.
class DatabaseLock {
public:
    explicit DatabaseLock(int pathFd = -1) : m_pathFd(pathFd) {}
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

private:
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
std::unique_ptr<DatabaseLock> lockDatabase(const QString &dbPath);
