#include "shell/script_values.hpp"

#include <cmath>

#include <jsc/jsc.h>

#include "util/utf8.hpp"

namespace app::shell {
namespace {

// A reference the caller owns, released at the end of its scope.
struct Owned {
  JSCValue* value;
  explicit Owned(JSCValue* v) : value(v) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (value) g_object_unref(value);
  }
};

Json number_from(double d) {
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below it is exact
  if (!std::isfinite(d)) return nullptr;
  if (d == std::trunc(d) && std::fabs(d) <= kExact) return static_cast<std::int64_t>(d);
  return d;
}

std::string utf8_of(JSCValue* text) {
  gsize size = 0;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
  std::string out(data ? data : "", data ? size : 0);
  if (bytes) g_bytes_unref(bytes);
  return out;
}

// The engine's UTF-8 form of a string ends at the first unpaired surrogate
// and drops the rest without a sign. Such a string is made well formed
// first (each unpaired surrogate becomes U+FFFD), so no text is cut off.
// The engine answers whether it is well formed at its own speed: a long
// book's state is one string of millions of characters.
Json string_from(JSCValue* value) {
  Owned well_formed(jsc_value_object_invoke_method(value, "isWellFormed", G_TYPE_NONE));
  if (well_formed.value && jsc_value_to_boolean(well_formed.value)) return utf8_of(value);
  Owned repaired(jsc_value_object_invoke_method(value, "toWellFormed", G_TYPE_NONE));
  return utf8_of(repaired.value && jsc_value_is_string(repaired.value) ? repaired.value : value);
}

std::optional<Json> convert(JSCValue* value, int depth) {
  if (depth > kMaxScriptDepth) return std::nullopt;
  if (jsc_value_is_string(value)) return string_from(value);
  if (jsc_value_is_number(value)) return number_from(jsc_value_to_double(value));
  if (jsc_value_is_boolean(value)) return Json(jsc_value_to_boolean(value) != FALSE);
  if (jsc_value_is_array(value)) {
    Owned length(jsc_value_object_get_property(value, "length"));
    const std::int32_t count = length.value ? jsc_value_to_int32(length.value) : 0;
    Json array = Json::array();
    for (std::int32_t i = 0; i < count; ++i) {
      Owned element(jsc_value_object_get_property_at_index(value, static_cast<guint>(i)));
      auto converted = convert(element.value, depth + 1);
      if (!converted) return std::nullopt;
      array.push_back(std::move(*converted));
    }
    return array;
  }
  if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
    Json object = Json::object();
    gchar** names = jsc_value_object_enumerate_properties(value);
    for (gchar** name = names; name && *name; ++name) {
      Owned member(jsc_value_object_get_property(value, *name));
      if (jsc_value_is_undefined(member.value) || jsc_value_is_function(member.value)) continue;
      auto converted = convert(member.value, depth + 1);
      if (!converted) {
        g_strfreev(names);
        return std::nullopt;
      }
      object[*name] = std::move(*converted);
    }
    g_strfreev(names);
    return object;
  }
  return Json(nullptr);
}

JSCValue* string_value(JSCContext* context, std::string_view text) {
  std::string repaired;
  if (!is_valid_utf8(text)) {
    repaired = to_valid_utf8(text);
    text = repaired;
  }
  // The script engine copies the text into a string of its own.
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

}  // namespace

std::optional<Json> json_from_script(JSCValue* value) { return convert(value, 0); }

JSCValue* script_from_json(JSCContext* context, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return string_value(context, value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return jsc_value_new_boolean(context, value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return jsc_value_new_number(context, value.get<double>());
    case Json::value_t::array: {
      JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
      guint index = 0;
      for (const Json& element : value) {
        JSCValue* item = script_from_json(context, element);
        jsc_value_object_set_property_at_index(array, index++, item);
        g_object_unref(item);
      }
      return array;
    }
    case Json::value_t::object: {
      JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
      for (auto it = value.begin(); it != value.end(); ++it) {
        JSCValue* member = script_from_json(context, it.value());
        jsc_value_object_set_property(object, to_valid_utf8(it.key()).c_str(), member);
        g_object_unref(member);
      }
      return object;
    }
    default:
      return jsc_value_new_null(context);
  }
}

}  // namespace app::shell
