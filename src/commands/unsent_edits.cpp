#include "commands/unsent_edits.hpp"

#include <optional>
#include <utility>

namespace app::commands {
namespace {

// A page names a few chapters; a list past this is cut, not refused.
constexpr std::size_t kMostChapters = 50;

struct Notes {
  Json unsent = Json::array();
  Json lost = Json::array();
};

Notes& notes() {
  static Notes kept;
  return kept;
}

}  // namespace

Result<Json> note_unsent_edits(const std::string& chapters_json) {
  std::optional<Json> read = parse_json(chapters_json);
  if (!read || !read->is_array()) return fail(std::string("未保存章节记录无效：不是章节标题的列表"));
  Json chapters = std::move(*read);
  for (const Json& title : chapters)
    if (!title.is_string()) return fail(std::string("未保存章节记录无效：章节标题必须是文本"));
  if (chapters.size() > kMostChapters) chapters.erase(chapters.begin() + kMostChapters, chapters.end());
  Notes& kept = notes();
  kept.unsent = std::move(chapters);
  return std::exchange(kept.lost, Json::array());
}

void page_process_ended() {
  Notes& kept = notes();
  // A page that died again before it said anything leaves the earlier loss.
  if (!kept.unsent.empty()) kept.lost = std::exchange(kept.unsent, Json::array());
}

}  // namespace app::commands
