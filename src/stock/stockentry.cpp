#include "stock/stockentry.h"

#include "common/dialogs.h"
#include "common/entrygrid.h"
#include "common/numbers.h"

#include <QLabel>

namespace salon {

int columnsWidth(const EntryGrid *lines)
{
    int width = 0;
    for (const EntryColumn &c : lines->entryLayout().columns)
        width += c.width;
    return width;
}

std::optional<double> readNumberCell(QWidget *owner, EntryGrid *lines, int row, int column)
{
    const QString typed = lines->text(row, column);
    const std::optional<double> number = parseNumber(typed);
    if (!number) {
        error(owner, notANumberMessage(typed));
        lines->goToCell(row, column);
        lines->setFocus();
    }
    return number;
}

QLabel *makeWaitNotice(QWidget *parent, NoticeSize size)
{
    auto *notice = new QLabel(QStringLiteral("请稍候！...."), parent);
    notice->setObjectName(QStringLiteral("Label2"));
    notice->setAlignment(Qt::AlignCenter);
    if (size == NoticeSize::Large) {
        notice->setStyleSheet(QStringLiteral("QLabel { color: red; background: yellow; font-weight: bold; "
                                             "font-size: 16pt; padding: 8px; }"));
        notice->adjustSize();
    } else {
        notice->setStyleSheet(QStringLiteral("QLabel { color: red; background: yellow; font-weight: bold; }"));
        notice->setFixedSize(notice->sizeHint() + QSize(40, 16));
    }
    notice->hide();
    return notice;
}

void showWaitNotice(QLabel *notice)
{
    notice->show();
    notice->raise();
    notice->repaint();
}

void centreWaitNotice(QLabel *notice, const QRect &area)
{
    notice->move(area.center() - QPoint(notice->width() / 2, notice->height() / 2));
}

} // namespace salon
