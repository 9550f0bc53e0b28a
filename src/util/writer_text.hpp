#pragma once
// The writer's text of a stored manuscript, as the editor shows it: what
// search indexes and previews must see. Stored text carries markup (inline
// tags, `**` `*` `==` markers, heading and quote prefixes) and writes the
// writer's own `&` `<` `>` `*` `=` and edge spaces as character references;
// an index of the raw text would hold "amp" and "12288" and miss "AT&T".
#include <string>
#include <string_view>

namespace app {

// Tags removed (a line break tag becomes a line feed), the markers and the
// heading and quote prefixes at line starts removed, then character
// references decoded. Text stored before the writer's characters were
// escaped reads the same way.
std::string writer_text(std::string_view stored);

}  // namespace app
