// Export of a data grid's rows to a text, CSV, HTML, RTF or Excel file named in a save dialog.
//
//   salon::ExportGrid(this, memberGrid, QStringLiteral("会员档案"), false);
//
// The save dialog offers the five types (XLSX preselected) with the default name; the chosen
// type's extension is appended unless the name already ends in it (any case, with or without a
// dot before it). All rows are written as the grid shows them, then "导出数据成功！".
// A long export shows its progress with 取消, which stops it leaving no file and no temporary.
// A guarded site with an empty list does nothing. In TXT, CSV and HTML files a text cell that
// begins with a tab or carriage return, or with =, +, - or @ after any blanks and line breaks, is
// written with a leading apostrophe, so that no spreadsheet runs it as a formula. A file that
// cannot be written is reported and an existing file is left as it was.
#pragma once
#include "common/datagrid.h"

#include <QString>
#include <functional>

class QWidget;

namespace salon {

// In the save dialog's order; the value is the 1-based filter index. Xls is the Excel entry, an
// Excel workbook (.xlsx).
enum class ExportType { Text = 1, Csv = 2, Html = 3, Rtf = 4, Xls = 5 };

// The filter of every export dialog, entries and patterns separated by "|".
inline const QString kExportFilter = QStringLiteral("文本|*.TXT|CSV|*.CSV|HTLM|*.HTM|RTF|*.RTF|XLSX|*.XLSX");
// The same filter as the file dialog is given it ("文本 (*.TXT);;CSV (*.CSV);;…").
QString exportDialogFilter();
// The dialog's entry of a type ("XLSX (*.XLSX)").
QString exportDialogEntry(ExportType type);

QString exportExtension(ExportType type); // "txt", "csv", "htm", "rtf", "xlsx"
// The name written: chosen + "." + extension unless it already ends in the extension's letters.
QString exportFileName(const QString &chosen, ExportType type);

// Told as rows are written how many of how many are done; false stops the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes the table; false with a reason in *error (and an existing file untouched) on failure.
// Stopped by progress it returns false too, leaving neither the file nor a temporary.
bool writeExport(const GridRows &rows, const QString &fileName, ExportType type, QString *error = nullptr,
                 const ExportProgress &progress = {});
bool writeExport(const GridTable &table, const QString &fileName, ExportType type, QString *error = nullptr);

// The export of one site: window owns the dialogs, guarded stops on an empty list.
void ExportGrid(QWidget *window, DataGrid *grid, const QString &defaultName, bool guarded);

} // namespace salon
