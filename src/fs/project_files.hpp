#pragma once
// The manuscript file tree inside a project folder: names cleaned from
// titles, the path of each outline item, stored relative paths made safe,
// the content hash and the record time text.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace app::fs {

namespace stdfs = std::filesystem;

// Keeps ASCII letters and digits, Alphabetic and Nd/Nl/No code points, space,
// '-' and '_'; every other code point (or invalid byte) becomes '_'.
std::string sanitize_name(std::string_view text);

// Folder name of a volume ("卷_n_t") or a unit ("单元_n_t"); none otherwise.
// Every name of an item's path is at most 255 bytes: a title that would
// pass that is cut, with a short hash of the whole title after the cut (a
// unit's folder leaves room for its file's ".md").
std::optional<std::string> binder_folder_name(const Json& item);

// Finds outline items by id: the first element of the binder array whose
// `id` is a string equal to the id, as a linear search would, in O(1).
class BinderIndex {
 public:
  explicit BinderIndex(const Json& binder);
  const Json* find(std::string_view id) const;

 private:
  std::unordered_map<std::string_view, const Json*> first_by_id_;
};

// The item's path relative to the project folder, as names: the base
// (`manuscript` or `notes`), the volume and unit folders of its parent chain,
// then its own folder and/or file. Fails with the cycle refusal text.
Result<std::vector<std::string>> binder_item_relative_path(const Json& item, const BinderIndex& binder);

// The full path of the item's file (or folder, for a volume) under dir_path,
// or a refusal text (parent cycle, or a path leaving the folder).
Result<stdfs::path> binder_item_physical_path(const std::string& dir_path, const Json& item,
                                              const BinderIndex& binder);

// The names of a stored relative path ('/' or '\' separated) when it is safe:
// no root, drive, UNC or verbatim prefix, no "..", at least one name.
std::optional<std::vector<std::string>> safe_storage_names(std::string_view stored);

// dir_path joined with the safe names of `stored`, or none.
std::optional<stdfs::path> safe_storage_path(const std::string& dir_path, std::string_view stored);

// dir_path joined with relative names.
stdfs::path join_names(const std::string& dir_path, const std::vector<std::string>& names);

// Relative names joined with '\', the form in which storage paths are kept.
std::string storage_path_text(const std::vector<std::string>& names);

// Lowercase hex, without leading zeros, of SipHash-1-3 (keys 0) over the
// text's bytes followed by one 0xFF byte.
std::string compute_content_hash(std::string_view text);

// Current UTC time as YYYY-MM-DDTHH:MM:SSZ.
std::string now_timestamp_text();

// A path between double quotes with backslashes, quotes and control
// characters escaped, as log records show paths.
std::string quoted_path(const stdfs::path& p);

}  // namespace app::fs
