#include "util/json.hpp"

#include "util/json_writer.hpp"

#include <limits>

#include <simdjson.h>

namespace app {

namespace {

// The same value as nlohmann's parser gives: non-negative integers are
// unsigned, a repeated key keeps its last value.
Json from_element(simdjson::dom::element e) {
  using Type = simdjson::dom::element_type;
  switch (e.type()) {
    case Type::ARRAY: {
      Json array = Json::array();
      const simdjson::dom::array children = e.get_array().value_unsafe();
      for (simdjson::dom::element child : children) array.push_back(from_element(child));
      return array;
    }
    case Type::OBJECT: {
      Json object = Json::object();
      const simdjson::dom::object members = e.get_object().value_unsafe();
      for (simdjson::dom::key_value_pair member : members)
        object[std::string(member.key)] = from_element(member.value);
      return object;
    }
    case Type::INT64: {
      const std::int64_t n = e.get_int64().value_unsafe();
      if (n >= 0) return Json(static_cast<std::uint64_t>(n));
      return Json(n);
    }
    case Type::UINT64: return Json(e.get_uint64().value_unsafe());
    case Type::DOUBLE: return Json(e.get_double().value_unsafe());
    case Type::STRING: return Json(std::string(e.get_string().value_unsafe()));
    case Type::BOOL: return Json(e.get_bool().value_unsafe());
    case Type::NULL_VALUE: return Json(nullptr);
  }
  return Json(nullptr);
}

}  // namespace

// A project's state is tens of megabytes: the SIMD parser reads it several
// times faster. Whatever it refuses (and the rare forms it reads otherwise,
// such as a leading byte-order mark) goes to nlohmann's parser, so the texts
// accepted and their values are the same as before.
std::optional<Json> parse_json(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) return from_element(root);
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
