/*
 * Instantiates the soldier, neutral, gate, pickup and coin prefabs and checks their components,
 * tags, trigger flags and wired references. SetUp registers the unit and combat prefabs in the
 * test's world, and Make finds one by name and places it without offset or rotation. The weapon
 * checks walk the authored gun table, so a gun that has no soldier model or no pickup fails here.
 * The crowd runner is not looked up by name: its own build function makes it directly in the
 * world.
 */
#include "game/content/UnitPrefabs.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/CombatPrefabs.h"
#include "game/core/GameLayers.h"
#include "game/units/QB_CoinItem.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_GunItem.h"
#include "game/units/QB_SoldierController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

class UnitPrefabsTest : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    game::RegisterUnitPrefabs(*world);
    game::RegisterCombatPrefabs(*world);
  }

  engine::Node& Make(std::string_view name) {
    const engine::Prefab* prefab = world->GetPrefabs().Find(name);
    EXPECT_NE(prefab, nullptr) << name;
    // With a zero pose, world positions read in the tests equal offsets from the prefab's root,
    // which the check on the gun anchor's z relies on.
    return world->Instantiate(*prefab, engine::kZero, engine::kIdentityRotation);
  }
};

TEST_F(UnitPrefabsTest, SoldierIsAnArmedPlayerAgentLockedUpright) {
  engine::Node& node = Make(game::kSoldierPrefab);
  EXPECT_EQ(node.GetTag(), "Player");
  EXPECT_EQ(node.GetLayer(), game::GameLayers::Agent);
  auto* soldier = node.GetComponent<game::QB_SoldierController>();
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(soldier->rigidBody, nullptr);
  // HasAll needs both flags and accepts extra ones. Freezing Y keeps physics from lifting or
  // dropping the soldier, and freezing rotation keeps it from tipping over.
  EXPECT_TRUE(engine::HasAll(soldier->rigidBody->GetConstraints(), engine::RigidbodyConstraints::FreezePositionY |
                                                                         engine::RigidbodyConstraints::FreezeRotation));
  // The cast checks the shape: it gives null for any collider that is not a capsule.
  ASSERT_NE(dynamic_cast<engine::CapsuleCollider*>(soldier->collider), nullptr);
  EXPECT_FALSE(soldier->collider->IsTrigger());
  ASSERT_NE(soldier->shadow, nullptr);
  ASSERT_NE(soldier->gunShootAnchor, nullptr);
  EXPECT_GT(soldier->gunShootAnchor->GetPosition().z, 0.5f);  // in front of the body
  // A model for every weapon the player can hold, the starting one showing.
  const game::GunConfigCollection guns = game::MakeGunConfigs();
  // Equal sizes and the ID lookup in the loop work together: a model missing for one gun fails
  // here, and a model for an unknown gun fails there.
  ASSERT_EQ(soldier->listGunData.size(), guns.records.size());
  for (const game::GunData& data : soldier->listGunData) {
    ASSERT_NE(guns.GetConfigByID(data.ID), nullptr) << data.ID;
    // Compares both ways, so a hidden starting gun fails and so does any other gun left showing.
    EXPECT_EQ(data.gunGameObject->IsActiveSelf(), data.ID == game::kStartingGunID) << data.ID;
  }
  ASSERT_NE(soldier->animatorManager, nullptr);
  EXPECT_FALSE(soldier->animatorManager->m_renderer.empty());
}

TEST_F(UnitPrefabsTest, NeutralStickManIsAnUnarmedTrigger) {
  engine::Node& node = Make(game::kNeutralSoldierPrefab);
  EXPECT_EQ(node.GetTag(), "Neutral");
  auto* trigger = node.GetComponent<engine::Collider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->IsTrigger());
  EXPECT_EQ(node.GetComponent<engine::Rigidbody>(), nullptr);
  // The search covers child nodes too, so a soldier component tucked into the model below the root
  // would also fail.
  EXPECT_EQ(node.GetComponentInChildren<game::QB_SoldierController>(), nullptr);
}

TEST_F(UnitPrefabsTest, GateSpansTheRoadWithLabelledHalvesAndOneTrigger) {
  engine::Node& placed = Make(game::kGatePrefab);
  // The controller may sit below the placed root, so it is searched for in the children, and the
  // trigger is then read from the controller's own node.
  auto* gate = placed.GetComponentInChildren<game::QB_GateController>();
  ASSERT_NE(gate, nullptr);
  engine::Node& node = gate->GetNode();
  EXPECT_LT(gate->colLeft->GetLocalPosition().x, gate->colRight->GetLocalPosition().x);
  // The two halves sit 8 apart, for example at x = -4 and x = 4, and the trigger below must be at
  // least that wide so that one box covers both.
  EXPECT_NEAR(gate->colRight->GetLocalPosition().x - gate->colLeft->GetLocalPosition().x, 8.0f, 1e-5f);
  ASSERT_NE(gate->textLeft, nullptr);
  ASSERT_NE(gate->textRight, nullptr);
  ASSERT_NE(gate->glassLeftMesh, nullptr);
  EXPECT_EQ(gate->glassLeftMesh->GetSharedMaterial()->surface, engine::SurfaceType::Transparent);
  auto* trigger = node.GetComponent<engine::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->IsTrigger());
  EXPECT_GE(trigger->GetSize().x, 8.0f);
  EXPECT_FALSE(gate->isActive);  // armed by Init with a level row
}

TEST_F(UnitPrefabsTest, EveryWeaponHasASpinningPickup) {
  for (const game::GunConfig& gun : game::MakeGunConfigs().records) {
    // The pickup's prefab name comes from the gun's own row, so a row naming an unregistered
    // prefab is reported by Make.
    engine::Node& node = Make(gun.gunItemPrefab);
    auto* item = node.GetComponent<game::QB_GunItem>();
    ASSERT_NE(item, nullptr) << gun.ID;
    EXPECT_EQ(item->UID(), gun.ID);
    EXPECT_GT(item->rotateSpeed, 0.0f);
    ASSERT_NE(item->root, nullptr);
    // The model's name is built from the row's ID, so a pickup carrying another weapon's model
    // fails even if everything else is right.
    EXPECT_NE(item->root->Find("Gun_" + gun.ID), nullptr) << gun.ID;
    auto* trigger = node.GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
  }
}

TEST_F(UnitPrefabsTest, CoinAndRunner) {
  EXPECT_NE(Make(game::kCoinItemPrefab).GetComponent<game::QB_CoinItem>(), nullptr);
  game::QB_GroupMovingController& runner = game::BuildGroupMover(*world);
  ASSERT_NE(runner.CenterOfFormation(), nullptr);
  EXPECT_EQ(runner.CenterOfFormation()->GetName(), "CenterOfFormation");
  EXPECT_NE(runner.GetNode().Find("CoinPos"), nullptr);
  engine::Node& holder = game::CrowdHolderOf(runner);
  EXPECT_EQ(holder.GetParent(), &runner.GetNode());
  // A second call must return the same node; a holder made anew on each call would split the crowd
  // between parents.
  EXPECT_EQ(&game::CrowdHolderOf(runner), &holder);
  auto* body = runner.GetNode().GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  // A kinematic body is not moved by forces or collisions, so the runner goes only where code puts
  // it.
  EXPECT_TRUE(body->IsKinematic());
  // The limits lie on either side of 0, so the middle of the road is always within reach.
  EXPECT_LT(runner.limitLeft, 0.0f);
  EXPECT_GT(runner.limitRight, 0.0f);
}

}  // namespace
