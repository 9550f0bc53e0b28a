/*
 * Turns a JSON record into script values by walking it depth first: each array or object is
 * created empty, then filled with its converted children. Strings take a separate path that
 * repairs invalid UTF-8 before the engine sees it.
 */
#include "shell/script_values.hpp"

#include <jsc/jsc.h>

#include "util/utf8.hpp"

namespace app::shell {
namespace {

JSCValue* string_value(JSCContext* context, std::string_view text) {
  // Declared outside the branch because `text` may point into it until the engine has copied the
  // bytes.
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

JSCValue* script_from_json(JSCContext* context, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return string_value(context, value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return jsc_value_new_boolean(context, value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Script numbers are doubles, so integers beyond 2^53 can round: 9007199254740993 arrives as
      // 9007199254740992.
      return jsc_value_new_number(context, value.get<double>());
    case Json::value_t::array: {
      JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
      guint index = 0;
      for (const Json& element : value) {
        JSCValue* item = script_from_json(context, element);
        jsc_value_object_set_property_at_index(array, index++, item);
        // The array keeps the item alive; this drops the reference the recursive call returned.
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
    // Null, and kinds JSON text cannot hold, such as binary.
    default:
      return jsc_value_new_null(context);
  }
}

}  // namespace app::shell
