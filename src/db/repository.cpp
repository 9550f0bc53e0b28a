#include "db/repository.hpp"

#include <cstring>
#include <filesystem>

#include "db/migrations.hpp"
#include "db/schema_check.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "platform/os_error.hpp"
#include "util/log.hpp"

namespace app::db {
namespace {

// A project folder may come from anyone (a co-author's book, a downloaded
// sample), so its database is opened as SQLite advises for files from
// elsewhere: ordinary SQL cannot corrupt it, nothing in its schema may call
// a function with side effects, no trigger or view of it runs, no extension
// loads, the pages are checked as they are read and none is mapped into
// memory.
Status defend_connection(const Connection& db) {
  const std::pair<int, int> settings[] = {
      {SQLITE_DBCONFIG_DEFENSIVE, 1},        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
      {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},   {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
      {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
  };
  for (const auto& [option, value] : settings) {
    int now = -1;
    if (sqlite3_db_config(db.get(), option, value, &now) != SQLITE_OK || now != value)
      return fail(db.error_message());
  }
  return db.exec("PRAGMA cell_size_check = ON; PRAGMA mmap_size = 0;");
}

}  // namespace

Result<ProjectDb> open_project_db(const std::string& dir_path, DbOpen mode) {
  auto log = logger("app_lib::db::repository");
  std::filesystem::path db_path = std::filesystem::path(dir_path) / "project.sqlite";

  if (mode == DbOpen::kCreateMissing) {
    if (auto st = fs::ensure_parent_dir(db_path); !st)
      return fail("无法创建项目文件夹: " +
                  platform::write_failure_text(st.error().error_number, dir_path, st.error().cause));
  }

  log->info("正在连接到本地 SQLite 数据库: {}", db_path.string());

  // The database and the journals SQLite keeps beside it are opened by
  // name: none may be a link leading out of the project folder.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::path file = db_path;
    file += suffix;
    if (auto st = fs::refuse_links_below(dir_path, file); !st) return fail("数据库打开失败: " + st.error());
  }

  std::string name = db_path.string();
  if (name.find('\0') != std::string::npos) return fail("数据库打开失败: 路径中含有 NUL 字符");
  // This SQLite build reads URI file names even without SQLITE_OPEN_URI, so
  // a relative folder named like "file:x?mode=..." must not reach it as one.
  if (!name.starts_with('/')) name = "./" + name;

  sqlite3* handle = nullptr;
  const int create = mode == DbOpen::kCreateMissing ? SQLITE_OPEN_CREATE : 0;
  int rc = sqlite3_open_v2(name.c_str(), &handle, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  ProjectDb db(handle);
  if (rc != SQLITE_OK)
    return fail("数据库打开失败: " + platform::write_failure_text(db.system_error(), dir_path,
                                                             handle ? db.error_message() : sqlite3_errstr(rc)));

  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), 5000);
  if (auto st = defend_connection(db); !st) return fail("数据库打开失败: " + st.error());

  auto migrate = [&]() -> Result<std::optional<std::string>> {
    auto foreign = foreign_schema_object(db);
    if (!foreign || *foreign) return foreign;
    if (auto st = run_schema_migrations(db); !st) return fail(st.error());
    return std::optional<std::string>();
  };
  auto migrated = migrate();
  if (!migrated) {
    log->error("数据库迁移执行失败: {}", migrated.error());
    return fail("初始化数据库表失败: " + platform::write_failure_text(db.system_error(), dir_path, migrated.error()));
  }
  if (*migrated) {
    log->error("拒绝打开含有外来数据库对象的项目: {} ({})", dir_path, **migrated);
    return fail("已拒绝打开项目文件夹“" + dir_path + "”：其中的 project.sqlite 含有本程序不会创建的" + **migrated +
                "，它可能来自别处并在你的电脑上执行指令。文件夹未作任何改动。");
  }

  log->info("本地 SQLite 数据库连接及建表成功！");
  return db;
}

void rollback_if_open(const ProjectDb& db) {
  if (db.in_transaction()) (void)db.exec("ROLLBACK");
}

Status commit_or_rollback(const ProjectDb& db) {
  auto st = db.exec("COMMIT");
  if (!st) rollback_if_open(db);
  return st;
}

}  // namespace app::db
