/*
 * Decides whether a folder may hold the projects, creates it, and suggests one when none is
 * chosen. Most functions work on path text alone, with the platform's rules passed in as a
 * PathStyle, so Windows paths can be judged on Linux too. ensure_data_root ties them together: it
 * expands "~", validates the text, refuses a relative path, validates again where links lead,
 * creates the folder and returns its canonical text. Comparisons go through normal_form, which
 * evens out case and separators but does not resolve "..", so paths with ".." must be refused
 * before the others are trusted.
 */
#include "commands/data_root.hpp"

#include <locale.h>
#include <wctype.h>

#include <array>

#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "platform/os_error.hpp"
#include "util/utf8.hpp"

namespace app::commands {
namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

// Unicode simple lower-case mapping, from the C library's UTF-8 tables.
char32_t to_lower(char32_t c) {
  // Made once and kept for the process. Naming the locale here keeps the result independent of the
  // program's own locale setting; if it cannot be made, only ASCII letters are lower-cased.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return utf8 ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), utf8)) : c;
}

// Windows: "/" becomes "\" and the text is lower-cased. Posix: runs of "/"
// count as one.
std::string normal_form(std::string_view path, PathStyle style) {
  // For Posix, "//usr///lib/" becomes "/usr/lib/": runs shrink, but one trailing slash stays and
  // case is kept. In Windows style runs of separators are left as they are.
  std::string out;
  if (style == PathStyle::posix) {
    for (char c : path) {
      if (c == '/' && !out.empty() && out.back() == '/') continue;
      out += c;
    }
    return out;
  }
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t start = pos;
    auto c = decode_utf8(path, pos);
    if (!c) {
      // A byte that does not decode is copied unchanged and the scan moves on by one, so malformed
      // text still compares equal to itself and the loop always advances.
      out += path[start];
      pos = start + 1;
    } else {
      append_utf8(out, *c == '/' ? U'\\' : to_lower(*c));
    }
  }
  return out;
}

bool is_drive_prefix(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// On Linux the folders of the system stand in for WINDIR and
// ProgramFiles: /usr, /etc, /bin, /sbin, /lib*, /boot, /dev, /proc, /sys,
// /var and /opt, with everything inside them.
bool is_posix_system_folder(std::string_view path) {
  std::string normal = normal_form(path, PathStyle::posix);
  // Leaves out the empty text, relative paths and "/" itself, which is_disk_root handles.
  if (normal.size() < 2 || normal[0] != '/') return false;
  std::string_view rest = std::string_view(normal).substr(1);
  // Only the whole first component counts: "/usr/local" gives "usr" and is refused, while
  // "/usrdata" gives "usrdata" and is not.
  std::string_view top = rest.substr(0, rest.find('/'));
  static constexpr std::array<std::string_view, 10> kFolders = {"usr",  "etc", "bin", "sbin", "boot",
                                                                "dev",  "proc", "sys", "var",  "opt"};
  for (auto folder : kFolders) {
    if (top == folder) return true;
  }
  return top.starts_with("lib");
}

bool is_windows_system_folder(std::string_view path, const Environment& env) {
  for (const char* name : {"WINDIR", "SystemRoot", "ProgramFiles", "ProgramFiles(x86)"}) {
    auto value = env.variable(name);
    // A variable that is not set is passed over, so the check covers only the folders this system
    // names.
    if (value && path_is_within(path, *value, PathStyle::windows)) return true;
  }
  return false;
}

// "C:\", "c:/": a disk root. On Linux, "/" (however many slashes).
bool is_disk_root(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return !path.empty() && path.find_first_not_of('/') == std::string_view::npos;
  // Normalizing first lets "C:\" and "c:/" both become "c:\", three bytes ending in ":\".
  std::string normal = normal_form(path, style);
  return (normal.size() == 2 || normal.size() == 3) && normal.ends_with(":\\");
}

}  // namespace

bool path_is_within(std::string_view child, std::string_view base, PathStyle style) {
  const char sep = style == PathStyle::windows ? '\\' : '/';
  std::string c = normal_form(child, style);
  std::string b = normal_form(base, style);
  // Needed apart from the prefix test below: "d:\a" does not start with "d:\a\", yet a folder
  // counts as within itself.
  if (c == b) return true;
  while (!b.empty() && b.back() == sep) b.pop_back();
  // The closing separator keeps siblings out: with base "D:\a\" the prefix is "d:\a\", which
  // "d:\ab" does not start with but "d:\a\b" does.
  b += sep;
  return c.starts_with(b);
}

bool has_parent_reference(std::string_view path, PathStyle style) {
  // After "\\?\" Windows takes "/" as an ordinary character, so only "\" splits such a path.
  bool verbatim = style == PathStyle::windows && path.starts_with("\\\\?\\");
  // Without the drive taken off, the first component of "C:..\x" would be "C:.." and the ".."
  // would be missed.
  if (style == PathStyle::windows && !verbatim && is_drive_prefix(path)) path.remove_prefix(2);
  std::size_t start = 0;
  // Goes on while start equals the size, so a last component after a separator is looked at as
  // well. Only a component that is exactly ".." matches; "a..b" passes.
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !(verbatim ? path[end] == '\\' : is_separator(path[end], style))) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string join_path(std::string_view base, std::string_view name, PathStyle style) {
  std::string out(base);
  // "C:" names the current folder of that drive, so joining "x" gives "C:x"; a separator would
  // turn it into the drive's root.
  bool bare_drive = style == PathStyle::windows && base.size() == 2 && is_drive_prefix(base);
  if (!out.empty() && !is_separator(out.back(), style) && !bare_drive) {
    out += style == PathStyle::windows ? '\\' : '/';
  }
  out += name;
  return out;
}

std::string strip_extended_prefix(std::string_view canonical) {
  constexpr std::string_view kVerbatim = "\\\\?\\";
  constexpr std::string_view kVerbatimUnc = "\\\\?\\UNC\\";
  if (canonical.starts_with(kVerbatim)) {
    std::string_view rest = canonical.substr(kVerbatim.size());
    // Stripped only when a drive follows; other verbatim forms, such as volume names, have no
    // shorter spelling and are returned whole.
    if (rest.size() >= 3 && is_drive_prefix(rest) && rest[2] == '\\') return std::string(rest);
    if (canonical.starts_with(kVerbatimUnc)) return "\\\\" + std::string(canonical.substr(kVerbatimUnc.size()));
  }
  return std::string(canonical);
}

Status validate_data_root(const std::string& path, const Environment& env) {
  const PathStyle style = env.style;
  if (path.empty()) return fail("数据目录不能为空。");
  // Comes before the folder checks because they compare text: "/home/../etc" has "home" as its
  // first component and would pass as an ordinary folder.
  if (has_parent_reference(path, style)) return fail("数据目录不能包含上级跳转路径。");
  if (is_disk_root(path, style)) return fail("不能直接把磁盘根目录作为数据目录。");
  bool system = style == PathStyle::windows ? is_windows_system_folder(path, env) : is_posix_system_folder(path);
  if (system) return fail("不能把系统目录或程序安装目录作为数据目录。");
  if (auto install_dir = env.executable_folder(); install_dir && path_is_within(path, *install_dir, style)) {
    return fail("不能把软件安装目录作为数据目录。");
  }
  // Either file marks the folder as a project itself; choosing it would put new projects inside an
  // existing one.
  if (env.exists(join_path(path, "project.sqlite", style)) || env.exists(join_path(path, "project.json", style))) {
    return fail("当前目录看起来是单个小说项目目录，请选择它的上级数据目录。");
  }
  return {};
}

Result<std::string> canonical_path_text(const std::string& path) {
  auto canonical = fs::canonical_path(path);
  if (!canonical) return fail("无法解析路径: " + canonical.error());
  return strip_extended_prefix(canonical->string());
}

std::string expand_home(const std::string& path, const Environment& env) {
  // Only "~" alone or before a slash is expanded, so "~other/x" stays as typed. With HOME
  // "/home/u", "~/books" becomes "/home/u/books", the slash coming from the original text.
  if (env.style != PathStyle::posix || !(path == "~" || path.starts_with("~/"))) return path;
  auto home = env.variable("HOME");
  // With no usable HOME the "~" stays, and ensure_data_root then refuses the path as relative.
  if (!home || home->empty()) return path;
  return *home + path.substr(1);
}

bool is_absolute_path(std::string_view path, PathStyle style) {
  if (style == PathStyle::posix) return path.starts_with('/');
  if (path.starts_with("\\") || path.starts_with("//")) return true;  // UNC and verbatim forms
  // The separator after the colon is required: "C:x" depends on the current folder of drive C.
  return path.size() >= 3 && is_drive_prefix(path) && is_separator(path[2], style);
}

Result<std::string> ensure_data_root(const std::string& given, const Environment& env) {
  const std::string path = expand_home(given, env);
  if (auto valid = validate_data_root(path, env); !valid) return fail(valid.error());
  // Relative to what? The program's working folder is not a place a writer
  // chose, so a relative path would put the projects somewhere unexpected.
  if (!is_absolute_path(path, env.style)) return fail(kRelativeRoot);
  // The folder a link leads to passes the same checks: a link into /etc is
  // still /etc, and a link to a project folder is still a project folder.
  if (auto resolved = fs::resolve_existing_part(path); resolved && resolved->string() != path) {
    // The first pass saw only the text; this one sees the target, and is skipped when both are the
    // same.
    if (auto valid = validate_data_root(resolved->string(), env); !valid) return fail(valid.error());
  }
  // The cause says what the system refused and in which folder: the
  // deepest one that exists, where the missing rest was to be made.
  if (auto made = fs::create_folders(path); !made) {
    const std::string where = fs::deepest_existing(path).string();
    return fail("创建数据目录失败: " + platform::write_failure_text(made.error().error_number, where, made.error().cause));
  }
  // Comes last because only an existing path can be made canonical.
  return canonical_path_text(path);
}

std::string default_root_candidate(const Environment& env) {
  const PathStyle style = env.style;
  auto base = [&]() -> std::string {
    if (style == PathStyle::windows) {
      // Takes the first of drives D to H that exists; C is not tried, and the user's own folders
      // below serve when none is found.
      for (char drive : std::string_view("DEFGH")) {
        std::string root = std::string(1, drive) + ":\\";
        if (env.exists(root)) return root;
      }
    }
    // An existing Documents folder wins, first under USERPROFILE, then under HOME. Failing both,
    // USERPROFILE's Documents is used though it does not exist yet, then HOME itself, then the
    // working folder, then ".".
    auto profile = env.variable("USERPROFILE");
    if (profile && env.exists(join_path(*profile, "Documents", style))) return join_path(*profile, "Documents", style);
    auto home = env.variable("HOME");
    if (home && env.exists(join_path(*home, "Documents", style))) return join_path(*home, "Documents", style);
    if (profile) return join_path(*profile, "Documents", style);
    if (home) return *home;
    return env.current_dir().value_or(".");
  }();
  return join_path(join_path(base, "Quillora", style), "Projects", style);
}

}  // namespace app::commands
