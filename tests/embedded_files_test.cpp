/*
 * Checks the page files built into the program against the folder they were taken from, then the
 * lookup by request path, the error for damaged data and the content types. The comparison runs
 * both ways: the counts must agree, and each embedded file must decompress to the bytes on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/embedded_files.hpp"

namespace {

using app::shell::embedded_files;

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the comparison for any embedded file that has content.
std::string read_disk(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedFiles, EveryFileDecompressesToTheBytesOnDisk) {
  const std::filesystem::path root(std::string(app::shell::embedded_source_folder()));
  ASSERT_FALSE(embedded_files().empty());
  std::size_t on_disk = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    auto rel = std::filesystem::relative(entry.path(), root).generic_string();
    // `rel` has no leading slash, so two checks are needed to skip hidden entries: "/." finds them
    // inside subfolders, and the leading "." finds them at the top.
    if (entry.is_regular_file() && rel.find("/.") == std::string::npos && !rel.starts_with(".")) ++on_disk;
  }
  EXPECT_EQ(embedded_files().size(), on_disk) << "every visible file of the page folder is embedded";
  for (const auto& file : embedded_files()) {
    SCOPED_TRACE(file.path);
    auto bytes = app::shell::decompress(file);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, read_disk(root / file.path));
    // Data stored as it is would differ in nothing from the result, so this shows that the file is
    // really held compressed.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(file.data), file.compressed_size), *bytes);
  }
}

TEST(EmbeddedFiles, RequestPathsFindTheirFile) {
  auto files = embedded_files();
  // Stops the test on a null result before the next lines read through the pointer.
  ASSERT_NE(app::shell::find_embedded(files, "/"), nullptr);
  EXPECT_STREQ(app::shell::find_embedded(files, "/")->path, "index.html");
  EXPECT_STREQ(app::shell::find_embedded(files, "/index.html")->path, "index.html");
  EXPECT_STREQ(app::shell::find_embedded(files, "index.html")->path, "index.html");
  EXPECT_EQ(app::shell::find_embedded(files, "/missing.js"), nullptr);
  // The path is compared as it stands: ".." is not resolved to index.html, and the upper-case name
  // below is a different file.
  EXPECT_EQ(app::shell::find_embedded(files, "/../index.html"), nullptr);
  EXPECT_EQ(app::shell::find_embedded(files, "/INDEX.HTML"), nullptr);
}

TEST(EmbeddedFiles, ADamagedStreamIsAnErrorNotGarbage) {
  const unsigned char junk[] = {0xff, 0x00, 0x12, 0x34};
  app::shell::EmbeddedFile file{"x.js", junk, sizeof junk, 100};
  auto bytes = app::shell::decompress(file);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "embedded file is damaged: x.js");
}

TEST(EmbeddedFiles, ContentTypeByExtension) {
  // The extension is matched without regard to case (.CSS) and is taken from the file name alone:
  // the dot in "assets.d/noext" belongs to the folder, so that file gets the general binary type.
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"assets/index-abc.CSS", "text/css; charset=utf-8"},
      {"assets/logo.svg", "image/svg+xml"},
      {"assets/font.woff2", "font/woff2"},
      {"icon.png", "image/png"},
      {"assets.d/noext", "application/octet-stream"},
      {"LICENSE", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(app::shell::content_type_for(path), type) << path;
}

}  // namespace
