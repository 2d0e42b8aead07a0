// Builds a busy shop's ten-year database for the bench.
#pragma once
#include <QString>

// Copies the starter database to path (which must not exist yet) and fills it with ten years of
// records ending today, of a shop scale times as busy as the bench's own. Prints what it made and
// the time taken; false with a message on failure.
bool buildBenchDatabase(const QString &starter, const QString &path, int scale = 1);
