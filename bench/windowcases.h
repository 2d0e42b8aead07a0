// Times the program's own windows on the bench database: opened as the program opens them, then
// driven through their periods and filters by their own controls, each step beside the bare
// statements it runs; and the checkout's save and bill-number look-up on a copy of the database.
#pragma once
#include <QString>
#include <functional>

// DM1 must be open on the bench database. scratch is a folder the cases may write to (the
// checkout's copy of the database goes there); wanted(name) says whether a case runs.
void timeWindowCases(const QString &databasePath, const QString &scratch, int runs,
                     const std::function<bool(const QString &)> &wanted);
// Prints the tables of the cases timed, with their goals.
void printWindowCases();
