#pragma once
// Opening a project's database: the one way every command that touches a
// project's data gets its connection.
#include <string>

#include "db/sqlite.hpp"
#include "util/result.hpp"

namespace app::db {

// An open connection to one project's project.sqlite at schema version 2.
using ProjectDb = Connection;

// Whether a missing database (and its folder) is made, or is an error: a
// command that only reads never creates.
enum class DbOpen { kCreateMissing, kExistingOnly };

// Opens dir_path/project.sqlite and brings its schema to version 2; the
// user-facing error text on failure. A database whose schema holds objects
// the program does not make (triggers, views, other definitions) is refused
// before anything in it runs.
Result<ProjectDb> open_project_db(const std::string& dir_path, DbOpen mode = DbOpen::kCreateMissing);

// Transaction helpers shared by the bodies that write a project.
// Rolls back unless the connection is already back in autocommit mode; the
// result of the rollback is ignored.
void rollback_if_open(const ProjectDb& db);
// Commits; after a failed COMMIT that left the transaction open, rolls back.
Status commit_or_rollback(const ProjectDb& db);

}  // namespace app::db
