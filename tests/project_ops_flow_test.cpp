// A writer's day with folder projects, driven through the command dispatcher
// as the page drives it, with no window.
#include <gtest/gtest.h>

#include "app/dispatcher.hpp"
#include "platform/folder_picker.hpp"
#include "support/store_fixtures.hpp"

using app::Json;
using test_support::read_file;
using test_support::TempDir;
namespace stdfs = std::filesystem;

namespace {

// The value the command resolved with, or the text it rejected with
// (prefixed "rejected: ").
Json call(const std::string& name, const Json& args) {
  // Starts as null, which is also what a command without a result resolves with, so the answer
  // alone can't show that no callback ran; the counter below does.
  Json answer;
  int answers = 0;
  // Both callbacks raise the same counter, so a command that answers twice, or resolves and then
  // rejects, ends at 2. They hold references to locals, so the answer has to arrive before this
  // function returns.
  app::Reply reply{[&](const Json& v) { ++answers, answer = v; },
                   [&](const std::string& e) { ++answers, answer = "rejected: " + e; }};
  // The fatal ASSERT_ macros need a function returning void, so these checks only record a failure
  // and the value is still returned.
  EXPECT_TRUE(app::dispatch_command(name, args, reply)) << name;
  EXPECT_EQ(answers, 1) << name;
  return answer;
}

}  // namespace

TEST(ProjectOperationsFlow, CreateSearchBackUpRestoreCopyExport) {
  TempDir tmp;
  const Json root = call("prepare_data_root", {{"rootDir", (tmp.path() / "书库").string()}});
  // canonical() fails on a path that does not exist, so this comparison also needs the command to
  // have made the folder.
  ASSERT_EQ(root, stdfs::canonical(tmp.path() / "书库").string());

  // A new project under the root.
  const Json created_text = call("create_project_under_root", {{"rootDir", root}, {"title", "长夜"}});
  ASSERT_TRUE(created_text.is_string()) << created_text;
  // The answer is JSON text inside a JSON string, and its stateJson is text once more, hence the
  // two rounds of parsing.
  const Json created = *app::parse_json(created_text.get<std::string>());
  const std::string dir = created["dirPath"];
  EXPECT_EQ(dir, root.get<std::string>() + "/长夜");
  Json state = *app::parse_json(created["stateJson"].get<std::string>());
  // The ids are read from the created state because the expected search answers below have to
  // contain them exactly.
  const std::string chapter = state["selectedItemId"], note = state["binder"][3]["id"];

  // The template is searchable at once.
  EXPECT_EQ(app::dump_compact(call("search_project", {{"dirPath", dir}, {"query", "灵感"}})),
            R"([{"itemId":")" + note + R"(","preview":"临时存放对白、桥段、设定和伏笔。","title":"灵感抽屉","type":"note"}])");
  EXPECT_EQ(app::dump_compact(call("search_project", {{"dirPath", dir}, {"query", "第一章"}})),
            R"([{"itemId":")" + chapter + R"(","preview":"","title":"第一章","type":"chapter"}])");

  // Back up, then write and save.
  EXPECT_EQ(call("backup_project", {{"dirPath", dir}}), nullptr);
  // Edits the state that creation returned, so the save sends the same ids back and changes only
  // the first document's text. The backup above still holds that chapter empty.
  state["documents"][0]["content"] = "雨下了一夜，她说出了第一句对白。";
  state["dirPath"] = dir;
  EXPECT_EQ(call("save_project", {{"dirPath", dir}, {"stateJson", app::dump_compact(state)}}), nullptr);
  EXPECT_EQ(read_file(stdfs::path(dir) / "manuscript" / "卷_1_第一卷" / "单元_1_第一单元" / "章_1_第一章.md"),
            "雨下了一夜，她说出了第一句对白。");
  const Json found = call("search_project", {{"dirPath", dir}, {"query", "对白"}});
  ASSERT_EQ(found.size(), 3u);  // the note, the chapter's text, the note's text
  EXPECT_EQ(found[1]["preview"], "雨下了一夜，她说出了第一句===对白===。");

  // The backups: the day's folder first, then the rolling one.
  const Json backups = call("list_project_backups", {{"dirPath", dir}});
  ASSERT_EQ(backups.size(), 2u);
  // Both names carry the moment of the backup, so the expected values are derived from the rolling
  // name instead of a clock. "backup_auto_" is 12 characters, the date 8, an underscore 1 and the
  // time 6: 27 in all.
  const std::string rolling = backups[1]["name"], daily = backups[0]["name"];
  EXPECT_EQ(backups[0]["type"], "daily");
  EXPECT_EQ(backups[1]["type"], "auto");
  ASSERT_EQ(rolling.size(), 27u);
  EXPECT_EQ(daily, "backup_daily_" + rolling.substr(12, 8));
  // What remains reads like 19990101_000000: the date fills positions 0 to 7, the underscore sits
  // at 8, and hour, minute and second start at 9, 11 and 13.
  const std::string r = rolling.substr(12);
  EXPECT_EQ(backups[1]["time"], r.substr(0, 4) + "-" + r.substr(4, 2) + "-" + r.substr(6, 2) + " " + r.substr(9, 2) +
                                    ":" + r.substr(11, 2) + ":" + r.substr(13, 2) + " UTC");
  EXPECT_EQ(backups[0]["time"], r.substr(0, 4) + "-" + r.substr(4, 2) + "-" + r.substr(6, 2) + " UTC");

  // Restore the rolling backup and load: the chapter is empty again.
  EXPECT_EQ(call("restore_project_backup", {{"dirPath", dir}, {"backupName", rolling}}), nullptr);
  const Json loaded_text = call("load_project", {{"dirPath", dir}});
  ASSERT_TRUE(loaded_text.is_string()) << loaded_text;
  const Json loaded = *app::parse_json(loaded_text.get<std::string>());
  EXPECT_EQ(loaded["title"], "长夜");
  EXPECT_EQ(loaded["documents"][0]["content"], "");
  EXPECT_EQ(loaded["documents"][1]["content"], "临时存放对白、桥段、设定和伏笔。");
  // The restore has to bring the search index back along with the texts, or the sentence saved
  // after the backup would still be found.
  EXPECT_EQ(call("search_project", {{"dirPath", dir}, {"query", "雨下"}}), Json::array());

  // A copy is a project of its own.
  const Json copy = call("copy_project_to_root", {{"sourceDir", dir}, {"rootDir", root}, {"title", "长夜"}});
  // The title is already taken under this root, so the copy's folder gets a number behind the name
  // instead of touching the source.
  EXPECT_EQ(copy, dir + " 2");
  Json copy_state = *app::parse_json(call("load_project", {{"dirPath", copy}}).get<std::string>());
  copy_state["title"] = "长夜（副本）";
  copy_state["documents"][0]["content"] = "副本里的第一章。";
  EXPECT_EQ(call("save_project", {{"dirPath", copy}, {"stateJson", app::dump_compact(copy_state)}}), nullptr);
  const Json original = *app::parse_json(call("load_project", {{"dirPath", dir}}).get<std::string>());
  EXPECT_EQ(original["title"], "长夜");
  EXPECT_EQ(original["documents"][0]["content"], "");
  EXPECT_EQ(call("search_project", {{"dirPath", dir}, {"query", "副本"}}), Json::array());
  // The copy's new title contains the word as well, yet there is one hit: the project's title does
  // not count as a search result.
  EXPECT_EQ(call("search_project", {{"dirPath", copy}, {"query", "副本"}}).size(), 1u);  // the chapter's new text

  // Export.
  EXPECT_EQ(call("export_txt", {{"dirPath", dir}, {"fileName", "长夜.txt"}, {"content", "第一章\n\n正文"}}), nullptr);
  EXPECT_EQ(read_file(stdfs::path(dir) / "exports" / "长夜.txt"), "第一章\n\n正文");

  // Failures reach the page as their texts, byte for byte.
  struct Failure {
    // Each row names a command, arguments it must refuse and the exact text expected back. The
    // folders made above serve as the bad input: dir as a data root, root as a source project.
    const char* command;
    Json args;
    const char* text;
  };
  const Failure failures[] = {
      {"prepare_data_root", {{"rootDir", ""}}, "数据目录不能为空。"},
      {"prepare_data_root", {{"rootDir", dir}}, "当前目录看起来是单个小说项目目录，请选择它的上级数据目录。"},
      {"create_project", {{"dirPath", dir}, {"title", "x"}}, "当前目录看起来是单个小说项目目录，请选择它的上级数据目录。"},
      {"copy_project_to_root", {{"sourceDir", dir + "/none"}, {"rootDir", root}, {"title", "x"}}, "源项目目录不存在。"},
      {"copy_project_to_root", {{"sourceDir", root}, {"rootDir", root}, {"title", "x"}}, "源目录不像一个有效的小说项目目录。"},
      {"copy_project_to_root", {{"sourceDir", dir}, {"rootDir", dir + "/assets"}, {"title", "x"}},
       "目标数据目录不能位于当前项目目录内部。"},
      {"export_txt", {{"dirPath", dir}, {"fileName", "../长夜.txt"}, {"content", ""}},
       "导出文件名不合法，请检查书名中是否包含路径或特殊控制字符。"},
      {"backup_project", {{"dirPath", dir + "/none"}}, "项目目录不存在，取消备份"},
      {"restore_project_backup", {{"dirPath", dir}, {"backupName", "backup_x"}}, "非法备份名称，已拒绝恢复。"},
      {"restore_project_backup", {{"dirPath", dir}, {"backupName", "backup_auto_19990101_000000"}}, "备份文件夹不存在！"},
  };
  // The two restore rows differ on purpose: a malformed name is refused as illegal, while a
  // well-formed name without a folder gets the text for a missing backup.
  for (const auto& f : failures) {
    SCOPED_TRACE(f.command);
    EXPECT_EQ(call(f.command, f.args), std::string("rejected: ") + f.text);
  }
}

TEST(ProjectOperationsFlow, FolderPickersAnswerTextOrNull) {
  std::optional<std::string> chosen = "/home/w/书库";
  // The chooser captures `chosen` by reference, so changing the variable changes the next answer
  // without installing another chooser.
  app::platform::set_folder_chooser(
      [&](const std::optional<std::string>&) -> app::Result<std::optional<std::string>> { return chosen; });
  EXPECT_EQ(call("select_directory", Json::object()), "/home/w/书库");
  chosen.reset();
  EXPECT_EQ(call("select_directory_at", {{"defaultDir", "/home/w"}}), nullptr);
  // The installed chooser refers to a local of this test, so it has to be taken out before that
  // variable goes away.
  app::platform::set_folder_chooser(nullptr);
}
