#pragma once
// Whether a project database holds only the schema objects this program
// makes: its tables as a new file or the upgrade from version 1 defines
// them, the full-text index and its shadow tables, and what SQLite makes
// by itself (the indexes of primary keys, sqlite_sequence, sqlite_stat*).
// A file from elsewhere could carry triggers, views or definitions of its
// own; those must never run here.
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace app::db {

// The first schema object the program would not have made, described for
// the writer (its kind and name, "触发器“x”"); none when there is none. The
// engine's message when the schema cannot be read.
Result<std::optional<std::string>> foreign_schema_object(const Connection& db);

// A definition with its white space made uniform and ASCII letters in lower
// case, so definitions that differ only in layout compare equal.
std::string normalized_definition(std::string_view sql);

}  // namespace app::db
