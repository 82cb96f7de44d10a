/*
 * Turns each SQLite C call's result code into a thrown SqliteError, with a reason chosen by
 * sqlite_reason; check is the funnel every wrapper here goes through. A Statement is prepared once
 * and reused as bind, step, then reset. run and WriteTransaction build on it, so a statement that
 * was run is reset even when a step throws, and a transaction not committed is rolled back when
 * the object ends.
 */
#include "store/sqlite_call.h"

#include <limits>

namespace store {

std::string sqlite_reason(int code) {
    // Only the low byte is matched, so every extended code falls under its primary case; the
    // default case shows the full code as given.
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
            return "文件已损坏";
        case SQLITE_NOTADB:
            return "不是数据库文件";
        case SQLITE_FULL:
            return "磁盘已满";
        case SQLITE_IOERR:
            return "读写出错";
        case SQLITE_READONLY:
            return "只读";
        case SQLITE_CANTOPEN:
            return "无法打开";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "被其他程序锁住";
        case SQLITE_NOMEM:
            return "内存不足";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "没有权限";
        case SQLITE_TOOBIG:
            return "内容过大";
        default:
            return "SQLite 错误 " + std::to_string(code);
    }
}

void check(sqlite3* db, int code) {
    if (code == SQLITE_OK) return;
    // Without a connection there is nothing to ask, so the code passed in is used as it is.
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
    // The connection's code belongs to the latest failure, which is this one
    // only when the codes agree.
    const int failure = (extended & 0xFF) == (code & 0xFF) ? extended : code;
    throw SqliteError(failure, sqlite_reason(failure));
}

void execute(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // Flagged persistent because the store keeps its statements for the whole run; the explicit
    // length means the SQL needs no terminating zero.
    check(db_, sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::string_view bytes) {
    // SQLite takes lengths as int, so anything longer than INT_MAX is refused before it can be
    // cast to a wrong size.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw SqliteError(SQLITE_TOOBIG, "文字过长，存不下");
    // A zero-length blob, never NULL, so an empty text reads back as "".
    check(db_, sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : bytes.data(),
                                 static_cast<int>(bytes.size()), SQLITE_STATIC));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const Statement& from, int column) {
    // Copies the value with its own type, so `from` must still be on a row and not yet reset.
    check(db_,
          sqlite3_bind_value(statement_, index, sqlite3_column_value(from.statement_, column)));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Any other code throws inside check; the return after it is never reached.
    check(db_, code);
    return false;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    // A NULL column and a zero-length blob both read as an empty string.
    if (data == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void Statement::reset() {
    sqlite3_reset(statement_);
    // Bindings are cleared as well, so the next use cannot run with a parameter left over from the
    // last one.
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
    // If BEGIN fails, the constructor throws, no object exists, and nothing is rolled back.
    execute(db_, "BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
    // The result is ignored: a destructor must not throw, and an unfinished transaction is given
    // up either way.
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
    execute(db_, "COMMIT");
    // open_ is cleared only after COMMIT succeeds, so a commit that throws is still rolled back by
    // the destructor.
    open_ = false;
}

}  // namespace store
