/*
 * Finds a page file in a compiled-in table, unpacks it and names its content type. A request path
 * goes through the lookup first, and the entry it yields is what gets decompressed. Nothing is
 * cached here: each decompression makes a new string, and the table is only read.
 */
#include "shell/embedded_files.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

#include <brotli/decode.h>

namespace app::shell {

// All leading slashes are dropped, so "//assets/x.js" finds "assets/x.js" and "/" ends up as the
// index page. The rest must match exactly, including case. The result points into `files` and
// lives as long as that table.
const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> files, std::string_view request_path) {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  if (request_path.empty()) request_path = "index.html";
  auto it = std::find_if(files.begin(), files.end(), [&](const EmbeddedFile& f) { return f.path == request_path; });
  return it == files.end() ? nullptr : &*it;
}

Result<std::string> decompress(const EmbeddedFile& file) {
  std::string out(file.original_size, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written. A stream that
  // unpacks to more fails in the decoder; one that unpacks to less is caught by the size
  // comparison.
  std::size_t size = out.size();
  auto status = BrotliDecoderDecompress(file.compressed_size, file.data, &size, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.original_size)
    return fail(std::string("embedded file is damaged: ") + file.path);
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // The dot must come after the last slash: in "v1.2/readme" it belongs to the folder, so the file
  // counts as having no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [e, type] : kTypes)
      if (e == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace app::shell
