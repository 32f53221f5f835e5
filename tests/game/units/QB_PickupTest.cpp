/*
 * Tests two pickups: a gun item that rearms the whole crowd, and a coin that flies to a target on
 * the crowd's runner. Gun items are built straight from their prefab and are triggered by hand
 * with a chosen collider or by running the crowd into them. Coins come from a pool, which lets a
 * test hand one back in the middle of its flight. The outcome is read from the manager's current
 * gun, the coin's position relative to its target, and a count of callback runs.
 */
#include "game/units/QB_CoinItem.h"
#include "game/units/QB_GunItem.h"

#include "engine/math/MathUtil.h"
#include "tests/game/units/UnitsFixture.h"

#include <gtest/gtest.h>

namespace unitstest {
namespace {

using engine::Vector3;

class QB_GunItemTest : public UnitsFixture {
 protected:
  // The prefab name is derived from the gun id and the lookup result is dereferenced at once, so
  // the id must belong to a registered gun item.
  game::QB_GunItem& MakeItem(const std::string& id, Vector3 at) {
    engine::Node& node =
        world->Instantiate(*world->GetPrefabs().Find(game::GunItemPrefabName(id)), at, engine::kIdentityRotation);
    return *node.GetComponent<game::QB_GunItem>();
  }
};

TEST_F(QB_GunItemTest, SpinsAboutTheWorldUpAxisAtItsSpeed) {
  game::QB_GunItem& item = MakeItem("G02", {1.0f, 0.0f, 4.0f});
  ASSERT_NE(item.root, nullptr);
  item.rotateSpeed = 90.0f;
  const engine::Quaternion start = item.root->GetRotation();
  const Vector3 where = item.root->GetPosition();
  Simulate(0.5f);
  // 90 degrees per second for 0.5 s gives 45 degrees. The unchanged position and up axis below
  // show that the item turns in place about the vertical.
  EXPECT_NEAR(engine::Angle(start, item.root->GetRotation()), 45.0f, 0.05f);
  EXPECT_LT(engine::Distance(item.root->GetPosition(), where), 1e-5f);
  EXPECT_LT(engine::Distance(item.root->Up(), engine::kUp), 1e-4f);
}

TEST_F(QB_GunItemTest, TouchingSoldierRearmsTheWholeCrowdAndTheItemGoes) {
  std::vector<game::QB_SoldierController*> soldiers;
  for (int i = 0; i < 12; ++i) soldiers.push_back(&NewSoldier({0.4f * static_cast<float>(i % 4), 0.0f, 0.0f}));
  game::QB_GunItem& item = MakeItem("G01", {0.0f, 0.0f, 3.0f});
  engine::Node& itemNode = item.GetNode();
  // An enemy's collider must not take the item, so the gun stays the G03 that the fixture set.
  item.OnTriggerEnter(ColliderOf(Marker("Enemy")));
  EXPECT_EQ(manager->currentGunID, "G03");
  item.OnTriggerEnter(*soldiers[0]->collider);
  EXPECT_EQ(manager->currentGunID, "G01");
  // The node is asked right after the trigger, with no frame in between, so the item is marked
  // destroyed inside the call.
  EXPECT_TRUE(itemNode.IsDestroyed());
  for (game::QB_SoldierController* soldier : soldiers) {
    for (const game::GunData& data : soldier->listGunData) {
      EXPECT_EQ(data.gunGameObject->IsActiveSelf(), data.ID == "G01");
    }
  }
  // The saved weapon is not touched: the next level starts with it again.
  EXPECT_EQ(system->userData->currentGunID, "G03");
}

TEST_F(QB_GunItemTest, CrowdRunningIntoThePickupSwitchesWeapons) {
  NewSoldier();
  MakeItem("G01", {0.0f, 0.0f, 4.0f});
  runner->Init(false);
  // Here the contact comes from the physics: each frame moves the runner on and then updates the
  // soldiers, until the crowd meets the item 4 units ahead.
  Simulate(1.0f, [&] {
    runner->UpdateGroupMove(world->GetTime().FixedStep());
    for (auto* soldier : manager->listCharacters) soldier->UpdateGroupToLocalCenter();
  });
  EXPECT_EQ(manager->currentGunID, "G01");
  EXPECT_EQ(world->FindObjectOfType<game::QB_GunItem>(true), nullptr);
}

class QB_CoinItemTest : public UnitsFixture {
 protected:
  // Creates the pool as well as the coin, so a test calls it once per world.
  game::QB_CoinItem& MakeCoin(Vector3 at) {
    world->GetPools().CreatePool("CoinItem", *world->GetPrefabs().Find(game::kCoinItemPrefab));
    engine::Node* node = world->GetPools().Spawn("CoinItem", at, engine::kIdentityRotation);
    return *node->GetComponent<game::QB_CoinItem>();
  }
};

TEST_F(QB_CoinItemTest, FliesUpTheTargetsForwardAxisThenHomeAndReportsOnce) {
  runner->Init(false);
  engine::Node& target = *runner->CoinPos();
  game::QB_CoinItem& coin = MakeCoin({2.0f, 0.0f, 0.0f});
  int arrived = 0;
  // Taken before Init, which makes the coin a child of the target. The same local position
  // afterwards means the coin did not jump when its parent changed.
  const Vector3 released = target.InverseTransformPoint(coin.GetNode().GetPosition());
  coin.Init([&] { ++arrived; });
  EXPECT_EQ(coin.GetNode().GetParent(), &target);
  EXPECT_LT(engine::Distance(coin.GetNode().GetLocalPosition(), released), 1e-4f);
  // The flight has two legs of one second: first 5 units along the target's local z axis, then
  // back to its origin. The callback belongs to the end of the second leg, so it has not run yet.
  Simulate(1.0f);
  EXPECT_LT(engine::Distance(coin.GetNode().GetLocalPosition(), released + Vector3(0.0f, 0.0f, 5.0f)), 1e-3f);
  EXPECT_EQ(arrived, 0);
  Simulate(1.05f);
  EXPECT_LT(engine::Magnitude(coin.GetNode().GetLocalPosition()), 1e-4f);
  EXPECT_EQ(arrived, 1);
  // A further second shows that the callback is not repeated once the coin has arrived.
  Simulate(1.0f);
  EXPECT_EQ(arrived, 1);
}

TEST_F(QB_CoinItemTest, ReachesATargetThatRunsAwayAndStaysWithoutACallback) {
  runner->Init(false);
  game::QB_CoinItem& coin = MakeCoin({-3.0f, 0.0f, -2.0f});
  coin.Init(nullptr);
  // 2.1 s covers the two-second flight while the runner moves more than 20 units, so the coin has
  // to follow the moving target and not the place where it stood at release.
  Simulate(2.1f, [&] { runner->UpdateGroupMove(world->GetTime().FixedStep()); });
  EXPECT_GT(runner->GetNode().GetPosition().z, 20.0f);
  EXPECT_LT(engine::Distance(coin.GetNode().GetPosition(), runner->CoinPos()->GetPosition()), 1e-3f);
  Simulate(1.0f, [&] { runner->UpdateGroupMove(world->GetTime().FixedStep()); });
  EXPECT_LT(engine::Distance(coin.GetNode().GetPosition(), runner->CoinPos()->GetPosition()), 1e-3f);
}

TEST_F(QB_CoinItemTest, CoinReturnedMidFlightStopsFlying) {
  runner->Init(false);
  game::QB_CoinItem& coin = MakeCoin({0.0f, 0.0f, 0.0f});
  int arrived = 0;
  coin.Init([&] { ++arrived; });
  Simulate(0.5f);
  // The coin goes back 0.5 s into its flight. The next 2 s run past the time it would have
  // arrived, so a flight that was still going would raise the count.
  world->GetPools().Despawn(coin.GetNode());
  Simulate(2.0f);
  EXPECT_EQ(arrived, 0);
}

TEST_F(QB_CoinItemTest, WithoutACoinTargetTheCallbackRunsAtOnce) {
  // The coin finds its target through the manager's runner. With none, Init itself must call back,
  // since no frame is stepped here; a caller waiting for the coin would otherwise never hear from
  // it.
  manager->groupMoving = nullptr;
  game::QB_CoinItem& coin = MakeCoin({0.0f, 0.0f, 0.0f});
  int arrived = 0;
  coin.Init([&] { ++arrived; });
  EXPECT_EQ(arrived, 1);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "no coin target"));
}

}  // namespace
}  // namespace unitstest
