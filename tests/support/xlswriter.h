// A small Excel 97-2003 (.xls, BIFF8 in a compound file) writer for tests: sheets of text,
// number and date cells, read back by the program's import as a shop's workbook would be.
#pragma once
#include <QList>
#include <QString>
#include <QVariant>

struct XlsSheet {
    QString name;
    // Cells by row: a QString is a text cell, an int or double a number cell, a QDate a date cell
    // (a number with a date format), an invalid QVariant no cell at all.
    QList<QVariantList> rows;
};

// Writes the workbook; false when the file cannot be written.
bool writeXls(const QString &path, const QList<XlsSheet> &sheets);
