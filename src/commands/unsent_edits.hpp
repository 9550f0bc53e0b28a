#pragma once
// What the page has not yet handed over. The page names the chapters whose
// edits wait to be sent; this process outlives the page's web process, so
// when that process dies, a reloaded page can be told which chapters to
// check. Main thread only.
#include <string>

#include "util/json.hpp"
#include "util/result.hpp"

namespace app::commands {

// Keeps `chapters_json` (a JSON list of chapter titles; an empty list when
// everything reached the folder) as the page's note, and gives back, once,
// the note a page whose web process ended had left (normally an empty list).
Result<Json> note_unsent_edits(const std::string& chapters_json);

// The page's web process ended: its note is what may have been lost.
void page_process_ended();

}  // namespace app::commands
