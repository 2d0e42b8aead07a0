// Times the list windows and the shared data grid on a bench database against their bare queries.
#pragma once
#include <QString>

// Opens DM1 on path and prints the table of cases; runs is the number of timed runs per case,
// only (when not empty) keeps the cases whose name holds that text. False when the database
// cannot be opened.
bool measureBenchDatabase(const QString &path, int runs, const QString &only = QString());
