#pragma once
// The page's files, carried inside the executable Brotli-compressed (the
// table is generated at build time from frontend/dist) and decompressed
// only when the page asks for one.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace app::shell {

struct EmbeddedFile {
  const char* path;  // relative to the page's root, '/'-separated: "index.html", "assets/x.js"
  const unsigned char* data;  // Brotli stream
  std::size_t compressed_size;
  std::size_t original_size;
};

// Every embedded file, sorted by path (generated).
std::span<const EmbeddedFile> embedded_files();
// The folder the table was generated from (generated; used by tests).
std::string_view embedded_source_folder();

// The file served for a request path such as "/" or "/assets/x.js";
// nullptr when there is none.
const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view request_path);

// The decompressed bytes of one file.
Result<std::string> decompress(const EmbeddedFile& file);

// The content type sent with a file, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace app::shell
