// Writing a table's rows in place: a save of a large project that changed
// one chapter rewrites that chapter's rows, not the book.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/repository.hpp"
#include "util/result.hpp"

namespace app::commands {

// The rows a save writes into one table, in table order, each value as text.
// Row k belongs at rowid k + 1: where emptying the table and inserting the
// rows in order puts it, so the table reads back in the same order whichever
// way it was written.
class TableRows {
 public:
  void add(std::vector<std::string_view> values) { rows_.push_back(std::move(values)); }
  // A text made for a row, kept as long as the rows.
  std::string_view keep(std::string text) { return texts_.emplace_back(std::move(text)); }
  std::size_t size() const { return rows_.size(); }
  const std::vector<std::string_view>& operator[](std::size_t k) const { return rows_[k]; }

 private:
  std::vector<std::vector<std::string_view>> rows_;
  std::deque<std::string> texts_;  // a deque: its strings never move
};

// A table and the columns a save writes, in the rows' order.
struct TableColumns {
  const char* table;
  std::vector<const char*> columns;
};

// Brings `table` to exactly `rows` (values and rowids). Only stored rows that
// differ are deleted and written again; when more than about an eighth of the
// rows differ, `empty_table` runs and every row is inserted.
Status write_table_rows(const db::ProjectDb& db, const TableColumns& table, const TableRows& rows,
                        Status (*empty_table)(const db::ProjectDb&, const char* table));

// Brings `table` from `old_count` rows to `new_count` when only the rows at
// `positions` (ascending) differ: those are written again at their rowids,
// rows past the new end are removed. `row(k)` gives row k's values.
Status write_rows_at(const db::ProjectDb& db, const TableColumns& table, const std::vector<std::size_t>& positions,
                     std::size_t old_count, std::size_t new_count,
                     const std::function<std::vector<std::string>(std::size_t)>& row);

// Empties a table with DELETE.
Status delete_all_rows(const db::ProjectDb& db, const char* table);

}  // namespace app::commands
