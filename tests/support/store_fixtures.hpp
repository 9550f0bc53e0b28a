#pragma once
// Helpers for the project store suites: a temporary folder removed after the
// test, a sink that records log records, and small file helpers.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <spdlog/sinks/base_sink.h>

namespace test_support {

namespace stdfs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const stdfs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  stdfs::path path_;
};

struct LogRecord {
  std::string target;
  std::string level;  // "info", "warning", "error"
  std::string text;
};

// Captures every record of every target while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<LogRecord> records() const;
  // The records of one target, as "level|text" lines, in order.
  std::vector<std::string> lines(const std::string& target) const;
  bool contains(const std::string& target, const std::string& level, const std::string& text_part) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

// A plain connection for building fixtures and inspecting files.
struct RawDb {
  sqlite3* h = nullptr;
  explicit RawDb(const stdfs::path& p);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Runs SQL; a failure fails the current test.
  void exec(const std::string& sql);
  // Rows of a query as "a|b|c" lines, NULL shown as "<null>".
  std::vector<std::string> rows(const std::string& sql);
  std::vector<std::string> columns(const std::string& table);
};

// A text as an SQL string literal (quotes doubled), for fixtures that
// write crafted definitions into a file.
std::string sql_text(const std::string& text);

std::string read_file(const stdfs::path& p);
void write_file(const stdfs::path& p, const std::string& bytes);
// Every entry below `dir` (links not followed) as "relative path" -> its
// bytes for a file, "<folder>" or "<link>".
std::map<std::string, std::string> read_tree(const stdfs::path& dir);

}  // namespace test_support
