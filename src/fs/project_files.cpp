/*
 * Turns binder items into paths inside a project folder and filters path texts that were stored
 * earlier. An item's type, sortOrder and title make one cleaned name, and its parentId chain,
 * looked up in a BinderIndex, supplies the folders above it. The names stay a list until
 * join_names builds a path or storage_path_text a text joined by backslashes, which
 * safe_storage_names can split again. BinderIndex points into the Json array it was built from, so
 * that array must outlive it and stay unchanged.
 */
#include "fs/project_files.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_set>

#include "fs/file_io.hpp"
#include "util/siphash.hpp"
#include "util/unicode_tables.hpp"
#include "util/utf8.hpp"

namespace app::fs {
namespace {

// Dots, slashes and backslashes are not kept, so a cleaned title can neither form ".." nor add a
// folder level.
bool is_kept(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == ' ' ||
           cp == '-' || cp == '_';
  }
  return unicode::is_alphabetic_or_number(cp);
}

// True for empty text, which safe_storage_names relies on; bytes that do not decode count as not
// white space.
bool all_white_space(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto cp = decode_utf8(s, i);
    if (!cp || !unicode::is_white_space(*cp)) return false;
  }
  return true;
}

constexpr std::string_view kFileExtension = ".md";

// Shared by item_stem and compute_content_hash: changing what is hashed, the closing byte
// included, changes the file names of cut titles as well as the content hashes.
std::uint64_t content_hash_value(std::string_view text) {
  SipHasher13 hasher(0, 0);
  hasher.write(text);
  hasher.write("\xff");
  return hasher.finish();
}

struct ItemName {
  std::string type;
  std::string number;  // "_n_"
  std::string title;   // cleaned
};

ItemName item_name(const Json& item) {
  std::string type = json_text_or(item, "type", "document");
  std::int64_t n = json_int_or(item, "sortOrder", 1);
  std::string title = json_text_or(item, "title", "未命名");
  return {std::move(type), "_" + std::to_string(n) + "_", sanitize_name(title)};
}

// The stem prefix_n_t, short enough that the stem followed by `extension`
// is one name the file system takes. A title that would pass that is cut at
// a character boundary and followed by "_" and the first 8 hex digits of
// its full cleaned text's content hash, so titles that differ only past the
// cut keep distinct names, the same on every machine. Names that fit are
// left exactly as they are.
std::string item_stem(std::string_view prefix, const ItemName& name, std::string_view extension) {
  std::string stem = std::string(prefix) + name.number;
  if (stem.size() + name.title.size() + extension.size() <= kMaxNameBytes) return stem + name.title;

  char mark[10];
  std::snprintf(mark, sizeof mark, "_%08llx",
                static_cast<unsigned long long>(content_hash_value(name.title) >> 32));
  // All lengths are bytes. For "章_1_" (6 bytes) and ".md" the cut is 255 - 3 - 6 - 9 = 237, or 79
  // characters of three bytes. With "章_10_" it is 236, inside a character, and the loop below
  // steps back to 234. The title is longer than the cut here, so indexing it at the cut is in
  // range.
  std::size_t cut = kMaxNameBytes - extension.size() - stem.size() - (sizeof mark - 1);
  // The cleaned title is valid UTF-8: step back off continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(name.title[cut]) & 0xC0) == 0x80) --cut;
  return stem + name.title.substr(0, cut) + mark;
}

// A unit's folder holds the unit's own file under the same stem, so both
// are cut as the file must be.
std::string folder_stem(std::string_view type, const ItemName& name) {
  // A volume has no file of its own, so its folder name may use all 255 bytes; a unit's folder
  // stops at 252 to leave room for ".md".
  return type == "volume" ? item_stem("卷", name, "") : item_stem("单元", name, kFileExtension);
}

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string sanitize_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    auto cp = decode_utf8(text, i);
    if (!cp) {
      out += '_';
      ++i;
    } else if (is_kept(*cp)) {
      out.append(text.substr(start, i - start));
    } else {
      // One underscore replaces a whole character however many bytes it had, so the result never
      // outgrows the space reserved.
      out += '_';
    }
  }
  return out;
}

std::optional<std::string> binder_folder_name(const Json& item) {
  auto type = json_text(item, "type");
  if (!type) return std::nullopt;
  if (*type != "volume" && *type != "scene") return std::nullopt;
  return folder_stem(*type, item_name(item));
}

BinderIndex::BinderIndex(const Json& binder) {
  if (!binder.is_array()) return;
  for (const Json& element : binder) {
    const Json* id = json_member(element, "id");
    // With duplicate ids the first element wins, as try_emplace leaves an existing entry alone.
    if (id && id->is_string()) first_by_id_.try_emplace(id->get_ref<const std::string&>(), &element);
  }
}

const Json* BinderIndex::find(std::string_view id) const {
  auto it = first_by_id_.find(id);
  return it == first_by_id_.end() ? nullptr : it->second;
}

Result<std::vector<std::string>> binder_item_relative_path(const Json& item, const BinderIndex& binder) {
  ItemName name = item_name(item);

  std::vector<std::string> ancestors;
  std::unordered_set<std::string> seen;
  std::optional<std::string> parent = json_text(item, "parentId");
  while (parent) {
    // A cycle shows when an id comes up a second time; an item that is its own parent goes round
    // once before it is refused. Without this check the climb would never end.
    if (!seen.insert(*parent).second) return fail("目录树存在循环引用，已拒绝生成物理路径。");
    const Json* element = binder.find(*parent);
    // A parentId that names no element just ends the climb, and the item lands under the folders
    // found so far.
    if (!element) break;
    // An ancestor that is neither volume nor scene adds no folder, but the climb continues through
    // it to its own parent.
    if (auto folder = binder_folder_name(*element)) ancestors.push_back(std::move(*folder));
    parent = json_text(*element, "parentId");
  }

  std::vector<std::string> names;
  names.reserve(ancestors.size() + 3);
  names.push_back(name.type == "note" ? "notes" : "manuscript");
  // Ancestors were gathered nearest first and are reversed here. Scene 2 "B" in volume 1 "A" gives
  // manuscript, 卷_1_A, 单元_2_B, 单元_2_B.md.
  names.insert(names.end(), std::make_move_iterator(ancestors.rbegin()), std::make_move_iterator(ancestors.rend()));
  if (name.type == "volume") {
    names.push_back(folder_stem(name.type, name));
  } else if (name.type == "scene") {
    std::string stem = folder_stem(name.type, name);
    names.push_back(stem);
    names.push_back(std::move(stem) + std::string(kFileExtension));
  } else {
    const char* prefix = name.type == "chapter" ? "章" : name.type == "note" ? "笔记" : "文档";
    names.push_back(item_stem(prefix, name, kFileExtension) + std::string(kFileExtension));
  }
  return names;
}

Result<stdfs::path> binder_item_physical_path(const std::string& dir_path, const Json& item,
                                              const BinderIndex& binder) {
  auto names = binder_item_relative_path(item, binder);
  if (!names) return fail(names.error());
  stdfs::path full = join_names(dir_path, *names);
  // Every name is cleaned, so this holds by construction; it guards the rule
  // that no manuscript path leaves the project folder.
  if (!std::all_of(names->begin(), names->end(), is_plain_name)) {
    return fail("安全警报：检测到越权路径访问！路径 '" + full.string() + "' 必须位于项目目录 '" + dir_path +
                "' 内部。");
  }
  return full;
}

std::optional<std::vector<std::string>> safe_storage_names(std::string_view stored) {
  // Must come first: it turns away empty text, so reading stored[0] below is valid.
  if (all_white_space(stored)) return std::nullopt;
  // A root, a UNC or verbatim prefix ("\\server", "\\?\"), or a drive ("C:").
  if (stored[0] == '\\' || stored[0] == '/') return std::nullopt;
  if (stored.size() >= 2 && stored[1] == ':' &&
      ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z')))
    return std::nullopt;

  std::vector<std::string> names;
  std::size_t start = 0;
  // Both separators split, and empty or "." parts drop out: "notes\.\a//b.md" gives notes, a,
  // b.md. Any ".." refuses the whole text, even "a/../b", which would stay inside.
  while (start <= stored.size()) {
    std::size_t end = stored.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = stored.size();
    std::string_view part = stored.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") names.emplace_back(part);
    start = end + 1;
  }
  if (names.empty()) return std::nullopt;
  return names;
}

// Judges the text alone without looking at the disk; whether a name on the way is a link is a
// question for refuse_links_below.
std::optional<stdfs::path> safe_storage_path(const std::string& dir_path, std::string_view stored) {
  auto names = safe_storage_names(stored);
  if (!names) return std::nullopt;
  return join_names(dir_path, *names);
}

stdfs::path join_names(const std::string& dir_path, const std::vector<std::string>& names) {
  stdfs::path p(dir_path);
  // Appending an absolute name would replace everything before it, so the names must be relative
  // for the result to stay under dir_path.
  for (const auto& name : names) p /= name;
  return p;
}

std::string storage_path_text(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

std::string compute_content_hash(std::string_view text) {
  char buf[17];
  // Not padded, unlike the mark in item_stem: a value of 0xab prints as "ab". The longest value
  // takes 16 digits, which with the terminator fills buf.
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(content_hash_value(text)));
  return buf;
}

std::string now_timestamp_text() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  // Always UTC, with fixed-width fields, so for four-digit years comparing the texts also orders
  // them by time.
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

std::string quoted_path(const stdfs::path& p) {
  std::string out = "\"";
  for (unsigned char c : p.string()) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace app::fs
