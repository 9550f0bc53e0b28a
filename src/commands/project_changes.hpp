#pragma once
// Saving only what changed. The page sends what changed since its last save
// that reached the folder; the back end keeps that state of each folder it
// loaded or saved in this run (the base), applies the changes to it and
// writes the result exactly as a save of the whole resulting state would.
//
// The change set (`changesJson`), a JSON object:
//   "base":  {"id", "updatedAt"} of the state the changes start from; they
//            apply only when the folder's known state has the same two values;
//   "set":   top-level members, new or changed, with their whole values;
//   "unset": names of top-level members the state no longer has;
//   "lists": for each of `binder`, `documents`, `snapshots` and
//            `storyEntities` that changed, the new array, each element given
//            either as a number (the element at that position of the base's
//            array, unchanged) or as the element itself.
// A member in none of these keeps its base value.
#include <memory>
#include <string>

#include "util/json.hpp"
#include "util/result.hpp"

namespace app::commands {

// save_project_changes: true when the changes were applied and written, or
// change nothing in the folder's known state (then nothing is written);
// false, with nothing written, when the folder's known state is not their
// base (none known in this run, another state saved or loaded since, or a
// position the base does not have): the page then sends the whole state
// through save_project. An error text as save_project gives for a folder,
// database or file failure; the base then stays as it was, so the same
// changes (or later ones from the same base) can be sent again.
Result<bool> save_project_changes(const std::string& dir_path, const std::string& changes_json);

// What the back end knows of a folder's state, kept by the commands that
// read or write whole folders: a load gives the state it returned, a
// successful whole save the state it wrote; a failed save, a restore or a
// new project in the folder leave none known.
// `base` is the loaded state's {"id", "updatedAt"}.
void remember_loaded_state(const std::string& dir_path, const std::string& state_json, Json base);
void remember_saved_state(const std::string& dir_path, std::shared_ptr<const Json> state);
void forget_saved_state(const std::string& dir_path);

// The change set's state applied to `base`: the resulting state, or nothing
// when the change set does not start from `base` or names a position it
// lacks. Exposed for tests.
std::optional<Json> apply_project_changes(const Json& base, Json changes);

}  // namespace app::commands
