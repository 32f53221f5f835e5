#pragma once

#include "engine/assets/Assets.h"
#include "engine/log/Logger.h"

#include <any>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class Status { Initial = 0, Loaded = 1 };

struct ConfigStatus {
  Status status = Status::Initial;
};

// What the configuration manager sees of any text table: it can refill one
// from text and make a fresh, empty table of the same kind (a downloaded copy
// replaces the shipped table as a new object, so holders of the old one keep
// the old rows).
class ConfigTable {
 public:
  virtual ~ConfigTable() = default;
  virtual void SetDataFromText(const std::string& text, engine::Logger& log) = 0;
  virtual std::unique_ptr<ConfigTable> NewEmpty() const = 0;
  virtual size_t Count() const = 0;

  // Fills the table from a packaged text under the content root. False when
  // the file cannot be read (Assets logs why); the rows stay as they were.
  bool LoadDataFromAssetPath(const engine::Assets& assets, std::string_view path, engine::Logger& log) {
    std::optional<std::string> text = assets.ReadText(path);
    if (!text) return false;
    SetDataFromText(*text, log);
    return true;
  }

  ConfigStatus cofStatus;
};

// Base of every text table: the rows in file order. Each table supplies its
// row reader (LoadDataFromText) and NewEmpty.
template <class T>
class ConfigBase : public ConfigTable {
 public:
  std::vector<T> records;
  std::map<std::string, std::any> indices;  // reserved, never filled

  // The row at `key`, or none past the end.
  const T* Get(size_t key) const { return key < records.size() ? &records[key] : nullptr; }
  T* Get(size_t key) { return key < records.size() ? &records[key] : nullptr; }
  // Out of range does nothing.
  void Set(size_t key, T value) {
    if (key < records.size()) records[key] = std::move(value);
  }
  size_t Count() const override { return records.size(); }
  auto begin() const { return records.begin(); }
  auto end() const { return records.end(); }

  // The rows of a table text, or none when the text cannot be read as this table.
  virtual std::optional<std::vector<T>> LoadDataFromText(const std::string& text, engine::Logger& log) const = 0;

  // Replaces the rows with what the text holds. A text that yields no rows
  // leaves the previous rows in place: an empty or broken download must not
  // wipe a table the game is playing from.
  void SetDataFromText(const std::string& text, engine::Logger& log) override {
    std::optional<std::vector<T>> rows = LoadDataFromText(text, log);
    if (!rows || rows->empty()) {
      log.Warning("Config table text gave no rows; keeping the {} rows it had", records.size());
      return;
    }
    records = std::move(*rows);
    cofStatus.status = Status::Loaded;
  }
};

}  // namespace game
