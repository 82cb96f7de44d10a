// The store's tables, and the check that a database file is a store this
// build can use before anything is written to it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace store {

// Marks a database as an answer store (PRAGMA application_id), so a path that
// names another program's database is refused rather than written into.
inline constexpr int kApplicationId = 0x53544443;  // "STDC"
inline constexpr int kSchemaVersion = 6;

// Why the database cannot serve as a store (another program's, or a newer
// store layout), or "" when it is a store or still empty. Only reads, so a
// refused file is left exactly as it was. Throws SqliteError.
std::string refusal(sqlite3* db);

// The database is a store of exactly this build's layout, so it can be read
// without preparing anything. Throws SqliteError.
bool schema_current(sqlite3* db);

// The database is a store of an earlier layout: one that cannot be brought up
// to date in place (a read-only file) is read through a copy. Throws SqliteError.
bool schema_older(sqlite3* db);

// Creates the tables in an empty database, brings an older store's layout up
// to date, or confirms an existing store;
// returns what refusal() does. Throws SqliteError.
std::string prepare_schema(sqlite3* db);

}  // namespace store
