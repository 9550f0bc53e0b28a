#pragma once
// Thin owners of SQLite handles: a connection and a prepared statement.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace app::db {

// One open connection; closed (errors ignored) when dropped.
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* get() const { return handle_; }
  // The engine's message for the last failure on this connection.
  std::string error_message() const;
  // The system's error number behind the last failure on this connection:
  // ENOSPC when the database or its disk is full, the failed system call's
  // own for an I/O, open or read-only failure, 0 for any other.
  int system_error() const;
  // Runs one or more statements; the engine's message on the first failure.
  Status exec(const char* sql) const;
  bool in_transaction() const { return handle_ && !sqlite3_get_autocommit(handle_); }

 private:
  sqlite3* handle_ = nullptr;
};

// One prepared statement. Parameters and columns are numbered as SQLite
// numbers them (parameters from 1, columns from 0).
class Statement {
 public:
  static Result<Statement> prepare(const Connection& db, std::string_view sql);
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  void bind_text(int index, std::string_view value);
  void bind_int(int index, std::int64_t value);
  void bind_null(int index);

  // SQLITE_ROW, SQLITE_DONE, or an error code.
  int step();
  // Runs the statement to its end and resets it for the next bindings; the
  // engine's message on failure.
  Status run();
  void reset();

  int column_type(int col) const { return sqlite3_column_type(stmt_, col); }
  std::int64_t column_int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string column_text(int col) const;
  // The column's text without a copy; valid until the next step or reset.
  std::string_view column_view(int col) const;
  // The value read as text when it is a TEXT value; none for any other type.
  std::optional<std::string> text_if_text(int col) const;

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

}  // namespace app::db
