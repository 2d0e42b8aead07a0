// The cash-drawer pulse, written to the receipt printer's port.
#pragma once
#include <QByteArray>
#include <QString>

namespace salon {

// The 26 bytes that open the drawer: four ESC p sequences, each ended by CR LF.
QByteArray cashDrawerPulse();

// The device a port setting names: "lpt1".."lpt4" (any case) give /dev/lp0../dev/lp3; any other
// text only when it names (also through links) a printer or serial port (/dev/lpN, /dev/usb/lpN,
// /dev/ttySN, /dev/ttyUSBN, /dev/ttyACMN) or a pseudo-terminal, as its real path; "无", empty or
// anything else (a console, the kernel log, /dev/null) give "".
QString cashDrawerDevice(const QString &port);

// Writes the pulse to the port's device, a terminal switched to raw output first so that every
// byte goes out as it is. Never creates or truncates a file, never blocks for long, and every
// failure stays silent: the drawer must not disturb a save.
void OpenCashDrawer(const QString &port);

} // namespace salon
