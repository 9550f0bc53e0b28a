#include "commands/export.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "commands/bodies.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "util/log.hpp"
#include "util/utf8.hpp"

namespace app::commands {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kMaxNameBytes = 180;

auto log() { return logger("app_lib::commands::export"); }

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

bool is_refused_char(char32_t c) {
  // Controls, separators, and what Windows refuses in a name. A colon also
  // rules out a drive prefix such as "C:novel.txt".
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  return std::u32string_view(U"/\\:<>\"|?*").find(c) != std::u32string_view::npos;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with or without an extension.
bool is_reserved_device_name(std::string_view name) {
  std::string stem = ascii_upper(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool is_valid_export_name(std::string_view file_name) {
  if (file_name.empty() || file_name.size() > kMaxNameBytes) return false;
  std::size_t pos = 0;
  while (pos < file_name.size()) {
    auto c = decode_utf8(file_name, pos);
    if (!c || is_refused_char(*c)) return false;
  }
  // Windows drops trailing dots and spaces from names; the extension rule
  // below already refuses them ("a.txt." has the empty extension).
  if (is_reserved_device_name(file_name)) return false;
  std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string extension = ascii_upper(file_name.substr(dot + 1));
  return extension == "MD" || extension == "TXT";
}

Status export_txt(const std::string& dir_path, const std::string& file_name, const std::string& content) {
  if (!is_valid_export_name(file_name)) return fail("导出文件名不合法，请检查书名中是否包含路径或特殊控制字符。");
  const stdfs::path project(dir_path);
  const stdfs::path exports = project / "exports";
  log()->info("准备执行 TXT/MD 手稿导出，目录: {}", exports.string());

  // Exports go only into a project folder that exists, named by an
  // absolute path; the folder itself is never created here.
  std::string refusal;
  if (!project.is_absolute()) {
    refusal = "项目目录必须是绝对路径";
  } else if (auto folder = fs::require_folder(project); !folder) {
    refusal = folder.error();
  } else if (!fs::path_metadata_readable(project / "project.sqlite") &&
             !fs::path_metadata_readable(project / "project.json")) {
    refusal = "目录中没有 project.sqlite 或 project.json";
  } else if (auto linked = fs::refuse_links_below(project, exports); !linked) {
    refusal = linked.error();
  } else if (!fs::path_metadata_readable(exports)) {
    if (auto made = fs::create_dir_all(exports); !made) refusal = made.error();
  }
  if (!refusal.empty()) {
    log()->error("创建导出文件夹失败: {}", refusal);
    return fail("创建导出路径失败: " + refusal);
  }

  if (auto written = fs::write_file_replacing(exports / file_name, content); !written) {
    if (written.error().stage == fs::WriteFailure::kCreate) {
      log()->error("创建导出 TXT 文件失败: {}", written.error().cause);
      return fail("创建导出 TXT 物理文件失败: " + written.error().cause);
    }
    log()->error("物理写入 TXT 失败: {}", written.error().cause);
    return fail("物理写入手稿内容失败: " + written.error().cause);
  }
  log()->info("手稿 TXT 导出成功！");
  return {};
}

}  // namespace app::commands
