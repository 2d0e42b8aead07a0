#include "common/placement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace salon {

QRect fitInside(const QRect &wanted, const QRect &area, const QSize &least)
{
    const QSize size = wanted.size().boundedTo(area.size()).expandedTo(least);
    // Keep the position while the window fits; else the smallest move that brings it in (the
    // top-left corner wins when even the least size is larger than the area).
    const int x = std::max(area.left(), std::min(wanted.left(), area.left() + area.width() - size.width()));
    const int y = std::max(area.top(), std::min(wanted.top(), area.top() + area.height() - size.height()));
    return QRect(QPoint(x, y), size);
}

namespace {

// The least size a window can take without cutting its contents.
QSize leastSize(const QWidget *w)
{
    return w->minimumSize().expandedTo(w->minimumSizeHint());
}

} // namespace

void placeChild(QMdiSubWindow *frame, int left)
{
    QMdiArea *mdi = frame->mdiArea();
    if (!mdi) {
        frame->move(left, 0);
        return;
    }
    // The client area without scroll bars: a child that fits needs none.
    const QRect area(QPoint(0, 0), mdi->contentsRect().size());
    const QRect wanted(QPoint(left, 0), frame->size());
    frame->setGeometry(fitInside(wanted, area, leastSize(frame)));
}

void centreOnDesktop(QWidget *w)
{
    QScreen *s = w->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    // The window manager's frame around the dialog, where it is known already.
    const QRect frame = w->frameGeometry();
    const QMargins margins(w->geometry().left() - frame.left(), w->geometry().top() - frame.top(),
                           frame.right() - w->geometry().right(), frame.bottom() - w->geometry().bottom());
    const QSize room = (avail.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
                           .expandedTo(QSize(1, 1));
    const QSize size = w->size().boundedTo(room).expandedTo(leastSize(w));
    if (size != w->size())
        w->resize(size);
    QRect r(QPoint(0, 0), size.grownBy(margins));
    r.moveCenter(avail.center());
    r = fitInside(r, avail);
    w->move(r.topLeft());
}

} // namespace salon
