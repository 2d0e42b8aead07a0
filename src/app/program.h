// Start-up and shut-down of the shared objects, in the program's fixed order.
#pragma once

// Creates DM1, the main window (which connects and logs in) and the long-lived dialogs.
// False when the program is to end without entering the message loop.
bool startProgram();
// Destroys everything startProgram made, in reverse order.
void endProgram();
