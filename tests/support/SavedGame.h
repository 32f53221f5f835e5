#pragma once

// Reading a data folder's saved game from outside the binary, as a second
// launch would find it.
#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace testsupport {

// The saved text under `key` in the data folder's store (empty when absent).
inline std::string StoredText(const std::filesystem::path& dataFolder, const std::string& key) {
  engine::LoggerOptions quiet;
  quiet.console = false;
  engine::Logger log(quiet);
  auto store = engine::KeyValueStore::OpenFile(dataFolder / "store.db", log);
  return store->GetString(key);
}

// The player record saved in the data folder (null when there is none).
inline nlohmann::json SavedRecord(const std::filesystem::path& dataFolder) {
  const std::string text = StoredText(dataFolder, "MarchFireUserData");
  return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
}

}  // namespace testsupport
