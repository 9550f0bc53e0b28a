#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/folders.hpp"
#include "platform/os_error.hpp"

TEST(OsErrorText, SystemMessageThenTheErrorNumber) {
  EXPECT_EQ(app::platform::os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(app::platform::os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(app::platform::os_error_text(std::error_code(ENOTDIR, std::system_category())),
            "Not a directory (os error 20)");

  auto file = std::filesystem::temp_directory_path() / "quillora-os-error-probe";
  { std::ofstream(file) << "x"; }
  std::error_code ec;
  std::filesystem::create_directory(file / "sub", ec);  // a file where a folder is expected
  std::filesystem::remove(file);
  EXPECT_EQ(app::platform::os_error_text(ec), "Not a directory (os error 20)");
}

TEST(Folders, ExecutableFolderAndTempFolder) {
  auto exe = app::platform::executable_folder();
  ASSERT_TRUE(exe.has_value());
  EXPECT_TRUE(std::filesystem::exists(*exe / "platform_test"));

  const char* saved = std::getenv("TMPDIR");
  std::string restore = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp/q", 1);
  EXPECT_EQ(app::platform::temp_folder(), "/var/tmp/q");
  unsetenv("TMPDIR");
  EXPECT_EQ(app::platform::temp_folder(), "/tmp");
  if (saved) setenv("TMPDIR", restore.c_str(), 1);
}
