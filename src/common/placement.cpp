#include "common/placement.h"

#include <QScreen>
#include <QWidget>

namespace salon {

void centreOnDesktop(QWidget *w)
{
    if (QScreen *s = w->screen()) {
        QRect r = w->frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        w->move(r.topLeft());
    }
}

} // namespace salon
