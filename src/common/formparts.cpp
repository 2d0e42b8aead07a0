#include "common/formparts.h"

#include <QDateEdit>

namespace salon {

QDateEdit *makeDateField(QWidget *parent, const char *objectName, int minimumWidth)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(objectName));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (minimumWidth > 0)
        d->setMinimumWidth(minimumWidth);
    return d;
}

} // namespace salon
