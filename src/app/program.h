// Start-up and shut-down of the shared objects, in the program's fixed order.
#pragma once
#include <QString>
#include <memory>

class QLockFile;

// The program's style, icon and fonts; tests that measure windows use them too.
void applyLook();

// Creates DM1, the main window (which connects and logs in) and the long-lived dialogs.
// False when the program is to end without entering the message loop.
bool startProgram();
// Destroys everything startProgram made, in reverse order.
void endProgram();

// The lock that keeps a second copy of the program off the database at dbPath: a lock file
// beside the database (its real path), so two copies meet there whatever their users or
// environments. Null when another running copy holds it; a lock left by a crashed copy is taken
// over. Where no lock file can be made at all the copy goes on (it cannot write there either).
std::unique_ptr<QLockFile> lockDatabase(const QString &dbPath);
