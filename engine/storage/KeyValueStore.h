#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class Logger;

// The player's persistent key-value store. Sets and deletes are pending in
// memory (reads see them at once) until Save() writes them all in one SQLite
// transaction, so a killed process keeps the last save whole and loses only
// what came after it. Values keep their type: reading a key as another type
// gives the fallback. Used from one thread.
class KeyValueStore {
 public:
  // Told every problem with the store the player should know of (the app
  // prints them on stderr, also with --quiet); each is logged as well.
  using Notice = std::function<void(const std::string&)>;

  // Opens (or creates) the database file. Nothing the player saved is ever
  // deleted, and every fall-back is reported through `notice` and the log:
  //  - a damaged file, a file of another schema or a folder in its place is
  //    renamed to "<file>.corrupt-N" and replaced by a fresh store (holding
  //    whatever keys of a damaged file could still be read);
  //  - an empty (0-byte) file is reported and used as a fresh store;
  //  - a file that can be read but not written is read: the saved values are
  //    there, this run's changes stay in memory and Save returns false;
  //  - a file that cannot be used at all gives an in-memory store, whose Save
  //    returns false.
  static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& file, Logger& log, Notice notice = {});
  static std::unique_ptr<KeyValueStore> OpenInMemory(Logger& log, Notice notice = {});

  // Logs a problem with the stored data at error level and tells the notice.
  // Used by the store itself and by the records kept in it.
  void ReportProblem(const std::string& message) const;

  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  void SetInt(std::string_view key, int32_t value);
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string fallback = {}) const;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every pending change at once. On failure nothing is written,
  // the error is logged and the changes stay pending for the next try.
  bool Save();
  bool IsPersistent() const { return persistent; }
  // True when a file was asked for but this run could only keep data in memory.
  bool IsFallback() const { return fallback; }
  // True when the file was read but cannot be written (a fall-back as well).
  bool IsReadOnly() const { return readOnly; }

 private:
  using Value = std::variant<int32_t, float, std::string>;

  struct CloseDatabase {
    void operator()(sqlite3* database) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;

  KeyValueStore(Database database, std::string location, bool persistent, Logger& log);
  static std::unique_ptr<KeyValueStore> OpenFallback(Logger& log, Notice notice);
  static std::unique_ptr<KeyValueStore> OpenReadOnly(const std::filesystem::path& file, Logger& log, Notice notice,
                                                     const std::string& why);
  bool Load(std::string& error, int& code);
  bool WritePending(std::string& error);
  void Set(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;

  Database database;            // null only if even an in-memory database failed
  std::string location;         // file path, or ":memory:"
  bool persistent = false;
  Logger& log;
  std::map<std::string, Value, std::less<>> values;  // saved values with pending changes applied
  std::map<std::string, std::optional<Value>, std::less<>> pending;  // nullopt: delete on save
  bool pendingDeleteAll = false;
  bool fallback = false;
  bool readOnly = false;
  Notice notice;
};

}  // namespace engine
