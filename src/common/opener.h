// Windows that open other windows ask the main window through this interface, so no window
// reaches up into the shell. The main window installs itself; without one (a window built alone)
// the request is ignored.
#pragma once

class QWidget;

namespace salon {

class WindowOpener {
public:
    virtual ~WindowOpener() = default;
    virtual void openMemberTypes() = 0;
    virtual void openCardIssue() = 0;
    virtual void openMemberList() = 0;
    virtual void openMemberImport() = 0;
    // The window opened, so the caller can hear what it saves.
    virtual QWidget *openAddOperator() = 0;
};

// The installed opener, or null.
WindowOpener *windowOpener();
void setWindowOpener(WindowOpener *opener);

// Calls what on the installed opener, if there is one.
template <typename F>
void askOpener(F what)
{
    if (WindowOpener *o = windowOpener())
        (o->*what)();
}

} // namespace salon
