/*
 * Builds a made-up novel as one JSON state and, on request, saves it into a folder. The text is
 * drawn from a single generator with a constant seed, so the content of each piece depends on how
 * many draws came before it. Binder items, documents, snapshots and entities are collected in
 * separate arrays and tied together by string ids built from counters. The saving function makes
 * the folder, builds the state, turns it into compact JSON text and hands that to the save
 * command.
 */
#include "large_project.hpp"

#include <filesystem>
#include <random>
#include <vector>

#include "commands/bodies.hpp"

namespace bench {
namespace {

// Common characters, so texts look like prose to a tokenizer and a font.
const char* const kHanzi =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
    "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些"
    "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公"
    "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将"
    "组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金"
    "增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类";
// Repeats act as weights: of the 11 entries three are commas and two are full stops. One entry
// holds two characters, though text() counts every entry as one.
const char* const kPunctuation[] = {"，", "，", "，", "。", "。", "、", "；", "！", "？", "：“", "”"};

std::vector<std::string> split_chars(const char* text) {
  std::vector<std::string> out;
  for (std::string s = text; !s.empty();) {
    out.push_back(s.substr(0, 3));  // every character here is 3 bytes of UTF-8
    s.erase(0, 3);
  }
  return out;
}

// Both methods draw from the same rng_, so adding, removing or moving a call changes the text of
// everything drawn later.
class ProseMaker {
 public:
  explicit ProseMaker(unsigned seed) : rng_(seed), chars_(split_chars(kHanzi)) {}

  // About `count` characters in paragraphs of sentences.
  std::string text(int count) {
    std::string out;
    // A first guess only: a count of 6000 reserves 18,064 bytes, and the string grows by itself if
    // breaks and longer marks need more.
    out.reserve(static_cast<std::size_t>(count) * 3 + 64);
    std::uniform_int_distribution<std::size_t> pick(0, chars_.size() - 1);
    // Both ends of each range can be drawn, hence the -1 on the two sizes.
    std::uniform_int_distribution<int> clause(4, 14), punct(0, std::size(kPunctuation) - 1), para(6, 14);
    int written = 0, sentences = 0, paragraph = para(rng_);
    // The count is checked between clauses, so the last one may overshoot by up to 14: at 5999 of
    // 6000, a clause of 14 and its mark end at 6013. A count of zero gives an empty text but has
    // still used one draw, for the paragraph length.
    while (written < count) {
      for (int n = clause(rng_); n > 0; --n, ++written) out += chars_[pick(rng_)];
      out += kPunctuation[punct(rng_)];
      ++written;
      if (++sentences == paragraph) {
        out += "\n\n";
        sentences = 0;
        paragraph = para(rng_);
      }
    }
    return out;
  }

  std::string name() {
    std::uniform_int_distribution<std::size_t> pick(0, chars_.size() - 1);
    return chars_[pick(rng_)] + chars_[pick(rng_)];
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> chars_;
};

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Months have 28 days here, so each date exists in every month, and day 336 wraps to January. For
// (200, 43210): 200 / 28 is 7, so month 08; 200 % 28 is 4, so day 05; the seconds give 12:00:10,
// hence 2025-08-05T12:00:10.000Z.
std::string time_text(int day, int second) {
  return "2025-" + two(1 + day / 28 % 12) + "-" + two(1 + day % 28) + "T" + two(second / 3600 % 24) + ":" +
         two(second / 60 % 60) + ":" + two(second % 60) + ".000Z";
}

}  // namespace

// Chapters are drawn before notes, entities and the closing texts, so changing the number of notes
// or entities leaves the chapters as they were.
app::Json make_large_project(const LargeProjectShape& shape) {
  using app::Json;
  ProseMaker prose(20250101);
  const std::string project_id = "bench-project";
  const std::string updated = time_text(200, 43210);

  Json binder = Json::array(), documents = Json::array(), snapshots = Json::array(), entities = Json::array();
  // The title is built, and its name drawn, before the body draws the synopsis. A null parent puts
  // the item at the top level.
  auto item = [&](const std::string& id, const Json& parent, const char* type, const std::string& title, int sort,
                  int day) {
    binder.push_back({{"id", id},
                      {"parentId", parent},
                      {"type", type},
                      {"title", title},
                      {"synopsis", prose.text(40)},
                      {"status", "draft"},
                      {"targetWordCount", 6000},
                      {"sortOrder", sort},
                      {"projectId", project_id},
                      {"includeInCompile", true},
                      {"metadataJson", R"({"povCharacterId":"","tone":"紧张"})"},
                      {"createdAt", time_text(day, 100)},
                      {"updatedAt", time_text(day, 200)}});
  };
  // Returns the new id so that the snapshots can refer to the document.
  auto document = [&](const std::string& item_id, const std::string& content, int day) {
    std::string id = "doc-" + item_id;
    documents.push_back({{"id", id},
                         {"binderItemId", item_id},
                         {"content", content},
                         {"storagePath", ""},
                         {"format", "markdown"},
                         {"contentHash", ""},
                         {"updatedAt", time_text(day, 300)}});
    return id;
  };

  // Runs on across units and volumes, which keeps the chapter ids unique: with the default shape,
  // volume 2 starts at ch-51. The sort order restarts at 1 in each unit.
  int chapter_no = 0;
  for (int v = 1; v <= shape.volumes; ++v) {
    std::string vid = "vol-" + std::to_string(v);
    item(vid, nullptr, "volume", "第" + std::to_string(v) + "卷", v, v);
    for (int u = 1; u <= shape.units_per_volume; ++u) {
      std::string uid = vid + "-unit-" + std::to_string(u);
      item(uid, vid, "scene", "单元" + prose.name(), u, v);
      for (int c = 1; c <= shape.chapters_per_unit; ++c) {
        ++chapter_no;
        std::string cid = "ch-" + std::to_string(chapter_no);
        item(cid, uid, "chapter", "第" + std::to_string(chapter_no) + "章 " + prose.name(), c, chapter_no % 300);
        std::string doc_id = document(cid, prose.text(shape.chars_per_chapter), chapter_no % 300);
        // Each snapshot is drawn afresh instead of copied from its chapter, so the drafts are
        // unrelated texts of about the same length.
        for (int s = 1; s <= shape.snapshots_per_chapter; ++s) {
          snapshots.push_back({{"id", "snap-" + std::to_string(chapter_no) + "-" + std::to_string(s)},
                               {"documentId", doc_id},
                               {"title", "第" + std::to_string(s) + "稿"},
                               {"content", prose.text(shape.chars_per_chapter)},
                               {"note", s == 1 ? "初稿" : ""},
                               {"createdAt", time_text(chapter_no % 300, 1000 + s)}});
        }
      }
    }
  }
  for (int n = 1; n <= shape.notes; ++n) {
    std::string nid = "note-" + std::to_string(n);
    // Notes sort after the volumes: with 10 volumes the first note gets 11.
    item(nid, nullptr, "note", "笔记" + prose.name(), shape.volumes + n, n);
    document(nid, prose.text(300), n);
  }
  const char* const types[] = {"character", "location", "organization", "term"};
  for (int e = 1; e <= shape.entities; ++e) {
    // Entity 1 is a location, and the first character is entity 4, since 4 % 4 is 0.
    entities.push_back({{"id", "ent-" + std::to_string(e)},
                        {"type", types[e % 4]},
                        {"name", prose.name() + prose.name()},
                        {"aliases", Json::array({prose.name(), prose.name()})},
                        {"description", prose.text(120)},
                        {"fields", {{"身份", prose.text(10)}, {"性格", prose.text(12)}, {"目标", prose.text(16)}}},
                        {"projectId", project_id},
                        {"createdAt", time_text(e % 300, 50)},
                        {"updatedAt", time_text(e % 300, 60)}});
  }

  return Json{{"id", project_id},
              {"title", "基准长篇"},
              {"author", "测试作者"},
              {"targetWordCount", 3000000},
              {"selectedItemId", "ch-1"},
              {"updatedAt", updated},
              {"binder", std::move(binder)},
              {"documents", std::move(documents)},
              {"snapshots", std::move(snapshots)},
              {"storyEntities", std::move(entities)},
              {"globalOutline", prose.text(500)},
              {"worldRules", prose.text(300)},
              {"mainPlotline", prose.text(200)},
              {"timelineThreads", Json::array()},
              {"dailyWordCounts", Json::object()}};
}

app::Status write_large_project(const std::string& dir, const LargeProjectShape& shape) {
  std::error_code ec;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(dir, ec);
  if (ec) return app::fail(ec.message());
  return app::commands::save_project(dir, app::dump_compact(make_large_project(shape)));
}

}  // namespace bench
