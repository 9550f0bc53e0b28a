#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/open_url.hpp"
#include "commands/bodies.hpp"

TEST(OpenUrl, OpensOnlyHttpAndHttpsInAnyLetterCase) {
  std::vector<std::string> opened;
  auto previous = app::replace_url_opener([&](const std::string& url) {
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
  app::replace_url_opener(std::move(previous));
}

TEST(OpenUrl, AFailedHandOverIsOneFixedText) {
  auto previous = app::replace_url_opener([](const std::string&) { return false; });
  auto result = app::commands::open_url("https://example.com");
  app::replace_url_opener(std::move(previous));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Failed to open browser");
}
