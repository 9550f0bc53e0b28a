#include "db/schema_check.hpp"

#include <map>
#include <set>
#include <vector>

#include "db/migrations.hpp"

namespace app::db {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool hugs_space(char c) { return c == '(' || c == ')' || c == ','; }

// The column definitions of "create table <name>(a,b,...)" in normalized
// form, split at the commas outside brackets and quotes; none when the text
// is not of that form.
std::optional<std::vector<std::string>> column_definitions(const std::string& normalized, const std::string& name) {
  const std::string head = "create table " + name + "(";
  if (!normalized.starts_with(head) || !normalized.ends_with(")")) return std::nullopt;
  const std::string_view body(normalized.data() + head.size(), normalized.size() - head.size() - 1);
  std::vector<std::string> columns(1);
  int depth = 0;
  char quote = 0;
  for (char c : body) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '[') {
      quote = ']';
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      columns.emplace_back();
      continue;
    }
    columns.back() += c;
  }
  if (quote || depth != 0) return std::nullopt;
  return columns;
}

// What the program's own statements make, read back from a database built
// with them, so the texts are exactly the ones SQLite stores.
struct KnownSchema {
  // Plain tables: the column definitions a new file or the upgrade gives
  // them. A file of version 1, or one the upgrade left half done, holds a
  // part of them.
  std::map<std::string, std::set<std::string>> columns;
  // The full-text index and its shadow tables, compared whole.
  std::map<std::string, std::string> whole;
};

KnownSchema read_known_schema() {
  KnownSchema known;
  sqlite3* handle = nullptr;
  sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Connection reference(handle);
  if (!reference.exec(creation_script().c_str())) return known;
  auto rows = Statement::prepare(reference, "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
  if (!rows) return known;
  while (rows->step() == SQLITE_ROW) {
    const std::string name = rows->column_text(0);
    const std::string sql = normalized_definition(rows->column_view(1));
    auto columns = column_definitions(sql, name);
    if (name.starts_with("search_index") || !columns) known.whole[name] = sql;
    else known.columns[name].insert(columns->begin(), columns->end());
  }
  for (const char* alter : kAddedColumns) {
    // "alter table <table> add column <definition>"
    const std::string text = normalized_definition(alter);
    const std::size_t table_at = std::string_view("alter table ").size();
    const std::size_t table_end = text.find(' ', table_at);
    const std::string table = text.substr(table_at, table_end - table_at);
    known.columns[table].insert(text.substr(table_end + std::string_view(" add column ").size()));
  }
  return known;
}

const KnownSchema& known_schema() {
  static const KnownSchema known = read_known_schema();
  return known;
}

// Tables SQLite makes by itself when asked to (AUTOINCREMENT, ANALYZE).
const std::map<std::string, std::string>& engine_tables() {
  static const std::map<std::string, std::string> tables = {
      {"sqlite_sequence", "create table sqlite_sequence(name,seq)"},
      {"sqlite_stat1", "create table sqlite_stat1(tbl,idx,stat)"},
      {"sqlite_stat4", "create table sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"},
  };
  return tables;
}

// The full-text table of version 1, which the upgrade drops: an FTS5 table
// of plain column names, and its shadow tables as FTS5 makes them.
constexpr std::string_view kOldIndex = "fts_search_index";

std::optional<std::size_t> old_index_column_count(const std::string& sql) {
  const std::string head = "create virtual table " + std::string(kOldIndex) + " using fts5(";
  if (!sql.starts_with(head) || !sql.ends_with(")")) return std::nullopt;
  std::size_t count = 1;
  for (std::size_t i = head.size(); i + 1 < sql.size(); ++i) {
    const char c = sql[i];
    if (c == ',') ++count;
    else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
  }
  return count;
}

std::string old_index_shadow(const std::string& name, std::size_t columns) {
  if (name == std::string(kOldIndex) + "_content") {
    std::string sql = "create table '" + name + "'(id integer primary key";
    for (std::size_t c = 0; c < columns; ++c) sql += ",c" + std::to_string(c);
    return sql + ")";
  }
  const std::string suffix = name.substr(kOldIndex.size());
  auto own = known_schema().whole.find("search_index" + suffix);
  if (own == known_schema().whole.end()) return {};
  std::string sql = own->second;
  const std::string quoted = "'search_index" + suffix + "'";
  if (auto at = sql.find(quoted); at != std::string::npos) sql.replace(at, quoted.size(), "'" + name + "'");
  return sql;
}

bool known_table(const std::string& name, const std::string& sql, std::optional<std::size_t> old_index_columns) {
  const KnownSchema& known = known_schema();
  if (auto whole = known.whole.find(name); whole != known.whole.end()) return sql == whole->second;
  if (auto engine = engine_tables().find(name); engine != engine_tables().end()) return sql == engine->second;
  if (name == kOldIndex) return old_index_columns.has_value();
  if (name.starts_with(std::string(kOldIndex) + "_"))
    return old_index_columns && sql == old_index_shadow(name, *old_index_columns);
  auto allowed = known.columns.find(name);
  if (allowed == known.columns.end()) return false;
  auto columns = column_definitions(sql, name);
  if (!columns) return false;
  std::set<std::string> seen;
  for (const std::string& column : *columns)
    if (!allowed->second.count(column) || !seen.insert(column).second) return false;
  return true;
}

std::string described(const std::string& type, const std::string& name) {
  static const std::map<std::string, std::string> kinds = {
      {"table", "表"}, {"index", "索引"}, {"view", "视图"}, {"trigger", "触发器"}};
  auto kind = kinds.find(type);
  return (kind != kinds.end() ? kind->second : type) + "“" + name + "”";
}

struct SchemaRow {
  std::string type, name, table;
  std::optional<std::string> sql;
};

}  // namespace

std::string normalized_definition(std::string_view sql) {
  std::string out;
  bool pending_space = false;
  for (char c : sql) {
    if (is_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space && !hugs_space(c) && !hugs_space(out.back())) out += ' ';
    pending_space = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  while (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

Result<std::optional<std::string>> foreign_schema_object(const Connection& db) {
  auto read = Statement::prepare(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
  if (!read) return fail(read.error());
  std::vector<SchemaRow> rows;
  int rc;
  while ((rc = read->step()) == SQLITE_ROW) {
    SchemaRow row{read->column_text(0), read->column_text(1), read->column_text(2), read->text_if_text(3)};
    if (row.sql) row.sql = normalized_definition(*row.sql);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return fail(db.error_message());

  std::optional<std::size_t> old_index_columns;
  for (const SchemaRow& row : rows)
    if (row.type == "table" && row.name == kOldIndex && row.sql) old_index_columns = old_index_column_count(*row.sql);

  std::set<std::string> tables;
  for (const SchemaRow& row : rows) {
    if (row.type != "table") continue;
    if (row.name != row.table || !row.sql || !known_table(row.name, *row.sql, old_index_columns))
      return std::optional<std::string>(described(row.type, row.name));
    tables.insert(row.name);
  }
  // The only indexes are those SQLite makes for primary keys: no text of
  // their own, on a table of the program's.
  for (const SchemaRow& row : rows) {
    if (row.type == "table") continue;
    if (row.type == "index" && !row.sql && row.name.starts_with("sqlite_autoindex_") && tables.count(row.table))
      continue;
    return std::optional<std::string>(described(row.type, row.name));
  }
  return std::optional<std::string>();
}

}  // namespace app::db
