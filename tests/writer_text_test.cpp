#include <gtest/gtest.h>

#include "util/writer_text.hpp"

namespace {

TEST(WriterText, IsTheTextTheEditorShows) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      // The writer's own characters, written as references, and the indent
      // as typed or as the earlier form stored it.
      {"　　他在AT&amp;T上班，1&#61;1。", "　　他在AT&T上班，1=1。"},
      {"&#12288;&#12288;他在AT&amp;T上班，1&#61;1。", "　　他在AT&T上班，1=1。"},
      {"a&#42;b &lt;注&gt; &#x2603; &quot;q&quot; &#39;s", "a*b <注> ☃ \"q\" 's"},
      // Markup goes: markers, tags (a break tag as a line feed), prefixes.
      {"**强调**与*斜体*和==高亮==", "强调与斜体和高亮"},
      {"他<comment value=\"注意&quot;&gt;引号\">说</comment>了<entity id=\"e1\" type=\"character\">林舟</entity>",
       "他说了林舟"},
      {"<mark data-color=\"#fecaca\" style=\"background-color: #fecaca; color: inherit;\">红</mark><del>删</del><ins>增</ins>",
       "红删增"},
      {"# 第一章\n\n正文<br />&#32;次行", "第一章\n\n正文\n 次行"},
      {"> 引文\n> 第二行\n>\n> 末行", "引文\n第二行\n\n末行"},
      // Text stored before the writer's characters were escaped reads alike.
      {"1 < 2 and a lone & here", "1 < 2 and a lone & here"},
      {"&copy; &#0; &#xD800; &#99999999;", "&copy; \xEF\xBF\xBD \xEF\xBF\xBD &#99999999;"},
      {"#四个 #### 不是标题", "#四个 #### 不是标题"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(app::writer_text(c.stored), c.shown);
  }
}

}  // namespace
