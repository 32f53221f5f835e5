/*
 * Moves JSON text between a derived record and the key-value store, and sets the old text aside
 * when it cannot be read whole. LoadData in the header fetches the text through StoredText and, on
 * trouble, calls KeepDamaged, either directly or through KeepBadFields. Of the functions here,
 * only SaveData commits the store.
 */
#include "game/data/StorageDataBase.h"

namespace Corvane::DataStorage {

bool StorageDataBase::SaveData(engine::KeyValueStore& store, engine::Logger& log, std::string_view name) const {
  std::string text = ToJSonString();
  // Logged before the move below, which leaves text in an unspecified state.
  log.Debug("sJSonData Save: {} {}", name, text);
  store.SetString(name, std::move(text));
  return store.Save();
}

std::optional<std::string> StorageDataBase::StoredText(engine::KeyValueStore& store, engine::Logger& log,
                                                       std::string_view name) {
  // An absent key gives nullopt, while an empty stored text comes back as a string that LoadData
  // still tries to parse.
  if (!store.HasKey(name)) return std::nullopt;
  std::string text = store.GetString(name);
  log.Debug("sJSonData Load: {} {}", name, text);
  return text;
}

void StorageDataBase::KeepBadFields(engine::KeyValueStore& store, std::string_view name, const std::string& text,
                                    const std::vector<std::string>& bad) {
  std::string fields;
  for (const std::string& field : bad) fields += (fields.empty() ? "" : ", ") + field;
  KeepDamaged(store, name, text, "has fields that could not be read, which start from their defaults: " + fields);
}

std::string StorageDataBase::BackupKey(const engine::KeyValueStore& store, std::string_view name) {
  std::string key = std::string(name) + ".backup";
  // With X.backup and X.backup-2 taken, this returns X.backup-3.
  for (int n = 2; store.HasKey(key); ++n) key = std::string(name) + ".backup-" + std::to_string(n);
  return key;
}

void StorageDataBase::KeepDamaged(engine::KeyValueStore& store, std::string_view name, const std::string& text,
                                  const std::string& problem) {
  std::string backup = BackupKey(store, name);
  // Read twice before a save: the text is kept once.
  for (int n = 1;; ++n) {
    const std::string key = std::string(name) + (n == 1 ? ".backup" : ".backup-" + std::to_string(n));
    // The first free key ends the search, so a copy numbered past a gap is not compared.
    if (!store.HasKey(key)) break;
    if (store.GetString(key) == text) backup = key;
  }
  store.SetString(backup, text);
  store.ReportProblem("Saved record " + std::string(name) + " " + problem + "; its old text is kept under '" + backup +
                      "'");
}

}  // namespace Corvane::DataStorage
