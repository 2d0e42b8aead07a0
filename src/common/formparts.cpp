#include "common/formparts.h"

#include <QDateEdit>
#include <QPushButton>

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

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text, int minimumWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}

} // namespace salon
