/*
 * Produces the script that gives the page `window.__QUILLORA__.invoke`, and takes apart the
 * messages that script posts. In the page, `invoke` writes arguments, name and token into one JSON
 * text, counting characters, values and nesting as it walks; a refusal becomes a rejected promise
 * and nothing is posted. On the native side `read_call_message` checks type and length before it
 * parses, then hands token, name and arguments to its caller. The token is only extracted here,
 * not compared. Both sides share the size limit and the refusal's wording, so a change to the
 * message's shape or limits has to be made in both.
 */
#include "shell/page_binding.hpp"

#include <cmath>

#include <jsc/jsc.h>

namespace app::shell {
namespace {

// The script, with @ORIGIN@, @TOKEN@ and the limits filled in.
//
// Everything it uses from the page's world is taken when it runs, before
// any page script: a page script that later replaces a built-in (JSON,
// Array.prototype.push, Promise.prototype.then ...) neither changes what
// is sent nor sees the secret. Members are read through their descriptors,
// so a getter is refused without being called; an array's length is counted
// before its elements are walked, so a sparse array of two thousand million
// holes is refused by its length alone. What passes is checked once more
// with structuredClone, which refuses what the walk cannot tell from plain
// data (a Proxy).
constexpr const char* kScript = R"JS((() => {
  if (window.opener || !String(window.location && window.location.href).startsWith("@ORIGIN@/")) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  if (!handlers || !handlers.invoke) return;
  const post = handlers.invoke.postMessage.bind(handlers.invoke);
  const token = "@TOKEN@";
  const MAX_UNITS = @MAX_UNITS@, MAX_DEPTH = @MAX_DEPTH@, MAX_VALUES = @MAX_VALUES@;
  const REFUSED = "@REFUSED@";
  const { apply, getPrototypeOf, ownKeys, getOwnPropertyDescriptor } = Reflect;
  const { hasOwn, freeze, defineProperty } = Object;
  const { isArray } = Array;
  const { isWellFormed, toWellFormed } = String.prototype;
  const { isFinite } = Number;
  const quote = JSON.stringify;
  const clone = typeof structuredClone === "function" ? structuredClone : null;
  const OBJECT = Object.prototype, ARRAY = Array.prototype;
  const rejected = Promise.reject.bind(Promise);
  const then = Promise.prototype.then;
  const ErrorType = Error;

  // The call's JSON text; a refusal sets `refusal.text` and throws.
  const encode = (name, args, refusal) => {
    let units = 0, values = 0;
    const open = [];
    const refuse = (why) => {
      refusal.text = REFUSED + why;
      throw refusal;
    };
    const count = (n) => {
      units += n;
      if (units > MAX_UNITS) refuse(`超过 ${MAX_UNITS} 个字符的上限`);
    };
    const text = (value) => {
      count(value.length + 2);
      const written = quote(apply(isWellFormed, value, []) ? value : apply(toWellFormed, value, []));
      count(written.length - value.length - 2);
      return written;
    };
    const member = (slot) => {
      if (!hasOwn(slot, "value")) refuse("含有取值函数");
      return slot.value;
    };
    const walk = (value, depth) => {
      if (++values > MAX_VALUES) refuse(`超过 ${MAX_VALUES} 个值的上限`);
      switch (typeof value) {
        case "string":
          return text(value);
        case "number": {
          if (!isFinite(value)) refuse("含有非有限的数");
          const written = quote(value);
          count(written.length);
          return written;
        }
        case "boolean":
          count(5);
          return value ? "true" : "false";
        case "undefined":
          count(4);
          return "null";
        case "function":
          return refuse("含有函数");
        case "symbol":
          return refuse("含有 Symbol");
        case "bigint":
          return refuse("含有 BigInt");
      }
      if (value === null) {
        count(4);
        return "null";
      }
      for (let i = 0; i < open.length; i++) if (open[i] === value) refuse("含有循环引用");
      if (depth >= MAX_DEPTH) refuse(`嵌套超过 ${MAX_DEPTH} 层`);
      const prototype = getPrototypeOf(value);
      open[open.length] = value;
      let out;
      if (isArray(value)) {
        if (prototype !== ARRAY) refuse("含有非普通数组");
        const length = value.length;
        if (values + length > MAX_VALUES) refuse(`超过 ${MAX_VALUES} 个值的上限`);
        count(length + 1);
        out = "[";
        for (let i = 0; i < length; i++) {
          const slot = getOwnPropertyDescriptor(value, i);
          if (i > 0) out += ",";
          if (slot === undefined) {
            ++values;
            count(4);
            out += "null";
          } else {
            out += walk(member(slot), depth + 1);
          }
        }
        out += "]";
      } else {
        if (prototype !== OBJECT && prototype !== null) refuse("含有不是普通对象的值");
        const keys = ownKeys(value);
        count(2);
        out = "{";
        let first = true;
        for (let i = 0; i < keys.length; i++) {
          const key = keys[i];
          if (typeof key === "symbol") refuse("含有 Symbol");
          const slot = getOwnPropertyDescriptor(value, key);
          if (slot === undefined || !slot.enumerable) continue;
          const item = member(slot);
          if (item === undefined) continue;
          count(first ? 1 : 2);
          out += (first ? "" : ",") + text(key) + ":" + walk(item, depth + 1);
          first = false;
        }
        out += "}";
      }
      open.length = open.length - 1;
      return out;
    };
    if (typeof name !== "string") refuse("命令名不是文本");
    const head = "{\"args\":";
    count(head.length + ",\"name\":".length + ",\"token\":\"\"}".length + token.length);
    const body = walk(args, 0);
    const call = head + body + ",\"name\":" + text(name) + ",\"token\":\"" + token + "\"}";
    if (clone) {
      try {
        clone(args);
      } catch {
        refuse("含有无法复制的对象");
      }
    }
    return call;
  };

  const invoke = (name, args = {}) => {
    const refusal = { text: null };
    let call;
    try {
      call = encode(name, args, refusal);
    } catch {
      // Anything else thrown came from the page's own code (a Proxy's trap).
      return rejected(refusal.text === null ? REFUSED + "读取参数时出错" : refusal.text);
    }
    try {
      return apply(then, post(call), [
        undefined,
        (error) => {
          throw error instanceof ErrorType ? error.message : error;
        },
      ]);
    } catch (error) {
      return rejected(error instanceof ErrorType ? error.message : error);
    }
  };
  defineProperty(window, "__QUILLORA__", { value: freeze({ invoke }) });
})();)JS";

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again and the loop ends. `from` must not be empty: an empty text is found at every
// position, and the loop would go on for ever.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The conversion to bytes carries its own length, so a NUL character inside the text is kept and
// does not cut it short. The bytes object is owned here and released after the copy.
std::string utf8_of(JSCValue* text) {
  gsize size = 0;
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  // GLib may give a null pointer for zero bytes, so an empty text takes the same way out as a
  // failed conversion: an empty string.
  const char* data = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
  std::string out(data ? data : "", data ? size : 0);
  if (bytes) g_bytes_unref(bytes);
  return out;
}

// The string's length in UTF-16 code units, asked of the engine: nothing
// is converted.
double length_of(JSCValue* text) {
  // The property comes back as a new reference, which is released below once the number has been
  // read.
  JSCValue* length = jsc_value_object_get_property(text, "length");
  // NAN stands for "no usable length". It compares false with every number, and the caller's check
  // relies on that to refuse.
  const double units = length && jsc_value_is_number(length) ? jsc_value_to_double(length) : NAN;
  if (length) g_object_unref(length);
  return units;
}

}  // namespace

// Has the same wording as the script's own refusal for too many characters, so the page sees one
// message whichever side turns the call down. A change here belongs in the script's `count` as
// well.
std::string too_large_text() {
  return std::string(kArgsRefused) + "超过 " + std::to_string(kMaxCallUnits) + " 个字符的上限";
}

// The values are pasted in as they are, without escaping. Origin and token land inside
// double-quoted JavaScript strings, so they must hold no quote, backslash or line break; the
// limits become bare number literals. The script adds the slash after the origin itself, so
// `app_origin` must come without one.
std::string binding_script(std::string_view app_origin, std::string_view token) {
  std::string script = kScript;
  // Each pass scans the whole text, including what earlier passes put in. A token that contained
  // "@MAX_UNITS@" would therefore be altered by the next pass.
  replace_all(script, "@ORIGIN@", app_origin);
  replace_all(script, "@TOKEN@", token);
  replace_all(script, "@MAX_UNITS@", std::to_string(kMaxCallUnits));
  replace_all(script, "@MAX_DEPTH@", std::to_string(kMaxCallDepth));
  replace_all(script, "@MAX_VALUES@", std::to_string(kMaxCallValues));
  replace_all(script, "@REFUSED@", kArgsRefused);
  return script;
}

// Takes a message in steps, cheapest first: type, length, parse, then the three members. A text
// that is too long gets its own explanation; the other rejections share one answer, so the caller
// cannot tell broken JSON from a missing member.
std::expected<CallMessage, std::string> read_call_message(JSCValue* message) {
  if (!message || !jsc_value_is_string(message)) return std::unexpected(kNotACall);
  // Measured before the text is copied or parsed, so an oversized message costs neither. The unit
  // is UTF-16, as in the script, not bytes: "é" is one unit but two bytes in UTF-8. The script
  // also counts escapes: for a"b it adds 5 (three characters and two quotes), then 1 for the
  // backslash.
  const double units = length_of(message);
  // Written as a negated "<=" so that NAN is refused; a plain ">" would let it through. A length
  // exactly at the limit passes, as it does in the script.
  if (!(units <= static_cast<double>(kMaxCallUnits))) return std::unexpected(too_large_text());
  auto call = read_json(utf8_of(message));
  // Valid JSON that is not an object, such as a list or a bare number, is turned away here, before
  // members are looked up by name.
  if (!call || !call->is_object()) return std::unexpected(kNotACall);
  auto token = json_text(*call, "token");
  auto name = json_text(*call, "name");
  auto args = call->find("args");
  // For the arguments only presence counts: a null, which the script sends when the page passes
  // null, is accepted. The iterator must be compared with the end before it is dereferenced below.
  if (!token || !name || args == call->end()) return std::unexpected(kNotACall);
  // The parts are moved out of the parsed object, which is local and not used again, so large
  // arguments are not copied.
  return CallMessage{std::move(*token), std::move(*name), std::move(*args)};
}

}  // namespace app::shell
