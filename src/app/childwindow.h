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

// A child window whose frame offers only the minimise and close boxes.
inline void minimiseAndCloseOnly(QWidget *w)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    if (!frame)
        return;
    const bool visible = frame->isVisible();
    frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    if (visible)
        frame->show(); // changing the flags hides a shown window
}
