#include "shell/script_values.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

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

// One conversion: the containers open around the value being converted
// (a value among them is a cycle), and how many values are left to convert.
struct Walk {
  std::vector<JSCValue*> open;
  std::size_t budget = kMaxScriptValues;
};

std::optional<Json> convert(JSCValue* value, Walk& walk);

// The members of a container, converted; nothing for a cycle, or when the
// walk runs out of depth or values. The engine gives one wrapper per script
// value, so a container met again is the same pointer.
template <class Fill>
std::optional<Json> convert_container(JSCValue* value, Walk& walk, Json container, Fill fill) {
  if (static_cast<int>(walk.open.size()) >= kMaxScriptDepth) return std::nullopt;
  if (std::find(walk.open.begin(), walk.open.end(), value) != walk.open.end()) return std::nullopt;
  walk.open.push_back(value);
  const bool whole = fill(container);
  walk.open.pop_back();
  if (!whole) return std::nullopt;
  return container;
}

std::optional<Json> convert(JSCValue* value, Walk& walk) {
  if (walk.budget == 0) return std::nullopt;
  --walk.budget;
  if (jsc_value_is_string(value)) return string_from(value);
  if (jsc_value_is_number(value)) return number_from(jsc_value_to_double(value));
  if (jsc_value_is_boolean(value)) return Json(jsc_value_to_boolean(value) != FALSE);
  if (jsc_value_is_array(value)) {
    return convert_container(value, walk, Json::array(), [&](Json& array) {
      Owned length(jsc_value_object_get_property(value, "length"));
      const std::int32_t count = length.value ? jsc_value_to_int32(length.value) : 0;
      for (std::int32_t i = 0; i < count; ++i) {
        Owned element(jsc_value_object_get_property_at_index(value, static_cast<guint>(i)));
        auto converted = convert(element.value, walk);
        if (!converted) return false;
        array.push_back(std::move(*converted));
      }
      return true;
    });
  }
  if (jsc_value_is_object(value) && !jsc_value_is_function(value)) {
    return convert_container(value, walk, Json::object(), [&](Json& object) {
      gchar** names = jsc_value_object_enumerate_properties(value);
      bool whole = true;
      for (gchar** name = names; whole && name && *name; ++name) {
        Owned member(jsc_value_object_get_property(value, *name));
        if (jsc_value_is_undefined(member.value) || jsc_value_is_function(member.value)) continue;
        auto converted = convert(member.value, walk);
        if (converted) object[*name] = std::move(*converted);
        else whole = false;
      }
      g_strfreev(names);
      return whole;
    });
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

std::optional<Json> json_from_script(JSCValue* value) {
  Walk walk;
  return convert(value, walk);
}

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
