#include "db/repository.hpp"

#include <cstring>
#include <filesystem>

#include "db/migrations.hpp"
#include "fs/file_io.hpp"
#include "fs/file_ops.hpp"
#include "platform/os_error.hpp"
#include "util/log.hpp"

namespace app::db {

Result<ProjectDb> open_project_db(const std::string& dir_path) {
  auto log = logger("app_lib::db::repository");
  std::filesystem::path db_path = std::filesystem::path(dir_path) / "project.sqlite";

  if (auto st = fs::ensure_parent_dir(db_path); !st)
    return fail("无法创建项目文件夹: " + platform::write_failure_text(st.error().error_number, dir_path, st.error().cause));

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
  int rc = sqlite3_open_v2(name.c_str(), &handle,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  ProjectDb db(handle);
  if (rc != SQLITE_OK)
    return fail("数据库打开失败: " + platform::write_failure_text(db.system_error(), dir_path,
                                                             handle ? db.error_message() : sqlite3_errstr(rc)));

  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), 5000);

  if (auto st = run_schema_migrations(db); !st) {
    log->error("数据库迁移执行失败: {}", st.error());
    return fail("初始化数据库表失败: " + platform::write_failure_text(db.system_error(), dir_path, st.error()));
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
