// The program's schema (db/schema.sql, built into the program), as statements.
#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace salon {

// The statements of the schema, in order, as the build makes the starter database from them.
QStringList schemaStatements();

// Makes the schema's indexes that the database lacks (one made before they were added); the
// reports read their sums through them. False when one could not be made (the file read-only,
// say): the program works without it, only slower.
bool addMissingIndexes(const QSqlDatabase &db);

} // namespace salon
