/*
 * Runs the update check and the install step against an HTTP server on loopback, with a temporary
 * folder playing the program's folder. Each test that needs them builds a Fixture whose server,
 * signing key and settings agree with one another, adjusts it, and then judges the result by the
 * error text, the reported events and the files left in the folder. The package begins with this
 * test's own program header, because content that this machine cannot run is refused even when its
 * signature is valid. The last two tests check the address and version rules as plain functions,
 * without a server.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/self_update.hpp"
#include "util/json.hpp"
#include "platform/http_client.hpp"
#include "support/local_http_server.hpp"
#include "support/ops_fixtures.hpp"
#include "support/store_fixtures.hpp"
#include "support/test_signer.hpp"

using app::commands::AvailableUpdate;
using app::commands::UpdaterSettings;
using ops_test::entries;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;
using namespace std::chrono_literals;
namespace stdfs = std::filesystem;

namespace {

// The header of a program this machine runs: this test's own.
std::string native_program_header() { return read_file("/proc/self/exe").substr(0, 64); }

// The same header for another processor (byte 18 holds the machine code).
std::string foreign_program_header() {
  std::string header = native_program_header();
  // Both codes fit in the one byte that is changed, so the rest of the header stays valid. A
  // header holding 62 gets 183 and every other header gets 62, so the result never matches the
  // machine that runs the test.
  header[18] = header[18] == 62 ? 183 : 62;  // x86-64 <-> AArch64
  return header;
}

// 64 header bytes, 300000 filler bytes and 11 of text make 300075 bytes. That is more than four of
// the 65536-byte pieces the test server sends, so a download is not over in a single send.
const std::string kPackage = native_program_header() + std::string(300000, 'n') + "new program";
// The tab-separated fields name the same file and version as Fixture::offer. Both must agree with
// the offer: the refusal cases below change one of them at a time and expect an error.
const std::string kComment = "timestamp:1700000000\tfile:quillora-2.2.0\tversion:2.2.0";

// A setup in which an update succeeds: an old program is installed, a newer package is served, and
// the settings hold the key that signs it. Tests start from this state and change only what they
// are about.
struct Fixture {
  TempDir dir;
  test::LocalHttpServer server;
  test::TestSigner signer;
  UpdaterSettings settings;

  Fixture() {
    write_file(dir.path() / "quillora", "old program");
    // The names in double braces are left for check_for_update to fill from current_version,
    // target and arch. No route is set for this address here, so a test of the check must add its
    // own or it gets a 404.
    settings.endpoint = server.url("/api/check_update.php?format=updater&currentVersion={{current_version}}"
                                   "&platform={{target}}&arch={{arch}}");
    // Ties the settings to this signer: signatures made by another TestSigner do not verify
    // against them.
    settings.pubkey = signer.public_key_setting();
    settings.current_version = "2.1.8";
    settings.target = "linux";
    settings.arch = "x86_64";
    settings.install_path = dir.path() / "quillora";
    settings.allow_loopback_http = true;
    server.route("/pkg/quillora-2.2.0", {200, kPackage});
  }

  // The caller supplies the signature, so it decides which bytes, comment and key are signed. The
  // version is above the 2.1.8 in the settings, so an offer with a matching signature is
  // installable.
  AvailableUpdate offer(std::string signature) const {
    return {"2.2.0", server.url("/pkg/quillora-2.2.0"), std::move(signature), "", ""};
  }
};

// Collects what an install reports, so that a test can compare it afterwards. Chunk sizes are only
// summed, since how a download splits into chunks depends on the transport.
struct Recorded {
  std::vector<std::string> events;
  std::uint64_t received = 0;
  // The callbacks hold a pointer to this object, so it must stay in place and outlive the install
  // call that uses them.
  app::commands::InstallEvents sink() {
    return {[this](std::optional<std::uint64_t> length) {
              // An unknown length is recorded as "-", so it cannot be confused with a length of
              // zero.
              events.push_back("Started " + (length ? std::to_string(*length) : std::string("-")));
            },
            [this](std::uint64_t chunk) { received += chunk; },
            [this] { events.push_back("Finished"); }};
  }
};

}  // namespace

TEST(SelfUpdate, CheckFillsTheEndpointAndReadsTheOffer) {
  Fixture f;
  const std::string sig = f.signer.sign(kPackage, kComment);
  app::Json reply = {{"version", "2.2.0"}, {"url", f.server.url("/pkg/quillora-2.2.0")}, {"signature", sig},
                     {"notes", "新功能"}};
  // The route is keyed by the path alone, because the server drops the query before its lookup.
  // The recorded request keeps the query, which lets the last check see the filled placeholders.
  f.server.route("/api/check_update.php", {200, reply.dump(), "application/json"});
  auto found = app::commands::check_for_update(f.settings, 5s);
  ASSERT_TRUE(found) << found.error();
  // The result has two layers: the outer one says that the check worked, the inner one that an
  // update was found.
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "2.2.0");
  EXPECT_EQ((*found)->signature, sig);
  EXPECT_EQ((*found)->notes, "新功能");
  EXPECT_EQ(f.server.requests().back(),
            "/api/check_update.php?format=updater&currentVersion=2.1.8&platform=linux&arch=x86_64");
}

// Nothing newer, an answer that is not an offer, and a failing service.
TEST(SelfUpdate, CheckAnswersNothingOrAnErrorWhenNoNewerPackageIsOffered) {
  // With ok set, the check must succeed and hold no offer; otherwise error_part must occur in the
  // message. An older or equal version is therefore a normal answer, while a reply without a
  // signature is an error.
  struct Case {
    const char* name;
    test::Route route;
    bool ok;
    std::string error_part;
  };
  const Case cases[] = {
      {"no content", {204, ""}, true, ""},
      {"same version", {200, R"({"version":"2.1.8","url":"https://x/q","signature":"s"})"}, true, ""},
      {"older version", {200, R"({"version":"2.0.9","url":"https://x/q","signature":"s"})"}, true, ""},
      {"not JSON", {200, "<html>"}, false, "无法识别"},
      {"no signature", {200, R"({"version":"2.2.0","url":"https://x/q"})"}, false, "无法识别"},
      {"server error", {500, "{}"}, false, "500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps one case's route from answering the next.
    Fixture f;
    f.server.route("/api/check_update.php", c.route);
    auto found = app::commands::check_for_update(f.settings, 5s);
    ASSERT_EQ(found.has_value(), c.ok);
    if (c.ok) EXPECT_FALSE(found->has_value());
    else EXPECT_NE(found.error().find(c.error_part), std::string::npos) << found.error();
  }
}

TEST(SelfUpdate, AVerifiedPackageReplacesTheExecutableAndKeepsThePreviousOne) {
  // Both signature forms must be accepted, the one made with prehashing and the one made without.
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    Fixture f;
    Recorded r;
    auto done = app::commands::download_and_install(f.settings, f.offer(f.signer.sign(kPackage, kComment, prehashed)),
                                                    5s, r.sink());
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(read_file(f.dir.path() / "quillora"), kPackage);
    EXPECT_EQ(read_file(f.dir.path() / "quillora.previous"), "old program");
    // The announced length must be the full package size, and the chunks must add up to the same
    // number.
    EXPECT_EQ(r.events, (std::vector<std::string>{"Started " + std::to_string(kPackage.size()), "Finished"}));
    EXPECT_EQ(r.received, kPackage.size());
    // The exact listing also shows that no temporary file is left beside the program and its
    // previous copy.
    EXPECT_EQ(entries(f.dir.path()), (std::vector<std::string>{"quillora", "quillora.previous"}));
  }
}

// Whatever is refused, the installed program and its folder stay as they were.
TEST(SelfUpdate, RefusedPackagesChangeNothing) {
  // Lives outside the loop because one case's lambda refers to it while the cases run.
  test::TestSigner stranger;
  // Each arrange function receives a working fixture and a valid offer and spoils one of them, so
  // the refusal comes from that one change.
  struct Case {
    const char* name;
    std::function<void(Fixture&, AvailableUpdate&)> arrange;
    std::string error_part;
  };
  const Case cases[] = {
      {"tampered package",
       [](Fixture& f, AvailableUpdate&) { f.server.route("/pkg/quillora-2.2.0", {200, kPackage + "!"}); }, "签名验证失败"},
      {"signed with another key",
       [&stranger](Fixture&, AvailableUpdate& u) { u.signature = stranger.sign(kPackage, kComment); }, "签名验证失败"},
      {"comment names another version",
       [](Fixture& f, AvailableUpdate& u) {
         // The signature itself is valid here and the offer says 2.2.0, so only the comparison
         // with the signed comment can refuse the package.
         u.signature = f.signer.sign(kPackage, "file:quillora-2.2.0\tversion:2.1.9");
       },
       "可信说明"},
      {"comment names another file",
       [](Fixture& f, AvailableUpdate& u) { u.signature = f.signer.sign(kPackage, "file:other\tversion:2.2.0"); },
       "可信说明"},
      {"not newer", [](Fixture&, AvailableUpdate& u) { u.version = "2.1.8"; }, "不比当前版本新"},
      {"package missing", [](Fixture& f, AvailableUpdate&) { f.server.route("/pkg/quillora-2.2.0", {404, "gone"}); },
       "404"},
      {"larger than the cap", [](Fixture& f, AvailableUpdate&) { f.settings.max_package_bytes = 1000; }, "大小"},
      {"stalled download",
       [](Fixture& f, AvailableUpdate&) {
         // The reply announces all 300075 bytes, sends 1000 and then keeps the connection open, so
         // the client has to give up by its own timeout.
         f.server.route("/pkg/quillora-2.2.0", {200, kPackage, "application/octet-stream", true, size_t{1000}});
       },
       "没有收到数据"},
      {"empty package, signed",
       [](Fixture& f, AvailableUpdate& u) {
         f.server.route("/pkg/quillora-2.2.0", {200, ""});
         // Signed with the right key and comment, so a good signature alone must not be enough.
         // The cases below do the same with content that is not a program for this machine.
         u.signature = f.signer.sign("", kComment);
       },
       "更新包是空的"},
      {"text file, signed",
       [](Fixture& f, AvailableUpdate& u) {
         f.server.route("/pkg/quillora-2.2.0", {200, "#!/bin/sh\nrm -rf ~\n"});
         u.signature = f.signer.sign("#!/bin/sh\nrm -rf ~\n", kComment);
       },
       "不是本机可以运行的程序（不是可执行文件）"},
      {"zip archive, signed",
       [](Fixture& f, AvailableUpdate& u) {
         const std::string zip = std::string("PK\x03\x04", 4) + std::string(200, '\0');
         f.server.route("/pkg/quillora-2.2.0", {200, zip});
         u.signature = f.signer.sign(zip, kComment);
       },
       "不是本机可以运行的程序（不是可执行文件）"},
      {"program for another processor, signed",
       [](Fixture& f, AvailableUpdate& u) {
         // A complete header with only the processor changed must give its own message, not the
         // one for files that are no program at all.
         const std::string foreign = foreign_program_header() + "other";
         f.server.route("/pkg/quillora-2.2.0", {200, foreign});
         u.signature = f.signer.sign(foreign, kComment);
       },
       "为其他处理器构建"},
      {"plain http to another host",
       [](Fixture&, AvailableUpdate& u) { u.url = "http://example.invalid/quillora-2.2.0"; }, "https"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto update = f.offer(f.signer.sign(kPackage, kComment));
    c.arrange(f, update);
    Recorded r;
    // The short timeout bounds the wait in the stalled case.
    auto done = app::commands::download_and_install(f.settings, update, 700ms, r.sink());
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find(c.error_part), std::string::npos) << done.error();
    EXPECT_EQ(read_file(f.dir.path() / "quillora"), "old program");
    // The contents alone would not reveal a leftover download or a needless previous copy; the
    // listing does.
    EXPECT_EQ(entries(f.dir.path()), (std::vector<std::string>{"quillora"}));
  }
}

// Another process of the user that opens whatever appears in the program's
// folder while the update downloads, to write into it once the updater is
// done with it, finds nothing to open: its bytes never reach the installed
// program.
TEST(SelfUpdate, NoOtherProcessCanHoldTheStagedFileOpen) {
  Fixture f;
  std::vector<int> held;
  std::vector<std::string> seen;
  // Plays the other process: it records every name except the installed program's and keeps a
  // write descriptor to each file it can open.
  auto open_what_appears = [&] {
    for (const auto& entry : stdfs::directory_iterator(f.dir.path())) {
      if (entry.path().filename() == "quillora") continue;
      seen.push_back(entry.path().filename().string());
      if (int fd = ::open(entry.path().c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) held.push_back(fd);
    }
  };
  // Looks at the start, after each chunk and at the end. As nothing may be seen even at Finished,
  // the previous copy may appear only after that callback.
  app::commands::InstallEvents events{[&](std::optional<std::uint64_t>) { open_what_appears(); },
                                      [&](std::uint64_t) { open_what_appears(); }, [&] { open_what_appears(); }};
  auto done = app::commands::download_and_install(f.settings, f.offer(f.signer.sign(kPackage, kComment)), 5s, events);
  const std::string writer = "the writer's own bytes";
  // Writes through any held descriptor after the install and before the file is read back, both
  // over the start and past the end, so a shared file would show up as changed contents.
  for (int fd : held) {
    (void)::pwrite(fd, writer.data(), writer.size(), 0);
    (void)::pwrite(fd, writer.data(), writer.size(), static_cast<off_t>(kPackage.size()));
    ::close(fd);
  }
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(held.size(), 0u);
  // Compares inside EXPECT_TRUE so that a failure does not print two texts of 300 KB.
  EXPECT_TRUE(read_file(f.dir.path() / "quillora") == kPackage);
  EXPECT_EQ(entries(f.dir.path()), (std::vector<std::string>{"quillora", "quillora.previous"}));
}

// A folder the program cannot write to (here: a file where the folder
// should be) fails before anything is downloaded, with a message that
// points to the download page.
TEST(SelfUpdate, AnUnwritableProgramFolderFailsWithAClearMessage) {
  Fixture f;
  write_file(f.dir.path() / "not-a-folder", "");
  // A path below a regular file cannot be created by any user, so this also fails when the tests
  // run as root, where permission bits would not stop the write.
  f.settings.install_path = f.dir.path() / "not-a-folder" / "quillora";
  auto done = app::commands::download_and_install(f.settings, f.offer(f.signer.sign(kPackage, kComment)), 5s, {});
  ASSERT_FALSE(done);
  EXPECT_NE(done.error().find("无法写入程序所在的文件夹"), std::string::npos) << done.error();
  EXPECT_NE(done.error().find("下载中心"), std::string::npos);
  // An empty request list proves that the folder is tried before the package is asked for.
  EXPECT_TRUE(f.server.requests().empty());
}

TEST(SelfUpdate, OnlyHttpsOrLoopbackHttpInTestsIsFetched) {
  struct Case {
    const char* url;
    bool loopback_allowed;
    bool fetchable;
  };
  const Case cases[] = {
      {"https://updates.example/p", false, true},   {"http://updates.example/p", false, false},
      {"http://127.0.0.1:8080/p", false, false},    {"http://127.0.0.1:8080/p", true, true},
      {"http://localhost/p", true, true},           {"http://updates.example/p", true, false},
      {"ftp://updates.example/p", true, false},     {"file:///usr/bin/quillora", true, false},
      {"not an address", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(app::platform::fetchable_address(c.url, c.loopback_allowed), c.fetchable);
  }
}

TEST(SelfUpdate, ComparesVersionsByNumber) {
  struct Case {
    const char *a, *b;
    int order;
  };
  // Parts compare as numbers: 2.10.0 is above 2.9.1 because 10 > 9, although "1" sorts before "9"
  // as text. A missing part counts as zero, so 2.1 equals 2.1.0. The suffix case only fixes that
  // 3.0.0-beta is above 2.9.9, not how it ranks against 3.0.0.
  const Case cases[] = {{"2.2.0", "2.1.8", 1}, {"2.10.0", "2.9.1", 1}, {"2.1.8", "2.1.8", 0},
                        {"2.1", "2.1.0", 0},   {"2.1.8", "2.1.10", -1}, {"3.0.0-beta", "2.9.9", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(app::commands::compare_versions(c.a, c.b), c.order);
  }
}
