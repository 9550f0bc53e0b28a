/*
 * Brings a database table in line with a list of rows while touching as few stored rows as it can.
 * write_table_rows reads the table to find the differences, while write_rows_at trusts the
 * positions and counts its caller gives and reads nothing. Both delete before they insert, because
 * a plain INSERT fails on a rowid still in use. Neither opens a transaction, so undoing a
 * half-finished write is up to the caller.
 */
#include "commands/table_rows.hpp"

namespace app::commands {
namespace {

using db::Statement;

// The names go into the SQL text as they are, since placeholders cannot stand for identifiers.
std::string column_list(const TableColumns& t) {
  std::string list;
  for (const char* c : t.columns) list += std::string(list.empty() ? "" : ", ") + c;
  return list;
}

// Stored rowids that do not hold their row, and per row whether it is
// stored at its place already.
struct RowChanges {
  std::vector<std::int64_t> stale;
  std::vector<bool> kept;
  // Rows to insert. A row whose stored values differ counts here and in `stale` too.
  std::size_t missing = 0;
};

// Column 0 of the query is the rowid, so values start at 1. A stored NULL or number is a
// difference even if it would print the same, and gets rewritten as text.
bool stored_row_equals(const Statement& read, const std::vector<std::string_view>& row) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    const int col = static_cast<int>(c) + 1;
    if (read.column_type(col) != SQLITE_TEXT || read.column_view(col) != row[c]) return false;
  }
  return true;
}

Result<RowChanges> compare_rows(const db::ProjectDb& db, const TableColumns& table, const TableRows& rows) {
  RowChanges changes;
  changes.kept.assign(rows.size(), false);
  auto read = Statement::prepare(db, "SELECT rowid, " + column_list(table) + " FROM " + table.table);
  if (!read) return fail(read.error());
  int rc;
  while ((rc = read->step()) == SQLITE_ROW) {
    const std::int64_t rowid = read->column_int(0);
    // The range is tested first because rowid - 1 indexes `rows`; a rowid below 1 or past the end
    // is stale.
    const bool in_place = rowid >= 1 && static_cast<std::uint64_t>(rowid) <= rows.size() &&
                          stored_row_equals(*read, rows[rowid - 1]);
    if (in_place) changes.kept[rowid - 1] = true;
    else changes.stale.push_back(rowid);
  }
  // An incomplete read must not pass: rows not reached would look missing, and their inserts would
  // hit occupied rowids.
  if (rc != SQLITE_DONE) return fail(db.error_message());
  for (bool k : changes.kept) changes.missing += k ? 0 : 1;
  return changes;
}

}  // namespace

Status delete_all_rows(const db::ProjectDb& db, const char* table) {
  return db.exec((std::string("DELETE FROM ") + table).c_str());
}

Status write_table_rows(const db::ProjectDb& db, const TableColumns& table, const TableRows& rows,
                        Status (*empty_table)(const db::ProjectDb&, const char*)) {
  auto changes = compare_rows(db, table, rows);
  if (!changes) return fail(changes.error());
  // A changed row weighs two, one delete and one insert. With 800 rows the limit is 108, so 54
  // changed rows are written singly and 55 empty the table.
  const bool rewrite_all = changes->stale.size() + changes->missing > rows.size() / 8 + 8;
  if (rewrite_all) {
    if (auto st = empty_table(db, table.table); !st) return st;
  } else if (!changes->stale.empty()) {
    auto remove = Statement::prepare(db, std::string("DELETE FROM ") + table.table + " WHERE rowid = ?");
    if (!remove) return fail(remove.error());
    for (std::int64_t rowid : changes->stale) {
      remove->bind_int(1, rowid);
      if (auto st = remove->run(); !st) return st;
    }
  }
  std::string placeholders = "?";
  for (std::size_t c = 0; c < table.columns.size(); ++c) placeholders += ", ?";
  auto insert = Statement::prepare(db, std::string("INSERT INTO ") + table.table + " (rowid, " + column_list(table) +
                                           ") VALUES (" + placeholders + ")");
  if (!insert) return fail(insert.error());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // After a full rewrite the table is empty, so `kept` no longer applies.
    if (!rewrite_all && changes->kept[k]) continue;
    insert->bind_int(1, static_cast<std::int64_t>(k + 1));
    for (std::size_t c = 0; c < rows[k].size(); ++c) insert->bind_text(static_cast<int>(c) + 2, rows[k][c]);
    if (auto st = insert->run(); !st) return st;
  }
  return {};
}

Status write_rows_at(const db::ProjectDb& db, const TableColumns& table, const std::vector<std::size_t>& positions,
                     std::size_t old_count, std::size_t new_count,
                     const std::function<std::vector<std::string>(std::size_t)>& row) {
  auto remove = Statement::prepare(db, std::string("DELETE FROM ") + table.table + " WHERE rowid = ?");
  if (!remove) return fail(remove.error());
  auto remove_at = [&](std::size_t k) {
    remove->bind_int(1, static_cast<std::int64_t>(k + 1));
    return remove->run();
  };
  // With 5 old rows, 3 new ones and positions 1 and 4, this removes rowids 2 and 5, and the next
  // loop 4 and 5; deleting an absent row is no error. When the table grows, `positions` must
  // include the added rows, or they are never inserted.
  for (std::size_t k : positions)
    if (k < old_count)
      if (auto st = remove_at(k); !st) return st;
  for (std::size_t k = new_count; k < old_count; ++k)
    if (auto st = remove_at(k); !st) return st;
  std::string placeholders = "?";
  for (std::size_t c = 0; c < table.columns.size(); ++c) placeholders += ", ?";
  auto insert = Statement::prepare(db, std::string("INSERT INTO ") + table.table + " (rowid, " + column_list(table) +
                                           ") VALUES (" + placeholders + ")");
  if (!insert) return fail(insert.error());
  for (std::size_t k : positions) {
    if (k >= new_count) continue;
    const auto values = row(k);
    insert->bind_int(1, static_cast<std::int64_t>(k + 1));
    for (std::size_t c = 0; c < values.size(); ++c) insert->bind_text(static_cast<int>(c) + 2, values[c]);
    if (auto st = insert->run(); !st) return st;
  }
  return {};
}

}  // namespace app::commands
