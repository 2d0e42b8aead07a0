// How child windows of the main window present their frame.
#pragma once
#include <QMdiSubWindow>
#include <QWidget>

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
