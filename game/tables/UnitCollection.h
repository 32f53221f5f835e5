#pragma once

#include "game/tables/ConfigBase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One unit of the units table: an enemy, truck, boss or barrel kind.
struct UnitData {
  static constexpr size_t kColumnCount = 6;
  static constexpr std::string_view kTable = "tables/units.csv";

  std::string ID;  // holds the unit codes that pick its enemy config
  std::string Description;
  float Damage = 0.0f;  // barrels: the coins they pay
  float Speed = 0.0f;
  float Health = 0.0f;
  std::string Skill;  // pieces separated by ':'; a boss's whole text names its skill

  // A row from its (trimmed) fields; at least kColumnCount of them.
  static UnitData FromFields(const std::vector<std::string>& fields);
  // Barrels (unit code N) stand still; every other unit must move to fight.
  bool StandsStill() const;
  // Why this unit cannot play ("Speed 0: ..."); none when it can.
  std::optional<std::string> Problem() const;
};

class UnitCollection : public ConfigBase<UnitData> {
 public:
  std::optional<std::vector<UnitData>> LoadDataFromText(const std::string& text, engine::Logger& log) const override;
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<UnitCollection>(); }

  // The first row with that ID, or none.
  const UnitData* GetUnitDataByID(std::string_view id) const;
};

}  // namespace game
