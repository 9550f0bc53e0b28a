/*
 * Calls the open_url command with a recording function in place of the platform's opener, so no
 * browser starts. Each address must either reach that function unchanged or fail with one fixed
 * error without reaching it. The opener is set for the whole process, so each test takes its own
 * out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/bodies.hpp"
#include "platform/url_opener.hpp"

TEST(OpenUrl, OpensOnlyHttpAndHttpsInAnyLetterCase) {
  std::vector<std::string> opened;
  app::platform::set_url_opener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.com/path?q=1#x", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"hTtP://example.com", true},
      {"mailto:someone@example.com", false},
      {"file:///etc/passwd", false},
      {"example.com", false},
      {"www.example.com/https://x", false},
      {"javascript:alert(1)//http://", false},
      {" https://example.com", false},
      {"https:/example.com", false},
      {"ftp://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    auto result = app::commands::open_url(c.url);
    EXPECT_EQ(result.has_value(), c.opens);
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{c.url});  // the whole address, unchanged
    } else {
      EXPECT_EQ(result.error(), "Failed to open browser");
      EXPECT_TRUE(opened.empty());
    }
  }
  // The opener holds a reference to the local vector, so it must be gone before this function
  // returns.
  app::platform::set_url_opener(nullptr);
}

TEST(OpenUrl, AFailedHandOverIsOneFixedText) {
  app::platform::set_url_opener([](const std::string&) { return false; });
  auto result = app::commands::open_url("https://example.com");
  // Reset before the assertions, because a failing ASSERT leaves the test at once and would keep
  // the failing opener in place.
  app::platform::set_url_opener(nullptr);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Failed to open browser");
}
