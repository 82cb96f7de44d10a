#include "store/sqlite_call.h"

#include <limits>

namespace store {

void check(sqlite3* db, int code) {
    if (code == SQLITE_OK) return;
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
    // The connection's message belongs to the latest failure, which is this one
    // only when the codes agree.
    const char* what = (db != nullptr && (extended & 0xFF) == (code & 0xFF)) ? sqlite3_errmsg(db)
                                                                             : sqlite3_errstr(code);
    throw SqliteError((extended & 0xFF) == (code & 0xFF) ? extended : code, what);
}

void execute(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    check(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw SqliteError(SQLITE_TOOBIG, "a text too long to store");
    // A zero-length blob, never NULL, so an empty text reads back as "".
    check(db_, sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(),
                                 static_cast<int>(bytes.size()), SQLITE_STATIC));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    check(db_, code);
    return false;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    if (data == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

void run(Statement& statement) {
    try {
        while (statement.step()) {
        }
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db) {
    execute(db_, "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    execute(db_, "COMMIT");
    open_ = false;
}

}  // namespace store
