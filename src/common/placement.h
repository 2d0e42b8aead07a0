// Where windows open: child windows inside the main window's client area, modal dialogs on the
// screen, each no larger than the room it opens in.
#pragma once
#include <QRect>
#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace salon {

// The frame `wanted` brought inside `area`: no larger than the area (but never below `least`, the
// window's own minimum), kept where it stands while it fits, else moved just inside.
QRect fitInside(const QRect &wanted, const QRect &area, const QSize &least = QSize());

// A child window's frame at (left, 0) of its MDI area's client area, fitted inside it.
void placeChild(QMdiSubWindow *frame, int left);

// A modal dialog centred on the available part of its screen, no larger than that.
void centreOnDesktop(QWidget *w);

} // namespace salon
