/*
 * Checks the naming rules a project folder rests on: how titles become file names, how binder
 * items linked by parentId become path names, which stored path texts are accepted, and how
 * hashes, times and quoted paths print. The path tests put a JSON array into a BinderIndex, find
 * an item by id and hand both to the path functions, which walk the parents through the index.
 * Results are compared as text under invented roots such as "/p", so these tests write no files.
 * Loops trace their current case, so a failure names it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "fs/project_files.hpp"
#include "util/siphash.hpp"

using app::Json;
namespace fs = app::fs;

namespace {
// Dereferences the result without a check, so it is meant for literals that are valid JSON.
Json parse(const char* text) { return *app::parse_json(text); }
}  // namespace

// Each refused code point gives one low line, and neighbours are not merged: in "《书》、“引”！？" the
// three marks between the two characters give three low lines. Spaces and hyphens stay, even at
// the ends, so trimming is left to the caller. The dot goes too, so a title cannot add an
// extension of its own.
TEST(SanitizeName, KeepsLettersAndNumbersOfEveryScriptReplacesTheRest) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"第1章:风起.云涌", "第1章_风起_云涌"},
      {"a/b\\c", "a_b_c"},
      {"  a-b_c d  ", "  a-b_c d  "},
      {"〇一二", "〇一二"},                    // U+3007 is Nl
      {"ＡＢ１２", "ＡＢ１２"},                // full-width letters and digits
      {"Ⅻ½²", "Ⅻ½²"},                          // Nl, No, No
      {"é中ñ", "é中ñ"},
      {"a\tb\nc\x7f", "a_b_c_"},               // control characters
      {"《书》、“引”！？", "_书___引___"},    // CJK punctuation
      {"a😀b", "a_b"},                          // a symbol outside the BMP: one code point, one low line
      {"", ""},
      {"a\xff" "b", "a_b"},                     // an invalid byte becomes one low line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fs::sanitize_name(c.in), c.out);
  }
}

// These characters stay only if the tables behind sanitize_name are recent enough. With older
// tables they would count as unassigned and turn into low lines, and the same title would then
// lead to another file name.
TEST(SanitizeName, UsesUnicode17Data) {
  // Characters assigned as letters only in recent Unicode versions stay.
  EXPECT_EQ(fs::sanitize_name("\U0001E5D0"), "\U0001E5D0");   // Ol Onal letter (16.0)
  EXPECT_EQ(fs::sanitize_name("\U00016D40"), "\U00016D40");   // Kirat Rai sign (16.0, Alphabetic)
  EXPECT_EQ(fs::sanitize_name("\U0001E6C0"), "\U0001E6C0");   // Tai Yo letter (17.0)
  EXPECT_EQ(fs::sanitize_name("\U000323B0"), "\U000323B0");   // CJK Extension J (17.0)
}

// Volumes and scenes add folders, chapters do not. A scene's own file lies inside the folder of
// the same name, and a note keeps its ancestors' folders but starts from "notes" instead of
// "manuscript".
TEST(BinderPath, FollowsTheParentChain) {
  const std::string dir = "/p";
  // The lower rows hold members that are missing or of the wrong kind. A sortOrder of 2.5 or none
  // at all becomes 1, while -4 is kept; a title of 7 becomes 未命名, but an empty title stays empty;
  // a type that is missing or not text gives the prefix 文档.
  Json binder = parse(R"([
    {"id":"v","type":"volume","title":"上卷","sortOrder":2,"parentId":null},
    {"id":"u","type":"scene","title":"开端","sortOrder":1,"parentId":"v"},
    {"id":"c","type":"chapter","title":"雨夜","sortOrder":3,"parentId":"u"},
    {"id":"cc","type":"chapter","title":"子","sortOrder":1,"parentId":"c"},
    {"id":"n","type":"note","title":"灵感","sortOrder":4,"parentId":"v"},
    {"id":"orphan","type":"chapter","title":"孤","sortOrder":1,"parentId":"missing"},
    {"id":"gap","type":"chapter","title":"隙","sortOrder":1,"parentId":"u2"},
    {"id":"u2","type":"scene","title":"中","sortOrder":5,"parentId":"gone"},
    {"id":"x","title":"杂","sortOrder":2.5},
    {"id":"neg","type":"chapter","title":"负","sortOrder":-4},
    {"id":"empty","type":"chapter","title":"","sortOrder":1},
    {"id":"untitled","type":"chapter","title":7},
    {"id":"typed","type":3,"title":"t","sortOrder":1}
  ])");
  fs::BinderIndex index(binder);
  struct Case { const char* id; const char* path; };
  const Case cases[] = {
      {"v", "/p/manuscript/卷_2_上卷"},
      {"u", "/p/manuscript/卷_2_上卷/单元_1_开端/单元_1_开端.md"},
      {"c", "/p/manuscript/卷_2_上卷/单元_1_开端/章_3_雨夜.md"},
      {"cc", "/p/manuscript/卷_2_上卷/单元_1_开端/章_1_子.md"},  // chapters add no folder
      {"n", "/p/notes/卷_2_上卷/笔记_4_灵感.md"},
      {"orphan", "/p/manuscript/章_1_孤.md"},
      {"gap", "/p/manuscript/单元_5_中/章_1_隙.md"},  // folders found below a missing ancestor stay
      {"x", "/p/manuscript/文档_1_杂.md"},
      {"neg", "/p/manuscript/章_-4_负.md"},
      {"empty", "/p/manuscript/章_1_.md"},
      {"untitled", "/p/manuscript/章_1_未命名.md"},
      {"typed", "/p/manuscript/文档_1_t.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // find gives a pointer that is dereferenced here at once, so every id in the table must occur
    // in the binder above.
    auto p = fs::binder_item_physical_path(dir, *index.find(c.id), index);
    ASSERT_TRUE(p.has_value()) << p.error();
    EXPECT_EQ(p->string(), c.path);
  }
  // The relative form is a list of names without the project folder. storage_path_text joins them
  // with backslashes, the form kept in a document's storagePath, whatever separator the running
  // system uses.
  auto rel = fs::binder_item_relative_path(*index.find("c"), index);
  EXPECT_EQ(fs::storage_path_text(*rel), "manuscript\\卷_2_上卷\\单元_1_开端\\章_3_雨夜.md");
}

// Every name of a path fits in the file system's 255 bytes: a longer title
// is cut at a character boundary and marked with the first 8 hex digits of
// the whole cleaned title's content hash; prefix, number and extension stay.
TEST(BinderPath, LongTitlesAreCutToFitOneName) {
  auto repeat = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // Hashes print without leading zeros, so the text is padded to 16 digits before the first 8 are
  // taken. A 15-digit hash gives "0" and its first seven digits. With the low line the mark is 9
  // bytes long.
  auto mark = [](const std::string& cleaned_title) {
    std::string hash = fs::compute_content_hash(cleaned_title);
    return "_" + (std::string(16 - hash.size(), '0') + hash).substr(0, 8);
  };
  // At three bytes a character this is 270 bytes, too long for one name. The other title differs
  // only in its last character, far behind the cut, so the two file names are told apart by their
  // marks alone.
  const std::string han90 = repeat("风起云涌", 22) + "终章";  // 90 characters
  const std::string han90_other = repeat("风起云涌", 22) + "终局";
  const std::string ascii300 = repeat("abcdefghij", 30);
  const std::string odd = "a" + han90;  // the cut falls inside a character
  // 82 characters are 246 bytes; with 6 for "章_1_" and 3 for ".md" that is exactly 255, so nothing
  // is cut. A volume has no extension, which leaves room for 83 characters: 6 + 249 = 255.
  const std::string fits82 = repeat("长", 82);
  const std::string fits83 = repeat("卷", 83);

  Json binder = Json::array();
  auto add = [&](const char* id, const char* type, const std::string& title, std::int64_t sort,
                 const char* parent = nullptr) {
    // An item without a parent gets a JSON null as parentId, the same as a root item in a saved
    // binder.
    binder.push_back({{"id", id}, {"type", type}, {"title", title}, {"sortOrder", sort},
                      {"parentId", parent ? Json(parent) : Json()}});
  };
  add("han", "chapter", han90, 1);
  add("han2", "chapter", han90_other, 1);
  add("ascii", "chapter", ascii300, 12);
  add("odd", "note", odd, -3);
  add("fits", "chapter", fits82, 1);
  add("volume", "volume", fits83, 1);
  add("volume84", "volume", fits83 + "卷", 1);
  add("unit", "scene", han90, 2);
  add("inside", "chapter", "开端", 1, "unit");
  add("punct", "chapter", repeat("《", 300), 1);
  // The longest number a name can carry: 20 bytes, so the prefix takes 25. That leaves 255 - 25 -
  // 9 - 3 = 218 bytes for the title, and 72 whole characters (216 bytes) fit.
  add("sort", "chapter", han90, std::numeric_limits<std::int64_t>::min());
  fs::BinderIndex index(binder);

  struct Case {
    const char* id;
    std::vector<std::string> names;  // relative to the project folder
  };
  // Name bytes: prefix_n_ + the cut title + 9 for the mark + 3 for ".md".
  const std::string u = "单元_2_" + han90.substr(0, 78 * 3) + mark(han90);  // 9 + 234 + 9, and 3 for its file
  // For "han" the title may take 255 - 6 - 9 - 3 = 237 bytes, which is 79 characters. A scene's
  // folder is cut as if it had an extension too, so that folder and file share one stem; it ends
  // at 252 bytes. The mark for "punct" comes from the 300 low lines, since the title is cleaned
  // before it is hashed.
  const Case cases[] = {
      {"han", {"manuscript", "章_1_" + han90.substr(0, 79 * 3) + mark(han90) + ".md"}},
      {"han2", {"manuscript", "章_1_" + han90.substr(0, 79 * 3) + mark(han90_other) + ".md"}},
      {"ascii", {"manuscript", "章_12_" + ascii300.substr(0, 236) + mark(ascii300) + ".md"}},
      // 233 bytes of title would end inside a character: 232 are kept.
      {"odd", {"notes", "笔记_-3_" + odd.substr(0, 1 + 77 * 3) + mark(odd) + ".md"}},
      {"fits", {"manuscript", "章_1_" + fits82 + ".md"}},
      {"volume", {"manuscript", "卷_1_" + fits83}},
      {"volume84", {"manuscript", "卷_1_" + fits83.substr(0, 240) + mark(fits83 + "卷")}},
      {"unit", {"manuscript", u, u + ".md"}},
      {"inside", {"manuscript", u, "章_1_开端.md"}},
      {"punct", {"manuscript", "章_1_" + std::string(237, '_') + mark(std::string(300, '_')) + ".md"}},
      {"sort", {"manuscript", "章_-9223372036854775808_" + han90.substr(0, 72 * 3) + mark(han90) + ".md"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto names = fs::binder_item_relative_path(*index.find(c.id), index);
    ASSERT_TRUE(names.has_value()) << names.error();
    EXPECT_EQ(*names, c.names);
    for (const auto& name : *names) EXPECT_LE(name.size(), 255u) << name;
  }
  // The comparison above already implies these sizes; they are spelled out to show that the limit
  // is used to the last byte, and that "odd" gives up one byte rather than split a character.
  EXPECT_EQ(fs::binder_item_relative_path(*index.find("han"), index)->back().size(), 255u);
  EXPECT_EQ(fs::binder_item_relative_path(*index.find("fits"), index)->back().size(), 255u);
  EXPECT_EQ(fs::binder_item_relative_path(*index.find("odd"), index)->back().size(), 254u);
}

// Following parentId from "a" leads to "b" and back to "a", so a walk without a check would not
// end. "under" is no part of the loop but reaches it through its parent, and is refused like the
// others.
TEST(BinderPath, RefusesParentCycles) {
  Json binder = parse(R"([
    {"id":"a","type":"volume","title":"A","parentId":"b"},
    {"id":"b","type":"volume","title":"B","parentId":"a"},
    {"id":"under","type":"chapter","title":"C","parentId":"a"},
    {"id":"self","type":"chapter","title":"S","parentId":"self"}
  ])");
  fs::BinderIndex index(binder);
  for (const char* id : {"a", "b", "under", "self"}) {
    SCOPED_TRACE(id);
    auto p = fs::binder_item_physical_path("/p", *index.find(id), index);
    ASSERT_FALSE(p.has_value());
    EXPECT_EQ(p.error(), "目录树存在循环引用，已拒绝生成物理路径。");
  }
}

// Entries that are not objects, or whose id is not text, are passed over without an error: the
// number 1 is not found as "1". An empty id is still an id, and of two equal ids the earlier item
// wins.
TEST(BinderIndex, FindsTheFirstItemWithAStringId) {
  Json binder = parse(R"([{"id":1},{"id":"a","n":1},{"id":"a","n":2},7,{"id":""}])");
  fs::BinderIndex index(binder);
  EXPECT_EQ((*index.find("a"))["n"], 1);
  EXPECT_EQ(index.find("1"), nullptr);
  EXPECT_NE(index.find(""), nullptr);
  EXPECT_EQ(index.find("b"), nullptr);
}

// Both separators split a name on any system, and empty or "." parts are dropped. A ".." is
// refused wherever it stands, even in "a/../b.md", which would stay inside the folder. One letter
// before a colon counts as a drive, two do not. White space matters only for the blank test.
TEST(SafeStoragePath, AcceptsRelativeNamesRefusesEverythingElse) {
  struct Case { const char* stored; const char* path; };  // nullptr: refused
  const Case cases[] = {
      {"", nullptr},
      {"   ", nullptr},
      {"\u3000\t", nullptr},                 // Unicode white space only
      {"C:\\x.md", nullptr},
      {"c:/x.md", nullptr},
      {"C:x.md", nullptr},                   // drive without root
      {"\\x.md", nullptr},
      {"/x.md", nullptr},
      {"\\\\server\\share\\x.md", nullptr},  // UNC
      {"\\\\?\\C:\\x.md", nullptr},          // verbatim
      {"../x.md", nullptr},
      {"a/../b.md", nullptr},
      {"a\\..\\b.md", nullptr},
      {".", nullptr},
      {"./a//b.md", "/p/a/b.md"},
      {"manuscript\\卷_1_第一卷\\章_1_序.md", "/p/manuscript/卷_1_第一卷/章_1_序.md"},
      {"manuscript/卷_1_第一卷/章_1_序.md", "/p/manuscript/卷_1_第一卷/章_1_序.md"},
      {" a.md ", "/p/ a.md "},               // names stay untrimmed
      {"a:b.md", nullptr},                   // drive a: on Windows
      {"ab:c.md", "/p/ab:c.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto p = fs::safe_storage_path("/p", c.stored);
    if (c.path) {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(p->string(), c.path);
    } else {
      // The streamed text is evaluated only when the check fails, that is when a path came back,
      // so p is not dereferenced while empty.
      EXPECT_FALSE(p.has_value()) << p->string();
    }
  }
}

// Database rows keep these texts and a load compares them with the files, so the literals pin the
// algorithm: a change in key, rounds or ending would make existing documents show as mismatched.
TEST(ContentHash, SipHash13WithZeroKeysAndATrailingFF) {
  EXPECT_EQ(fs::compute_content_hash("abc"), "ef09e0f4895a251d");
  EXPECT_EQ(fs::compute_content_hash(""), "30406ea523c53def");
  // Results print without leading zeros and are stable across calls.
  auto h = fs::compute_content_hash("第一章");
  EXPECT_EQ(h, fs::compute_content_hash("第一章"));
  EXPECT_TRUE(std::regex_match(h, std::regex("[1-9a-f][0-9a-f]{0,15}")));
}

TEST(ContentHash, StreamedWritesEqualOneWrite) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  app::SipHasher13 whole(0, 0);
  whole.write(text);
  // SipHash takes its input in words of 8 bytes, so the splits lie around that border. With 7, the
  // second write of 3 bytes completes the first word with one byte and leaves two waiting for the
  // third write.
  for (std::size_t split : {0u, 1u, 7u, 8u, 9u, 63u}) {
    app::SipHasher13 parts(0, 0);
    parts.write(std::string_view(text).substr(0, split));
    parts.write(std::string_view(text).substr(split, 3));
    parts.write(std::string_view(text).substr(split + 3));
    // whole.finish() is called once per split on the same object, so finishing must not disturb
    // the state.
    EXPECT_EQ(parts.finish(), whole.finish()) << split;
  }
}

// Only the shape is matched, as the time itself changes with each run: no fraction of a second,
// and Z instead of an offset.
TEST(Timestamp, IsUtcToTheSecond) {
  auto t = fs::now_timestamp_text();
  EXPECT_TRUE(std::regex_match(t, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)"))) << t;
}

// Backslash, quote and line break are escaped and the whole is put in quotes, while the Chinese
// character stays readable instead of turning into a number.
TEST(QuotedPath, EscapesLikeADebugRendering) {
  EXPECT_EQ(fs::quoted_path("/p/a\\b\"c\n章.md"), "\"/p/a\\\\b\\\"c\\n章.md\"");
}
