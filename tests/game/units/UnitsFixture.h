#pragma once

// A small game scene for unit tests: the game manager with its player record
// and a one-gun table, the real soldier template in the "Character" pool, a
// stand-in hit effect, and the crowd's runner with the crowd node riding on it.

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/UnitPrefabs.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_SoldierController.h"
#include "tests/support/ShippedRigs.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>

namespace unitstest {

class UnitsFixture : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    engine::World& w = *world;
    tables = game::MakeAuthoredTables();

    system = &w.CreateNode("GSystem").AddComponent<game::GSystem>();
    system->LoadUserData();
    config = &w.CreateNode("Config").AddComponent<DUroreduvi::Config::ConfigManagerBase>();
    auto guns = std::make_unique<game::VanguardParamsGunsCollection>();
    game::VanguardParamsGunsData pistol;
    pistol.UID = "G03";
    pistol.Type = "Pistol";
    pistol.BulletID = "Pistol";
    pistol.Damage = 1.0f;
    pistol.Bullet = 1;
    pistol.RateOfFire = 0.5f;
    guns->records.push_back(pistol);
    DUroreduvi::Config::ConfigData entry;
    entry.config = std::move(guns);
    config->listCofData.push_back(std::move(entry));

    testsupport::UseShippedRigs(w);
    game::RegisterUnitPrefabs(w);
    game::RegisterCombatPrefabs(w);
    game::CreateCombatPools(w, 0, 0);
    w.GetPools().CreatePool("Character", *w.GetPrefabs().Find(game::kSoldierPrefab));
    w.GetPools().CreatePool("EffectHit", engine::Prefab("TestHit", [](engine::Node& root) {
      root.AddComponent<engine::ParticleSystem>();
    }));

    runner = &game::BuildGroupMover(w);
    crowd = &game::CrowdHolderOf(*runner);

    manager = &w.CreateNode("QB_Manager").AddComponent<game::QB_Manager>();
    manager->stickmanGroup = crowd;
    manager->groupMoving = runner;
    manager->currentColor = tables.teamColors[2];  // blue
    manager->currentGunID = "G03";
    // A level already over: losing the last soldier decides nothing more here.
    manager->GetStateMachine().SetCurrentState("Ending");
  }

  game::QB_SoldierController& NewSoldier(engine::Vector3 at = engine::kZero) {
    return static_cast<game::QB_SoldierController&>(*manager->CreateCharacter(at, true));
  }

  // A node with a trigger collider and a tag, standing at `at`.
  engine::Node& Marker(const std::string& tag, engine::Vector3 at = engine::kZero) {
    engine::Node& node = world->CreateNode(tag);
    node.SetTag(tag);
    node.SetPosition(at);
    node.AddComponent<engine::BoxCollider>().SetTrigger(true);
    return node;
  }

  engine::Collider& ColliderOf(engine::Node& node) { return *node.GetComponent<engine::Collider>(); }

  size_t SpawnedIn(const char* pool) const { return world->GetPools().CountSpawned(pool); }

  game::AuthoredTables tables;
  game::GSystem* system = nullptr;
  DUroreduvi::Config::ConfigManagerBase* config = nullptr;
  game::QB_GroupMovingController* runner = nullptr;
  engine::Node* crowd = nullptr;
  game::QB_Manager* manager = nullptr;
};

}  // namespace unitstest
