#pragma once
// Dynamic JSON records. Objects keep their members sorted by key bytes
// (nlohmann's default std::map), so every text we write lists members in
// byte order at every depth. Parsing never throws; dumping replaces invalid
// UTF-8 instead of failing.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

using Json = nlohmann::json;

// Arrays and objects nested deeper than this are refused when a text is
// read, so no value anywhere in the program is deeper: the writers below,
// the page's value conversion and the library's own walks recurse once per
// level, and a crafted text thousands of levels deep would overflow the
// machine stack.
inline constexpr int kMaxJsonDepth = 512;

// Why a text was not read.
enum class JsonRefusal { kNotJson, kTooDeep };

// The writer's words for a text refused as kTooDeep.
std::string json_too_deep_text();

// Parses a JSON text nested at most kMaxJsonDepth levels.
std::expected<Json, JsonRefusal> read_json(std::string_view text);

// The same, with nullopt for either refusal.
std::optional<Json> parse_json(std::string_view text);

// Compact and two-space pretty forms.
std::string dump_compact(const Json& value);
std::string dump_pretty(const Json& value);

// Presence rules of a record's keys: a text key counts only when it holds a
// string, an integer key only when it holds a number without fraction that
// fits a signed 64-bit integer, a boolean key only when it holds true/false.
// Anything else (or a non-object record) counts as missing.
std::optional<std::string> json_text(const Json& record, std::string_view key);
std::optional<std::int64_t> json_int(const Json& record, std::string_view key);
std::optional<bool> json_bool(const Json& record, std::string_view key);

std::string json_text_or(const Json& record, std::string_view key, std::string_view fallback);
std::int64_t json_int_or(const Json& record, std::string_view key, std::int64_t fallback);
bool json_bool_or(const Json& record, std::string_view key, bool fallback);

// The member itself, or nullptr when the record is not an object or lacks it.
const Json* json_member(const Json& record, std::string_view key);

}  // namespace app
