#include "app/tools/TableChecker.h"

#include "engine/log/Logger.h"
#include "game/tables/AuthoredTables.h"
#include "game/tables/CellGrammar.h"
#include "game/tables/ContentLimits.h"
#include "game/tables/MapsCollection.h"
#include "game/tables/ShippedTables.h"
#include "game/tables/TableText.h"
#include "game/tables/UnitCollection.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/level/EndGameTrigger.h"
#include "game/level/QB_LevelController.h"
#include "game/units/GunFactory.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_SoldierController.h"
#include "engine/storage/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace game {

namespace {

namespace fs = std::filesystem;
using TableText::TableRead;
using TableText::TableRow;

constexpr std::string_view kLevels = "tables/levels.csv";
constexpr std::string_view kUnits = "tables/units.csv";
constexpr std::string_view kGuns = "tables/guns.csv";
constexpr std::string_view kObstacles = "tables/obstacles.csv";
constexpr std::string_view kRemoteConfigDefaults = "config/remote_config_defaults.json";

// A soldier who touches an enemy dies and deals it this much.
constexpr float kContactDamage = QB_SoldierController::kContactDamage;
// What the winnability estimate knows of the road, from the code that plays
// it: the crowd's speed, a cell's length, how far ahead of its cell a group
// starts, how long the end fight lasts before the stuck rule settles it, and
// how far apart in time the enemies of a group are sent.
constexpr float kCrowdSpeed = QB_GroupMovingController::kRunSpeed;
constexpr float kCellLength = QB_LevelController::kCellLength;
constexpr float kSpawnAhead = QB_LevelController::kSpawnAhead;
constexpr float kEndFightSeconds = EndGameTrigger::kEnemyStuckSeconds;
constexpr float kSpawnInterval = QB_LevelController::kSpawnInterval;
// The share of the crowd's bullets counted as hits. All of them: the
// estimate is meant as a bound, so a row it rejects is out of reach for a
// typical player's crowd at that row, not merely hard. Dead enemies stop no bullets, so few
// are wasted in play either.
constexpr float kHitShare = 1.0f;

std::string Cell(int cellIndex) { return std::string("S").append(std::to_string(cellIndex + 1)); }
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  return content;
}

struct UpgradeTable {
  std::string_view path;
  std::string_view valueColumn;
  bool floatValue;
};


struct UpgradeLevel {
  float value;
  int price;
};

constexpr std::string_view kCrowdUpgrade = "tables/upgrade_character.csv";
constexpr std::string_view kCoinUpgrade = "tables/upgrade_coins.csv";
constexpr std::string_view kDamageUpgrade = "tables/upgrade_damage.csv";
constexpr std::string_view kRateUpgrade = "tables/upgrade_rate_of_fire.csv";

constexpr UpgradeTable kUpgradeTables[] = {
    {kCrowdUpgrade, "Number", false},
    {kCoinUpgrade, "CoinEarn", false},
    {kDamageUpgrade, "AddDamage", false},
    {kRateUpgrade, "AddFireRatePercent", true},
};

// The upgrades a typical player has bought by a row, from the shipped economy.
// Kept simple and on the low side: the player wins every row once, in table
// order, and is paid its CoinEarn plus the coin-upgrade income, nothing more
// (no roulette claim, no barrels, no replays of lost rows). After each win it
// buys as the thrifty autoplay bot does: on the end screen the cheaper of the
// next damage and rate-of-fire levels it can pay for, then on the menu the
// cheaper of the next crowd-size and coin-income levels; one of each a win.
// Weapons from the progression bar are left out: the crowd keeps the pistol
// and the guns it picks up on the road.
class TypicalPlayer {
 public:
  explicit TypicalPlayer(const std::map<std::string_view, std::vector<UpgradeLevel>>& levels) : levels(levels) {}

  int Crowd() const { return std::max(1, static_cast<int>(Value(kCrowdUpgrade, 1.0f))); }
  int AddDamage() const { return static_cast<int>(Value(kDamageUpgrade, 0.0f)); }
  float FireRatePercent() const { return Value(kRateUpgrade, 0.0f); }

  void Win(int coinEarn) {
    coins += std::max(0, coinEarn) + std::max(0, static_cast<int>(Value(kCoinUpgrade, 0.0f)));
    BuyCheaper(kDamageUpgrade, kRateUpgrade);
    BuyCheaper(kCrowdUpgrade, kCoinUpgrade);
  }

  std::string Describe() const {
    return std::to_string(Crowd()) + " soldiers at the start, +" + std::to_string(AddDamage()) + " damage, " +
           std::to_string(static_cast<int>(FireRatePercent())) + " % rate of fire";
  }

 private:
  const std::vector<UpgradeLevel>* Levels(std::string_view table) const {
    const auto found = levels.find(table);
    return found != levels.end() && !found->second.empty() ? &found->second : nullptr;
  }

  float Value(std::string_view table, float none) const {
    const std::vector<UpgradeLevel>* rows = Levels(table);
    return rows != nullptr ? (*rows)[Bought(table)].value : none;
  }

  size_t Bought(std::string_view table) const {
    const auto found = bought.find(table);
    return found != bought.end() ? found->second : 0;
  }

  // The price of the next level of `table`, if there is one and it is paid for.
  std::optional<int> Affordable(std::string_view table) const {
    const std::vector<UpgradeLevel>* rows = Levels(table);
    const size_t next = Bought(table) + 1;
    if (rows == nullptr || next >= rows->size() || (*rows)[next].price > coins) return std::nullopt;
    return (*rows)[next].price;
  }

  void BuyCheaper(std::string_view first, std::string_view second) {
    const std::optional<int> a = Affordable(first);
    const std::optional<int> b = Affordable(second);
    if (!a && !b) return;
    const std::string_view table = a && (!b || *a <= *b) ? first : second;
    coins -= a && table == first ? *a : *b;
    bought[table] = Bought(table) + 1;
  }

  const std::map<std::string_view, std::vector<UpgradeLevel>>& levels;
  std::map<std::string_view, size_t> bought;  // levels bought beyond level 1
  int64_t coins = 0;
};

class Checker {
 public:
  Checker(const fs::path& contentDir, const AuthoredTables& authored) : dir(contentDir), authored(authored) {}

  std::vector<TableProblem> Run() {
    CheckShippedTablesLoad();
    CheckUnits();
    for (const UpgradeTable& table : kUpgradeTables) CheckUpgrades(table);
    CheckGuns();
    CheckObstacles();
    CheckLevels();
    CheckRemoteConfigDefaults();
    return std::move(problems);
  }

 private:
  void Report(std::string_view file, int line, std::string cell, std::string message) {
    problems.push_back({std::string(file), line, std::move(cell), std::move(message)});
  }

  std::optional<std::string> Text(std::string_view file) {
    const fs::path path = dir / fs::path(std::string(file));
    std::optional<std::string> text = ReadFile(path);
    std::error_code error;
    if (!text) Report(file, 0, "", fs::is_directory(path, error) ? "is a folder, not a file" : "cannot read the file");
    return text;
  }

  // The rows of a table file. Short rows are reported here: any one of them
  // makes the game load nothing from the table.
  std::optional<TableRead> Rows(std::string_view file, size_t columns) {
    std::optional<std::string> text = ReadFile(dir / fs::path(std::string(file)));
    if (!text) return std::nullopt;  // reported by CheckShippedTablesLoad
    if (!TableText::SizeProblem(*text).empty()) return std::nullopt;  // reported by CheckShippedTablesLoad
    TableRead read = TableText::ReadTable(*text, columns);
    if (read.tooFewLines) return std::nullopt;
    for (const TableText::ShortRow& row : read.shortRows) {
      Report(file, row.line, "",
             std::to_string(row.fieldCount) + " fields where " + std::to_string(columns) +
                 " are needed; the game loads no row of this table");
    }
    // Rows the game drops for a value out of range: reported, and left out
    // of the checks below as the game leaves them out of play.
    const std::vector<TableText::FieldRange>& ranges = ContentLimits::FieldRanges(file);
    std::erase_if(read.rows, [&](const TableRow& row) {
      bool dropped = false;
      for (const TableText::FieldRange& range : ranges) {
        if (const std::optional<std::string> problem = TableText::RangeProblem(row.fields[range.column], range)) {
          Report(file, row.line, std::string(range.name), *problem + "; the game does not load this row");
          dropped = true;
        }
      }
      return dropped;
    });
    return read;
  }

  void Int(std::string_view file, const TableRow& row, size_t column, std::string_view name) {
    if (!TableText::ParseInt(row.fields[column])) {
      Report(file, row.line, std::string(name),
             Quoted(row.fields[column]) + " is not a whole number; the game reads 0");
    }
  }

  void Float(std::string_view file, const TableRow& row, size_t column, std::string_view name) {
    if (!TableText::ParseFloat(row.fields[column])) {
      Report(file, row.line, std::string(name), Quoted(row.fields[column]) + " is not a number; the game reads 0");
    }
  }

  // Reports repeats of the first column: lookups take the first row only.
  std::map<std::string, int> Ids(std::string_view file, const TableRead& read, std::string_view column) {
    std::map<std::string, int> lines;
    for (const TableRow& row : read.rows) {
      const std::string& id = row.fields[0];
      if (id.empty()) {
        Report(file, row.line, std::string(column), "empty id");
        continue;
      }
      const auto [at, added] = lines.emplace(id, row.line);
      if (!added) {
        Report(file, row.line, std::string(column),
               Quoted(id) + " repeats line " + std::to_string(at->second) + "; lookups only ever find the first");
      }
    }
    return lines;
  }

  void CheckShippedTablesLoad() {
    engine::LoggerOptions quiet;
    quiet.console = false;
    engine::Logger log(quiet);
    for (const ShippedTable& shipped : ShippedTables()) {
      std::optional<std::string> text = Text(shipped.path);
      if (!text) continue;
      std::unique_ptr<ConfigTable> table = shipped.create();
      table->SetDataFromText(*text, log);
      if (const std::string tooBig = TableText::SizeProblem(*text); !tooBig.empty()) {
        Report(shipped.path, 0, "", tooBig);
      } else if (table->Count() == 0) {
        const std::vector<std::string> lines = TableText::SplitLines(*text);
        Report(shipped.path, 0, "",
               lines.size() < 3 ? "fewer than 3 lines (two headers and a row); the game loads no rows"
                                : "the game loads no rows from this table");
      }
    }
  }

  void CheckUnits() {
    std::optional<TableRead> read = Rows(kUnits, UnitData::kColumnCount);
    if (!read) return;
    Ids(kUnits, *read, "ID");
    for (const TableRow& row : read->rows) {
      const UnitData unit = UnitData::FromFields(row.fields);
      Float(kUnits, row, 2, "Damage");
      Float(kUnits, row, 3, "Speed");
      Float(kUnits, row, 4, "Health");
      if (const std::optional<std::string> problem = unit.Problem()) {
        Report(kUnits, row.line, "Speed", *problem + "; the game does not load this row");
        continue;
      }
      if (!units.contains(unit.ID)) units.emplace(unit.ID, unit);
      if (unit.ID.empty()) continue;
      const EnemyConfig* config = authored.enemyConfigs.GetEnemyConfig(unit.ID);
      if (config == nullptr) {
        Report(kUnits, row.line, "ID", Quoted(unit.ID) + " holds no unit code an enemy config knows; it never spawns");
        continue;
      }
      if (config->poolName == "EnemyBoss" && authored.skills.GetSkill(unit.Skill) == nullptr) {
        Report(kUnits, row.line, "Skill",
               "boss skill " + Quoted(unit.Skill) + " is not in the skill table; it never attacks");
      }
    }
  }

  void CheckUpgrades(const UpgradeTable& table) {
    std::optional<TableRead> read = Rows(table.path, 3);
    if (!read) return;
    int expected = 1;
    std::optional<float> previousValue;
    std::optional<int> previousPrice;
    for (const TableRow& row : read->rows) {
      Int(table.path, row, 0, "Level");
      if (table.floatValue) {
        Float(table.path, row, 1, table.valueColumn);
      } else {
        Int(table.path, row, 1, table.valueColumn);
      }
      Int(table.path, row, 2, "Price");
      const int level = TableText::IntOr0(row.fields[0]);
      const float value = TableText::FloatOr0(row.fields[1]);
      const int price = TableText::IntOr0(row.fields[2]);
      if (level == 0) {
        Report(table.path, row.line, "Level", "level 0 is the fixed un-upgraded row; this row is never used");
        continue;
      }
      if (level != expected) {
        Report(table.path, row.line, "Level",
               "level " + std::to_string(level) + " where " + std::to_string(expected) +
                   " comes next; the upgrade stops at the first missing level");
      }
      expected = level + 1;
      if (price < 0) Report(table.path, row.line, "Price", "a price below 0");
      if (previousPrice && price < *previousPrice) {
        Report(table.path, row.line, "Price", "cheaper than the level before");
      }
      if (previousValue && value < *previousValue) {
        Report(table.path, row.line, std::string(table.valueColumn), "lower than the level before");
      }
      previousPrice = price;
      previousValue = value;
      // The game stops an upgrade at its first missing level, and so does the player.
      if (level == static_cast<int>(upgradeLevels[table.path].size()) + 1) {
        upgradeLevels[table.path].push_back({value, price});
      }
    }
  }

  void CheckGuns() {
    std::optional<TableRead> read = Rows(kGuns, VanguardParamsGunsData::kColumnCount);
    if (!read) return;
    for (const auto& [id, line] : Ids(kGuns, *read, "UID")) gunRows.insert(id);
    for (const TableRow& row : read->rows) {
      const VanguardParamsGunsData gun = VanguardParamsGunsData::FromFields(row.fields);
      guns.emplace(gun.UID, gun);  // the first row of an id, as lookups find it
      const bool knownKind = std::any_of(kGunKindNames.begin(), kGunKindNames.end(), [&](std::string_view kind) {
        return TableText::EqualsIgnoreCase(kind, gun.Type);
      });
      if (!knownKind) Report(kGuns, row.line, "Type", Quoted(gun.Type) + " is no gun kind; the gun is never made");
      if (authored.bulletConfigs.GetConfigByID(gun.BulletID) == nullptr) {
        Report(kGuns, row.line, "BulletID", Quoted(gun.BulletID) + " is no bullet config; the gun is never made");
      }
      Float(kGuns, row, 4, "Damage");
      Float(kGuns, row, 5, "RangeAttack");
      Int(kGuns, row, 6, "Bullet");
      Float(kGuns, row, 7, "BulletSpeed");
      Float(kGuns, row, 8, "RateOfFire");
      Float(kGuns, row, 9, "Angle");
      Float(kGuns, row, 10, "AoE");
      Int(kGuns, row, 11, "NumberApply");
      if (gun.Bullet < 1) Report(kGuns, row.line, "Bullet", "a shot needs at least 1 bullet");
      if (gun.RateOfFire <= 0.0f) Report(kGuns, row.line, "RateOfFire", "the time between shots must be above 0");
    }
    for (const GunConfig& config : authored.gunConfigs.records) {
      if (!gunRows.contains(config.ID)) {
        Report(kGuns, 0, "UID", "weapon " + Quoted(config.ID) + " has no row; picking it up gives no gun");
      }
    }
    const GunConfig* starting = authored.gunConfigs.GetConfigByID(kStartingGunID);
    if (starting == nullptr || starting->unlockType != UnlockType::Free) {
      Report(kGuns, 0, "UID", "the starting gun " + Quoted(kStartingGunID) + " must be a free weapon");
    }
  }

  void CheckObstacles() {
    std::optional<TableRead> read = Rows(kObstacles, 3);
    if (!read) return;
    for (const TableRow& row : read->rows) {
      Float(kObstacles, row, 2, "CrowdShare");
      const float share = TableText::ParseFloat(row.fields[2]).value_or(0.0f);
      if (share < 0.0f || share > 1.0f) {
        Report(kObstacles, row.line, "CrowdShare", Quoted(row.fields[2]) + " is not a share between 0 and 1");
      }
      obstacleShares.emplace(row.fields[0], std::clamp(share, 0.0f, 1.0f));
    }
    for (const auto& [id, line] : Ids(kObstacles, *read, "ID")) {
      obstacleRows.insert(id);
      if (authored.obstacleConfigs.GetConfigByID(id) == nullptr) {
        Report(kObstacles, line, "ID", Quoted(id) + " has no obstacle config (template)");
      }
    }
    for (const ObstacleConfig& config : authored.obstacleConfigs.records) {
      if (!obstacleRows.contains(config.ID)) {
        Report(kObstacles, 0, "ID", "obstacle config " + Quoted(config.ID) + " has no row");
      }
    }
  }

  // --- the level table ---

  // A unit a level names: it must exist and select an enemy config.
  void CheckUnit(int line, int cell, std::string_view id, std::string_view what) {
    if (!units.contains(std::string(id))) {
      Report(kLevels, line, Cell(cell), std::string(what) + " " + Quoted(id) + " is not in the units table");
    } else if (authored.enemyConfigs.GetEnemyConfig(id) == nullptr) {
      Report(kLevels, line, Cell(cell), std::string(what) + " " + Quoted(id) + " selects no enemy config");
    }
  }

  void CheckCount(int line, int cell, int number, std::string_view what) {
    if (number < 1) Report(kLevels, line, Cell(cell), std::string(what) + " needs a number of at least 1");
  }

  void CheckRing(int line, int cell, int number, std::string_view what) {
    if (number >= 1 && number <= 5) {
      Report(kLevels, line, Cell(cell),
             std::string(what) + " of " + std::to_string(number) +
                 ": a ring holds 0 or at least 6 (1 to 5 have no layout)");
    } else if (number < 0) {
      Report(kLevels, line, Cell(cell), std::string(what) + " below 0");
    }
  }

  void CheckShare(int line, int cell, float share, std::string_view what) {
    if (share < 0.0f || share > 1.0f) {
      Report(kLevels, line, Cell(cell), std::string(what) + " must lie in 0 … 1 across the road");
    }
  }

  void CheckGateSide(int line, int cell, ItemType type, const std::string& colour, int number, std::string_view side) {
    if (!IsTeamColorName(colour)) {
      Report(kLevels, line, Cell(cell),
             std::string(side) + " colour " + Quoted(colour) + " is no team colour; the gate shows red");
    }
    if (number < 0) Report(kLevels, line, Cell(cell), std::string(side) + " number below 0");
    if (type == ItemType::Mul && number < 1) {
      Report(kLevels, line, Cell(cell), std::string(side) + " multiplies by " + std::to_string(number));
    }
  }

  // Soldiers an enemy of this much health costs if it reaches the crowd: each
  // one that touches it dies and deals it the contact damage.
  static int64_t ContactCost(float health) {
    if (!(health > 0.0f)) return 0;
    return std::max<int64_t>(1, static_cast<int64_t>(std::min(1e9f, std::ceil(health / kContactDamage))));
  }

  // The estimate works in 64 bits and holds the crowd inside this bound, so
  // gates of 2147483647 or a chain of multipliers never overflow it.
  static constexpr int64_t kCrowdBound = 1000000000;
  static int64_t Bounded(int64_t crowd) { return std::clamp<int64_t>(crowd, -kCrowdBound, kCrowdBound); }

  const UnitData* Unit(std::string_view id) const {
    const auto found = units.find(std::string(id));
    return found != units.end() ? &found->second : nullptr;
  }

  // Damage one soldier of this player deals per second with this gun.
  float GunDamagePerSecond(std::string_view id, const TypicalPlayer& player) const {
    const auto found = guns.find(std::string(id));
    if (found == guns.end()) return 0.0f;
    const VanguardParamsGunsData& gun = found->second;
    const float interval = GunFactory::ComputeRateOfFire(gun.RateOfFire, player.FireRatePercent());
    if (interval <= 0.0f) return 0.0f;
    const float perBullet = std::max(0.0f, gun.Damage + static_cast<float>(player.AddDamage()));
    return perBullet * static_cast<float>(std::max(0, gun.Bullet)) / interval;
  }

  // Seconds the crowd shoots at a group before it arrives: the group starts
  // kSpawnAhead in front of its cell and runs at the crowd, which stops at
  // the finish and fights there until the stuck rule ends the fight.
  static float ShootingSeconds(float enemySpeed, int cellsToFinish) {
    const float toFinish = static_cast<float>(std::max(0, cellsToFinish)) * kCellLength;
    const float speed = std::max(0.0f, enemySpeed);
    const float meet = kSpawnAhead / (kCrowdSpeed + speed);
    if (kCrowdSpeed * meet <= toFinish) return meet;
    const float atFinish = toFinish / kCrowdSpeed;
    const float gap = kSpawnAhead - speed * atFinish - toFinish;
    if (speed <= 0.0f) return atFinish + kEndFightSeconds;
    return atFinish + std::min(kEndFightSeconds, gap / speed);
  }

  // The crowd along the road at best: the better gate half every time, every
  // neutral joined, the better gun of every pick-up, and the shooting of a
  // crowd with the upgrades a typical player has by this row (TypicalPlayer)
  // while each group comes at it; what is not shot down is
  // paid for by contact, and each trap takes its share of the crowd (the
  // least a crowd passing it loses, from the obstacles table). Reports the
  // first cell where even that leaves nobody.
  void CheckWinnable(int line, const MapsData& row, const MapMasterData& level, const TypicalPlayer& player) {
    if (row.IsBonus()) return;  // a bonus level is always won
    const int own = TeamColorIndexByName(kCrowdColorName);
    int64_t crowd = player.Crowd();
    float perSoldier = GunDamagePerSecond(kStartingGunID, player);
    for (int cell = 0; cell <= level.EndIndex; ++cell) {
      for (const NeutralMasterData& n : level.NeutralDatas) crowd += n.spawnIndex == cell ? std::max(0, n.number) : 0;
      for (const NeutralRectMasterData& n : level.NeutralRectDatas) {
        crowd += n.spawnIndex == cell ? int64_t{std::max(0, n.x)} * std::max(0, n.y) : 0;
      }
      for (const NeutralCircleMasterData& n : level.NeutralCircleDatas) {
        crowd += n.spawnIndex == cell && n.number >= 6 ? n.number : 0;
      }
      crowd = Bounded(crowd);
      for (const GunMasterData& gun : level.GunDatas) {
        if (gun.spawnIndex == cell) perSoldier = std::max(perSoldier, GunDamagePerSecond(gun.id, player));
      }
      for (const GateMasterData& gate : level.GateDatas) {
        if (gate.spawnIndex != cell) continue;
        auto through = [&](ItemType type, const std::string& colour, int number) -> int64_t {
          const int64_t n = number;
          if (TeamColorIndexByName(colour) == own) {
            return type == ItemType::Add ? crowd + std::max<int64_t>(0, n)
                                         : crowd + std::max<int64_t>(0, (n - 1) * crowd);
          }
          if (type == ItemType::Add) return crowd - std::max<int64_t>(0, n);
          return n == 0 ? crowd : crowd - crowd / n;
        };
        std::optional<int64_t> best;
        if (gate.LeftSize > 0.0f) best = through(gate.LeftType, gate.ColorNameLeft, gate.LeftNumber);
        if (gate.LeftSize < 1.0f) {
          const int64_t right = through(gate.RightType, gate.ColorNameRight, gate.RightNumber);
          best = best ? std::max(*best, right) : right;
        }
        if (best) crowd = Bounded(*best);
      }
      for (const ObstacleMasterData& trap : level.ObstacleDatas) {
        if (trap.spawnIndex != cell) continue;
        const auto share = obstacleShares.find(trap.id);
        if (share != obstacleShares.end()) crowd -= static_cast<int>(std::floor(static_cast<float>(crowd) * share->second));
      }
      if (crowd <= 0) {
        Report(kLevels, line, Cell(cell),
               "the level cannot be won: even through the best gate halves, with every neutral joined, the crowd "
               "is gone here (a typical player by this row: " + player.Describe() + ")");
        return;
      }

      // The groups that start here, each unit with its health and speed.
      struct Wave {
        float health;
        float speed;
        int count;
        int riders;  // soldiers a truck drops when it is not shot down first
      };
      std::vector<Wave> waves;
      auto add = [&](std::string_view id, int count, int riders) {
        const UnitData* unit = Unit(id);
        const float health = unit != nullptr ? unit->Health : kContactDamage;
        waves.push_back({health, unit != nullptr ? unit->Speed : 0.0f, std::max(0, count), riders});
      };
      for (const EnemyMasterData& enemy : level.EnemyDatas) {
        if (enemy.spawnIndex == cell) add(enemy.id, enemy.number, 0);
      }
      if (const TruckEnemyMasterData* truck = level.GetTruckEnemyDataByIndex(cell)) {
        // One truck per passenger entry; each carries its riders.
        for (const EnemyMasterData& riders : truck->listEnemies) add(truck->idTruck, 1, std::max(0, riders.number));
      }
      if (waves.empty() && !std::any_of(level.ObstacleBridgeEnemy.begin(), level.ObstacleBridgeEnemy.end(),
                                        [&](const auto& bridge) { return bridge.spawnIndex == cell; })) {
        continue;
      }

      // A group comes out one enemy every kSpawnInterval, every group of
      // the cell at once, so the crowd shoots from the first one's start
      // until the last one arrives: one pool of damage for the cell, spent
      // on its groups in the order the cell lists them. While the crowd runs
      // on, the later ones of a long group come out behind it, out of its
      // line of fire but running the other way; they are not counted.
      const int cellsToFinish = level.EndIndex - cell;
      const bool passesTheStart = static_cast<float>(cellsToFinish) * kCellLength > kSpawnAhead;
      const int maxAhead = static_cast<int>(kSpawnAhead / (kCrowdSpeed * kSpawnInterval));
      float seconds = 0.0f;
      for (const Wave& wave : waves) {
        const int ahead = passesTheStart ? std::min(wave.count, maxAhead) : wave.count;
        const float stream = kSpawnInterval * static_cast<float>(std::max(0, ahead - 1));
        seconds = std::max(seconds, stream + ShootingSeconds(wave.speed, cellsToFinish));
      }
      float damage = static_cast<float>(crowd) * perSoldier * kHitShare * seconds;
      int64_t cost = 0;
      for (const Wave& wave : waves) {
        int left = passesTheStart ? std::min(wave.count, maxAhead) : wave.count;
        if (wave.health > 0.0f) {
          const int shot = static_cast<int>(std::min(static_cast<float>(left), damage / wave.health));
          damage -= static_cast<float>(shot) * wave.health;
          left -= shot;
        }
        cost = Bounded(cost + left * (ContactCost(wave.health) + wave.riders));
      }
      // Bridge jumpers land in the crowd's way and are not shot first.
      for (const ObstacleBridgeEnemyMasterData& bridge : level.ObstacleBridgeEnemy) {
        if (bridge.spawnIndex != cell) continue;
        for (const EnemyMasterData& jumpers : bridge.enemies) cost = Bounded(cost + std::max(0, jumpers.number));
      }
      crowd = Bounded(crowd - cost);
      if (crowd <= 0) {
        Report(kLevels, line, Cell(cell),
               "the level cannot be won: even through the best gate halves, with every neutral joined and the crowd "
               "shooting before each group arrives, the crowd is gone here (" +
                   std::to_string(1 - crowd) + " soldiers short; a typical player by this row: " + player.Describe() +
                   ")");
        return;
      }
    }
  }

  void CheckLevelCells(int line, const MapsData& row, const TypicalPlayer& player) {
    MapMasterData level;
    level.EndIndex = -1;  // stays below 0 unless a cell names the finish
    for (int cell = 0; cell < MapMasterData::kCellCount; ++cell) {
      const std::string& text = row.cells[static_cast<size_t>(cell)];
      if (text.empty()) continue;
      std::string tooMany;
      const std::vector<std::string> objects = CellGrammar::SplitObjects(text, &tooMany);
      if (!tooMany.empty()) Report(kLevels, line, Cell(cell), tooMany);
      for (const std::string& object : objects) {
        if (object.empty()) {
          Report(kLevels, line, Cell(cell), "an empty object between '_'");
          continue;
        }
        const CellGrammar::ObjectResult result = CellGrammar::ReadObject(object, cell, level);
        if (result.read == CellGrammar::ObjectRead::Failed) {
          Report(kLevels, line, Cell(cell), Quoted(object) + ": " + result.error);
        } else if (result.read == CellGrammar::ObjectRead::NoKind && object != "Start") {
          Report(kLevels, line, Cell(cell), Quoted(object) + " is no object kind; nothing is built from it");
        }
      }
    }
    if (level.EndIndex < 0) {
      Report(kLevels, line, "", "no cell names the finish (End)");
      return;
    }

    const int end = level.EndIndex;
    auto pastEnd = [&](int cell, std::string_view what) {
      if (cell > end) {
        Report(kLevels, line, Cell(cell),
               std::string(what) + " stands past the finish at " + Cell(end) + "; the crowd never gets there");
      }
    };
    for (const GateMasterData& gate : level.GateDatas) {
      pastEnd(gate.spawnIndex, "a gate");
      CheckShare(line, gate.spawnIndex, gate.LeftSize, "LeftSize");
      CheckGateSide(line, gate.spawnIndex, gate.LeftType, gate.ColorNameLeft, gate.LeftNumber, "left");
      CheckGateSide(line, gate.spawnIndex, gate.RightType, gate.ColorNameRight, gate.RightNumber, "right");
    }
    std::set<int> enemyCells;
    for (const EnemyMasterData& enemy : level.EnemyDatas) {
      pastEnd(enemy.spawnIndex, "an enemy group");
      CheckUnit(line, enemy.spawnIndex, enemy.id, "enemy");
      CheckCount(line, enemy.spawnIndex, enemy.number, "an enemy group");
      enemyCells.insert(enemy.spawnIndex);
    }
    std::set<int> truckCells;
    for (const TruckEnemyMasterData& truck : level.TruckEnemyDatas) {
      pastEnd(truck.spawnIndex, "a truck");
      if (!truckCells.insert(truck.spawnIndex).second) {
        Report(kLevels, line, Cell(truck.spawnIndex), "a second truck in one cell is never sent (only the first is)");
      }
      CheckUnit(line, truck.spawnIndex, truck.idTruck, "truck");
      for (const EnemyMasterData& riders : truck.listEnemies) {
        CheckUnit(line, truck.spawnIndex, riders.id, "truck passenger");
        CheckRing(line, truck.spawnIndex, riders.number, "a truck load");
      }
    }
    for (const BarrelBonusMasterData& barrel : level.BarrelBonusDatas) {
      const int cell = barrel.spawnIndex;
      pastEnd(cell, "a barrel grid");
      CheckUnit(line, cell, barrel.id, "barrel");
      CheckShare(line, cell, barrel.positionInCell, "positionInCell");
      if (barrel.numRow < 1 || barrel.numCol < 1)
        Report(kLevels, line, Cell(cell), "a barrel grid needs rows and columns");
      // Barrels are set up three cells ahead of the crowd (on a bonus level,
      // cells 1 and 2 when it is built), by a cell that starts no enemies and
      // trucks together.
      const bool atBuild = row.IsBonus() && (cell == 1 || cell == 2);
      const int from = cell - QB_LevelController::kBarrelCellsAhead;
      const bool ahead = from >= 0 && !(enemyCells.contains(from) && truckCells.contains(from));
      if (!atBuild && !ahead) {
        Report(kLevels, line, Cell(cell),
               from < 0 ? "barrels this close to the start are never set up (that happens three cells ahead)"
                        : "barrels are never set up: " + Cell(from) + " starts enemies and a truck, so no barrels");
      }
    }
    for (const ObstacleBridgeEnemyMasterData& bridge : level.ObstacleBridgeEnemy) {
      pastEnd(bridge.spawnIndex, "a bridge");
      if (authored.obstacleConfigs.GetConfigByID(bridge.id) == nullptr) {
        Report(kLevels, line, Cell(bridge.spawnIndex), "bridge " + Quoted(bridge.id) + " has no obstacle config");
      }
      for (const EnemyMasterData& jumpers : bridge.enemies) {
        CheckUnit(line, bridge.spawnIndex, jumpers.id, "bridge jumper");
        CheckCount(line, bridge.spawnIndex, jumpers.number, "a bridge group");
      }
    }
    for (const ObstacleMasterData& trap : level.ObstacleDatas) {
      pastEnd(trap.spawnIndex, "a trap");
      if (authored.obstacleConfigs.GetConfigByID(trap.id) == nullptr) {
        Report(kLevels, line, Cell(trap.spawnIndex), "trap " + Quoted(trap.id) + " has no obstacle config");
      } else if (!obstacleRows.contains(trap.id)) {
        Report(kLevels, line, Cell(trap.spawnIndex), "trap " + Quoted(trap.id) + " is not in the obstacles table");
      }
    }
    for (const NeutralMasterData& neutral : level.NeutralDatas) {
      pastEnd(neutral.spawnIndex, "a neutral line");
      CheckCount(line, neutral.spawnIndex, neutral.number, "a neutral line");
    }
    for (const NeutralRectMasterData& block : level.NeutralRectDatas) {
      pastEnd(block.spawnIndex, "a neutral block");
      if (block.x < 1 || block.y < 1)
        Report(kLevels, line, Cell(block.spawnIndex), "a neutral block needs x and y of 1 or more");
    }
    for (const NeutralCircleMasterData& ring : level.NeutralCircleDatas) {
      pastEnd(ring.spawnIndex, "a neutral ring");
      CheckRing(line, ring.spawnIndex, ring.number, "a neutral ring");
    }
    for (const GunMasterData& gun : level.GunDatas) {
      pastEnd(gun.spawnIndex, "a gun");
      if (authored.gunConfigs.GetConfigByID(gun.id) == nullptr) {
        Report(kLevels, line, Cell(gun.spawnIndex), "gun " + Quoted(gun.id) + " has no gun config (pick-up)");
      } else if (!gunRows.contains(gun.id)) {
        Report(kLevels, line, Cell(gun.spawnIndex), "gun " + Quoted(gun.id) + " is not in the gun table");
      }
      CheckShare(line, gun.spawnIndex, gun.positionInCell, "positionInCell");
    }
    for (const ForkMasterData& fork : level.ForkDatas) {
      if (fork.spawnIndex == 0) Report(kLevels, line, Cell(0), "a fork on the first cell is never laid");
      pastEnd(fork.spawnIndex, "a fork");
    }
    CheckWinnable(line, row, level, player);
  }

  void CheckLevels() {
    std::optional<TableRead> read = Rows(kLevels, MapsData::kColumnCount);
    if (!read) return;
    std::set<std::string> groupsSeen;
    std::string currentGroup;
    std::optional<int> previousNumber;
    bool anyLoop = false;
    bool anyNormal = false;
    TypicalPlayer player(upgradeLevels);  // bought nothing yet; wins each row in turn
    for (const TableRow& tableRow : read->rows) {
      const int line = tableRow.line;
      const MapsData row = MapsData::FromFields(tableRow.fields);
      // The row's position among every row line, short ones included.
      int position = 1;
      for (const TableRow& other : read->rows) position += other.line < line ? 1 : 0;
      for (const TableText::ShortRow& other : read->shortRows) position += other.line < line ? 1 : 0;

      Int(kLevels, tableRow, 0, "Level");
      if (row.Level != position) {
        Report(kLevels, line, "Level",
               "Level " + Quoted(tableRow.fields[0]) + " on row " + std::to_string(position) +
                   "; a row's Level must be its position, which the level advance relies on");
      }
      if (!TableText::IsBool(tableRow.fields[1])) {
        Report(kLevels, line, "Loop", Quoted(tableRow.fields[1]) + " is not True or False; the game reads False");
      }
      anyLoop = anyLoop || row.Loop;
      anyNormal = anyNormal || (!row.IsBonus() && !row.IsBoss());
      Int(kLevels, tableRow, 3, "ThemeID");
      if (authored.themes.GetThemeByID(row.ThemeID) == nullptr) {
        Report(kLevels, line, "ThemeID", "theme " + Quoted(tableRow.fields[3]) + " is not in the theme table");
      }
      Int(kLevels, tableRow, 5, "CoinEarn");
      if (row.CoinEarn < 0) Report(kLevels, line, "CoinEarn", "a reward below 0");

      const std::optional<int> number = MapsCollection::GroupNumber(row.GroupID);
      if (!number || *number < 1 || MapsCollection::GroupIDForNumber(*number) != row.GroupID) {
        Report(kLevels, line, "GroupID", Quoted(row.GroupID) + " is not G and a number of two or more digits (G01)");
      } else if (row.GroupID != currentGroup) {
        if (groupsSeen.contains(row.GroupID)) {
          Report(kLevels, line, "GroupID",
                 row.GroupID +
                     " appears again after another group; the advance walks each group's rows in order, so "
                     "its rows must stand together");
        } else if (*number != previousNumber.value_or(0) + 1) {
          Report(kLevels, line, "GroupID",
                 row.GroupID + " follows " + (currentGroup.empty() ? "the start" : currentGroup) +
                     "; the advance goes to " + MapsCollection::GroupIDForNumber(previousNumber.value_or(0) + 1) +
                     " next, which does not exist");
        }
        groupsSeen.insert(row.GroupID);
        currentGroup = row.GroupID;
        previousNumber = number;
      }
      CheckLevelCells(line, row, player);
      player.Win(row.CoinEarn);
    }
    if (!read->rows.empty() && !anyLoop) {
      Report(kLevels, 0, "Loop", "no row is marked Loop: after the last group the game replays the table from row 1");
    }
    if (!read->rows.empty() && !anyNormal) {
      Report(kLevels, 0, "LevelType", "no normal level: with bonus and boss levels off, no row can be played");
    }
  }

  void CheckRemoteConfigDefaults() {
    std::optional<std::string> text = Text(kRemoteConfigDefaults);
    if (!text) return;
    const nlohmann::json json = engine::ParseBoundedJson(*text);
    if (json.is_discarded() || !json.is_object()) {
      Report(kRemoteConfigDefaults, 0, "", "not a JSON object");
      return;
    }
    auto need = [&](const char* key, bool (nlohmann::json::*is)() const noexcept, const char* kind) {
      if (!json.contains(key)) {
        Report(kRemoteConfigDefaults, 0, key, "missing");
      } else if (!(json[key].*is)()) {
        Report(kRemoteConfigDefaults, 0, key, std::string("must be ") + kind);
      }
    };
    for (const char* key : {"delayBeforeFirstInterstitial", "delayBetweenInterstitial",
                            "delayBetweenRewardedVieoAndInterstitial", "maxSessionBetweenInterstitial"}) {
      need(key, &nlohmann::json::is_number_integer, "a whole number");
    }
    for (const char* key : {"enableBonusLevel", "enableBossLevel", "show_fake_rating"}) {
      need(key, &nlohmann::json::is_boolean, "true or false");
    }
    // These two are JSON written inside a string, as the service hands them out.
    for (const char* key : {"listABTest", "adjust_tracking_config"}) {
      need(key, &nlohmann::json::is_string, "a string");
      if (json.contains(key) && json[key].is_string() &&
          engine::ParseBoundedJson(json[key].get<std::string>()).is_discarded()) {
        Report(kRemoteConfigDefaults, 0, key, "the string is not JSON");
      }
    }
  }

  fs::path dir;
  const AuthoredTables& authored;
  std::vector<TableProblem> problems;
  std::map<std::string, UnitData> units;  // first row of each id
  std::set<std::string> gunRows;
  std::map<std::string, VanguardParamsGunsData> guns;  // first row of each id
  std::set<std::string> obstacleRows;
  std::map<std::string, float> obstacleShares;  // the share of a crowd each trap takes at least
  // Every level of each upgrade table, from level 1 on, up to the first gap.
  std::map<std::string_view, std::vector<UpgradeLevel>> upgradeLevels;
};

}  // namespace

std::string FormatProblem(const TableProblem& problem) {
  return problem.file + ":" + std::to_string(problem.line) + ":" + problem.cell + ": " + problem.message;
}

std::vector<TableProblem> CheckTables(const std::filesystem::path& contentDir, const AuthoredTables& authored) {
  return Checker(contentDir, authored).Run();
}

std::vector<TableProblem> CheckTables(const std::filesystem::path& contentDir) {
  const AuthoredTables authored = MakeAuthoredTables();
  return CheckTables(contentDir, authored);
}

}  // namespace game
