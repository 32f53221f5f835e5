#pragma once

#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::DataStorage {

// Base of every record kept as JSON text under one key of the key-value store.
// A derived record lists its stored fields with VisitFields (member order is
// the stored order). Its .cpp turns it into text and back, so the JSON library
// stays out of the record's header:
//   std::string ToJSonString() const override { return engine::RecordToText(*this); }
//   bool ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields) {
//     return engine::RecordFromText(text, *this, error, badFields);
//   }
// (ReadJSonString: the members present overwrite, see engine/storage/JsonRecord.h;
// false, with the record untouched, for text that is no JSON object.)
class StorageDataBase {
 public:
  virtual ~StorageDataBase() = default;

  // The record as indented JSON.
  virtual std::string ToJSonString() const = 0;

  // Stores the record under `name` and commits the store, so a save point
  // survives the process being killed right after it. False when the store
  // could not commit (it has logged why).
  bool SaveData(engine::KeyValueStore& store, engine::Logger& log, std::string_view name) const;
  bool SaveData(engine::KeyValueStore& store, engine::Logger& log) const { return SaveData(store, log, saveName); }

  // A record read from text: defaults, overwritten by the members present.
  // Text that is not a JSON object gives the defaults; *error says why.
  template <class T>
  static T FromJSonString(std::string_view json, std::string* error = nullptr) {
    T record;
    if (!record.ReadJSonString(json, error, nullptr)) {
      return T{};
    }
    return record;
  }

  // The record stored under `name`, or a fresh one when the key is absent.
  // What cannot be read costs only itself: a field of the wrong type (or a
  // number past any range) keeps its default, a text that is no JSON object
  // gives the defaults. Each such problem is reported through the store (log
  // and player), and the whole stored text is kept under a backup key
  // (BackupKey) that the next save writes beside the new record.
  template <class T>
  static T LoadData(engine::KeyValueStore& store, engine::Logger& log, std::string_view name) {
    const std::optional<std::string> text = StoredText(store, log, name);
    if (!text) {
      return T{};
    }
    std::string error;
    std::vector<std::string> bad;
    T record;
    if (!record.ReadJSonString(*text, &error, &bad)) {
      KeepDamaged(store, name, *text, "is not a readable record (" + error + "); starting from the defaults");
      return T{};
    }
    if (!bad.empty()) KeepBadFields(store, name, *text, bad);
    return record;
  }
  template <class T>
  static T LoadData(engine::KeyValueStore& store, engine::Logger& log) {
    return LoadData<T>(store, log, T{}.SaveName());
  }

  const std::string& SaveName() const { return saveName; }

  // The first free key of "<name>.backup", "<name>.backup-2", ...
  static std::string BackupKey(const engine::KeyValueStore& store, std::string_view name);
  // Reports a stored record that could not be read whole and keeps its text
  // under BackupKey (written with the next save).
  static void KeepDamaged(engine::KeyValueStore& store, std::string_view name, const std::string& text,
                          const std::string& problem);

 private:
  // The text stored under `name` (logged at debug level), or none.
  static std::optional<std::string> StoredText(engine::KeyValueStore& store, engine::Logger& log,
                                               std::string_view name);
  // KeepDamaged for a record that lost the fields in `bad`.
  static void KeepBadFields(engine::KeyValueStore& store, std::string_view name, const std::string& text,
                            const std::vector<std::string>& bad);

 protected:
  StorageDataBase() = default;
  explicit StorageDataBase(std::string name) : saveName(std::move(name)) {}
  StorageDataBase(const StorageDataBase&) = default;
  StorageDataBase& operator=(const StorageDataBase&) = default;
  StorageDataBase(StorageDataBase&&) = default;
  StorageDataBase& operator=(StorageDataBase&&) = default;

  // Key of the parameterless save and load; never written to the JSON.
  std::string saveName = "StorageData";
};

}  // namespace Corvane::DataStorage
