/*
 * Ties SQLite handles to object lifetimes and turns engine failures into result values carrying
 * the engine's message. A Statement is prepared on a Connection, bound, then stepped row by row or
 * run to its end. It keeps the raw connection pointer for error texts, so the Connection must
 * outlive its use.
 */
#include "db/sqlite.hpp"

#include <cerrno>

namespace app::db {

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (handle_) sqlite3_close_v2(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Connection::~Connection() {
  if (handle_) sqlite3_close_v2(handle_);
}

std::string Connection::error_message() const { return handle_ ? sqlite3_errmsg(handle_) : "out of memory"; }

int Connection::system_error() const {
  if (!handle_) return 0;
  // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, masks to 10, SQLITE_IOERR.
  switch (sqlite3_extended_errcode(handle_) & 0xff) {
    case SQLITE_FULL:
      return ENOSPC;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return sqlite3_system_errno(handle_);
    default:
      return 0;
  }
}

Status Connection::exec(const char* sql) const {
  char* message = nullptr;
  int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return fail(text);
}

Result<Statement> Statement::prepare(const Connection& db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed along, so the view needs no terminating NUL. Only the first statement in
  // the text is compiled.
  int rc = sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(db.error_message());
  }
  return Statement(db.get(), stmt);
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::bind_text(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end after this call.
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

void Statement::bind_int(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind_null(int index) { sqlite3_bind_null(stmt_, index); }

int Statement::step() { return sqlite3_step(stmt_); }

Status Statement::run() {
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // Copied before the reset, as a later SQLite call may overwrite the engine's message.
    std::string text = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    return fail(text);
  }
  sqlite3_reset(stmt_);
  return {};
}

void Statement::reset() { sqlite3_reset(stmt_); }

std::string Statement::column_text(int col) const { return std::string(column_view(col)); }

std::string_view Statement::column_view(int col) const {
  // The text is fetched before its byte count because the fetch may convert the value and change
  // its length. NULL gives an empty view.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

std::optional<std::string> Statement::text_if_text(int col) const {
  if (column_type(col) != SQLITE_TEXT) return std::nullopt;
  return column_text(col);
}

}  // namespace app::db
