#include "util/json.hpp"

#include "util/json_writer.hpp"

#include <limits>

namespace app {

std::optional<Json> parse_json(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string dump_compact(const Json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string dump_pretty(const Json& value) {
  std::string out;
  append_json(out, value, 2);
  return out;
}

const Json* json_member(const Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

std::optional<std::string> json_text(const Json& record, std::string_view key) {
  const Json* v = json_member(record, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> json_int(const Json& record, std::string_view key) {
  const Json* v = json_member(record, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

std::optional<bool> json_bool(const Json& record, std::string_view key) {
  const Json* v = json_member(record, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::string json_text_or(const Json& record, std::string_view key, std::string_view fallback) {
  auto v = json_text(record, key);
  return v ? *v : std::string(fallback);
}

std::int64_t json_int_or(const Json& record, std::string_view key, std::int64_t fallback) {
  return json_int(record, key).value_or(fallback);
}

bool json_bool_or(const Json& record, std::string_view key, bool fallback) {
  return json_bool(record, key).value_or(fallback);
}

}  // namespace app
