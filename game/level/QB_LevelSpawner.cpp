// The level's spawner half: what happens on the anchors while playing, and the
// neutral soldier layouts the builder places.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/tables/ConfigManager.h"
#include "game/tables/EnemyConfigCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/tables/UnitCollection.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBossSoloController.h"
#include "game/units/enemies/QB_TruckEnemyController.h"
#include "game/units/traps/QB_TrapBase.h"

#include <algorithm>
#include <cmath>

namespace game {

// Fills up to three columns front to back, then puts the remainder in one extra row. For 7 the
// grid is 3 columns by 2 rows, and the seventh soldier stands in the first column at z = 4.
std::vector<glm::vec3> NeutralLinePositions(int number) {
  std::vector<glm::vec3> positions;
  // Besides giving an empty layout, this keeps zero away from the division by cols below.
  if (number <= 0) return positions;
  const int cols = std::min(number, 3);
  const int rows = number / cols;
  // The columns share a width of 8 centred on the anchor: one column stands at x = 0, two at 2 and
  // -2, three at about 2.67, 0 and -2.67.
  const float pitch = 8.0f / static_cast<float>(cols);
  auto columnX = [pitch](int i) { return 4.0f - (pitch / 2.0f + pitch * static_cast<float>(i)); };
  // Dividing n by rows gives the column and the remainder gives the depth, so one column is
  // complete before the next begins.
  for (int n = 0; n < cols * rows; ++n) {
    positions.push_back({columnX(n / rows), 0.0f, 2.0f * static_cast<float>(n % rows)});
  }
  for (int q = 0; q < number - cols * rows; ++q) {
    positions.push_back({columnX(q), 0.0f, 2.0f * static_cast<float>(rows)});
  }
  return positions;
}

// Positions come out one x column at a time, numberY soldiers in each. A zero or negative count on
// either side gives an empty layout.
std::vector<glm::vec3> NeutralRectPositions(int numberX, int numberY) {
  std::vector<glm::vec3> positions;
  const float x0 = -0.3f * static_cast<float>(numberX);
  for (int i = 0; i < numberX; ++i) {
    for (int j = 0; j < numberY; ++j) {
      positions.push_back({x0 + 0.6f * static_cast<float>(i), 0.0f, x0 + 0.7f * static_cast<float>(j)});
    }
  }
  return positions;
}

engine::Node* QB_LevelController::CreateNeutral(engine::Node& parent, glm::vec3 position, glm::quat rotation) {
  return Create(neutralSoldierPrefab, position, rotation, &parent);
}

void QB_LevelController::CreateNeutralSoldier(engine::Node& spawner, int number) {
  // The layout is in the anchor's frame, so each soldier is created as the anchor's child and
  // given its local position before it moves under the level node. Setting the position after the
  // reparenting would measure it from the level node instead.
  for (const glm::vec3& local : NeutralLinePositions(number)) {
    engine::Node* soldier = CreateNeutral(spawner, spawner.GetPosition(), spawner.GetRotation());
    // A missing template would fail the same way for every soldier, so the first null ends the
    // layout.
    if (soldier == nullptr) return;
    soldier->SetLocalPosition(local);
    soldier->SetParent(&GetNode(), true);
  }
}

void QB_LevelController::CreateNeutralRectSoldier(engine::Node& spawner, int numberX, int numberY) {
  for (const glm::vec3& local : NeutralRectPositions(numberX, numberY)) {
    engine::Node* soldier = CreateNeutral(spawner, spawner.GetPosition(), spawner.GetRotation());
    if (soldier == nullptr) return;
    // Only x and z come from the layout; the height the soldier was created with is kept.
    soldier->SetLocalPosition({local.x, soldier->GetLocalPosition().y, local.z});
    soldier->SetParent(&GetNode(), true);
  }
}

void QB_LevelController::CreateNeutralCircleSoldier(engine::Node& spawner, int number) {
  BuildCircleLayers(number, listLayer);
  const glm::vec3 center = spawner.GetPosition();
  for (const CircleLayerInfo& ring : listLayer) {
    for (int i = 0; i < ring.Number; ++i) {
      const float angle = ring.Radians * static_cast<float>(i);
      // The offset is added along the world axes, so turning the anchor does not turn the ring.
      // The first soldier of each ring stands at +x from the centre.
      const glm::vec3 at = center + glm::vec3(std::cos(angle) * ring.Radius, 0.0f, std::sin(angle) * ring.Radius);
      engine::Node* soldier = CreateNeutral(spawner, at, spawner.GetRotation());
      if (soldier == nullptr) return;
      // Off the anchor like the other layouts: the anchor switches its node off
      // when the runner crosses it, which would take the ring with it before
      // the crowd could reach it.
      soldier->SetParent(&GetNode(), true);
    }
  }
}

// Null when the config manager or the unit table is absent. Callers then pass a null unit to the
// spawn routines, which end before creating anything.
const UnitCollection* QB_LevelController::Units() const {
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(GetWorld());
  return config != nullptr ? config->GetConfig<UnitCollection>() : nullptr;
}

// Every entry gets its own routine, so several groups on one anchor spawn side by side rather than
// one after another. The routines run on this component, not on the anchor, which is what lets
// StopSpawnEnemy reach them.
void QB_LevelController::OnTriggerSpawnEnemy(int k) {
  if (k < 0 || k >= static_cast<int>(levelObjectAnchors.size())) return;
  engine::Node* spawner = &levelObjectAnchors[static_cast<size_t>(k)]->GetNode();
  const UnitCollection* units = Units();

  const std::vector<EnemyMasterData> enemies = masterData.GetEnemyDataByIndex(k);
  for (const EnemyMasterData& entry : enemies) {
    const UnitData* unit = units != nullptr ? units->GetUnitDataByID(entry.id) : nullptr;
    StartRoutine(SpawnEnemyRoutine(spawner, entry.number, unit));
  }
  const TruckEnemyMasterData* truck = masterData.GetTruckEnemyDataByIndex(k);
  if (truck != nullptr) {
    // One truck is started per list entry. The truck's own id selects the unit, and the entry
    // supplies only the number handed to the truck.
    for (const EnemyMasterData& passengers : truck->listEnemies) {
      const UnitData* unit = units != nullptr ? units->GetUnitDataByID(truck->idTruck) : nullptr;
      StartRoutine(SpawnTruckRoutine(spawner, passengers.number, unit));
    }
  }
  // Barrels are prepared three anchors ahead, so they stand ready when the
  // crowd arrives. An anchor with neither enemies nor a truck starts them once,
  // not twice (twice would stack two barrels on every slot).
  if (enemies.empty() || truck == nullptr) InitDataSpawnBarrel(k + kBarrelCellsAhead);
}

// The anchor's position and axes are read again after every wait, so the spawner node and the unit
// row must outlive the routine. The registry and roster are looked up once and must last as long.
engine::Routine QB_LevelController::SpawnEnemyRoutine(engine::Node* spawner, int number, const UnitData* unit) {
  if (unit == nullptr || EnemyConfigs == nullptr) co_return;
  const EnemyConfig* config = EnemyConfigs->GetEnemyConfig(unit->ID);
  if (config == nullptr) co_return;
  engine::World& world = GetWorld();
  EnemyRegistry* registry = EnemyRegistry::Find(world);
  const CrowdRoster* roster = CrowdRoster::Find(world);
  if (registry == nullptr || roster == nullptr) co_return;
  // The sign decides which side of the anchor the group starts on. Normally that is 25 units
  // against the anchor's forward, so a velocity along forward leads towards the anchor; on a bonus
  // level it is 25 units along forward, so the same velocity leads away from it.
  const float s = IsLevelBonus() ? -1.0f : 1.0f;
  for (int i = 0; i < number; ++i) {
    const int r = world.GetRandom().Range(-4, 4);
    const glm::vec3 position =
        spawner->GetPosition() + spawner->Right() * static_cast<float>(r) - spawner->Forward() * (kSpawnAhead * s);
    QB_CharacterController* unitController = registry->CreateEnemy(config->poolName, position, true);
    // When no enemy of this type comes back, the setup is skipped but the wait still runs, so the
    // rest of the group keeps its timing.
    if (auto* enemy = dynamic_cast<QB_EnemyController*>(unitController)) {
      // The boss stands in the middle of the road.
      if (IsLevelBoss() && dynamic_cast<QB_EnemyBossSoloController*>(enemy) != nullptr) {
        // Replacing world x with 0 cancels the random sideways shift; height and distance along
        // the road stay as spawned.
        engine::Node& node = enemy->GetNode();
        const glm::vec3 at = node.GetPosition();
        node.SetPosition({0.0f, at.y, at.z});
      }
      enemy->Init();
      enemy->SetData(*unit);
      enemy->SetVelocity(spawner->Forward());
      // Fetched for each enemy rather than once, because the group's mover may change during the
      // waits. Without one the chasing point is null.
      QB_GroupMovingController* mover = roster->GroupMovingController();
      enemy->SetChasingPoint(mover != nullptr ? mover->CenterOfFormation() : nullptr);
    }
    // The first enemy appears without delay and the others follow one interval apart: in a group
    // of 10 the last comes after nine waits, nominally 0.9 seconds.
    co_await engine::WaitSeconds{kSpawnInterval};
  }
}

// Creates a single truck; `number` is passed on to the truck and does not count trucks. Unlike the
// enemy groups, it starts in line with the anchor, with no random sideways shift.
engine::Routine QB_LevelController::SpawnTruckRoutine(engine::Node* spawner, int number, const UnitData* unit) {
  if (unit == nullptr || EnemyConfigs == nullptr) co_return;
  const EnemyConfig* config = EnemyConfigs->GetEnemyConfig(unit->ID);
  if (config == nullptr) co_return;
  EnemyRegistry* registry = EnemyRegistry::Find(GetWorld());
  const CrowdRoster* roster = CrowdRoster::Find(GetWorld());
  if (registry == nullptr || roster == nullptr) co_return;
  const float s = IsLevelBonus() ? -1.0f : 1.0f;
  const glm::vec3 position = spawner->GetPosition() - spawner->Forward() * (kSpawnAhead * s);
  QB_CharacterController* unitController = registry->CreateTruckEnemy(config->poolName, position, true);
  if (auto* truck = dynamic_cast<QB_EnemyController*>(unitController)) {
    if (IsLevelBoss() && dynamic_cast<QB_EnemyBossSoloController*>(truck) != nullptr) {
      const glm::vec3 at = truck->GetNode().GetPosition();
      truck->GetNode().SetPosition({0.0f, at.y, at.z});
    }
    truck->Init();
    truck->SetData(*unit);
    truck->SetVelocity(spawner->Forward());
    // Only a truck controller that can carry gets the number; any other enemy type from this pool
    // drives on without it.
    if (auto* carrier = dynamic_cast<QB_TruckEnemyController*>(truck)) carrier->SpawnEnemy(number, *unit, *config);
    QB_GroupMovingController* mover = roster->GroupMovingController();
    truck->SetChasingPoint(mover != nullptr ? mover->CenterOfFormation() : nullptr);
  }
  co_await engine::WaitSeconds{kSpawnInterval};
}

// The index may run past the last anchor, since callers ask for anchors ahead: with 10 anchors,
// anchor 8 asks for 11 and nothing is started.
void QB_LevelController::InitDataSpawnBarrel(int k) {
  if (k < 0 || k >= static_cast<int>(levelObjectAnchors.size())) return;
  engine::Node* spawner = &levelObjectAnchors[static_cast<size_t>(k)]->GetNode();
  const UnitCollection* units = Units();
  for (const BarrelBonusMasterData& entry : masterData.GetBarrelDataByIndex(k)) {
    // Turns a position of 0 to 1 across the road into a distance from its middle. With a width of
    // 8, 0 gives -4, 0.5 gives 0 and 0.75 gives 2. BarrelGridOffsets negates it, so 0.75 puts the
    // first column 2 units to the anchor's left.
    const float offset = entry.positionInCell * roadWidth - 0.5f * roadWidth;
    const UnitData* unit = units != nullptr ? units->GetUnitDataByID(entry.id) : nullptr;
    StartRoutine(SpawnBarrelRoutine(spawner, entry, unit, offset));
  }
}

std::vector<glm::vec3> BarrelGridOffsets(int numRow, int numCol, float offset) {
  std::vector<glm::vec3> offsets;
  // The grid starts a little off the line when its entry sits exactly on it.
  const float a = offset == 0.0f ? 0.2f : offset;
  // Whole rows come first, each 1.5 further along the anchor's forward than the one before.
  for (int i = 0; i < numRow; ++i) {
    for (int j = 0; j < numCol; ++j) {
      // Columns fan out from the entry's position: 0, -1.5, -3, ... then +..., +1.5.
      const int c = j > numCol / 2 ? numCol : 0;
      // With 5 columns, j = 0 to 4 gives 0, -1.5, -3, 3, 1.5. An even count has one more column on
      // the negative side: 4 columns give 0, -1.5, -3, 1.5.
      const float sideways = static_cast<float>(c - j) * 1.5f;
      offsets.push_back({-a + sideways, 0.0f, 1.5f * static_cast<float>(i)});
    }
  }
  return offsets;
}

// The entry is taken by value because the routine still runs after the caller's loop, and the
// reference it held, are gone.
engine::Routine QB_LevelController::SpawnBarrelRoutine(engine::Node* spawner, BarrelBonusMasterData entry,
                                                       const UnitData* unit, float offset) {
  if (unit == nullptr || EnemyConfigs == nullptr) co_return;
  const EnemyConfig* config = EnemyConfigs->GetEnemyConfig(unit->ID);
  if (config == nullptr) co_return;
  EnemyRegistry* registry = EnemyRegistry::Find(GetWorld());
  if (registry == nullptr) co_return;
  for (const glm::vec3& local : BarrelGridOffsets(entry.numRow, entry.numCol, offset)) {
    const glm::vec3 position = spawner->GetPosition() + spawner->Right() * local.x + spawner->Forward() * local.z;
    QB_CharacterController* unitController = registry->CreateBarrel(config->poolName, position, true);
    if (auto* barrel = dynamic_cast<QB_BarrelTrap*>(unitController)) {
      barrel->Init();
      barrel->SetData(*unit);
      barrel->SetVelocity(spawner->Forward());
      // Recorded before the wait, so a ClearBarrel that comes between two barrels finds every one
      // placed so far.
      allBarrel.push_back(barrel);
    }
    co_await engine::WaitSeconds{0.02f};
  }
}

// Clears only what has been placed up to now and does not stop a grid still being spawned;
// StopSpawnEnemy does that.
void QB_LevelController::ClearBarrel() {
  engine::World& world = GetWorld();
  engine::PoolManager& pools = world.GetPools();
  EnemyRegistry* registry = EnemyRegistry::Find(world);
  for (QB_BarrelTrap* barrel : allBarrel) {
    engine::Node& node = barrel->GetNode();
    if (!pools.IsSpawned(node)) continue;  // broken already, or back for another level
    // The barrel leaves the registry and is reset while still spawned, and goes back to the pool
    // last. A missing registry skips only the first of these steps.
    if (registry != nullptr) registry->ForgetEnemy(barrel);
    barrel->ManualReset();
    pools.Despawn(node);
  }
  // Every one is back; a later clear must not take a pooled barrel from another grid.
  allBarrel.clear();
}

void QB_LevelController::OnUpdate() {
  const float deltaTime = GetWorld().GetTime().deltaTime;
  // Looping by index and reading the size on each pass keeps the loop valid if an obstacle's
  // update appends to the list.
  for (size_t i = 0; i < allObstacles.size(); ++i) allObstacles[i]->OnUpdate(deltaTime);
}

// Ends the enemy, truck and barrel routines alike. A group cut short is not resumed, and units
// already spawned stay where they are.
void QB_LevelController::StopSpawnEnemy() { StopAllRoutines(); }

}  // namespace game
