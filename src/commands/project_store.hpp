#pragma once
// Pieces of writing a whole project that the save body and project creation
// share: the database rows of a ProjectState and the project.json text.
#include <memory>
#include <string>

#include "db/repository.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace app::commands {

// Log target of the project command bodies.
inline const char* const kProjectLog = "app_lib::commands::project";

// Members of a state that only the page reads (the outline and world notes,
// the plot threads, the daily word counts), in byte order. The folder keeps
// them as JSON texts among the metadata pairs, so a long book whose copy in
// the page's local storage does not fit, or a folder opened on another
// machine, still has them.
inline constexpr const char* kPageKeys[] = {"dailyWordCounts", "globalOutline", "mainPlotline", "timelineThreads",
                                            "worldRules"};

// Replaces, inside an open transaction, the project row, the six metadata
// pairs, every row of binder_items, documents, snapshots and story_entities,
// and the whole search_index, from `state` (missing keys take their
// defaults). The database's own message when a statement fails.
Status write_state_rows(const db::ProjectDb& db, const Json& state);

// Turns the state into the project.json text: every document's content
// emptied (a null document becomes {"content": ""}), `documents` null when
// the key is missing, pretty-printed with two-space indentation.
std::string project_json_text(const Json& state);

// Parses a state or a change set the page sent; the parser's own words for
// what is wrong.
Result<Json> parse_state(const std::string& state_json);

// The second half of a save, once the folder exists, its database is open
// and the state is parsed: one transaction for every row, then the
// manuscript files and the files replaced by renamed ones. project.json
// follows through write_project_json_after_answer once this succeeded.
Status write_project(const std::string& dir_path, const db::ProjectDb& db, const Json& state);

// The same result when the folder holds what a save of `base` left: only
// the rows and manuscript files that differ are written.
Status write_project_changes(const std::string& dir_path, const db::ProjectDb& db, const Json& base,
                             const Json& state);

// The last step of a successful save: project.json, whole, from `state`,
// after the save's answer (see after_answer.hpp). A long book's copy is as
// large as its snapshots; the database and the manuscript files already
// hold the project, so a failure is neither reported nor logged.
void write_project_json_after_answer(const std::string& dir_path, std::shared_ptr<const Json> state);

}  // namespace app::commands
