// What the stock windows share: the width of an entry grid, of a goods name column and of a list
// window, reading a number cell, and the notice shown while a save runs.
#pragma once
#include <optional>

class QLabel;
class QRect;
class QWidget;

namespace salon {

class DataGrid;
class EntryGrid;

// The width of all the grid's columns together.
int columnsWidth(const EntryGrid *lines);

// The width of a goods name column in grid: width, or more where an everyday name of ten
// characters would be cut.
int goodsNameWidth(const QWidget *grid, int width);

// Widens window until grid shows all its columns as they stand, with room for a vertical scroll
// bar. For a window being shown, once its list is open and before it is placed on the screen,
// which narrows it again to a narrower screen (the grid then scrolls).
void widenToColumns(QWidget *window, const DataGrid *grid);

// The number in a cell. One that is not a number is refused with its message over owner, and the
// cell gets the focus.
std::optional<double> readNumberCell(QWidget *owner, EntryGrid *lines, int row, int column);

// The "请稍候！...." notice laid over the grid while a save runs; hidden until shown. The goods
// windows show it large.
enum class NoticeSize { Plain, Large };
QLabel *makeWaitNotice(QWidget *parent, NoticeSize size);
// Shows the notice at once, on top, before the save holds up the event loop.
void showWaitNotice(QLabel *notice);
// Centres the notice over area (in its parent's coordinates).
void centreWaitNotice(QLabel *notice, const QRect &area);

} // namespace salon
