#include "store/schema.h"

#include "store/sqlite_call.h"

namespace store {
namespace {

// One row per answered lookup; an answer's page rows sit in page_rows by
// position. Texts are GBK blobs. The keyword index serves the freshness
// look-up, the number index the previous check.
constexpr const char* kCreateTables = R"sql(
CREATE TABLE lookups (
  id INTEGER PRIMARY KEY,
  keyword BLOB NOT NULL,
  asked_at INTEGER NOT NULL,
  http_status INTEGER NOT NULL,
  url BLOB NOT NULL
);
CREATE INDEX lookups_by_keyword ON lookups (keyword, asked_at);
CREATE TABLE page_rows (
  lookup_id INTEGER NOT NULL REFERENCES lookups (id),
  position INTEGER NOT NULL,
  number BLOB NOT NULL,
  title BLOB NOT NULL,
  publish_date BLOB NOT NULL,
  publisher BLOB NOT NULL,
  status BLOB NOT NULL,
  PRIMARY KEY (lookup_id, position)
) WITHOUT ROWID;
CREATE TABLE checks (
  id INTEGER PRIMARY KEY,
  number BLOB NOT NULL,
  status BLOB NOT NULL,
  latest_number BLOB NOT NULL,
  checked_at INTEGER NOT NULL
);
CREATE INDEX checks_by_number ON checks (number, checked_at);
)sql";

// Checks are compared by the run that made them, not by the second: every
// run takes the next number, and a check knows its run's (0: made before runs
// were numbered, earlier than every numbered one).
constexpr const char* kAddRuns = R"sql(
CREATE TABLE runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  started_at INTEGER NOT NULL
);
ALTER TABLE checks ADD COLUMN run INTEGER NOT NULL DEFAULT 0;
CREATE INDEX checks_by_number_and_run ON checks (number, run);
)sql";

// The whole result row, and the detail pages asked by URL like searches by
// keyword. Rows kept before read their new fields as "".
constexpr const char* kAddWholeRows = R"sql(
ALTER TABLE page_rows ADD COLUMN implement_date BLOB NOT NULL DEFAULT X'';
ALTER TABLE page_rows ADD COLUMN detail_link BLOB NOT NULL DEFAULT X'';
ALTER TABLE page_rows ADD COLUMN site_status BLOB NOT NULL DEFAULT X'';
CREATE TABLE details (
  id INTEGER PRIMARY KEY,
  url BLOB NOT NULL,
  asked_at INTEGER NOT NULL,
  http_status INTEGER NOT NULL,
  number BLOB NOT NULL,
  implement_date BLOB NOT NULL,
  status BLOB NOT NULL,
  replacement_text BLOB NOT NULL
);
CREATE INDEX details_by_url ON details (url, asked_at);
)sql";

// What a check heard beyond its status, so that a standard's history tells
// the site's own words and whether the answer was asked or reused.
constexpr const char* kAddCheckWords = R"sql(
ALTER TABLE checks ADD COLUMN site_status BLOB NOT NULL DEFAULT X'';
ALTER TABLE checks ADD COLUMN note BLOB NOT NULL DEFAULT X'';
ALTER TABLE checks ADD COLUMN from_store INTEGER NOT NULL DEFAULT 0;
ALTER TABLE checks ADD COLUMN asked_at INTEGER NOT NULL DEFAULT 0;
)sql";

// The edition a check heard was coming, so that one newly listed, withdrawn
// or re-dated is told as a change; `upcoming_known` tells a check that kept
// none from one kept before the columns were.
constexpr const char* kAddCheckUpcoming = R"sql(
ALTER TABLE checks ADD COLUMN upcoming_number BLOB NOT NULL DEFAULT X'';
ALTER TABLE checks ADD COLUMN upcoming_date BLOB NOT NULL DEFAULT X'';
ALTER TABLE checks ADD COLUMN upcoming_known INTEGER NOT NULL DEFAULT 0;
)sql";

// Where each check's number stood in its list, so that a standard's history
// can fold a run's checks of one register into one line naming the places.
constexpr const char* kAddCheckPlaces = R"sql(
ALTER TABLE checks ADD COLUMN place BLOB NOT NULL DEFAULT X'';
)sql";

std::int64_t pragma_value(sqlite3* db, const char* sql) {
    Statement statement(db, sql);
    const std::int64_t value = statement.step() ? statement.integer(0) : 0;
    statement.reset();
    return value;
}

}  // namespace

bool schema_current(sqlite3* db) {
    return pragma_value(db, "PRAGMA application_id") == kApplicationId &&
           pragma_value(db, "PRAGMA user_version") == kSchemaVersion;
}

bool schema_older(sqlite3* db) {
    return pragma_value(db, "PRAGMA application_id") == kApplicationId &&
           pragma_value(db, "PRAGMA user_version") < kSchemaVersion;
}

std::string refusal(sqlite3* db) {
    const std::int64_t application = pragma_value(db, "PRAGMA application_id");
    if (application == kApplicationId) {
        if (pragma_value(db, "PRAGMA user_version") > kSchemaVersion)
            return "由更新版本的 stdcheck 写成";
        return "";
    }
    if (application != 0 || pragma_value(db, "SELECT count(*) FROM sqlite_schema") != 0)
        return "是其他程序的数据库";
    return "";
}

std::string prepare_schema(sqlite3* db) {
    WriteTransaction transaction(db);
    // Asked again under the write lock: another process may have made the
    // tables since the caller's look.
    std::string refused = refusal(db);
    if (!refused.empty()) return refused;
    if (pragma_value(db, "PRAGMA application_id") == 0) {
        execute(db, kCreateTables);
        execute(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        execute(db, "PRAGMA user_version = 1");
    }
    if (pragma_value(db, "PRAGMA user_version") < 2) {
        execute(db, kAddRuns);
        execute(db, "PRAGMA user_version = 2");
    }
    if (pragma_value(db, "PRAGMA user_version") < 3) {
        execute(db, kAddWholeRows);
        execute(db, "PRAGMA user_version = 3");
    }
    if (pragma_value(db, "PRAGMA user_version") < 4) {
        execute(db, kAddCheckWords);
        execute(db, "PRAGMA user_version = 4");
    }
    if (pragma_value(db, "PRAGMA user_version") < 5) {
        execute(db, kAddCheckUpcoming);
        execute(db, "PRAGMA user_version = 5");
    }
    if (pragma_value(db, "PRAGMA user_version") < 6) {
        execute(db, kAddCheckPlaces);
        execute(db, "PRAGMA user_version = 6");
    }
    transaction.commit();
    return "";
}

}  // namespace store
