/*
 * Finds, downloads and installs a newer signed build of the running program. check_for_update
 * fills in the endpoint, reads the JSON reply and yields an AvailableUpdate only for a higher
 * version. download_and_install takes that value through the version, signature and ELF header
 * checks, and the commit that replaces the executable comes last, after everything before it
 * succeeded. The two calls share no state, so the second compares the versions again.
 */
#include "commands/self_update.hpp"

#include <elf.h>
#include <link.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

#include "fs/staged_file.hpp"
#include "platform/http_client.hpp"
#include "util/json.hpp"
#include "util/minisign.hpp"

namespace app::commands {
namespace {

// Works byte by byte, so UTF-8 text is escaped per byte and "é" becomes "%C3%A9". A plus sign
// becomes "%2B", which keeps the suffix of "1.0.0+5" apart from an encoded space.
std::string form_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else if (c == ' ') out += '+';
    else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Resumes after the inserted text, so a replacement that contains `from` is not expanded again.
// `from` must not be empty, since an empty pattern matches at every position.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Splits "2.10.0-beta" into 2, 10 and 0: the text from the first "-" or "+" is dropped, so a
// pre-release compares equal to its release. A part that is empty, has trailing letters or does
// not fit in a long counts as 0.
std::vector<long> version_parts(const std::string& version) {
  std::vector<long> parts;
  size_t start = 0;
  std::string core = version.substr(0, version.find_first_of("-+"));
  while (start <= core.size()) {
    size_t end = core.find('.', start);
    if (end == std::string::npos) end = core.size();
    long value = 0;
    auto [ptr, ec] = std::from_chars(core.data() + start, core.data() + end, value);
    parts.push_back(ec == std::errc() && ptr == core.data() + end ? value : 0);
    start = end + 1;
  }
  return parts;
}

// The ELF machine code of the processor this program was built for.
constexpr int kNativeMachine =
#if defined(__x86_64__)
    EM_X86_64;
#elif defined(__aarch64__)
    EM_AARCH64;
#elif defined(__i386__)
    EM_386;
#elif defined(__arm__)
    EM_ARM;
#elif defined(__riscv)
    EM_RISCV;
#elif defined(__powerpc64__)
    EM_PPC64;
#elif defined(__s390x__)
    EM_S390;
#else
#error "the ELF machine code of this processor is not known"
#endif

}  // namespace

// On this platform the package is the program itself. Its header must say
// that this machine can run it: a program or a position-independent one,
// of this word size, byte order and processor.
Status check_native_executable(std::span<const std::uint8_t> bytes) {
  const auto refused = [](const char* why) {
    return fail(std::string("更新包不是本机可以运行的程序（") + why + "），已拒绝安装");
  };
  // ElfW picks the header layout of this build's word size. The length is tested first so that
  // neither the magic comparison nor the copy reads past the end, and memcpy is used because the
  // bytes need not be aligned for the struct.
  ElfW(Ehdr) header;
  if (bytes.size() < sizeof header || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
    return refused("不是可执行文件");
  std::memcpy(&header, bytes.data(), sizeof header);
  const unsigned char word_size = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  const unsigned char byte_order = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  // Position-independent programs carry ET_DYN, so accepting ET_EXEC alone would refuse them.
  if (header.e_type != ET_EXEC && header.e_type != ET_DYN) return refused("不是可执行文件");
  if (header.e_ident[EI_CLASS] != word_size || header.e_ident[EI_DATA] != byte_order ||
      header.e_machine != kNativeMachine)
    return refused("为其他处理器构建");
  return {};
}

// Encoding turns braces into "%7B" and "%7D", so a value cannot bring in a placeholder that a
// later replacement would fill.
std::string fill_endpoint(const UpdaterSettings& settings) {
  std::string url = settings.endpoint;
  replace_all(url, "{{current_version}}", form_encode(settings.current_version));
  replace_all(url, "{{target}}", form_encode(settings.target));
  replace_all(url, "{{arch}}", form_encode(settings.arch));
  return url;
}

int compare_versions(const std::string& a, const std::string& b) {
  auto pa = version_parts(a), pb = version_parts(b);
  // Pads both lists to the longer length, so "2.1" equals "2.1.0". pb takes its length from the
  // already resized pa.
  pa.resize(std::max(pa.size(), pb.size()), 0);
  pb.resize(pa.size(), 0);
  for (size_t i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  return 0;
}

std::string package_file_name(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  auto scheme = path.find("://");
  if (scheme != std::string::npos && path.find('/', scheme + 3) == std::string::npos) return {};
  return path.substr(path.rfind('/') + 1);
}

// An empty optional means there is nothing to install; an error means the check itself failed.
Result<std::optional<AvailableUpdate>> check_for_update(const UpdaterSettings& settings,
                                                        std::chrono::milliseconds time_limit,
                                                        const std::atomic<bool>* cancel) {
  platform::HttpLimits limits;
  limits.total = time_limit;
  limits.max_bytes = 1 << 20;
  limits.allow_loopback_http = settings.allow_loopback_http;
  auto reply = platform::http_get_text(fill_endpoint(settings), limits, cancel);
  if (!reply) return fail(reply.error());
  // Handled before the range test, which would let 204 through to the JSON parser without a usable
  // body.
  if (reply->status == 204) return std::optional<AvailableUpdate>();
  if (reply->status < 200 || reply->status > 299)
    return fail("更新服务返回了错误状态 " + std::to_string(reply->status));
  auto json = parse_json(reply->body);
  auto version = json ? json_text(*json, "version") : std::nullopt;
  auto url = json ? json_text(*json, "url") : std::nullopt;
  auto signature = json ? json_text(*json, "signature") : std::nullopt;
  if (!version || !url || !signature || version->empty() || url->empty())
    return fail("更新服务的回复无法识别");
  if (compare_versions(*version, settings.current_version) <= 0) return std::optional<AvailableUpdate>();
  return std::optional<AvailableUpdate>(AvailableUpdate{*version, *url, *signature, json_text_or(*json, "notes", ""),
                                                        json_text_or(*json, "pub_date", "")});
}

Status download_and_install(const UpdaterSettings& settings, const AvailableUpdate& update,
                            std::chrono::milliseconds stall_limit, const InstallEvents& events,
                            const std::atomic<bool>* cancel) {
  if (compare_versions(update.version, settings.current_version) <= 0)
    return fail("更新包的版本 " + update.version + " 不比当前版本新，已拒绝安装");
  auto key = minisign::parse_public_key(settings.pubkey);
  if (!key) return fail("更新公钥无效：" + key.error());
  auto sig = minisign::parse_signature(update.signature);
  if (!sig) return fail("更新签名无法识别：" + sig.error());
  // The signed comment ties the signature to one file and one version, so
  // an older signed package cannot be offered as a newer one.
  const std::string file = package_file_name(update.url);
  if (file.empty() || minisign::comment_field(sig->trusted_comment, "file") != file ||
      minisign::comment_field(sig->trusted_comment, "version") != update.version)
    return fail("更新签名的可信说明与更新包不符，已拒绝安装");

  // The package is kept in memory from its download to its installation:
  // the bytes checked are the bytes written, into a file that no other
  // process can open (see StagedFile), and they are compared once more with
  // the file right before it is put in place.
  auto staged = fs::StagedFile::create(settings.install_path, 0755);
  // The staged file is created before the download, so a folder that cannot be written to is
  // reported before any transfer.
  if (!staged)
    return fail("无法写入程序所在的文件夹 " + settings.install_path.parent_path().string() + "：" + staged.error() +
                "。请从下载中心下载新版本。");
  platform::HttpLimits limits;
  limits.stall = stall_limit;
  limits.max_bytes = settings.max_package_bytes;
  limits.allow_loopback_http = settings.allow_loopback_http;
  std::vector<std::uint8_t> package;
  platform::HttpSink sink{
      [&](std::optional<std::uint64_t> length) {
        // An announced length above the limit reserves nothing, so a huge value in the reply
        // cannot cause a huge allocation.
        if (length && *length <= settings.max_package_bytes) package.reserve(*length);
        if (events.started) events.started(length);
      },
      [&](std::span<const std::uint8_t> chunk) -> Status {
        package.insert(package.end(), chunk.begin(), chunk.end());
        if (events.progress) events.progress(chunk.size());
        return {};
      }};
  if (auto downloaded = platform::http_get_stream(update.url, limits, sink, cancel); !downloaded)
    return fail("下载更新包失败：" + downloaded.error());
  // Reports the end of the transfer only; the checks below can still refuse the package.
  if (events.finished) events.finished();

  if (package.empty()) return fail("更新包是空的，已拒绝安装");
  Status verified;
  // A prehashed signature covers the BLAKE2b hash of the package, the other kind its bytes, so the
  // signature decides what is verified.
  if (sig->prehashed) {
    minisign::Blake2b hash;
    hash.update(package);
    verified = minisign::verify_prehashed(*key, *sig, hash.finish());
  } else {
    verified = minisign::verify_whole(*key, *sig, package);
  }
  if (!verified) return fail("更新包的签名验证失败，已拒绝安装（" + verified.error() + "）");
  if (auto runnable = check_native_executable(package); !runnable) return fail(runnable.error());

  // The executable is replaced only after the contents were written and synced without error.
  if (auto written = staged->write(package); !written) return fail("写入更新包失败：" + written.error());
  if (auto synced = staged->sync(); !synced) return fail("写入更新包失败：" + synced.error());
  auto previous = settings.install_path.parent_path() / (settings.install_path.filename().string() + ".previous");
  if (auto committed = staged->commit(previous, package); !committed) return fail("安装更新失败：" + committed.error());
  return {};
}

}  // namespace app::commands
