#pragma once

#include "game/tables/ConfigBase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The four upgrade tables. Level 0 is the un-upgraded state: a fixed row that
// no table holds (a table row for level 0 is never used). Any other level is
// the first row with that Level; none means the upgrade is at its maximum.
// The price of buying level L + 1 is the Price of the row for L + 1.

struct UpgradeCharacterData {
  static constexpr std::string_view kTable = "tables/upgrade_character.csv";
  int Level = 0;
  int Number = 0;  // soldiers at the start of a level
  int Price = 0;   // coins
};

struct UpgradeCoinsData {
  static constexpr std::string_view kTable = "tables/upgrade_coins.csv";
  int Level = 0;
  int CoinEarn = 0;  // coins added to every won level
  int Price = 0;
};

struct UpgradeDamageData {
  static constexpr std::string_view kTable = "tables/upgrade_damage.csv";
  int Level = 0;
  int AddDamage = 0;  // added to every bullet
  int Price = 0;
};

struct UpgradeRateOfFireData {
  static constexpr std::string_view kTable = "tables/upgrade_rate_of_fire.csv";
  int Level = 0;
  float AddFireRatePercent = 0.0f;
  int Price = 0;
};

// Shared reader of the three-column upgrade tables.
template <class Row>
class UpgradeCollection : public ConfigBase<Row> {
 public:
  static constexpr size_t kColumnCount = 3;

  std::optional<std::vector<Row>> LoadDataFromText(const std::string& text, engine::Logger& log) const override;

 protected:
  // The row for a level: the fixed one at 0, else the first table row with it.
  std::optional<Row> RowForLevel(int level, const Row& levelZero) const {
    if (level == 0) return levelZero;
    for (const Row& row : this->records) {
      if (row.Level == level) return row;
    }
    return std::nullopt;
  }
};

class UpgradeCharacterCollection : public UpgradeCollection<UpgradeCharacterData> {
 public:
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<UpgradeCharacterCollection>(); }
  std::optional<UpgradeCharacterData> GetUpgradeCharacterDataByLevel(int level) const {
    return RowForLevel(level, {0, 1, 0});
  }
};

class UpgradeCoinsCollection : public UpgradeCollection<UpgradeCoinsData> {
 public:
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<UpgradeCoinsCollection>(); }
  std::optional<UpgradeCoinsData> GetCoinDataByLevel(int level) const { return RowForLevel(level, {0, 10, 0}); }
};

class UpgradeDamageCollection : public UpgradeCollection<UpgradeDamageData> {
 public:
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<UpgradeDamageCollection>(); }
  std::optional<UpgradeDamageData> GetAddDamageDataByLevel(int level) const { return RowForLevel(level, {0, 0, 0}); }
};

class UpgradeRateOfFireCollection : public UpgradeCollection<UpgradeRateOfFireData> {
 public:
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<UpgradeRateOfFireCollection>(); }
  std::optional<UpgradeRateOfFireData> GetRateOfFirePercentDataByLevel(int level) const {
    return RowForLevel(level, {0, 0.0f, 0});
  }
};

extern template class UpgradeCollection<UpgradeCharacterData>;
extern template class UpgradeCollection<UpgradeCoinsData>;
extern template class UpgradeCollection<UpgradeDamageData>;
extern template class UpgradeCollection<UpgradeRateOfFireData>;

}  // namespace game
