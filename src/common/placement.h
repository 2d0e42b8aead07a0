// Where windows open: modal dialogs centred on the desktop.
#pragma once
class QWidget;

namespace salon {
void centreOnDesktop(QWidget *w);
}
