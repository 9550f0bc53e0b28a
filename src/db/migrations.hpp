#pragma once
// The project database schema (version 2) and the in-place upgrade of a
// version 1 file.
#include <string>

#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace app::db {

// Brings an open connection to schema version 2; the engine's message when
// a step that must succeed fails.
Status run_schema_migrations(const Connection& db);

// The statements that make a new file: every table, the version row, and
// the full-text index last.
std::string creation_script();

// The full-text index's own definition (CREATE ... IF NOT EXISTS).
extern const char* const kCreateSearchIndex;

// The columns the upgrade from version 1 adds, one ALTER TABLE each.
extern const char* const kAddedColumns[9];

}  // namespace app::db
