/*
 * Builds a playable level from its map data: first the road, cell by cell, then gates, obstacles,
 * guns, neutrals and the finish on top of it. GenerateRoad collects the anchors of the pieces it
 * lays, and the later steps find their cell in that list through AnchorAt, so the road has to come
 * first. An item whose cell, config or template cannot be found is logged and skipped while the
 * rest is still built. CreateStep is called separately and relies on the finish already being in
 * place.
 */
#include "game/level/QB_LevelController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/level/EndGameTrigger.h"
#include "game/tables/EnemyConfigCollection.h"
#include "game/tables/GunConfigCollection.h"
#include "game/tables/ObstacleConfigCollection.h"
#include "game/level/QB_ForkRoadController.h"
#include "game/level/QB_LevelManager.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/level/QB_StepController.h"
#include "game/tables/ThemeData.h"
#include "game/tables/UnitCollection.h"
#include "game/units/QB_BridgeEnemies.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GunItem.h"
#include "game/units/traps/PushTraps.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
}

glm::vec3 QB_LevelController::SpawnPoint() const {
  return spawnPoint != nullptr ? spawnPoint->GetPosition() : GetNode().GetPosition();
}

glm::vec3 QB_LevelController::EndPoint() const {
  return endPoint != nullptr ? endPoint->GetPosition() : GetNode().GetPosition();
}

// Expects a fresh controller: the cell, anchor and object lists are added to and not cleared here,
// so a second call would mix two levels.
void QB_LevelController::Init(const MapMasterData& mapData) {
  masterData = mapData;
  allCellMap.insert(allCellMap.end(), masterData.AllCell.begin(), masterData.AllCell.end());
  // Has to happen before GenerateGate, which creates its gates from this template name; without a
  // manager the name already held is used.
  if (QB_LevelManager* manager = QB_LevelManager::Instance(GetWorld())) gatePrefab = manager->gatePrefab;

  GenerateRoad();
  GenerateGate();
  GenerateObstacleBridgeEnemy();
  GenerateObstacle();
  GenerateGun();
  GenerateNeutral();
  GenerateNeutralRect();
  GenerateNeutralCircle();
  GenerateEndGame();

  // Runs after GenerateEndGame has moved endPoint to its cell. The trigger follows in x and z but
  // keeps its own height.
  if (endGameTrigger != nullptr && endPoint != nullptr) {
    engine::Node& trigger = endGameTrigger->GetNode();
    const glm::vec3 end = endPoint->GetPosition();
    trigger.SetPosition({end.x, trigger.GetPosition().y, end.z});
  }

  // Each anchor learns its place in the list, the same number that AnchorAt takes, so the index
  // its event reports can be matched with the map data's spawn indices.
  for (size_t k = 0; k < levelObjectAnchors.size(); ++k) {
    QB_LevelObjectAnchor* anchor = levelObjectAnchors[k];
    anchor->Init(static_cast<int>(k));
    anchor->RegisterEvent([this](int index) { OnTriggerSpawnEnemy(index); });
  }

  if (IsLevelBonus()) {
    InitDataSpawnBarrel(1);
    InitDataSpawnBarrel(2);
  }
}

// Returns null after logging when the template is unknown, so callers test the result before using
// it.
engine::Node* QB_LevelController::Create(const std::string& prefab, glm::vec3 position, glm::quat rotation,
                                         engine::Node* parent) {
  engine::World& world = GetWorld();
  const engine::Prefab* found = world.GetPrefabs().Find(prefab);
  if (found == nullptr) {
    world.GetLog().Error("QB_LevelController: no template named \"{}\"", prefab);
    return nullptr;
  }
  return &world.Instantiate(*found, position, rotation, parent);
}

// Guards against map data pointing past the road that was really laid, as happens when
// GenerateRoad stops early; `what` serves only the log line.
QB_LevelObjectAnchor* QB_LevelController::AnchorAt(int index, const char* what) {
  if (index >= 0 && index < static_cast<int>(levelObjectAnchors.size())) {
    return levelObjectAnchors[static_cast<size_t>(index)];
  }
  GetWorld().GetLog().Error("QB_LevelController: {} on cell {} has no road anchor; skipped",
      what, index);
  return nullptr;
}

void QB_LevelController::GenerateRoad() {
  engine::World& world = GetWorld();
  const ThemeItem* theme = themes != nullptr ? themes->GetThemeByID(masterData.ThemeID) : nullptr;
  // Without a road there are no anchors either, so every later placement is reported and skipped
  // by AnchorAt.
  if (theme == nullptr) {
    world.GetLog().Error("QB_LevelController: no theme {}; the level has no road", masterData.ThemeID);
    return;
  }

  const std::vector<ForkMasterData>& forks = masterData.ForkDatas;
  // Index of the next fork to lay. Only this one is compared with the current cell, so forks must
  // be sorted by rising spawnIndex and start at 1 or later; a fork whose cell has already passed
  // would block all those after it.
  size_t f = 0;
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 rotation{0.0f};
  // A bonus road runs toward negative z, with its pieces turned half round to match.
  if (IsLevelBonus()) {
    direction = {0.0f, 0.0f, -1.0f};
    rotation = {0.0f, 180.0f, 0.0f};
  }

  auto collect = [this](engine::Node& piece) {
    if (auto* road = piece.GetComponent<QB_RoadController>()) {
      road->RandomEnvironment(masterData.ThemeID);
      return road;
    }
    GetWorld().GetLog().Error("QB_LevelController: road piece \"{}\" has no road controller", piece.GetName());
    return static_cast<QB_RoadController*>(nullptr);
  };

  // j counts cells along the whole road, while m counts pieces from the current origin and
  // restarts after a fork. Both begin at -3, which lays three pieces behind the origin as a
  // lead-in.
  int m = -3;
  for (int j = -3; j < MapMasterData::kCellCount; ++j) {
    const glm::vec3 at = origin + direction * (static_cast<float>(m) * sizePerCell);
    const bool fork = j >= 1 && f < forks.size() && forks[f].spawnIndex == j;
    if (!fork) {
      const engine::Prefab* prefab = world.GetPrefabs().Find(theme->straightPiece);
      if (prefab == nullptr) {
        world.GetLog().Error("QB_LevelController: no template named \"{}\"", theme->straightPiece);
        return;
      }
      // Placed with the template's own rotation, then turned to the road's heading.
      engine::Node& piece = world.Instantiate(*prefab, &GetNode());
      piece.SetPosition(at);
      piece.SetEulerAngles(rotation);
      roadPieces.push_back(&piece);
      QB_RoadController* road = collect(piece);
      // The lead-in pieces add no anchors, so the list begins with cell 0. Spawn indices match
      // cells only as long as every piece from there on brings exactly one anchor.
      if (j >= 0 && road != nullptr) {
        levelObjectAnchors.insert(levelObjectAnchors.end(), road->listAnchor.begin(), road->listAnchor.end());
      }
      m += 1;
      continue;
    }

    const std::string& name =
        forks[f].Direction == ForkDirection::Left ? theme->leftForkPiece : theme->rightForkPiece;
    engine::Node* piece = Create(name, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &GetNode());
    // Counted as used before the piece is checked, so a missing fork template leaves a gap of one
    // cell and the road carries on straight toward the next fork.
    f += 1;
    if (piece == nullptr) {
      m += 1;
      continue;
    }
    piece->SetEulerAngles(rotation);
    roadPieces.push_back(piece);
    QB_RoadController* road = collect(*piece);
    if (road != nullptr) {
      levelObjectAnchors.insert(levelObjectAnchors.end(), road->listAnchor.begin(), road->listAnchor.end());
    }
    // The cast also gives null for a null road, so a piece with no controller takes the same way
    // out: the heading stays and the next piece follows one cell on.
    auto* forkRoad = dynamic_cast<QB_ForkRoadController*>(road);
    if (forkRoad == nullptr || forkRoad->exitPoint == nullptr) {
      world.GetLog().Error("QB_LevelController: fork piece \"{}\" has no exit point", name);
      m += 1;
      continue;
    }
    // Read only after the piece has been placed and turned, since the exit moves with it. With m
    // back at 0 the next piece sits on the exit itself: an exit at (20, 0, 50) facing +x puts the
    // following ones at x = 20, then 20 + sizePerCell.
    origin = forkRoad->exitPoint->GetPosition();
    direction = forkRoad->exitPoint->Forward();
    rotation = forkRoad->exitPoint->GetEulerAngles();
    m = 0;
  }
}

void QB_LevelController::GenerateGate() {
  for (const GateMasterData& data : masterData.GateDatas) {
    QB_LevelObjectAnchor* anchor = AnchorAt(data.spawnIndex, "gate");
    if (anchor == nullptr) continue;
    engine::Node& spot = anchor->GetNode();
    // Bonus pieces are turned half round, and this turns the gate's spot back by the same amount.
    // The anchor itself is rotated, so objects created later on that cell take the new rotation
    // too.
    if (IsLevelBonus()) spot.SetRotation(glm::angleAxis(glm::radians(-180.0f), kUp) * spot.GetRotation());
    engine::Node* node = Create(gatePrefab, spot.GetPosition(), spot.GetRotation(), &GetNode());
    if (node == nullptr) continue;
    auto* gate = node->GetComponentInChildren<QB_GateController>(true);
    if (gate == nullptr) {
      GetWorld().GetLog().Error("QB_LevelController: gate template \"{}\" has no gate controller", gatePrefab);
      continue;
    }
    gate->Init(data);
    allGates.push_back(gate);
  }
}

void QB_LevelController::GenerateObstacleBridgeEnemy() {
  const UnitCollection* units = Units();
  for (const ObstacleBridgeEnemyMasterData& data : masterData.ObstacleBridgeEnemy) {
    auto* obstacle = dynamic_cast<QB_BridgeEnemyJumpController*>(CreateObstacle(data.id, data.spawnIndex));
    if (obstacle == nullptr) continue;
    // Init comes before the enemies are spawned onto the obstacle. A unit or config that is not
    // found is passed to SpawnEnemy as null.
    obstacle->Init();
    for (const EnemyMasterData& entry : data.enemies) {
      const UnitData* unit = units != nullptr ? units->GetUnitDataByID(entry.id) : nullptr;
      const EnemyConfig* config =
          unit != nullptr && EnemyConfigs != nullptr ? EnemyConfigs->GetEnemyConfig(unit->ID) : nullptr;
      obstacle->SpawnEnemy(entry.number, unit, config, IsLevelBoss(), masterData.LevelType);
    }
    allObstacles.push_back(obstacle);
  }
}

void QB_LevelController::GenerateObstacle() {
  for (const ObstacleMasterData& data : masterData.ObstacleDatas) {
    QB_TrapBase* trap = CreateObstacle(data.id, data.spawnIndex);
    if (trap == nullptr) continue;
    // Platforms replace the stretch of road they stand on.
    if (dynamic_cast<QB_TrapPlatform*>(trap) != nullptr || dynamic_cast<QB_TrapEnemyPlatformPush*>(trap) != nullptr) {
      // A trap that is not null means CreateObstacle has already had this index checked by
      // AnchorAt, so the direct lookup stays in range.
      if (engine::Node* road = levelObjectAnchors[static_cast<size_t>(data.spawnIndex)]->Road()) road->SetActive(false);
    }
    trap->Init();
    allObstacles.push_back(trap);
  }
}

// Leaves Init to the caller, because the two callers do different work around it. An object
// without a trap is destroyed again, so it does not stay on the road with nothing controlling it.
QB_TrapBase* QB_LevelController::CreateObstacle(const std::string& id, int spawnIndex) {
  QB_LevelObjectAnchor* anchor = AnchorAt(spawnIndex, "obstacle");
  if (anchor == nullptr) return nullptr;
  const ObstacleConfig* config = obstacleConfigs != nullptr ? obstacleConfigs->GetConfigByID(id) : nullptr;
  if (config == nullptr) {
    GetWorld().GetLog().Error("QB_LevelController: no obstacle config {}; obstacle skipped", id);
    return nullptr;
  }
  const engine::Node& spot = anchor->GetNode();
  engine::Node* node = Create(config->prefab, spot.GetPosition(), spot.GetRotation(), &GetNode());
  if (node == nullptr) return nullptr;
  auto* trap = node->GetComponent<QB_TrapBase>();
  if (trap == nullptr) {
    GetWorld().GetLog().Error("QB_LevelController: obstacle template \"{}\" has no trap", config->prefab);
    GetWorld().Destroy(*node);
  }
  return trap;
}

void QB_LevelController::GenerateGun() {
  for (const GunMasterData& data : masterData.GunDatas) {
    QB_LevelObjectAnchor* anchor = AnchorAt(data.spawnIndex, "gun");
    if (anchor == nullptr) continue;
    const GunConfig* config = gunConfigs != nullptr ? gunConfigs->GetConfigByID(data.id) : nullptr;
    if (config == nullptr) {
      GetWorld().GetLog().Error("QB_LevelController: no gun config {}; gun skipped", data.id);
      continue;
    }
    const engine::Node& spot = anchor->GetNode();
    // positionInCell runs across the road as a fraction: on a road 10 wide, 0.25 gives -2.5, and
    // subtracting that places the gun 2.5 to the anchor's right. A value of 0.5 is the centre and
    // 1 the left edge.
    const float offset = data.positionInCell * roadWidth - 0.5f * roadWidth;
    engine::Node* node =
        Create(config->gunItemPrefab, spot.GetPosition() - offset * spot.Right(), spot.GetRotation(), &GetNode());
    if (node == nullptr) continue;
    if (auto* gun = node->GetComponentInChildren<QB_GunItem>(true)) allGuns.push_back(gun);
  }
}

void QB_LevelController::GenerateNeutral() {
  for (const NeutralMasterData& data : masterData.NeutralDatas) {
    if (QB_LevelObjectAnchor* anchor = AnchorAt(data.spawnIndex, "neutral line")) {
      CreateNeutralSoldier(anchor->GetNode(), data.number);
    }
  }
}

void QB_LevelController::GenerateNeutralRect() {
  for (const NeutralRectMasterData& data : masterData.NeutralRectDatas) {
    if (QB_LevelObjectAnchor* anchor = AnchorAt(data.spawnIndex, "neutral block")) {
      CreateNeutralRectSoldier(anchor->GetNode(), data.x, data.y);
    }
  }
}

void QB_LevelController::GenerateNeutralCircle() {
  for (const NeutralCircleMasterData& data : masterData.NeutralCircleDatas) {
    if (QB_LevelObjectAnchor* anchor = AnchorAt(data.spawnIndex, "neutral ring")) {
      CreateNeutralCircleSoldier(anchor->GetNode(), data.number);
    }
  }
}

void QB_LevelController::GenerateEndGame() {
  QB_LevelObjectAnchor* anchor = AnchorAt(masterData.EndIndex, "finish");
  if (anchor != nullptr && endPoint != nullptr) {
    endPoint->SetPosition(anchor->GetNode().GetPosition());
    endPoint->SetEulerAngles(anchor->GetNode().GetEulerAngles());
  }
  // Cells count from 0, so a finish on cell 9 makes the map 10 cells long. This is set even when
  // the finish has no anchor.
  totalMapLength = static_cast<float>(masterData.EndIndex + 1) * kCellLength;
  if (IsLevelBonus() && endPoint != nullptr) {
    if (engine::Node* finish = endPoint->Find("Finish")) finish->SetActive(true);
    if (engine::Node* wall = endPoint->Find("Wall")) wall->SetActive(false);
    if (engine::Node* wall = endPoint->Find("Wall1")) wall->SetActive(false);
  }
}

void QB_LevelController::CreateStep(int number) {
  if (stepRoot == nullptr) {
    GetWorld().GetLog().Error("QB_LevelController: the level has no step root");
    return;
  }
  const glm::vec3 root = stepRoot->GetPosition();
  // Keeps the root's height but centres it on x = 0, 20 units past the finish along z, so the end
  // point must have its final place by now.
  stepRoot->SetPosition({0.0f, root.y, EndPoint().z + 20.0f});
  for (int i = 0; i < number; ++i) {
    engine::Node* step = Create(stepPrefab, stepRoot->GetPosition(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), stepRoot);
    if (step == nullptr) return;
    auto* controller = step->GetComponent<QB_StepController>();
    const float fi = static_cast<float>(i);
    if (controller != nullptr) controller->SetMultiPoint(1.0f + 0.2f * fi);
    // Each step is 1 higher and 1.5 further than the last, relative to stepRoot. Step 10 sits at
    // (0, 10, 15) with a multiplier of 3.
    step->SetLocalPosition({0.0f, fi, 1.5f * fi});
    const glm::vec3 scale = step->GetLocalScale();
    // Steps narrow by 0.018 each: step 10 is 0.82 wide, and from step 35 on the width stays at
    // 0.37, so a tall staircase never shrinks to nothing.
    const float width = 1.0f - 0.018f * static_cast<float>(std::min(i, 35));
    step->SetLocalScale({width, scale.y, scale.z});
    // Called last, when the multiplier, place and width of the step are all set.
    if (controller != nullptr) controller->Init();
    allStep.push_back(step);
    if (!colors.empty()) {
      if (auto* renderer = step->GetComponent<engine::MeshRenderer>()) {
        engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        // The colours repeat in order: with 4 of them, step 5 takes colors[1]. Going through a
        // property block tints this one renderer and leaves the shared material as it is.
        block.SetColor(engine::ShaderProperty::BaseColor, colors[static_cast<size_t>(i) % colors.size()]);
        renderer->SetPropertyBlock(block);
      }
    }
  }
}

}  // namespace game
