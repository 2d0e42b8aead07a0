// Times the record lists in the shared grid and the program's windows on a bench database, each
// step against its goal and beside what the database alone takes for it.
#pragma once
#include <QString>

struct BenchOptions {
    int runs = 5;          // timed runs per case (one more, untimed, goes first)
    QString only;          // when not empty, only the cases whose name holds this text
    bool listsOnly = false; // the record lists alone (the three-times database)
    bool firstOpen = false; // this process times one first opening of 前台营业记录查询
    QString program;       // this program, run again for first openings in a fresh process
};

// Opens DM1 on path and prints the tables of cases. False when the database cannot be opened.
bool measureBenchDatabase(const QString &path, const BenchOptions &options);
