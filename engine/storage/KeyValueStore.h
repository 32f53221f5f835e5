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
  // Opens (or creates) the database file. A damaged file is renamed to
  // "<file>.corrupt-N" and replaced by a fresh one holding whatever keys could
  // still be read. If the file cannot be used at all, logs an error and returns
  // an in-memory store so the game still runs; its Save then returns false.
  static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& file, Logger& log);
  static std::unique_ptr<KeyValueStore> OpenInMemory(Logger& log);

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

 private:
  using Value = std::variant<int32_t, float, std::string>;

  struct CloseDatabase {
    void operator()(sqlite3* database) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;

  KeyValueStore(Database database, std::string location, bool persistent, Logger& log);
  static std::unique_ptr<KeyValueStore> OpenFallback(Logger& log);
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
};

}  // namespace engine
