#include "engine/storage/KeyValueStore.h"

#include "engine/log/Logger.h"

#include <sqlite3.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <limits>
#include <vector>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// On-disk format: one row per key, with the value's type kept beside it so a
// float stays a float and an int an int.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
    " WITHOUT ROWID";
// These numbers are stored in each row's type column, so renumbering them would make Load read
// existing files as the wrong types.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

// Another copy of the game holding the write lock should delay a save briefly,
// not fail it outright.
constexpr int kBusyTimeoutMs = 250;

// Owns one prepared statement and finalizes it on scope exit. A failed prepare leaves it null, so
// check Ok() before binding or running; finalizing null does nothing.
class Statement {
 public:
  Statement(sqlite3* database, const char* sql) {
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK) {
      statement = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(statement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement != nullptr; }
  sqlite3_stmt* Get() const { return statement; }

  // Runs a statement that returns no rows, then readies it for new values.
  bool Run(std::string& error) {
    // The message is read before the reset because it describes the connection's latest failure.
    // Resetting also ends the statement, so none is still active when the transaction commits.
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) {
      error = sqlite3_errmsg(sqlite3_db_handle(statement));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
  }

 private:
  sqlite3_stmt* statement = nullptr;
};

bool Exec(sqlite3* database, const char* sql, std::string& error) {
  if (sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
    return true;
  }
  error = sqlite3_errmsg(database);
  return false;
}

// SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must stay alive and
// unchanged until the statement has run. The callers pass strings held in `pending`, which isn't
// touched during the write.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
         SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  // The text is fetched before its size because the fetch may convert the value to UTF-8, which
  // changes the byte count. Using the size keeps embedded zero bytes, and NULL becomes an empty
  // string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Not an SQLite code: the file is a database, but not one of ours.
constexpr int kWrongSchema = 1000;

// The file must hold nothing yet, or our one table with our three columns:
// another program's database, or another layout, is set aside rather than
// mixed in with.
bool SchemaIsOurs(sqlite3* database, std::string& error) {
  Statement tables(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
  Statement columns(database, "SELECT name FROM pragma_table_info('kv') ORDER BY cid");
  if (!tables.Ok() || !columns.Ok()) {
    error = sqlite3_errmsg(database);
    return false;
  }
  std::vector<std::string> found;
  while (sqlite3_step(tables.Get()) == SQLITE_ROW) found.push_back(ColumnText(tables.Get(), 0));
  std::vector<std::string> kvColumns;
  while (sqlite3_step(columns.Get()) == SQLITE_ROW) kvColumns.push_back(ColumnText(columns.Get(), 0));
  if (found.empty() ||
      (found == std::vector<std::string>{"kv"} && kvColumns == std::vector<std::string>{"key", "type", "value"})) {
    return true;
  }
  error = fmt::format("it holds tables this game does not write ({})", fmt::join(found, ", "));
  return false;
}

// Opens a connection and makes sure the table exists. Returns null and fills
// `error` when the location is unusable (including files that are not databases).
sqlite3* OpenDatabase(const std::string& location, bool onDisk, Logger& log, std::string& error, int& code) {
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(location.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = database ? sqlite3_errmsg(database) : "out of memory";
    code = database ? sqlite3_errcode(database) & 0xff : SQLITE_NOMEM;
    sqlite3_close_v2(database);
    return nullptr;
  }
  sqlite3_busy_timeout(database, kBusyTimeoutMs);

  if (onDisk && sqlite3_db_readonly(database, "main") == 1) {
    // SQLite opens a file it may not write read-only without failing; a
    // store that cannot save must not pass for one that can.
    error = "the file is read-only for this user";
    code = SQLITE_READONLY;
    sqlite3_close_v2(database);
    return nullptr;
  }
  bool ok = true;
  if (onDisk) {
    // WAL plus a full sync on every commit: a commit that returned is on
    // disk, and an interrupted one is rolled back on the next open.
    Statement journal(database, "PRAGMA journal_mode=WAL");
    const int step = journal.Ok() ? sqlite3_step(journal.Get()) : SQLITE_ERROR;
    if (step != SQLITE_ROW) {
      error = sqlite3_errmsg(database);
      ok = false;
    } else if (const std::string mode = ColumnText(journal.Get(), 0); mode != "wal") {
      log.Warning("Store {} runs with journal mode '{}' instead of WAL", location, mode);
    }
    ok = ok && Exec(database, "PRAGMA synchronous=FULL", error);
  }
  if (ok && !SchemaIsOurs(database, error)) {
    // Checked before the table is made, so the foreign file is left as it was.
    code = sqlite3_errcode(database) & 0xff;
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) code = kWrongSchema;
    sqlite3_close_v2(database);
    return nullptr;
  }
  ok = ok && Exec(database, kCreateTable, error);
  if (!ok) {
    code = sqlite3_errcode(database) & 0xff;
    sqlite3_close_v2(database);
    return nullptr;
  }
  return database;
}

// Files that are no usable store and are moved aside: damaged ones, and
// databases of another layout.
bool IsSetAside(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == kWrongSchema; }

// A WAL store's newest writes may sit in its -wal file while the main file is
// still empty.
bool HasJournal(const std::filesystem::path& file) {
  std::filesystem::path wal = file;
  wal += "-wal";
  std::error_code error;
  return std::filesystem::is_regular_file(wal, error) && std::filesystem::file_size(wal, error) > 0 && !error;
}

// A path as SQLite reads it inside a file: URI.
std::string UriPath(const std::string& path) {
  std::string out;
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// Renames a damaged database (and its journal files) out of the way, keeping it
// for inspection. Returns the new name, or empty when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::error_code error;
  // Takes the first free number from 1 to 999, so earlier damaged copies are never overwritten:
  // with .corrupt-1 present, the next is .corrupt-2.
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path target = file;
    target += ".corrupt-" + std::to_string(n);
    if (std::filesystem::exists(target, error)) continue;
    std::filesystem::rename(file, target, error);
    if (error) return {};
    // A journal left under the old name would sit where SQLite looks for the fresh database's own.
    // Adding the suffix to the new name keeps the set together: "a.db-wal" becomes
    // "a.db.corrupt-1-wal".
    for (const char* suffix : {"-wal", "-shm"}) {
      std::filesystem::path companion = file;
      companion += suffix;
      std::filesystem::path companionTarget = target;
      companionTarget += suffix;
      if (std::filesystem::exists(companion, error)) std::filesystem::rename(companion, companionTarget, error);
    }
    return target;
  }
  return {};
}

}  // namespace

// Statements are locals of the functions that use them, so they are finalized before the
// connection closes.
void KeyValueStore::CloseDatabase::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

KeyValueStore::KeyValueStore(Database database, std::string location, bool persistent, Logger& log)
    : database(std::move(database)), location(std::move(location)), persistent(persistent), log(log) {}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const std::filesystem::path& file, Logger& log, Notice notice) {
  const std::string location = file.string();
  auto report = [&](const std::string& message) {
    log.Error(message);
    if (notice) notice(message);
  };
  std::error_code folderError;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), folderError);
  }
  if (folderError) {
    report(fmt::format("Could not open the store {}: cannot create its folder: {}; keeping data in memory only, "
                       "nothing will be saved",
                       location, folderError.message()));
    return OpenFallback(log, std::move(notice));
  }

  std::error_code statError;
  if (std::filesystem::is_directory(file, statError)) {
    const std::filesystem::path aside = MoveAside(file);
    if (aside.empty()) {
      report(fmt::format("The store {} is a folder and could not be moved aside; keeping data in memory only, "
                         "nothing will be saved",
                         location));
      return OpenFallback(log, std::move(notice));
    }
    report(fmt::format("The store {} was a folder; moved it to {} and started a fresh store", location,
                       aside.string()));
  } else if (std::filesystem::is_regular_file(file, statError) && std::filesystem::file_size(file, statError) == 0 &&
             !statError && !HasJournal(file)) {
    // SQLite would take it for a new database without a word; an emptied
    // save is worth telling the player about.
    report(fmt::format("The store {} is empty (0 bytes): no saved progress could be read; starting a fresh store",
                       location));
  }

  std::map<std::string, Value, std::less<>> salvaged;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    int code = SQLITE_OK;
    if (Database database{OpenDatabase(location, true, log, error, code)}) {
      std::unique_ptr<KeyValueStore> store(new KeyValueStore(std::move(database), location, true, log));
      store->notice = notice;
      if (store->Load(error, code)) {
        if (!salvaged.empty()) {
          // Rows read before the damage are written into the fresh file.
          for (auto& [key, value] : salvaged) store->Set(key, std::move(value));
          store->Save();
        }
        return store;
      }
      salvaged = std::move(store->values);
    }
    std::filesystem::path aside;
    if (attempt == 0 && IsSetAside(code) && !(aside = MoveAside(file)).empty()) {
      // A damaged file would otherwise make every later run memory-only and
      // lose all progress from here on.
      report(fmt::format("The store {} is damaged ({}); moved it to {} and started a fresh one keeping {} readable keys",
                         location, error, aside.string(), salvaged.size()));
      continue;
    }
    if (attempt == 0 && std::filesystem::is_regular_file(file, statError)) {
      return OpenReadOnly(file, log, std::move(notice), error);
    }
    report(fmt::format("Could not open the store {}: {}; keeping data in memory only, nothing will be saved", location,
                       error));
    return OpenFallback(log, std::move(notice));
  }
  return OpenFallback(log, std::move(notice));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenReadOnly(const std::filesystem::path& file, Logger& log,
                                                           Notice notice, const std::string& why) {
  const std::string location = file.string();
  // mode=ro reads a WAL store whose -shm can be had; immutable=1 reads the
  // main file alone where even that cannot be written.
  for (const char* parameters : {"mode=ro", "mode=ro&immutable=1"}) {
    sqlite3* handle = nullptr;
    const std::string uri = "file:" + UriPath(location) + "?" + parameters;
    if (sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(handle);
      continue;
    }
    std::string error;
    int code = SQLITE_OK;
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(Database(handle), location, false, log));
    store->notice = notice;
    if (!SchemaIsOurs(handle, error) || !store->Load(error, code)) continue;
    store->fallback = true;
    store->readOnly = true;
    store->ReportProblem(fmt::format("The store {} cannot be written ({}); the saved progress is read, but nothing "
                                     "from this run will be saved",
                                     location, why));
    return store;
  }
  std::unique_ptr<KeyValueStore> store = OpenFallback(log, notice);
  store->ReportProblem(fmt::format("Could not open the store {}: {}; keeping data in memory only, nothing will be saved",
                                   location, why));
  return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFallback(Logger& log, Notice notice) {
  std::unique_ptr<KeyValueStore> store = OpenInMemory(log, std::move(notice));
  store->fallback = true;
  return store;
}

void KeyValueStore::ReportProblem(const std::string& message) const {
  log.Error(message);
  if (notice) notice(message);
}


std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory(Logger& log, Notice notice) {
  const std::string location = ":memory:";
  std::string error;
  int code = SQLITE_OK;
  Database database{OpenDatabase(location, false, log, error, code)};
  if (!database) {
    // The map alone still serves reads and writes for this run.
    log.Error("Could not open an in-memory store: {}", error);
  }
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(std::move(database), location, false, log));
  store->notice = std::move(notice);
  return store;
}

// Fills `values` row by row and leaves them there on failure, so OpenFile can rescue what was read
// before the damage.
bool KeyValueStore::Load(std::string& error, int& code) {
  sqlite3* db = database.get();
  Statement select(db, "SELECT key, type, value FROM kv");
  if (!select.Ok()) {
    error = sqlite3_errmsg(db);
    code = sqlite3_errcode(db) & 0xff;
    return false;
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.Get())) == SQLITE_ROW) {
    sqlite3_stmt* row = select.Get();
    std::string key = ColumnText(row, 0);
    switch (sqlite3_column_int(row, 1)) {
      case kInt:
        values.insert_or_assign(std::move(key), Value(sqlite3_column_int(row, 2)));
        break;
      case kFloat:
        // SQLite keeps NaN as NULL.
        values.insert_or_assign(std::move(key),
                                Value(sqlite3_column_type(row, 2) == SQLITE_NULL
                                          ? std::numeric_limits<float>::quiet_NaN()
                                          : static_cast<float>(sqlite3_column_double(row, 2))));
        break;
      case kString:
        values.insert_or_assign(std::move(key), Value(ColumnText(row, 2)));
        break;
      // The row is left out of the map but stays in this file, since Save writes only pending
      // changes. It goes when its key is set or deleted, or on DeleteAll.
      default:
        log.Warning("Store {} skips key '{}' of unknown type", location, key);
        break;
    }
  }
  if (step != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    code = step & 0xff;
    return false;
  }
  return true;
}

void KeyValueStore::Set(std::string_view key, Value value) {
  // Copied here first because the next line moves the value away. A later change to the same key
  // replaces the earlier one, so only the last is written.
  pending.insert_or_assign(std::string(key), value);
  values.insert_or_assign(std::string(key), std::move(value));
}

// The pointer leads into the map and stays valid until that key is erased or the map is cleared.
const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) const {
  const auto found = values.find(key);
  return found == values.end() ? nullptr : &found->second;
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
  const Value* value = Find(key);
  const auto* typed = value ? std::get_if<int32_t>(value) : nullptr;
  return typed ? *typed : fallback;
}

void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
  const Value* value = Find(key);
  const auto* typed = value ? std::get_if<float>(value) : nullptr;
  return typed ? *typed : fallback;
}

void KeyValueStore::SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }

std::string KeyValueStore::GetString(std::string_view key, std::string fallback) const {
  const Value* value = Find(key);
  const auto* typed = value ? std::get_if<std::string>(value) : nullptr;
  return typed ? *typed : fallback;
}

// True whatever the stored type, so a getter for another type can still return its fallback.
bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

void KeyValueStore::DeleteKey(std::string_view key) {
  if (const auto found = values.find(key); found != values.end()) {
    values.erase(found);
  }
  // Recorded even when the map lacks the key, since the table may hold a row that Load skipped.
  // Deleting a row that doesn't exist succeeds.
  pending.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueStore::DeleteAll() {
  values.clear();
  // Earlier changes would be wiped anyway. Later ones collect anew and are written after the wipe:
  // set a, DeleteAll, set b saves only b.
  pending.clear();
  pendingDeleteAll = true;
}

bool KeyValueStore::Save() {
  if (readOnly) {
    log.Warning("Store not saved: the store file {} can be read but not written", location);
    return false;
  }
  if (fallback) {
    // Saying "saved" here would hide that progress is lost when the game quits.
    log.Warning("Store not saved: the store file could not be opened, so this run keeps data in memory only");
    return false;
  }
  if (pending.empty() && !pendingDeleteAll) {
    return true;
  }
  if (database) {
    std::string error;
    if (!WritePending(error)) {
      log.Error("Could not save the store {}: {}", location, error);
      return false;
    }
  }
  pending.clear();
  pendingDeleteAll = false;
  return true;
}

// Applies the wipe first and then each change, stopping at the first failure. Either everything
// commits or everything is rolled back, and `pending` is left for Save to clear.
bool KeyValueStore::WritePending(std::string& error) {
  sqlite3* db = database.get();
  // IMMEDIATE takes the write lock up front, so a busy database fails here
  // rather than halfway through.
  if (!Exec(db, "BEGIN IMMEDIATE", error)) {
    return false;
  }
  Statement upsert(db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
  Statement erase(db, "DELETE FROM kv WHERE key = ?1");
  bool ok = upsert.Ok() && erase.Ok();
  if (!ok) {
    error = "could not prepare the writes";
  }
  if (ok && pendingDeleteAll) {
    ok = Exec(db, "DELETE FROM kv", error);
  }
  for (auto change = pending.begin(); ok && change != pending.end(); ++change) {
    const auto& [key, value] = *change;
    if (!value) {
      ok = BindText(erase.Get(), 1, key) && erase.Run(error);
      continue;
    }
    sqlite3_stmt* statement = upsert.Get();
    ok = BindText(statement, 1, key);
    if (const auto* number = std::get_if<int32_t>(&*value)) {
      ok = ok && sqlite3_bind_int(statement, 2, kInt) == SQLITE_OK &&
           sqlite3_bind_int(statement, 3, *number) == SQLITE_OK;
    } else if (const auto* real = std::get_if<float>(&*value)) {
      // Widening a float to double is exact, so Load's cast back gives the same float: 0.1f is
      // stored as about 0.10000000149 and returns as 0.1f.
      ok = ok && sqlite3_bind_int(statement, 2, kFloat) == SQLITE_OK &&
           sqlite3_bind_double(statement, 3, *real) == SQLITE_OK;
    } else {
      ok = ok && sqlite3_bind_int(statement, 2, kString) == SQLITE_OK &&
           BindText(statement, 3, std::get<std::string>(*value));
    }
    ok = ok && upsert.Run(error);
  }
  ok = ok && Exec(db, "COMMIT", error);
  if (!ok) {
    // A failed bind doesn't fill `error`, so the message is fetched here, before ROLLBACK can
    // replace it. The rollback's own error is kept apart so the first cause is reported.
    if (error.empty()) {
      error = sqlite3_errmsg(db);
    }
    std::string ignored;
    Exec(db, "ROLLBACK", ignored);
  }
  return ok;
}

}  // namespace engine
