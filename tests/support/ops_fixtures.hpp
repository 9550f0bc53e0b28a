#pragma once
// Temporary folders, small file helpers and a log capture for the suites of
// the project operations.
#include <spdlog/sinks/base_sink.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "util/log.hpp"

namespace ops_test {

namespace stdfs = std::filesystem;

// A fresh folder under the system temp folder, removed with its content.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = stdfs::temp_directory_path() / ("quillora-ops-" + std::to_string(rd()) + std::to_string(rd()));
    stdfs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    stdfs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const stdfs::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  stdfs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  stdfs::path path_;
};

inline void write_file(const stdfs::path& p, const std::string& content) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string read_file(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Names directly inside a folder, sorted.
inline std::vector<std::string> entries(const stdfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct LogRecord {
  std::string target;
  spdlog::level::level_enum level;
  std::string text;
};

// Collects every record of every target while it lives.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) { app::attach_log_sink(sink_); }
  ~LogCapture() { app::attach_log_sink(nullptr); }
  std::vector<LogRecord> records() const {
    std::lock_guard lock(sink_->m);
    return sink_->records;
  }
  bool has(const std::string& target, spdlog::level::level_enum level, const std::string& text) const {
    for (const auto& r : records()) {
      if (r.target == target && r.level == level && r.text == text) return true;
    }
    return false;
  }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<LogRecord> records;
    std::mutex m;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::lock_guard lock(m);
      records.push_back({std::string(msg.logger_name.begin(), msg.logger_name.end()), msg.level,
                         std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace ops_test
