/*
 * Turns one object text of a road cell into level records, or into an error message with nothing
 * added. ReadObject picks the readers by substring tests; the readers cut the text into values
 * with Body, Parts and the parsing helpers, and fill a scratch level. The helpers throw BadObject
 * at the first bad value, which spares the readers from checking results, and ReadObject turns it
 * into a Failed result. Before the scratch records move into the real level, CheckLimits tests
 * their counts and Units weighs them against the level's budget.
 */
#include "game/tables/CellGrammar.h"

#include "game/tables/ContentLimits.h"
#include "game/tables/TableText.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace game::CellGrammar {

namespace {

// Thrown inside this file only: one bad value drops the whole object text.
struct BadObject {
  // Reaches the caller as ObjectResult::error, so the helpers put the kind in front.
  std::string message;
};

bool Has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The text after the first ":".
std::string Body(std::string_view text, std::string_view kind) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) throw BadObject{std::string(kind) + ": no ':' before its values"};
  return std::string(text.substr(colon + 1));
}

// With no ':' the whole text comes back, since substr(0, npos) takes everything; ReadBridge calls
// Body first, which rejects that case.
std::string Head(std::string_view text) {
  const size_t colon = text.find(':');
  return TableText::Trim(text.substr(0, colon));
}

// Checks only the lower bound: extra parts are kept and the readers ignore them, so "a-3-9" read
// as id-number gives a and 3. The separator cannot be part of a value: "a-b-3" gives the id a, and
// then b fails as the number.
std::vector<std::string> Parts(std::string_view text, char separator, size_t needed, std::string_view kind,
                               std::string_view what) {
  std::vector<std::string> parts = TableText::Split(text, separator);
  if (parts.size() < needed) {
    throw BadObject{std::string(kind) + ": " + Quoted(text) + " needs " + std::string(what) + ", found " +
                    std::to_string(parts.size()) + " part" + (parts.size() == 1 ? "" : "s")};
  }
  for (std::string& part : parts) part = TableText::Trim(part);
  return parts;
}

int Int(std::string_view text, std::string_view kind, std::string_view what) {
  const std::optional<int> value = TableText::ParseInt(text);
  if (!value)
    throw BadObject{std::string(kind) + ": " + std::string(what) + " " + Quoted(text) + " is not a whole number"};
  return *value;
}

float Float(std::string_view text, std::string_view kind, std::string_view what) {
  const std::optional<float> value = TableText::ParseFloat(text);
  if (!value) throw BadObject{std::string(kind) + ": " + std::string(what) + " " + Quoted(text) + " is not a number"};
  return *value;
}

// Trims before the test, so an id made of blanks alone counts as empty.
std::string Id(std::string_view text, std::string_view kind, std::string_view what) {
  std::string id = TableText::Trim(text);
  if (id.empty()) throw BadObject{std::string(kind) + ": the " + std::string(what) + " is empty"};
  return id;
}

ItemType Type(std::string_view text, std::string_view kind) {
  if (TableText::EqualsIgnoreCase(text, "Add")) return ItemType::Add;
  if (TableText::EqualsIgnoreCase(text, "Mul")) return ItemType::Mul;
  throw BadObject{std::string(kind) + ": " + Quoted(text) + " is not Add or Mul"};
}

// id "-" number { ";" id "-" number }
std::vector<EnemyMasterData> EnemyEntries(std::string_view text, std::string_view kind) {
  std::vector<EnemyMasterData> entries;
  // "a-3;b-5" gives two entries, a with 3 and b with 5. One bad entry throws, and the good ones
  // before it are lost with it.
  for (const std::string& entry : TableText::Split(text, ';')) {
    const std::vector<std::string> values = Parts(entry, '-', 2, kind, "id-number");
    // ReadEnemies alone sets the spawn index afterwards; truck and bridge groups keep the cell on
    // the record that owns them.
    entries.push_back({Id(values[0], kind, "unit id"), Int(values[1], kind, "number"), 0});
  }
  return entries;
}

// "Gate:0.5;Add-Red-10;Mul-Blue-2" gives LeftSize 0.5, a left side that adds 10 under the colour
// Red, and a right side that multiplies by 2 under Blue. The ';' split must come first, because
// both sides use '-' inside.
void ReadGate(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "Gate";
  const std::vector<std::string> parts = Parts(Body(text, kind), ';', 3, kind, "LeftSize;left side;right side");
  GateMasterData gate;
  gate.LeftSize = Float(parts[0], kind, "LeftSize");
  const std::vector<std::string> left = Parts(parts[1], '-', 3, kind, "type-colour-number");
  const std::vector<std::string> right = Parts(parts[2], '-', 3, kind, "type-colour-number");
  gate.LeftType = Type(left[0], kind);
  // The colour is taken as it stands: it is not compared with known names, and an empty one
  // passes.
  gate.ColorNameLeft = left[1];
  gate.LeftNumber = Int(left[2], kind, "LeftNumber");
  gate.RightType = Type(right[0], kind);
  gate.ColorNameRight = right[1];
  gate.RightNumber = Int(right[2], kind, "RightNumber");
  gate.spawnIndex = cell;
  into.GateDatas.push_back(std::move(gate));
}

void ReadEnemies(std::string_view text, int cell, MapMasterData& into) {
  // The loop keeps the returned vector alive, so its entries can be changed and moved from in
  // place.
  for (EnemyMasterData& enemy : EnemyEntries(Body(text, "Enemy"), "Enemy")) {
    enemy.spawnIndex = cell;
    into.EnemyDatas.push_back(std::move(enemy));
  }
}

void ReadTruck(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "Truck";
  // Kept in a named string because the views taken below point into it.
  const std::string body = Body(text, kind);
  // The first '|' ends the truck id: "Enemy:t1|a-3;b-2" gives the truck t1 carrying 3 of a and 2
  // of b.
  const size_t bar = body.find('|');
  if (bar == std::string::npos) throw BadObject{std::string(kind) + ": no '|' after the truck id"};
  TruckEnemyMasterData truck;
  truck.idTruck = Id(std::string_view(body).substr(0, bar), kind, "truck id");
  truck.listEnemies = EnemyEntries(std::string_view(body).substr(bar + 1), kind);
  truck.spawnIndex = cell;
  into.TruckEnemyDatas.push_back(std::move(truck));
}

void ReadBarrels(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "Barrel";
  // Split hands back strings of its own, so the temporary body may go away before the loop runs.
  for (const std::string& entry : TableText::Split(Body(text, kind), ';')) {
    // "box-0.5-2-3" is the unit box at position 0.5 in a grid of 2 rows and 3 columns, which Units
    // counts as 6.
    const std::vector<std::string> values = Parts(entry, '-', 4, kind, "id-position-rows-columns");
    BarrelBonusMasterData barrel;
    barrel.id = Id(values[0], kind, "unit id");
    barrel.positionInCell = Float(values[1], kind, "positionInCell");
    barrel.numRow = Int(values[2], kind, "numRow");
    barrel.numCol = Int(values[3], kind, "numCol");
    barrel.spawnIndex = cell;
    into.BarrelBonusDatas.push_back(std::move(barrel));
  }
}

void ReadBridge(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "Bridge";
  ObstacleBridgeEnemyMasterData bridge;
  const std::string body = Body(text, kind);
  // The id is everything before the ':', kind word included, so "ObsBridge2:a-4" gives the id
  // ObsBridge2 and a group of 4.
  bridge.id = Id(Head(text), kind, "bridge id");
  bridge.enemies = EnemyEntries(body, kind);
  bridge.spawnIndex = cell;
  into.ObstacleBridgeEnemy.push_back(std::move(bridge));
}

void ReadTrap(std::string_view text, int cell, MapMasterData& into) {
  // The whole body is the id; nothing splits it here, so this id may hold a '-'.
  into.ObstacleDatas.push_back({Id(Body(text, "Obstacle"), "Obstacle", "trap id"), cell});
}

void ReadNeutralLine(std::string_view text, int cell, MapMasterData& into) {
  into.NeutralDatas.push_back({Int(Body(text, "Neutral"), "Neutral", "number"), cell});
}

void ReadNeutralRect(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "NeutralRect";
  const std::vector<std::string> values = Parts(Body(text, kind), '-', 2, kind, "x-y");
  into.NeutralRectDatas.push_back({Int(values[0], kind, "x"), Int(values[1], kind, "y"), cell});
}

void ReadNeutralCircle(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "NeutralCircle";
  // Only the first value counts; anything after a "-" is ignored.
  const std::vector<std::string> values = Parts(Body(text, kind), '-', 1, kind, "a number");
  into.NeutralCircleDatas.push_back({Int(values[0], kind, "number"), cell});
}

void ReadGun(std::string_view text, int cell, MapMasterData& into) {
  constexpr std::string_view kind = "Gun";
  const std::vector<std::string> values = Parts(Body(text, kind), '-', 2, kind, "id-position");
  into.GunDatas.push_back({Id(values[0], kind, "gun id"), Float(values[1], kind, "positionInCell"), cell});
}

void ReadFork(std::string_view text, int cell, MapMasterData& into) {
  // Only the text after the ':' is searched, and case matters. Whatever lacks "Left" there is a
  // right fork, an empty body included, but a missing ':' still fails.
  const ForkDirection direction = Has(Body(text, "Fork"), "Left") ? ForkDirection::Left : ForkDirection::Right;
  into.ForkDatas.push_back({direction, cell});
}

// A value equal to the limit passes. There is no lower bound here, so zero and negative counts
// pass too; Positive deals with them when units are counted.
void AtMost(int64_t value, int64_t limit, std::string_view kind, std::string_view what) {
  if (value > limit) {
    throw BadObject{std::string(kind) + ": " + std::string(what) + " " + std::to_string(value) + " is more than the " +
                    std::to_string(limit) + " allowed"};
  }
}

// Counts a negative number as no units, so that one record cannot lower the total and make room
// for others. The 64-bit result also keeps the products and sums in Units from overflowing int.
int64_t Positive(int value) { return value > 0 ? value : 0; }

int64_t GroupUnits(const std::vector<EnemyMasterData>& group) {
  int64_t units = 0;
  for (const EnemyMasterData& enemy : group) units += Positive(enemy.number);
  return units;
}

// Units the level's records place: what the unit budget counts.
int64_t Units(const MapMasterData& level) {
  int64_t units = GroupUnits(level.EnemyDatas);
  for (const TruckEnemyMasterData& truck : level.TruckEnemyDatas) {
    // Each entry of a truck costs one unit on top of its number: entries of 3 and 2 cost 2 + 5 =
    // 7. The same group on a bridge or in the open costs 5.
    units += static_cast<int64_t>(truck.listEnemies.size()) + GroupUnits(truck.listEnemies);
  }
  for (const BarrelBonusMasterData& barrel : level.BarrelBonusDatas) {
    units += Positive(barrel.numRow) * Positive(barrel.numCol);
  }
  for (const ObstacleBridgeEnemyMasterData& bridge : level.ObstacleBridgeEnemy) units += GroupUnits(bridge.enemies);
  for (const NeutralMasterData& neutral : level.NeutralDatas) units += Positive(neutral.number);
  for (const NeutralRectMasterData& block : level.NeutralRectDatas) units += Positive(block.x) * Positive(block.y);
  for (const NeutralCircleMasterData& ring : level.NeutralCircleDatas) units += Positive(ring.number);
  return units;
}

// The limits one object text's records must keep (see ContentLimits.h).
void CheckLimits(const MapMasterData& read) {
  using namespace ContentLimits;
  // Limits both the number of entries and the size of each one, since many small groups could pass
  // a test of size alone.
  auto group = [](const std::vector<EnemyMasterData>& entries, std::string_view kind) {
    AtMost(static_cast<int64_t>(entries.size()), kMaxEntriesPerObject, kind, "entries");
    for (const EnemyMasterData& entry : entries) AtMost(entry.number, kMaxGroup, kind, "a group of");
  };
  for (const GateMasterData& gate : read.GateDatas) {
    // The limit follows the type of each side separately, so a gate with one Add side and one Mul
    // side is held to two different limits.
    AtMost(gate.LeftNumber, gate.LeftType == ItemType::Mul ? kMaxGateMultiplier : kMaxGateAdd, "Gate", "LeftNumber");
    AtMost(gate.RightNumber, gate.RightType == ItemType::Mul ? kMaxGateMultiplier : kMaxGateAdd, "Gate",
           "RightNumber");
  }
  group(read.EnemyDatas, "Enemy");
  for (const TruckEnemyMasterData& truck : read.TruckEnemyDatas) group(truck.listEnemies, "Truck");
  for (const ObstacleBridgeEnemyMasterData& bridge : read.ObstacleBridgeEnemy) group(bridge.enemies, "Bridge");
  AtMost(static_cast<int64_t>(read.BarrelBonusDatas.size()), kMaxEntriesPerObject, "Barrel", "entries");
  for (const BarrelBonusMasterData& barrel : read.BarrelBonusDatas) {
    AtMost(barrel.numRow, kMaxGridSide, "Barrel", "numRow");
    AtMost(barrel.numCol, kMaxGridSide, "Barrel", "numCol");
  }
  // Traps, guns and forks need no test in this function: one text gives at most one of each, and
  // they carry no count.
  for (const NeutralMasterData& neutral : read.NeutralDatas) AtMost(neutral.number, kMaxGroup, "Neutral", "number");
  for (const NeutralRectMasterData& block : read.NeutralRectDatas) {
    AtMost(block.x, kMaxGridSide, "NeutralRect", "x");
    AtMost(block.y, kMaxGridSide, "NeutralRect", "y");
  }
  for (const NeutralCircleMasterData& ring : read.NeutralCircleDatas) {
    AtMost(ring.number, kMaxGroup, "NeutralCircle", "number");
  }
}

template <class T>
void Append(std::vector<T>& to, std::vector<T>& from) {
  for (T& item : from) to.push_back(std::move(item));
}

}  // namespace

std::vector<std::string> SplitObjects(std::string_view cell, std::string* error) {
  std::vector<std::string> objects = TableText::Split(cell, '_');
  constexpr size_t kMax = ContentLimits::kMaxObjectsPerCell;
  // Tested before the cut, so the message can report the full count. `*error` is written only when
  // objects are dropped; otherwise it keeps whatever the caller had in it.
  if (objects.size() > kMax) {
    if (error) {
      *error = std::to_string(objects.size()) + " objects where a cell holds at most " + std::to_string(kMax) +
               "; the ones past " + std::to_string(kMax) + " are dropped";
    }
    objects.resize(kMax);
  }
  for (std::string& object : objects) object = TableText::Trim(object);
  return objects;
}

ObjectResult ReadObject(std::string_view text, int cell, MapMasterData& level) {
  // Read into a scratch level first, so a text that fails adds nothing.
  MapMasterData read;
  bool matched = false;
  bool end = false;
  try {
    // Every reader whose word matches gets the whole text, and all of them must accept it: if a
    // second reader throws, the records of the first are discarded as well.
    if (Has(text, "Gate")) {
      matched = true;
      ReadGate(text, cell, read);
    }
    if (Has(text, "Enemy")) {
      matched = true;
      // A capital N anywhere in the text decides this, in the unit id as much as before the ':'.
      // It is tested before '|', so a text holding both is read as barrels.
      if (Has(text, "N")) {
        ReadBarrels(text, cell, read);
      } else if (Has(text, "|")) {
        ReadTruck(text, cell, read);
      } else {
        ReadEnemies(text, cell, read);
      }
    }
    if (Has(text, "ObsBridge")) {
      matched = true;
      ReadBridge(text, cell, read);
    }
    if (Has(text, "Obstacle")) {
      matched = true;
      ReadTrap(text, cell, read);
    }
    // The longer words must be tested first, because both contain "Neutral" and would otherwise be
    // read as a plain line.
    if (Has(text, "NeutralRect")) {
      matched = true;
      ReadNeutralRect(text, cell, read);
    } else if (Has(text, "NeutralCircle")) {
      matched = true;
      ReadNeutralCircle(text, cell, read);
    } else if (Has(text, "Neutral")) {
      matched = true;
      ReadNeutralLine(text, cell, read);
    } else {
      if (Has(text, "Gun")) {
        matched = true;
        ReadGun(text, cell, read);
      }
      // "End" needs neither ':' nor values. It is only noted here, so that a later failure, such
      // as a bad fork, leaves the level's finish where it was.
      if (Has(text, "End")) {
        matched = true;
        end = true;
      }
      if (Has(text, "Fork")) {
        matched = true;
        ReadFork(text, cell, read);
      }
    }
    CheckLimits(read);
    // The level is counted afresh on every call, so there is no running total to keep in step with
    // its records. A total equal to the limit is still accepted.
    const int64_t total = Units(level) + Units(read);
    if (total > ContentLimits::kMaxUnitsPerLevel) {
      throw BadObject{"the level would place " + std::to_string(total) + " units, more than the " +
                      std::to_string(ContentLimits::kMaxUnitsPerLevel) + " one level may hold"};
    }
  } catch (const BadObject& bad) {
    // The level has not been touched yet, so there is nothing to undo; the scratch records simply
    // go out of scope.
    return {ObjectRead::Failed, bad.message};
  }
  if (!matched) return {ObjectRead::NoKind, {}};

  // Nothing from here on throws BadObject. A new record vector in MapMasterData needs its own line
  // here, or what its reader found is lost without an error.
  Append(level.GateDatas, read.GateDatas);
  Append(level.EnemyDatas, read.EnemyDatas);
  Append(level.TruckEnemyDatas, read.TruckEnemyDatas);
  Append(level.BarrelBonusDatas, read.BarrelBonusDatas);
  Append(level.ObstacleDatas, read.ObstacleDatas);
  Append(level.ObstacleBridgeEnemy, read.ObstacleBridgeEnemy);
  Append(level.NeutralDatas, read.NeutralDatas);
  Append(level.NeutralRectDatas, read.NeutralRectDatas);
  Append(level.NeutralCircleDatas, read.NeutralCircleDatas);
  Append(level.GunDatas, read.GunDatas);
  Append(level.ForkDatas, read.ForkDatas);
  // The last text with "End" wins: if cells 4 and 9 are read in that order, EndIndex is 9.
  if (end) level.EndIndex = cell;
  return {ObjectRead::Read, {}};
}

}  // namespace game::CellGrammar
