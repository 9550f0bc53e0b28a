// search_project: one FTS5 phrase query over the titles and texts of the
// index. The index's word tokenizer keeps a run of Chinese (or other CJK)
// characters as a single token, so a Chinese word inside a sentence is never
// a token of its own; for a query with CJK characters the titles and texts
// are also searched for it as a substring, as they are for a query with
// punctuation.
#include "commands/search.hpp"

#include <cctype>
#include <set>
#include <vector>

#include "commands/bodies.hpp"
#include "db/repository.hpp"
#include "fs/file_ops.hpp"
#include "util/log.hpp"
#include "util/utf8.hpp"

namespace app::commands {
namespace {

constexpr std::size_t kMaxHits = 50;
constexpr int kContextChars = 15;

auto log() { return logger("app_lib::commands::search"); }

// The query as one FTS5 phrase limited to the title and body columns: inner
// double quotes are doubled, so no operator, column filter or prefix mark of
// the query language can come from the writer's text.
std::string phrase_of(std::string_view query) {
  std::string phrase = "\"";
  for (char c : query) {
    phrase += c;
    if (c == '"') phrase += '"';
  }
  phrase += '"';
  return phrase;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t back_chars(std::string_view text, std::size_t pos, int count) {
  while (pos > 0 && count > 0) {
    --pos;
    while (pos > 0 && is_continuation(text[pos])) --pos;
    --count;
  }
  return pos;
}

std::size_t forward_chars(std::string_view text, std::size_t pos, int count) {
  while (pos < text.size() && count > 0) {
    ++pos;
    while (pos < text.size() && is_continuation(text[pos])) ++pos;
    --count;
  }
  return pos;
}

struct Hit {
  std::int64_t rowid;
  Json record;
};

Json hit_record(std::string item_id, std::string type, std::string title, std::string preview) {
  return {{"itemId", std::move(item_id)}, {"type", std::move(type)}, {"title", std::move(title)},
          {"preview", std::move(preview)}};
}

// Rows of the phrase query, best rank first; a failure while stepping ends
// the list with what was gathered.
Status add_phrase_hits(const db::ProjectDb& db, const std::string& match, std::vector<Hit>& hits) {
  auto statement = db::Statement::prepare(db,
                                          "SELECT rowid, item_id, type, title, "
                                          "snippet(search_index, 3, '===', '===', '...', 15) as preview\n"
                                          "         FROM search_index\n"
                                          "         WHERE search_index MATCH ?\n"
                                          "         ORDER BY rank\n"
                                          "         LIMIT 50");
  if (!statement) return fail(statement.error());
  statement->bind_text(1, match);
  int rc = statement->step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(db.error_message());
  for (; rc == SQLITE_ROW && hits.size() < kMaxHits; rc = statement->step()) {
    auto item_id = statement->text_if_text(1);
    auto type = statement->text_if_text(2);
    auto title = statement->text_if_text(3);
    if (!item_id || !type || !title) continue;
    hits.push_back({statement->column_int(0),
                    hit_record(*item_id, *type, *title, statement->text_if_text(4).value_or(""))});
  }
  return {};
}

// The word tokenizer alone cannot find a query with anything but ASCII
// letters, digits and spaces: Chinese has no spaces between words, and a
// query such as "AT&T" or "1=1" splits into words that in the text are
// glued to the characters around them ("他在AT&T上班" is the tokens
// "他在at" and "t上班").
bool needs_substring_search(std::string_view query) {
  bool word = false, other = false;
  for (char c : query) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 || std::isalnum(b)) word = true;
    if (b >= 0x80 || !(std::isalnum(b) || std::isspace(b))) other = true;
  }
  // A query of punctuation alone would only find the index's own syntax
  // (the quotes and brackets of entity names).
  return word && other;
}

// Rows whose title or body holds the query as a substring and that the
// phrase query did not already return, in table order.
void add_substring_hits(const db::ProjectDb& db, const std::string& query, std::vector<Hit>& hits) {
  auto statement = db::Statement::prepare(db,
                                          "SELECT rowid, item_id, type, title, body FROM search_index "
                                          "WHERE instr(title, ?1) > 0 OR instr(body, ?1) > 0");
  if (!statement) return;
  statement->bind_text(1, query);
  std::set<std::int64_t> seen;
  for (const Hit& hit : hits) seen.insert(hit.rowid);
  while (hits.size() < kMaxHits && statement->step() == SQLITE_ROW) {
    std::int64_t rowid = statement->column_int(0);
    auto item_id = statement->text_if_text(1);
    auto type = statement->text_if_text(2);
    auto title = statement->text_if_text(3);
    if (!item_id || !type || !title || seen.count(rowid)) continue;
    std::string preview = substring_preview(statement->text_if_text(4).value_or(""), query);
    hits.push_back({rowid, hit_record(*item_id, *type, *title, std::move(preview))});
  }
}

}  // namespace

std::string substring_preview(std::string_view body, std::string_view query) {
  std::size_t at = query.empty() ? std::string_view::npos : body.find(query);
  if (at == std::string_view::npos) {
    std::size_t end = forward_chars(body, 0, 2 * kContextChars);
    return std::string(body.substr(0, end)) + (end < body.size() ? "..." : "");
  }
  std::size_t match_end = at + query.size();
  std::size_t start = back_chars(body, at, kContextChars);
  std::size_t end = forward_chars(body, match_end, kContextChars);
  std::string preview = start > 0 ? "..." : "";
  preview.append(body.substr(start, at - start));
  preview.append("===").append(query).append("===");
  preview.append(body.substr(match_end, end - match_end));
  if (end < body.size()) preview.append("...");
  return preview;
}

Result<Json> search_project(const std::string& dir_path, const std::string& query) {
  // A search only reads: it never makes the folder or its database.
  if (auto folder = fs::require_folder(dir_path); !folder)
    return fail("无法搜索：项目文件夹“" + dir_path + "”不存在或不是文件夹（" + folder.error() + "）。");
  if (!fs::entry_exists(std::filesystem::path(dir_path) / "project.sqlite")) return Json::array();
  auto db = db::open_project_db(dir_path, db::DbOpen::kExistingOnly);
  if (!db) return fail(db.error());
  const std::string cleaned(trim_unicode_space(query));
  if (cleaned.empty()) return Json::array();

  const std::string phrase = phrase_of(cleaned);
  log()->info("开始执行 FTS5 全文搜索，关键词: {}", phrase);
  std::vector<Hit> hits;
  if (auto found = add_phrase_hits(*db, "{title body} : " + phrase, hits); !found) return fail(found.error());
  if (needs_substring_search(cleaned)) add_substring_hits(*db, cleaned, hits);

  log()->info("FTS5 搜索匹配完毕，命中记录数: {}", hits.size());
  Json list = Json::array();
  for (Hit& hit : hits) list.push_back(std::move(hit.record));
  return list;
}

}  // namespace app::commands
