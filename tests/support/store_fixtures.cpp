/*
 * Gives the store suites a throwaway folder, a recorder for log records, a bare SQLite connection
 * and byte-exact file helpers. The folder, the recorder and the connection work by lifetime: the
 * constructor creates, attaches or opens, and the destructor undoes it, so a test holds them as
 * locals. Log records reach the sink that LogCapture shares with app::attach_log_sink, and its
 * query methods read that same list. A failed SQL statement is reported as a gtest expectation, so
 * the test goes on after it.
 */
#include "support/store_fixtures.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "util/log.hpp"

namespace test_support {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer; afterwards tmpl
  // holds the name of the folder it created.
  std::string tmpl = (stdfs::temp_directory_path() / "quillora-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would end the test process.
  std::error_code ec;
  stdfs::remove_all(path_, ec);
}

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogRecord> records;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    auto level = spdlog::level::to_string_view(msg.level);
    // The name and payload are views that last only for this call, so they are copied into
    // strings.
    records.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()),
                       std::string(level.begin(), level.end()),
                       std::string(msg.payload.begin(), msg.payload.end())});
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { app::attach_log_sink(sink_); }
LogCapture::~LogCapture() { app::attach_log_sink(nullptr); }

std::vector<LogRecord> LogCapture::records() const { return sink_->records; }

std::vector<std::string> LogCapture::lines(const std::string& target) const {
  std::vector<std::string> out;
  for (const auto& r : sink_->records)
    if (r.target == target) out.push_back(r.level + "|" + r.text);
  return out;
}

bool LogCapture::contains(const std::string& target, const std::string& level, const std::string& text_part) const {
  for (const auto& r : sink_->records)
    if (r.target == target && r.level == level && r.text.find(text_part) != std::string::npos) return true;
  return false;
}

RawDb::RawDb(const stdfs::path& p) { sqlite3_open(p.c_str(), &h); }
RawDb::~RawDb() { sqlite3_close(h); }

void RawDb::exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
  // err stays null when the statement succeeds, and sqlite3_free accepts null.
  sqlite3_free(err);
}

std::vector<std::string> RawDb::rows(const std::string& sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  // A failed prepare leaves s null, so the loop is skipped and the caller gets an empty list.
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::string line;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      if (i) line += "|";
      // SQLite returns a null pointer for SQL NULL, which keeps it distinct from an empty text.
      auto t = sqlite3_column_text(s, i);
      line += t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    out.push_back(line);
  }
  sqlite3_finalize(s);
  return out;
}

std::vector<std::string> RawDb::columns(const std::string& table) {
  return rows("SELECT name FROM pragma_table_info('" + table + "')");
}

std::string sql_text(const std::string& text) {
  std::string out = "'";
  // For example, it's becomes 'it''s' with the outer quotes.
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::string read_file(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> read_tree(const stdfs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& e : stdfs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    // The link test comes first because is_directory follows links and would report a link to a
    // folder as a folder.
    if (e.is_symlink()) tree[name] = "<link>";
    else if (e.is_directory()) tree[name] = "<folder>";
    else tree[name] = read_file(e.path());
  }
  return tree;
}

void write_file(const stdfs::path& p, const std::string& bytes) {
  stdfs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace test_support
