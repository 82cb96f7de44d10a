// The store's tables, and the check that a database file is a store this
// build can use before anything is written to it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace store {

// Marks a database as an answer store (PRAGMA application_id), so a path that
// names another program's database is refused rather than written into.
inline constexpr int kApplicationId = 0x53544443;  // "STDC"
inline constexpr int kSchemaVersion = 1;

// Creates the tables in an empty database, or confirms an existing store.
// Returns "" when the store is ready, else why it cannot be used (a database
// of another program, or of a newer store layout). Throws SqliteError.
std::string prepare_schema(sqlite3* db);

}  // namespace store
