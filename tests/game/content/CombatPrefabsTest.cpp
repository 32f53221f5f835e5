/*
 * Checks the models, prefabs and pools used in combat by making real nodes from them and looking
 * at their parts. The fixture registers the prefabs in its constructor; Build then finds one by
 * name and instantiates it, and Shape turns a model into a string so that two looks can be
 * compared. The gun and bullet tests also walk the authored tables, so a record added there
 * without a look or a checked bullet makes them fail.
 */
#include "game/content/CombatPrefabs.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GameLayers.h"
#include "game/tables/AuthoredTables.h"
#include "game/units/BulletKinds.h"
#include "game/units/QB_EnemyController.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class CombatPrefabsTest : public testsupport::WorldFixture {
 protected:
  CombatPrefabsTest() { game::RegisterCombatPrefabs(*world); }

  engine::Node& Build(const std::string& name) {
    const engine::Prefab* prefab = world->GetPrefabs().Find(name);
    EXPECT_NE(prefab, nullptr) << name;
    return world->Instantiate(*prefab);
  }

  // What a model is made of: the primitives of its renderers, in order.
  static std::string Shape(const engine::Node& model) {
    // Order and number of primitives both count, while sizes, positions and colours are left out.
    // A box followed by a ball therefore differs from a ball followed by a box, but two boxes of
    // different size look the same.
    std::string shape;
    for (auto* renderer : model.GetComponentsInChildren<engine::MeshRenderer>(true)) {
      shape += engine::PrimitiveName(renderer->GetPrimitive());
      shape += ' ';
    }
    return shape;
  }
};

TEST_F(CombatPrefabsTest, EveryWeaponHasAGunModelOfItsOwn) {
  engine::Node& hand = world->CreateNode("Hand");
  std::set<std::string> looks;
  for (const game::GunConfig& gun : game::MakeGunConfigs().records) {
    engine::Node& model = game::AttachGunModel(hand, gun.ID);
    EXPECT_EQ(model.GetName(), "Gun_" + gun.ID);
    EXPECT_EQ(model.GetParent(), &hand);
    EXPECT_GE(model.GetComponentsInChildren<engine::MeshRenderer>().size(), 2u) << gun.ID;
    looks.insert(Shape(model));
  }
  // The set drops duplicates, so its size matches the number of records only if no two guns share
  // a shape. An id that fell back to the pistol would repeat the shape of G03 and be caught here.
  EXPECT_EQ(looks.size(), game::MakeGunConfigs().records.size());
  // Kind names work as ids too, and give the same look as the table's id.
  EXPECT_EQ(Shape(game::AttachGunModel(hand, "Shotgun")), Shape(game::AttachGunModel(hand, "G02")));
}

TEST_F(CombatPrefabsTest, AnUnknownGunIdShowsAPistolAndSaysSo) {
  engine::Node& hand = world->CreateNode("Hand");
  const std::string unknown = Shape(game::AttachGunModel(hand, "G99"));
  EXPECT_EQ(unknown, Shape(game::AttachGunModel(hand, "G03")));
  // The warning has to contain the id itself, so that the wrong entry can be found from the log.
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "G99"));
}

TEST_F(CombatPrefabsTest, TheEnemySoldierIsARedTriggerOnTheEnemyLayerWithItsPartsWired) {
  engine::Node& root = Build("EnemySoldier");
  EXPECT_EQ(root.GetTag(), "Enemy");
  EXPECT_EQ(root.GetLayer(), game::GameLayers::Enemy);
  auto* enemy = root.GetComponent<game::QB_EnemyController>();
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->collider, nullptr);
  EXPECT_TRUE(enemy->collider->IsTrigger());
  ASSERT_NE(enemy->rigidBody, nullptr);
  EXPECT_FALSE(enemy->rigidBody->GetUseGravity());
  ASSERT_NE(enemy->shadow, nullptr);
  EXPECT_TRUE(enemy->shadow->IsChildOf(root));
  ASSERT_NE(enemy->animatorManager, nullptr);
  // An empty list would let the colour loop below pass without looking at a single part.
  ASSERT_FALSE(enemy->animatorManager->m_renderer.empty());
  for (auto* part : enemy->animatorManager->m_renderer) {
    EXPECT_EQ(part->PropertyBlock().GetColor("_BaseColor"), game::QB_EnemyController::kRunningColor);
  }
}

TEST_F(CombatPrefabsTest, EveryBulletRecordHasABulletOfTheRightKindWithoutAPhysicsBody) {
  struct Case {
    const char* prefab;
    // The checks use dynamic_cast, so a class derived from the expected one passes too.
    bool (*isKind)(const game::BulletController&);
  };
  const Case cases[] = {
      {"BulletPistol", [](const game::BulletController& b) { return dynamic_cast<const game::BulletNormalController*>(&b) != nullptr; }},
      {"BulletRifle", [](const game::BulletController& b) { return dynamic_cast<const game::BulletNormalController*>(&b) != nullptr; }},
      {"BulletShotgun", [](const game::BulletController& b) { return dynamic_cast<const game::BulletNormalController*>(&b) != nullptr; }},
      {"BulletCrossbow", [](const game::BulletController& b) { return dynamic_cast<const game::BulletNormalController*>(&b) != nullptr; }},
      {"BulletRPG", [](const game::BulletController& b) { return dynamic_cast<const game::BulletAOEController*>(&b) != nullptr; }},
      {"BulletGrenade", [](const game::BulletController& b) { return dynamic_cast<const game::BulletGrenade*>(&b) != nullptr; }},
      {"BulletTrap", [](const game::BulletController& b) { return dynamic_cast<const game::BulletTrapEnemyController*>(&b) != nullptr; }},
      {"BulletHatchet", [](const game::BulletController& b) {
         // The hatchet and the shuriken share one class, and for both of them root must be set as
         // well.
         auto* h = dynamic_cast<const game::BulletHatchet*>(&b);
         return h != nullptr && h->root != nullptr;
       }},
      {"BulletShuriken", [](const game::BulletController& b) {
         auto* h = dynamic_cast<const game::BulletHatchet*>(&b);
         return h != nullptr && h->root != nullptr;
       }},
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    engine::Node& root = Build(c.prefab);
    auto* bullet = root.GetComponent<game::BulletController>();
    ASSERT_NE(bullet, nullptr) << c.prefab;
    EXPECT_TRUE(c.isKind(*bullet)) << c.prefab;
    EXPECT_NE(bullet->bullet, nullptr) << c.prefab;
    EXPECT_EQ(root.GetLayer(), game::GameLayers::Bullet) << c.prefab;
    // The bullet pass sweeps it as a sphere; a body of its own would only
    // make the physics move it a second time.
    EXPECT_GT(bullet->hitRadius, 0.0f) << c.prefab;
    EXPECT_EQ(root.GetComponent<engine::Rigidbody>(), nullptr) << c.prefab;
    EXPECT_EQ(root.GetComponent<engine::Collider>(), nullptr) << c.prefab;
    covered.insert(c.prefab);
  }
  // The cases above are written by hand, while the records come from the table. A record with a
  // new prefab fails here until a case is added for it.
  for (const game::BulletConfig& record : game::MakeBulletConfigs().records) {
    EXPECT_TRUE(covered.count(record.prefab)) << record.prefab << " is not checked here";
  }
}

TEST_F(CombatPrefabsTest, CombatPoolsAreMadeOnceFromTheTemplates) {
  // The first number fills each bullet pool and the second the enemy pool, as the idle counts
  // below show.
  game::CreateCombatPools(*world, 2, 1);
  engine::PoolManager& pools = world->GetPools();
  for (const std::string& name : game::CombatPoolNames()) {
    EXPECT_TRUE(pools.HasPool(name)) << name;
  }
  // These names are spelled out as well, so one that dropped out of CombatPoolNames would still be
  // missed here.
  for (const char* pool : {"BulletPistol", "BulletRifle", "BulletShotgun", "BulletRPG", "BulletCrossbow", "EnemySoldier"}) {
    EXPECT_TRUE(pools.HasPool(pool)) << pool;
  }
  EXPECT_EQ(pools.CountIdle("BulletRPG"), 2u);
  EXPECT_EQ(pools.CountIdle("EnemySoldier"), 1u);
  game::CreateCombatPools(*world, 5, 5);  // already there: left alone
  // The second call asked for five, yet the pool still holds its two idle bullets: an existing
  // pool is neither refilled nor replaced.
  EXPECT_EQ(pools.CountIdle("BulletRPG"), 2u);
}

}  // namespace
