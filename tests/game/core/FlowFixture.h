#pragma once

// A game manager in a test World with stand-in units: soldiers and enemies
// that die at once, leave the manager's lists and go back to their pools, so
// the roster and end-of-level rules can be watched without physics or models.

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "game/ui/ScreenEvents.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UpgradeCollections.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_GroupMovingController.h"
#include "tests/support/WorldFixture.h"

#include <string>
#include <vector>

namespace flowtest {

// A soldier that dies when its hp reaches 0 and records how it was armed.
class StandInSoldier : public game::QB_CharacterController {
 public:
  std::string gun;
  std::vector<bool> soundFlags;  // canPlaySound of every TakeGun
  int initCount = 0;
  int updates = 0;

  void Init() override {
    QB_CharacterController::Init();
    ++initCount;
    soundFlags.clear();
  }
  void TakeGun(const std::string& uid, bool canPlaySound) override {
    gun = uid;
    soundFlags.push_back(canPlaySound);
  }
  void OnUpdate(float) override { ++updates; }
  void CheckDead() override {
    if (!IsDead()) return;
    game::QB_Manager::Instance(GetWorld())->RemoveCharacter(this);
    ManualReset();
    GetWorld().GetPools().Despawn(GetNode());
  }
  bool LastSound() const { return !soundFlags.empty() && soundFlags.back(); }
};

// An enemy (or truck) that leaves the registry when it dies.
class StandInEnemy : public game::QB_CharacterController {
 public:
  bool truck = false;
  int updates = 0;
  int resets = 0;
  void OnUpdate(float) override { ++updates; }
  void ManualReset() override {
    QB_CharacterController::ManualReset();
    ++resets;
  }
  void CheckDead() override {
    if (!IsDead()) return;
    auto* manager = game::QB_Manager::Instance(GetWorld());
    if (truck) {
      manager->RemoveTruckEnemy(this);
    } else {
      manager->RemoveEnemy(this);
    }
    GetWorld().GetPools().Despawn(GetNode());
  }
};

class FlowFixture : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    engine::World& w = *world;
    w.GetPools().CreatePool("Character", engine::Prefab("TestSoldier", [](engine::Node& root) {
      root.AddComponent<StandInSoldier>();
    }));
    w.GetPools().CreatePool("EnemySoldier", engine::Prefab("TestEnemy", [](engine::Node& root) {
      root.AddComponent<StandInEnemy>();
    }));
    w.GetPools().CreatePool("Truck", engine::Prefab("TestTruck", [](engine::Node& root) {
      root.AddComponent<StandInEnemy>().truck = true;
    }));

    engine::Node& systemNode = w.CreateNode("GSystem");
    system = &systemNode.AddComponent<game::GSystem>();
    system->LoadUserData();

    engine::Node& configNode = w.CreateNode("Config");
    config = &configNode.AddComponent<DUroreduvi::Config::ConfigManagerBase>();

    engine::Node& levelsNode = w.CreateNode("Levels");
    levels = &levelsNode.AddComponent<game::QB_LevelManager>();
    // A level object the manager reports as current; rows are never built here.
    engine::Node& mapNode = w.CreateNode("Level");
    map = &mapNode.AddComponent<game::QB_LevelController>();
    levels->currentMap = map;

    engine::Node& runner = w.CreateNode("GroupMoving");
    groupMoving = &runner.AddComponent<game::QB_GroupMovingController>();
    crowdNode = &w.CreateNode("CenterOfFormation", &runner);
    groupMoving->groupCharacter = crowdNode;

    engine::Node& managerNode = w.CreateNode("QB_Manager");
    manager = &managerNode.AddComponent<game::QB_Manager>();
    manager->stickmanGroup = &w.CreateNode("StickmanGroup");
    manager->groupMoving = groupMoving;
    // The screens and the crowd label hear the manager as in the shipped scene.
    game::ConnectScreenEvents(w);
  }

  // Puts the manager in "Playing" without building a level.
  void EnterPlaying(int soldiers) {
    for (int i = 0; i < soldiers; ++i) manager->CreateCharacter(engine::kZero, true);
    manager->GetStateMachine().SetCurrentState("MainMenu");
    manager->TapToPlay();
  }

  void SetLevelType(const std::string& type) { map->masterData.LevelType = type; }

  template <class Collection>
  Collection& AddTable() {
    DUroreduvi::Config::ConfigData entry;
    auto table = std::make_unique<Collection>();
    Collection& ref = *table;
    entry.config = std::move(table);
    config->listCofData.push_back(std::move(entry));
    return ref;
  }

  StandInSoldier& Soldier(size_t index) const { return static_cast<StandInSoldier&>(*manager->listCharacters.at(index)); }
  int ActiveSoldiersInPool() const {
    int n = 0;
    for (auto* s : world->FindObjectsOfType<StandInSoldier>()) n += s->GetNode().IsActiveInHierarchy() ? 1 : 0;
    return n;
  }

  game::GSystem* system = nullptr;
  DUroreduvi::Config::ConfigManagerBase* config = nullptr;
  game::QB_LevelManager* levels = nullptr;
  game::QB_LevelController* map = nullptr;
  game::QB_GroupMovingController* groupMoving = nullptr;
  engine::Node* crowdNode = nullptr;
  game::QB_Manager* manager = nullptr;
};

}  // namespace flowtest
