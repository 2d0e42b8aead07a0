/*
 * Holds what the stock windows share: sizing helpers for entry grids, goods name columns and list
 * windows, and reading a typed number from an entry grid. It also covers the wait notice, which is
 * created hidden, shown with an immediate repaint and placed by its caller over an area.
 */
#include "stock/stockentry.h"

#include "common/datagrid.h"
#include "common/dialogs.h"
#include "common/entrygrid.h"
#include "common/numbers.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTableView>

namespace salon {

int columnsWidth(const EntryGrid *lines)
{
    int width = 0;
    // This sums the widths the entry layout declares, not the widths the columns currently show.
    for (const EntryColumn &c : lines->entryLayout().columns)
        width += c.width;
    return width;
}

int goodsNameWidth(const QWidget *grid, int width)
{
    // Room for the cell's margins around the text.
    return qMax(width, grid->fontMetrics().horizontalAdvance(QStringLiteral("薰衣草深层滋养洗发露")) + 16);
}

void widenToColumns(QWidget *window, const DataGrid *grid)
{
    const QTableView *v = grid->view();
    int need = v->horizontalHeader()->length() + 2 * v->frameWidth() +
               v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
    if (v->verticalHeader()->isVisible())
        need += v->verticalHeader()->width();
    // Everything beside the view keeps its width.
    const int wanted = window->width() - v->width() + need;
    if (wanted > window->width())
        window->resize(wanted, window->height());
}

std::optional<double> readNumberCell(QWidget *owner, EntryGrid *lines, int row, int column)
{
    const QString typed = lines->text(row, column);
    const std::optional<double> number = parseNumber(typed);
    if (!number) {
        error(owner, notANumberMessage(typed));
        // The operator is put back on the offending cell, and nullopt goes back to the caller.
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
        // The plain notice gets a fixed size with room around its centred text: 20 pixels on each
        // side and 8 above and below.
        notice->setFixedSize(notice->sizeHint() + QSize(40, 16));
    }
    notice->hide();
    return notice;
}

void showWaitNotice(QLabel *notice)
{
    notice->show();
    notice->raise();
    // repaint paints synchronously rather than queueing a paint event.
    notice->repaint();
}

void centreWaitNotice(QLabel *notice, const QRect &area)
{
    // For example, a 120 × 40 notice over QRect(0, 0, 400, 300), whose centre is (199, 149), moves
    // to (139, 129).
    notice->move(area.center() - QPoint(notice->width() / 2, notice->height() / 2));
}

} // namespace salon
