#pragma once
// The project database schema (version 2) and the in-place upgrade of a
// version 1 file.
#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace app::db {

// Brings an open connection to schema version 2; the engine's message when
// a step that must succeed fails.
Status run_schema_migrations(const Connection& db);

}  // namespace app::db
