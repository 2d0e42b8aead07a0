#include "common/formparts.h"

#include <QDateEdit>
#include <QHBoxLayout>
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

QHBoxLayout *centredButtonRow(std::initializer_list<QPushButton *> buttons, int spacing)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    bool first = true;
    for (QPushButton *b : buttons) {
        if (!first && spacing > 0)
            row->addSpacing(spacing);
        row->addWidget(b);
        first = false;
    }
    row->addStretch();
    return row;
}

} // namespace salon
