// Times the program's own windows on the bench database: opened as the program opens them, then
// driven through their periods, filters, headings and export by their own controls, each step
// against its goal and beside the bare statements it runs; a first opening in a fresh program;
// and the checkout's save and bill-number look-up on a copy of the database.
#pragma once
#include "measure.h"

#include <QString>
#include <functional>

// DM1 must be open on the bench database. scratch is a folder the cases may write to (the
// checkout's copy of the database goes there); wanted(name) says whether a case runs.
void timeWindowCases(const QString &databasePath, const QString &scratch, const BenchOptions &options,
                     const std::function<bool(const QString &)> &wanted);
// One first opening of 前台营业记录查询, printed as a line for the bench that ran this process.
void timeFirstOpening();
// Prints the tables of the cases timed, with their goals.
void printWindowCases();
