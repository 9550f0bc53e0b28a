#pragma once
// The program updating itself: ask the update service whether a newer
// signed package exists, then download it beside the executable, check its
// minisign signature against the built-in public key and only then swap it
// in. Blocking calls: the shell runs them on a worker thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "util/result.hpp"

namespace app::commands {

struct UpdaterSettings {
  // The check address with {{current_version}}, {{target}} and {{arch}}.
  std::string endpoint;
  // The minisign public key (the base64 of its key file).
  std::string pubkey;
  std::string current_version;
  std::string target;  // operating system, e.g. "linux"
  std::string arch;    // e.g. "x86_64"
  std::filesystem::path install_path;  // the executable to replace
  std::uint64_t max_package_bytes = 512ull << 20;
  bool allow_loopback_http = false;
};

// What the service offers. Its reply to the updater is a JSON object with
// the texts `version`, `url` (the package), `signature` (the minisign
// signature file) and optionally `notes` and `pub_date`; status 204, or a
// version that is not newer than the running one, means nothing to install.
struct AvailableUpdate {
  std::string version;
  std::string url;
  std::string signature;
  std::string notes;
  std::string pub_date;
};

// The endpoint with its placeholders replaced by form-encoded values.
std::string fill_endpoint(const UpdaterSettings& settings);

// Compares dotted version numbers ("2.10.0" > "2.9.1"); a missing part is
// 0 and a part that is not a number compares as 0.
int compare_versions(const std::string& a, const std::string& b);

Result<std::optional<AvailableUpdate>> check_for_update(const UpdaterSettings& settings,
                                                        std::chrono::milliseconds time_limit,
                                                        const std::atomic<bool>* cancel = nullptr);

struct InstallEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
  std::function<void()> finished;  // the download is complete
};

// Downloads, verifies and installs `update`. `stall_limit` is the longest
// time without a received byte. The package is held in memory, and the
// bytes whose signature verified are the bytes written. Nothing is replaced
// unless every check passed (a signature, a package that is not empty and
// is a program for this machine); the replaced executable is kept as
// "<name>.previous".
Status download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                            std::chrono::milliseconds stall_limit, const InstallEvents& events,
                            const std::atomic<bool>* cancel = nullptr);

// Nothing when `bytes` begin with the header of a program this machine can
// run; else the refusal shown to the writer.
Status check_native_executable(std::span<const std::uint8_t> bytes);

// The package's file name: the last segment of the address's path.
std::string package_file_name(const std::string& url);

}  // namespace app::commands
