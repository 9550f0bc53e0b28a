// save_project and load_project on a large project against their floors:
//   save floor: parse the same stateJson with simdjson, write the same
//     manuscript bytes where a file does not hold them yet, insert the same
//     rows in one transaction with reused statements;
//   load floor: read the same manuscript files and select the same rows.
// Each is run several times in this one process; the median is reported
// with its ratio to the floor, and the peak memory (getrusage) at the end.
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <simdjson.h>

#include "commands/bodies.hpp"
#include "fs/project_files.hpp"
#include "util/big_string.hpp"
#include "large_project.hpp"

namespace stdfs = std::filesystem;
using app::Json;

namespace {

// An odd number, so the median is one measured run with as many runs below it as above.
constexpr int kRuns = 5;

// Sorts its own copy, so the caller's runs stay in the order they were measured. Five values give
// index 2, the third smallest; an even count gives the upper of the two middle ones. The list must
// not be empty.
double median_ms(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Whatever f creates and destroys inside the call is counted too, such as a connection closing or
// a result text being freed. The value f returns is dropped.
template <class F>
double time_ms(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Exits without unwinding the stack, so the code that follows the failed call, including the
// removal of the folders at the end of main, does not run.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "store_bench: %s\n", what.c_str());
  std::exit(1);
}

// The peak resident size since the last reset, in MiB (VmHWM).
double peak_mib_since_reset() {
  std::ifstream status("/proc/self/status");
  // The number after the six characters of the label is in kB, and stod skips the blanks before it
  // and stops at the unit: 204800 kB gives 200.0. Without such a line the answer is -1.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}
// The resident size right now, read the same way as the peak; callers subtract it from the peak to
// get the growth over one call.
double current_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}
// The trim comes first, so heap memory already freed goes back to the system and does not sit in
// the baseline. Writing 5 to clear_refs then makes Linux restart VmHWM from the current resident
// size; without it an earlier, higher peak would hide that of the next call.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// What the floors need that is not part of the measured work: each
// document's file path, storage path and hash, as the save computes them.
struct DocumentPlan {
  stdfs::path file;
  std::string storage_path;
  std::string hash;
};

// Entry k belongs to document k of the state, and both floors rely on that order. Each document
// must name an item that is in the binder. The paths contain `dir`, so every folder needs a plan
// of its own.
std::vector<DocumentPlan> plan_documents(const std::string& dir, const Json& state) {
  app::fs::BinderIndex index(state["binder"]);
  std::vector<DocumentPlan> plan;
  for (const Json& d : state["documents"]) {
    const Json* item = index.find(d["binderItemId"].get_ref<const std::string&>());
    auto names = app::fs::binder_item_relative_path(*item, index);
    plan.push_back({app::fs::join_names(dir, *names), app::fs::storage_path_text(*names),
                    app::fs::compute_content_hash(d["content"].get_ref<const std::string&>())});
  }
  return plan;
}

// Owns the connection for its scope. Statements from prepare() belong to the caller, who must
// finalize them. NOMUTEX leaves out SQLite's own locking of the connection, so one thread at a
// time may use it.
struct Db {
  sqlite3* h = nullptr;
  explicit Db(const stdfs::path& file) {
    // There is no CREATE flag, so a missing database is an error: the folder must have been saved
    // into before a floor runs on it.
    if (sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      die("cannot open " + file.string());
    sqlite3_busy_timeout(h, 5000);
  }
  ~Db() { sqlite3_close_v2(h); }
  void exec(const char* sql) {
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(h));
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) die(sqlite3_errmsg(h));
    return s;
  }
};

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the bytes must stay in place
// until the statement has run. A view with a null pointer, as str() returns for a missing field,
// is bound as NULL, not as empty text.
void bind_sv(sqlite3_stmt* s, int i, std::string_view v) {
  int rc = sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) die("bind " + std::to_string(i) + ": " + sqlite3_errstr(rc));
}
// For statements that return no rows. The reset is needed before new values can be bound, but it
// keeps the old bindings, so a loop must set every parameter again for each row or the previous
// row's value is inserted.
void run(sqlite3* db, sqlite3_stmt* s) {
  if (sqlite3_step(s) != SQLITE_DONE) die(std::string(sqlite3_errmsg(db)) + " in " + sqlite3_expanded_sql(s));
  sqlite3_reset(s);
}

// A missing field, or one that is not a string, gives an empty view. The view points into the
// parser's memory and is valid while the parser holds this document.
std::string_view str(simdjson::dom::element e, const char* key) {
  std::string_view v;
  return e[key].get(v) == simdjson::SUCCESS ? v : std::string_view();
}
// The fallback also covers a value that is present but not an integer.
std::int64_t num(simdjson::dom::element e, const char* key, std::int64_t fallback) {
  std::int64_t v;
  return e[key].get(v) == simdjson::SUCCESS ? v : fallback;
}

// The save floor: simdjson parse, the same manuscript bytes written in
// place, the same rows inserted in one transaction with reused statements.
void save_floor(const std::string& dir, const simdjson::padded_string& state_json,
                const std::vector<DocumentPlan>& plan) {
  // The parser owns every string that is bound below, so it has to outlive all the inserts. It is
  // made anew on each call, which puts its allocations into the measured time.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(state_json).get(root) != simdjson::SUCCESS) die("simdjson parse failed");

  Db db(stdfs::path(dir) / "project.sqlite");
  // One transaction around all rows spares a commit for each insert. DEFERRED takes the write lock
  // at the first write, not here.
  db.exec("BEGIN DEFERRED");
  // REPLACE removes the old row, so the subquery carries its created_at over into the new one. For
  // a project that has no row yet, ?5 fills both times.
  sqlite3_stmt* project = db.prepare(
      "INSERT OR REPLACE INTO projects (id, title, author, target_word_count, status, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, 'active', COALESCE((SELECT created_at FROM projects WHERE id = ?1), ?5), ?5)");
  bind_sv(project, 1, str(root, "id"));
  bind_sv(project, 2, str(root, "title"));
  bind_sv(project, 3, str(root, "author"));
  sqlite3_bind_int64(project, 4, num(root, "targetWordCount", 100000));
  bind_sv(project, 5, str(root, "updatedAt"));
  run(db.h, project);
  sqlite3_stmt* meta = db.prepare("INSERT OR REPLACE INTO project_metadata (key, value) VALUES (?, ?)");
  // Kept in a named string because bind_sv does not copy; a temporary would be gone before the row
  // is inserted.
  std::string target = std::to_string(num(root, "targetWordCount", 100000));
  for (auto [k, v] : {std::pair<const char*, std::string_view>{"id", str(root, "id")},
                      {"title", str(root, "title")}, {"author", str(root, "author")}, {"targetWordCount", target},
                      {"selectedItemId", str(root, "selectedItemId")}, {"updatedAt", str(root, "updatedAt")}}) {
    bind_sv(meta, 1, k);
    bind_sv(meta, 2, v);
    run(db.h, meta);
  }

  // Prepared before search_index is dropped and created again further down. That works because
  // SQLite compiles a prepare_v2 statement again by itself when the schema has changed by the time
  // it is stepped.
  sqlite3_stmt* index = db.prepare("INSERT INTO search_index (item_id, type, title, body) VALUES (?, ?, ?, ?)");
  // This table, like the three after it, is emptied before it is filled, so it ends up holding
  // just the rows of this state.
  db.exec("DELETE FROM binder_items");
  sqlite3_stmt* binder = db.prepare(
      "INSERT INTO binder_items (id, project_id, parent_id, type, title, synopsis, status, target_word_count, "
      "sort_order, include_in_compile, metadata_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?)");
  for (simdjson::dom::element b : root["binder"].get_array()) {
    bind_sv(binder, 1, str(b, "id"));
    bind_sv(binder, 2, str(b, "projectId"));
    // The else branch must bind NULL explicitly: the reset keeps bindings, so a top-level item
    // would otherwise get the parent of the row before it.
    if (b["parentId"].is_string()) bind_sv(binder, 3, str(b, "parentId"));
    else sqlite3_bind_null(binder, 3);
    bind_sv(binder, 4, str(b, "type"));
    bind_sv(binder, 5, str(b, "title"));
    bind_sv(binder, 6, str(b, "synopsis"));
    bind_sv(binder, 7, str(b, "status"));
    sqlite3_bind_int64(binder, 8, num(b, "targetWordCount", 0));
    sqlite3_bind_int64(binder, 9, num(b, "sortOrder", 1));
    // A missing or non-boolean field counts as true, and the flag is stored as 1 or 0.
    bool include = true;
    if (b["includeInCompile"].get(include) != simdjson::SUCCESS) include = true;
    sqlite3_bind_int64(binder, 10, include ? 1 : 0);
    bind_sv(binder, 11, str(b, "metadataJson"));
    bind_sv(binder, 12, str(b, "createdAt"));
    bind_sv(binder, 13, str(b, "updatedAt"));
    run(db.h, binder);
  }
  db.exec("DELETE FROM documents");
  sqlite3_stmt* document = db.prepare(
      "INSERT INTO documents (id, binder_item_id, storage_path, format, content_hash, last_edited_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  // Walks the plan in step with the documents array; the two must have the same order and length.
  std::size_t k = 0;
  for (simdjson::dom::element d : root["documents"].get_array()) {
    bind_sv(document, 1, str(d, "id"));
    bind_sv(document, 2, str(d, "binderItemId"));
    bind_sv(document, 3, plan[k].storage_path);
    bind_sv(document, 4, str(d, "format"));
    bind_sv(document, 5, plan[k].hash);
    bind_sv(document, 6, str(d, "updatedAt"));
    bind_sv(document, 7, str(d, "updatedAt"));
    run(db.h, document);
    ++k;
  }
  db.exec("DELETE FROM snapshots");
  sqlite3_stmt* snapshot = db.prepare(
      "INSERT INTO snapshots (id, document_id, title, content, note, created_at) VALUES (?, ?, ?, ?, ?, ?)");
  for (simdjson::dom::element s : root["snapshots"].get_array()) {
    bind_sv(snapshot, 1, str(s, "id"));
    bind_sv(snapshot, 2, str(s, "documentId"));
    bind_sv(snapshot, 3, str(s, "title"));
    bind_sv(snapshot, 4, str(s, "content"));
    bind_sv(snapshot, 5, str(s, "note"));
    bind_sv(snapshot, 6, str(s, "createdAt"));
    run(db.h, snapshot);
  }
  db.exec("DELETE FROM story_entities");
  sqlite3_stmt* entity = db.prepare(
      "INSERT INTO story_entities (id, project_id, type, name, aliases_json, description, fields_json, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  // The index rows are inserted later and bind these texts without a copy, so the strings are kept
  // until then. Binding starts after this loop, when the vector no longer grows and moves its
  // elements.
  std::vector<std::string> entity_bodies;
  for (simdjson::dom::element e : root["storyEntities"].get_array()) {
    // Both columns hold JSON text, so the array and the object are written back out without
    // blanks. The strings live until this row has been inserted.
    std::string aliases = simdjson::minify(e["aliases"]), fields = simdjson::minify(e["fields"]);
    bind_sv(entity, 1, str(e, "id"));
    bind_sv(entity, 2, str(e, "projectId"));
    bind_sv(entity, 3, str(e, "type"));
    bind_sv(entity, 4, str(e, "name"));
    bind_sv(entity, 5, aliases);
    bind_sv(entity, 6, str(e, "description"));
    bind_sv(entity, 7, fields);
    bind_sv(entity, 8, str(e, "createdAt"));
    bind_sv(entity, 9, str(e, "updatedAt"));
    run(db.h, entity);
    entity_bodies.push_back(aliases + " " + std::string(str(e, "description")) + " " + fields);
  }
  // The index is emptied the way the save empties it: dropped and created
  // again by its own statement (an FTS5 DELETE reads every row back).
  sqlite3_stmt* create = db.prepare("SELECT sql FROM sqlite_master WHERE name = 'search_index'");
  if (sqlite3_step(create) != SQLITE_ROW) die("no search_index");
  // Copied, because the column's pointer ends with the finalize. The finalize in turn must come
  // before the DROP, which SQLite refuses while a SELECT on the connection is still in progress.
  const std::string create_sql = reinterpret_cast<const char*>(sqlite3_column_text(create, 0));
  sqlite3_finalize(create);
  db.exec("DROP TABLE search_index");
  db.exec(create_sql.c_str());
  // Items are indexed with their synopsis as the body; the text of a document gets a row of its
  // own below, under the same item id.
  for (simdjson::dom::element b : root["binder"].get_array()) {
    bind_sv(index, 1, str(b, "id"));
    bind_sv(index, 2, str(b, "type"));
    bind_sv(index, 3, str(b, "title"));
    bind_sv(index, 4, str(b, "synopsis"));
    run(db.h, index);
  }
  k = 0;
  for (simdjson::dom::element e : root["storyEntities"].get_array()) {
    bind_sv(index, 1, str(e, "id"));
    bind_sv(index, 2, str(e, "type"));
    bind_sv(index, 3, str(e, "name"));
    // Same array and same order as the loop that filled entity_bodies, so k picks the matching
    // body.
    bind_sv(index, 4, entity_bodies[k++]);
    run(db.h, index);
  }
  // Document rows of the index carry their item's title; the floor looks it
  // up by a plain scan like the rows above.
  std::unordered_map<std::string_view, std::string_view> titles;
  // If an id occurred twice, emplace would keep the first title. Keys and values are views into
  // the parsed document, so no text is copied.
  for (simdjson::dom::element b : root["binder"].get_array()) titles.emplace(str(b, "id"), str(b, "title"));
  for (simdjson::dom::element d : root["documents"].get_array()) {
    bind_sv(index, 1, str(d, "binderItemId"));
    bind_sv(index, 2, "document");
    // An item id that is not in the map yields an empty view, which is bound as NULL.
    bind_sv(index, 3, titles[str(d, "binderItemId")]);
    bind_sv(index, 4, str(d, "content"));
    run(db.h, index);
  }
  // Every statement is finalized before the connection closes at the end of the function; with
  // close_v2 a leftover one would keep the connection alive.
  for (auto* s : {project, meta, binder, document, snapshot, entity, index}) sqlite3_finalize(s);
  db.exec("COMMIT");

  // Files that already hold their text are left alone, as the save leaves
  // them; the others are written in place.
  k = 0;
  // Shared by all files, so its memory is reused from one comparison to the next.
  std::string on_disk;
  for (simdjson::dom::element d : root["documents"].get_array()) {
    std::string_view content = str(d, "content");
    const stdfs::path& file = plan[k++].file;
    struct stat st;
    // The size is compared first, so a file of another length is rewritten without being read.
    // Equal sizes prove nothing yet: an edit that swaps one character for another of the same
    // width shows up only in the bytes.
    if (::stat(file.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) == content.size()) {
      int in = ::open(file.c_str(), O_RDONLY);
      on_disk.resize(content.size());
      // An open that fails or a read that comes up short counts as different and leads to the
      // write below. An empty file with empty content reads 0 bytes and counts as the same.
      bool same = in >= 0 && ::read(in, on_disk.data(), on_disk.size()) == st.st_size && on_disk == content;
      if (in >= 0) ::close(in);
      if (same) continue;
    }
    // Truncates and writes the file itself, with no temporary file, rename or sync, so the floor
    // holds just the cost of the bytes. A partial write is treated as a failure.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) die("write");
    ::close(fd);
  }
}

// The load floor: the same files read whole and the same rows selected,
// every column of every row touched. With `result`, every byte read is also
// copied into one result text, as a load must return it (no escaping).
std::size_t load_floor(const std::string& dir, const std::vector<DocumentPlan>& plan, std::string* result = nullptr) {
  std::size_t bytes = 0;
  if (result) {
    result->clear();
    // The database's size serves as the estimate for the whole text, although the manuscript files
    // are appended after the rows.
    app::reserve_big_string(*result, stdfs::file_size(stdfs::path(dir) / "project.sqlite"));
  }
  Db db(stdfs::path(dir) / "project.sqlite");
  for (const char* sql : {
           "SELECT id, title, author, target_word_count, status, created_at, updated_at FROM projects LIMIT 1",
           "SELECT value FROM project_metadata WHERE key = 'selectedItemId' LIMIT 1",
           "SELECT id, parent_id, type, title, synopsis, status, target_word_count, sort_order, project_id, "
           "include_in_compile, metadata_json, created_at, updated_at FROM binder_items",
           "SELECT id, binder_item_id, storage_path, format, content_hash, last_edited_at, updated_at FROM documents",
           "SELECT id, document_id, title, content, note, created_at FROM snapshots",
           "SELECT id, type, name, aliases_json, description, fields_json, project_id, created_at, updated_at FROM "
           "story_entities"}) {
    sqlite3_stmt* s = db.prepare(sql);
    while (sqlite3_step(s) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        // The text must be asked for before the byte count: column_text turns a number into text,
        // and column_bytes then gives the length of that text, 4 for 6000. A NULL column gives a
        // null pointer and 0 bytes, hence the check before appending.
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
        if (result && text) result->append(text, static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
      }
    sqlite3_finalize(s);
  }
  // One buffer for all files, so it is enlarged only when a longer file than before comes along.
  std::string buffer;
  for (const auto& d : plan) {
    int fd = ::open(d.file.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) die("read " + d.file.string());
    buffer.resize(static_cast<std::size_t>(st.st_size));
    // A single read has to deliver the whole file; an empty one returns 0 and passes.
    if (::read(fd, buffer.data(), buffer.size()) != st.st_size) die("short read");
    ::close(fd);
    bytes += buffer.size();
    if (result) result->append(buffer);
  }
  return bytes;
}

}  // namespace

int main() {
  // The process id in the name keeps two runs at the same time out of each other's folders.
  const stdfs::path root = stdfs::temp_directory_path() / ("quillora-store-bench-" + std::to_string(::getpid()));
  // The program and the floor each get their own folder, so neither works on files or rows the
  // other has just written.
  const std::string save_dir = (root / "project").string(), floor_dir = (root / "floor").string();
  stdfs::create_directories(save_dir);
  stdfs::create_directories(floor_dir);

  // Setup, not measured: the project, its JSON text, both folders saved once.
  Json state = bench::make_large_project();
  const std::string state_json = app::dump_compact(state);
  // Needs the full state, contents included, so it has to come before the state is released below.
  const auto plan = plan_documents(save_dir, state), floor_plan = plan_documents(floor_dir, state);
  std::size_t chars = 0;
  for (const Json& d : state["documents"]) {
    const std::string& c = d["content"].get_ref<const std::string&>();
    // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are skipped.
    // The three bytes E4 B8 80 count once, for E4.
    for (unsigned char ch : c) chars += (ch & 0xC0) != 0x80;
  }
  std::printf("project: %zu binder items, %zu documents (%zu characters), %zu snapshots, %zu entities; "
              "stateJson %.1f MiB\n",
              state["binder"].size(), state["documents"].size(), chars, state["snapshots"].size(),
              state["storyEntities"].size(), state_json.size() / 1048576.0);
  // Frees the large JSON tree before memory is measured. From here on the work uses state_json and
  // the plans, which hold their own copies.
  state = Json();
  for (const auto& dir : {save_dir, floor_dir})
    if (auto st = app::commands::save_project(dir, state_json); !st) die("first save: " + st.error());
  // simdjson reads a little past the end of its input, so it needs a copy with spare bytes. Making
  // it here keeps the copying out of the floor's time.
  const simdjson::padded_string padded(state_json);

  // Memory: one save and one load, each after returning free memory to the
  // system, with the peak resident size measured over the call.
  reset_peak();
  // Read after the reset, so that peak and baseline start from the same point: 300 MiB before and
  // a peak of 420 give +120.
  double before = current_mib();
  if (auto st = app::commands::save_project(save_dir, state_json); !st) die("save: " + st.error());
  const double save_peak = peak_mib_since_reset() - before;
  std::size_t loaded_bytes = 0;
  reset_peak();
  before = current_mib();
  {
    // The result is freed at the end of this block, before the peak is read. That loses nothing,
    // since VmHWM keeps the highest value reached.
    auto r = app::commands::load_project(save_dir);
    if (!r) die("load: " + r.error());
    loaded_bytes = r->size();
  }
  const double load_peak = peak_mib_since_reset() - before;

  // Time: alternate the measured work and its floor so both see the same
  // machine state (page cache, allocator).
  std::vector<double> save_ms, save_floor_ms, load_ms, load_floor_ms, load_copy_ms;
  // By now both folders hold this same state, so the saves timed here are repeated saves, not
  // first ones.
  for (int i = 0; i < kRuns; ++i) {
    save_ms.push_back(time_ms([&] {
      if (auto st = app::commands::save_project(save_dir, state_json); !st) die("save: " + st.error());
    }));
    save_floor_ms.push_back(time_ms([&] { save_floor(floor_dir, padded, floor_plan); }));
    load_ms.push_back(time_ms([&] {
      if (!app::commands::load_project(save_dir)) die("load failed");
    }));
    load_floor_ms.push_back(time_ms([&] { load_floor(floor_dir, floor_plan); }));
    // The text is created inside the timed call, so allocating and freeing it is part of this
    // floor.
    load_copy_ms.push_back(time_ms([&] {
      std::string result;
      load_floor(floor_dir, floor_plan, &result);
    }));
  }

  // A ratio above 1 means slower than the floor: 300 ms against 200 ms prints 1.50. The targets
  // are only printed; missing one does not change the exit code.
  double s = median_ms(save_ms), sf = median_ms(save_floor_ms), l = median_ms(load_ms), lf = median_ms(load_floor_ms);
  std::printf("save_project   %8.1f ms   floor %8.1f ms   ratio %.2f   (target <= 1.5)\n", s, sf, s / sf);
  std::printf("load_project   %8.1f ms   floor %8.1f ms   ratio %.2f   (target <= 1.5)   result %.1f MiB\n", l, lf,
              l / lf, loaded_bytes / 1048576.0);
  const double lc = median_ms(load_copy_ms);
  std::printf("               (floor that also copies what it reads into one result text: %.1f ms, ratio %.2f)\n", lc,
              l / lc);
  std::printf("memory: save peak +%.1f MiB, load peak +%.1f MiB over the resident size before the call\n",
              save_peak, load_peak);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so one division by 1024 makes it MiB.
  std::printf("peak resident size of the whole run (getrusage): %.1f MiB\n", usage.ru_maxrss / 1024.0);
  auto list = [](const std::vector<double>& v) {
    std::string s;
    // Adding 0.5 before the cut rounds to the nearest millisecond: 12.6 becomes 13.
    for (double x : v) s += std::to_string(static_cast<int>(x + 0.5)) + " ";
    return s;
  };
  std::printf("medians of %d runs each; runs (ms): save %s| floor %s| load %s| floor %s\n", kRuns,
              list(save_ms).c_str(), list(save_floor_ms).c_str(), list(load_ms).c_str(), list(load_floor_ms).c_str());

  std::error_code ec;
  // With an error code passed in, a clean-up that fails neither throws nor spoils a finished run.
  stdfs::remove_all(root, ec);
  return 0;
}
