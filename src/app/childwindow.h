// Closing a child window from its own buttons closes its frame in the main window too.
#pragma once
#include <QMdiSubWindow>
#include <QWidget>

inline void closeChildWindow(QWidget *w)
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame->close();
    else
        w->close();
}
