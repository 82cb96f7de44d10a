// A thin RAII layer over the SQLite C API for the store: a connection, its
// prepared statements, and one exception type that carries SQLite's error.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace store {

// A failed SQLite call: the extended result code and SQLite's own text.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    int primary_code() const { return code_ & 0xFF; }

  private:
    int code_;
};

struct ConnectionClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionClose>;

// What an SQLite result code means, in the words of our messages.
std::string sqlite_reason(int code);

// Throws SqliteError for `code` unless it is SQLITE_OK.
void check(sqlite3* db, int code);

// Runs statements that return no rows of interest.
void execute(sqlite3* db, const char* sql);

// One prepared statement, reset after each use so it can be run again.
class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1. Texts are bound as blobs: they are GBK
    // bytes, which SQLite's text functions would take for UTF-8.
    Statement& bind(int index, std::string_view bytes);
    Statement& bind(int index, std::int64_t value);
    // Column `column` of the row `from` stepped to, whatever its type.
    Statement& bind(int index, const Statement& from, int column);

    // True while a row is ready; false once the statement is done.
    bool step();
    // Columns are numbered from 0.
    std::int64_t integer(int column) const;
    std::string bytes(int column) const;
    // Ends the current run and clears the parameters.
    void reset();

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs the statement to its end and clears it, also when a step throws.
void run(Statement& statement);

// A write transaction that takes the write lock at once (BEGIN IMMEDIATE), so
// a concurrent writer waits in the busy handler rather than failing midway,
// and that rolls back unless committed.
class WriteTransaction {
  public:
    explicit WriteTransaction(sqlite3* db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit();

  private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace store
