#pragma once
// The page's side of the bridge and what the shell accepts from it.
//
// The binding script runs in the page before any of the page's own scripts.
// It takes every call's arguments apart itself: only plain data (strings,
// finite numbers, booleans, null, arrays and plain objects of them) within
// the limits below crosses, written by the binding as one JSON text; anything
// else is refused in the page at once with the reason, so no call waits for
// an answer that never comes and nothing large or strange is converted on
// the shell's main thread. The shell takes nothing but such a text, and
// measures it before converting it.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "util/json.hpp"

typedef struct _JSCValue JSCValue;

namespace app::shell {

// The largest call: its JSON text in UTF-16 code units, as the page counts
// them. A whole-project save of the 3,095,631-character generated book with
// its 1,000 snapshots is one state text of 10,199,941 units (28.6 MB as
// UTF-8); the bound takes a book six times as long, and refuses the 100 MB
// texts that held the window for seconds.
// The page sizes calls that cross in parts by the same bound (MAX_CALL_UNITS
// in frontend/src/host/shellBinding.ts): change both together.
inline constexpr std::size_t kMaxCallUnits = 64 * 1024 * 1024;
// Arrays and objects nested deeper than this are refused.
inline constexpr int kMaxCallDepth = 32;
// A call made of more values than this is refused: each one becomes a
// record on the shell's main thread. Every element of an array counts, holes
// included.
inline constexpr std::size_t kMaxCallValues = 1'000'000;

// The start of every refusal of a call's arguments.
inline constexpr const char* kArgsRefused = "命令参数无法传给后端：";
// A message that the binding did not write.
inline constexpr const char* kNotACall = "命令调用无法识别：只接受应用页面的绑定发出的调用";

// The refusal of a call larger than kMaxCallUnits.
std::string too_large_text();

// The script injected at document start into the app's own page; `token` is
// the secret its messages carry.
std::string binding_script(std::string_view app_origin, std::string_view token);

struct CallMessage {
  std::string token;
  std::string name;
  Json args;
};

// A message posted to the bridge's handler, read as the binding writes it:
// one string holding a JSON object with the texts `token` and `name` and the
// member `args`. Any other value is refused without being converted, and a
// string longer than kMaxCallUnits before it is converted.
std::expected<CallMessage, std::string> read_call_message(JSCValue* message);

}  // namespace app::shell
