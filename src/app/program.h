// Start-up and shut-down of the shared objects, in the program's fixed order.
#pragma once
#include <QString>
#include <memory>

// Holds the lock on one database file for the life of the object.
class DatabaseLock {
public:
    explicit DatabaseLock(int fd = -1) : m_fd(fd) {}
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

private:
    int m_fd;
};

// The program's style, icon and fonts; tests that measure windows use them too.
void applyLook();

// Creates DM1, the main window (which connects and logs in) and the long-lived dialogs.
// False when the program is to end without entering the message loop.
bool startProgram();
// Destroys everything startProgram made, in reverse order.
void endProgram();

// The lock that keeps a second copy of the program off the database file at dbPath: an exclusive
// flock on the file itself, so two copies meet there however they reach it (the same path, a
// link, a hard-linked copy of the folder) and whatever their users or environments. The kernel
// drops it when a copy ends, crashed or not. Null when another running copy holds it. Where the
// file cannot be opened or locked the copy goes on (its connection then fails on its own).
// Keep it until every connection is closed: closing the descriptor earlier would also drop
// SQLite's own locks on that file.
std::unique_ptr<DatabaseLock> lockDatabase(const QString &dbPath);
