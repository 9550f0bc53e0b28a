#include "util/json.hpp"

#include "util/json_writer.hpp"

#include <algorithm>
#include <limits>

#include <simdjson.h>

namespace app {

namespace {

// The same value as nlohmann's parser gives: non-negative integers are
// unsigned, a repeated key keeps its last value. `depth` counts the arrays
// and objects open around `e`; one past kMaxJsonDepth sets `too_deep`.
Json from_element(simdjson::dom::element e, int depth, bool& too_deep) {
  using Type = simdjson::dom::element_type;
  const bool opens = e.type() == Type::ARRAY || e.type() == Type::OBJECT;
  if (too_deep || (opens && depth >= kMaxJsonDepth)) {
    too_deep = true;
    return Json(nullptr);
  }
  switch (e.type()) {
    case Type::ARRAY: {
      Json array = Json::array();
      const simdjson::dom::array children = e.get_array().value_unsafe();
      for (simdjson::dom::element child : children) array.push_back(from_element(child, depth + 1, too_deep));
      return array;
    }
    case Type::OBJECT: {
      Json object = Json::object();
      const simdjson::dom::object members = e.get_object().value_unsafe();
      for (simdjson::dom::key_value_pair member : members)
        object[std::string(member.key)] = from_element(member.value, depth + 1, too_deep);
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

std::string json_too_deep_text() {
  return "数据的嵌套层数超过 " + std::to_string(kMaxJsonDepth) + " 层，已拒绝读取（文件可能已损坏或被改动）";
}

// A project's state is tens of megabytes: the SIMD parser reads it several
// times faster. Whatever it refuses for another reason than its depth (and
// the rare forms it reads otherwise, such as a leading byte-order mark) goes
// to nlohmann's parser, so the texts accepted and their values are the same
// as before. Both parsers keep their own stacks on the heap; only the depth
// of what they give back needs a limit.
std::expected<Json, JsonRefusal> read_json(std::string_view text) {
  simdjson::dom::parser parser;
  const std::size_t capacity = std::max(text.size(), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY);
  // The SIMD parser counts levels its own way: it is let a little deeper
  // than the limit, and the conversion of what it read applies the limit.
  if (parser.allocate(capacity, kMaxJsonDepth + 2) == simdjson::SUCCESS) {
    simdjson::dom::element root;
    const simdjson::error_code error = parser.parse(text.data(), text.size()).get(root);
    if (error == simdjson::DEPTH_ERROR) return std::unexpected(JsonRefusal::kTooDeep);
    if (error == simdjson::SUCCESS) {
      bool too_deep = false;
      Json value = from_element(root, 0, too_deep);
      if (too_deep) return std::unexpected(JsonRefusal::kTooDeep);
      return value;
    }
  }
  // The callback sees each array or object open with the number of those
  // already open around it; a level past the limit is dropped unread.
  bool too_deep = false;
  const Json::parser_callback_t refuse_deep = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) too_deep = true;
    return !too_deep;
  };
  Json value = Json::parse(text.begin(), text.end(), refuse_deep, /*allow_exceptions=*/false);
  if (too_deep) return std::unexpected(JsonRefusal::kTooDeep);
  if (value.is_discarded()) return std::unexpected(JsonRefusal::kNotJson);
  return value;
}

std::optional<Json> parse_json(std::string_view text) {
  auto value = read_json(text);
  if (!value) return std::nullopt;
  return std::move(*value);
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
