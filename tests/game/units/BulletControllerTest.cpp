#include "game/units/BulletController.h"

#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/InstanceBatch.h"
#include "engine/render/Renderer.h"
#include "game/units/BulletKinds.h"
#include "game/units/BulletSystem.h"
#include "game/units/QB_EnemyController.h"
#include "game/core/GameLayers.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::Vector3;

class BulletTest : public combattest::CombatFixture {
 protected:
  // The area bullet spawns its ink from a pool of this name. An empty node is enough, as the tests
  // read just its position, rotation and spawned count.
  BulletTest() {
    world->GetPools().CreatePool("FloorInk", engine::Prefab("FloorInk", [](engine::Node&) {}), 0);
  }

  // A bullet from `pool` at `from`, launched along `direction`.
  game::BulletController& Launch(const char* pool, Vector3 from, Vector3 direction, float damage = 2.0f,
                                 float speed = 50.0f) {
    engine::Node* node = world->GetPools().Spawn(pool, from, engine::kIdentityRotation);
    EXPECT_NE(node, nullptr);
    auto* bullet = node->GetComponent<game::BulletController>();
    // Damage and speed go in before the direction, since FlyWithDirection is what starts the
    // flight. InitBullet alone leaves the bullet where it was spawned.
    bullet->InitBullet(damage, speed);
    bullet->FlyWithDirection(direction);
    return *bullet;
  }

  // A standing enemy soldier from its pool.
  game::QB_EnemyController& Enemy(Vector3 at, float hp = 10.0f) {
    engine::Node* node = world->GetPools().Spawn("EnemySoldier", at, engine::kIdentityRotation);
    auto* enemy = node->GetComponent<game::QB_EnemyController>();
    enemy->Init();
    // hp is written after Init so that the test's value is the one that stands, whatever Init does
    // to it.
    enemy->hp = hp;
    return *enemy;
  }

  // A trigger on the enemy layer that is no enemy soldier.
  engine::Node& Obstacle(const char* tag, Vector3 at) {
    engine::Node& node = world->CreateNode(tag);
    node.SetTag(tag);
    node.SetLayer(game::GameLayers::Enemy);
    node.SetPosition(at);
    node.AddComponent<engine::BoxCollider>(Vector3(4.0f, 4.0f, 0.5f)).SetTrigger(true);
    return node;
  }
};

TEST_F(BulletTest, ABulletThatHitsNothingReturnsToItsPoolAfterFiveSecondsAbout250UnitsOut) {
  game::BulletController& bullet = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  Simulate(4.9f);
  EXPECT_TRUE(world->GetPools().IsSpawned(bullet.GetNode()));
  EXPECT_NEAR(bullet.Position().z, 245.0f, 1.0f);
  Simulate(0.2f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode()));
  EXPECT_NEAR(bullet.GetNode().GetPosition().z, 250.0f, 1.0f);
  EXPECT_FALSE(bullet.canFly);
  EXPECT_FLOAT_EQ(bullet.flyTime, 5.0f);
}

TEST_F(BulletTest, ABulletNeverLaunchedStaysStillAndDoesNotExpire) {
  engine::Node* node = world->GetPools().Spawn("BulletRifle", {1.0f, 1.0f, 1.0f}, engine::kIdentityRotation);
  node->GetComponent<game::BulletController>()->InitBullet(1.0f, 50.0f);
  // Six seconds exceed the lifetime, so this shows that the countdown runs only once the bullet
  // has been launched.
  Simulate(6.0f);
  EXPECT_TRUE(world->GetPools().IsSpawned(*node));
  EXPECT_EQ(node->GetPosition(), Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(BulletTest, TheFirstEnemyTouchedTakesTheDamageAndTheBulletGoesBack) {
  game::QB_EnemyController& first = Enemy({0.0f, 0.0f, 10.0f});
  game::QB_EnemyController& behind = Enemy({0.0f, 0.0f, 12.0f});
  game::BulletController& bullet = Launch("BulletRifle", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 3.0f);
  // The first enemy is reached after about 0.2 s and the second would be after 0.24 s, so a bullet
  // that failed to stop has ample time to hit both.
  Simulate(0.6f);
  EXPECT_FLOAT_EQ(first.hp, 7.0f);
  EXPECT_FLOAT_EQ(behind.hp, 10.0f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode()));
}

struct SpeedCase {
  const char* name;
  float speed;  // units per second; a frame is 1/60 s
};

// Adds the speed parameter to the bullet helpers; TEST_P needs a fixture that carries it.
class BulletSpeedTest : public BulletTest, public ::testing::WithParamInterface<SpeedCase> {};

// Two enemies 0.7 apart on the line of fire: at any speed the nearer one takes
// the single hit, even when one frame's step covers both of them.
TEST_P(BulletSpeedTest, HitsOnlyTheNearestEnemyOnceWithoutPassingThroughIt) {
  game::QB_EnemyController& first = Enemy({0.0f, 0.0f, 30.0f});
  game::QB_EnemyController& second = Enemy({0.0f, 0.0f, 30.7f});
  game::BulletController& bullet =
      Launch("BulletRifle", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 3.0f, GetParam().speed);
  // The slowest case, 30 units a second, needs the whole second to reach the first enemy's centre
  // and touches its near side a little sooner. A slower case would need a longer run.
  Simulate(1.0f);
  EXPECT_FLOAT_EQ(first.hp, 7.0f);
  EXPECT_FLOAT_EQ(second.hp, 10.0f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode()));
  EXPECT_FALSE(bullet.canFly);
}

// A frame moves these bullets 0.83, 0.5, 10 and 50 units, so the 0.7 gap between the enemies is
// tried with steps below it, just above it and far beyond it. The lambda turns each name into the
// test's suffix, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Speeds, BulletSpeedTest,
                         ::testing::Values(SpeedCase{"GunSpeed", 50.0f}, SpeedCase{"HalfAUnitPerFrame", 30.0f},
                                           SpeedCase{"TenUnitsPerFrame", 600.0f},
                                           SpeedCase{"FiftyUnitsPerFrame", 3000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletTest, ABulletHitsAnEnemyItWasLaunchedInside) {
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 0.2f});
  game::BulletController& bullet = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  // One frame has to be enough. The bullet overlaps the enemy from the start, so a check that
  // looks only for surfaces crossed on the way could miss it.
  Steps(1);
  EXPECT_FLOAT_EQ(enemy.hp, 8.0f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode()));
}

TEST_F(BulletTest, ManyBulletsInOneFrameEachHitOnceAndComeBackForReuse) {
  // 1000 hp outlasts the 60 hits of three volleys, leaving 940, so the same target serves
  // throughout.
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 6.0f}, 1000.0f);
  for (int volley = 0; volley < 3; ++volley) {
    // The bullets start side by side from x = 0 to 0.38, close enough for all twenty to strike the
    // one soldier.
    for (int i = 0; i < 20; ++i) Launch("BulletPistol", {0.02f * float(i), 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f);
    EXPECT_EQ(Spawned("BulletPistol"), 20u);
    // Six units take 0.12 s at speed 50, so by 0.2 s the whole volley has hit and gone back.
    Simulate(0.2f);
    EXPECT_EQ(Spawned("BulletPistol"), 0u);
    EXPECT_FLOAT_EQ(enemy.hp, 1000.0f - 20.0f * float(volley + 1));
  }
  // Spawned plus idle is the number of bullets ever made for the pool: 20 if they are reused, 60
  // if each volley made its own.
  EXPECT_EQ(world->GetPools().CountSpawned("BulletPistol") + world->GetPools().CountIdle("BulletPistol"), 20u)
      << "later volleys reuse the first volley's bullets";
}

TEST_F(BulletTest, TriggersThatAreNoEnemySoldierDoNotStopABullet) {
  Obstacle("Gate", {0.0f, 1.0f, 4.0f});
  Obstacle("Enemy", {0.0f, 1.0f, 7.0f});  // tagged, but carries no enemy soldier
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 12.0f});
  game::BulletController& bullet = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  Simulate(0.15f);
  EXPECT_TRUE(bullet.canFly);
  EXPECT_GT(bullet.Position().z, 7.0f);
  Simulate(0.2f);
  EXPECT_FLOAT_EQ(enemy.hp, 8.0f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode()));
}

TEST_F(BulletTest, ABulletTakenAgainStartsWithAFullLifetimeAndItsNewDamage) {
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 5.0f}, 100.0f);
  game::BulletController& first = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 2.0f);
  // The hit comes after about 0.1 s, so the bullet goes back with part of its life spent. The next
  // launch must not inherit that.
  Simulate(0.3f);
  ASSERT_FALSE(world->GetPools().IsSpawned(first.GetNode()));
  game::BulletController& again = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 7.0f);
  EXPECT_EQ(&again, &first);  // the pool hands the same object back
  EXPECT_FLOAT_EQ(again.flyTime, 5.0f);
  Simulate(0.3f);
  // The two launches deal 2 and then 7, leaving 91. Damage kept from the first launch would leave
  // 96.
  EXPECT_FLOAT_EQ(enemy.hp, 100.0f - 2.0f - 7.0f);
}

TEST_F(BulletTest, ABulletLaunchedAgainInFlightTurnsToItsNewHeadingFromWhereItIs) {
  game::BulletController& bullet = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  Steps(6);  // 0.1 s at 50 units a second
  bullet.InitBullet(2.0f, 20.0f);
  bullet.FlyWithDirection({1.0f, 0.0f, 0.0f});
  Steps(6);
  const Vector3 at = bullet.Position();
  EXPECT_NEAR(at.x, 2.0f, 1e-3f);
  EXPECT_NEAR(at.y, 1.0f, 1e-3f);
  EXPECT_NEAR(at.z, 5.0f, 1e-3f);
}

// A bullet whose first step sets something off (as a hit may): the pass must
// treat the bullets after it as if it had got to each of them in turn.
class SetsOffOnFirstStep : public game::BulletController {
 public:
  std::function<void()> action;
  bool WantsFlightStep() const override { return true; }
  void OnFlightStep(float /*deltaTime*/) override {
    if (!action) return;
    const std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }
};

class BulletPassOrderTest : public BulletTest {
 protected:
  // Launched first, so it steps before the tracers launched after it; slow,
  // so it neither hits nor leaves while the test looks. It flies 0.7 beside
  // an enemy at the origin of z 10, near enough for the pass to bin that
  // enemy this frame, too far to touch it.
  SetsOffOnFirstStep& Trigger(std::function<void()> action) {
    engine::Node& node = world->CreateNode("Trigger bullet");
    node.SetLayer(game::GameLayers::Bullet);
    node.SetPosition({1.0f, 1.0f, 10.0f});
    auto& trigger = node.AddComponent<SetsOffOnFirstStep>();
    trigger.action = std::move(action);
    trigger.InitBullet(1.0f, 1.0f);
    trigger.FlyWithDirection({0.0f, 0.0f, 1.0f});
    return trigger;
  }
};

// A later tracer, flying far from everything, is relaunched in the same frame
// to cross an enemy within that one step: it sweeps that step and hits.
TEST_F(BulletPassOrderTest, ALaterBulletRelaunchedInThePassTakesItsNewStepWithItsSweep) {
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 10.0f});
  game::BulletController* later = nullptr;
  Trigger([&] {
    later->GetNode().SetPosition({0.0f, 1.0f, 8.0f});
    later->InitBullet(2.0f, 240.0f);  // 4 units a step: from z 8 to 12, through the enemy
    later->FlyWithDirection({0.0f, 0.0f, 1.0f});
  });
  later = &Launch("BulletPistol", {30.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Steps(1);
  EXPECT_FLOAT_EQ(enemy.hp, 8.0f);
  EXPECT_FALSE(world->GetPools().IsSpawned(later->GetNode()));
}

// A later tracer parked in the same frame leaves the pass where it was, with
// the time it had: it never took that frame's step.
TEST_F(BulletPassOrderTest, ALaterBulletParkedInThePassKeepsThePlaceAndTimeItHadBefore) {
  game::BulletController* later = nullptr;
  Trigger([&] { later->GetNode().SetActive(false); });
  later = &Launch("BulletPistol", {30.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Steps(1);
  EXPECT_FLOAT_EQ(later->GetNode().GetPosition().x, 30.0f);
  EXPECT_FLOAT_EQ(later->flyTime, game::BulletController::kLifeTime);
}

// Deactivated in flight and activated again without a new launch, a bullet
// flies on from where it stopped with the lifetime it had left.
TEST_F(BulletTest, ABulletParkedInFlightKeepsItsPlaceAndTimeLeft) {
  game::BulletController& bullet = Launch("BulletPistol", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  Simulate(2.0f);
  bullet.GetNode().SetActive(false);
  const float parkedAt = bullet.GetNode().GetPosition().z;
  EXPECT_NEAR(parkedAt, 100.0f, 1.0f);
  EXPECT_NEAR(bullet.flyTime, 3.0f, 0.05f);
  Simulate(4.0f);
  bullet.GetNode().SetActive(true);
  Steps(6);
  EXPECT_NEAR(bullet.Position().z, parkedAt + 5.0f, 1e-2f);
  Simulate(2.7f);
  EXPECT_TRUE(world->GetPools().IsSpawned(bullet.GetNode()));
  Simulate(0.3f);
  EXPECT_FALSE(world->GetPools().IsSpawned(bullet.GetNode())) << "five seconds of flight in all";
}

// A tracer is drawn from the bullet pass's arrays while it flies; its own
// renderer is off until the bullet leaves the pass.
TEST_F(BulletTest, ATracerInFlightIsDrawnFromThePassAndItsRendererComesBackAfter) {
  game::QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 20.0f});
  game::BulletController& bullet = Launch("BulletRifle", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  ASSERT_NE(bullet.bullet, nullptr);
  game::BulletSystem& flight = game::BulletSystem::Of(*world);
  EXPECT_EQ(flight.BatchedCount(), 1u);
  EXPECT_FALSE(bullet.bullet->IsEnabled());
  Steps(6);
  const std::vector<engine::InstanceBatch*> batches =
      flight.GetNode().GetComponentsInChildren<engine::InstanceBatch>();
  ASSERT_EQ(batches.size(), 1u);
  std::vector<engine::MeshInstance> drawn;
  batches[0]->AppendInstances(drawn);
  ASSERT_EQ(drawn.size(), 1u);
  const Vector3 drawnAt(drawn[0].model[3]);
  EXPECT_LT(glm::length(drawnAt - bullet.Position()), 1e-3f) << "drawn where it flies";
  EXPECT_NEAR(bullet.Position().z, 5.0f, 1e-3f);
  EXPECT_EQ(bullet.GetNode().GetPosition(), Vector3(0.0f, 1.0f, 0.0f)) << "its node waits where it was launched";
  EXPECT_EQ(flight.LastSweepCount(), 0u) << "no sweep while no enemy is within reach";
  Simulate(0.5f);
  EXPECT_LT(enemy.hp, 10.0f);
  EXPECT_TRUE(bullet.bullet->IsEnabled()) << "back with its node once it hit";
  EXPECT_GT(bullet.GetNode().GetPosition().z, 15.0f) << "the node caught up with where it hit";
  EXPECT_EQ(flight.BatchedCount(), 0u);
  drawn.clear();
  batches[0]->AppendInstances(drawn);
  EXPECT_TRUE(drawn.empty());
}

// Bullets whose look is more than one mesh, or that spin, keep being drawn by
// their nodes.
TEST_F(BulletTest, ARocketOrAHatchetIsDrawnByItsOwnNode) {
  for (const char* pool : {"BulletRPG", "BulletHatchet"}) {
    SCOPED_TRACE(pool);
    ASSERT_TRUE(world->GetPools().HasPool(pool));
    game::BulletController& bullet = Launch(pool, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_NE(bullet.bullet, nullptr);
    EXPECT_TRUE(bullet.bullet->IsEnabled());
  }
  EXPECT_EQ(game::BulletSystem::Of(*world).BatchedCount(), 0u);
}

TEST_F(BulletTest, BulletsDoNotMeetSoldiersOrAnythingButEnemies) {
  const int bullet = game::GameLayers::Bullet;
  engine::Physics& physics = engine::Physics::Of(*world);
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(bullet, game::GameLayers::Enemy));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(bullet, game::GameLayers::Agent));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(bullet, world->GetLayers().NameToLayer("Default")));
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(bullet, bullet));
}

TEST_F(BulletTest, AnAreaBulletDamagesEveryEnemyWithinTwoUnitsOnceAndInksTheFloor) {
  game::QB_EnemyController& hit = Enemy({0.0f, 0.0f, 10.0f});
  game::QB_EnemyController& near = Enemy({1.0f, 0.0f, 10.0f});
  // About 1.68 units from the struck enemy (1.6 across, 0.5 deep), so inside the radius of 2; the
  // next one, 2.5 away, is outside.
  game::QB_EnemyController& edge = Enemy({-1.6f, 0.0f, 10.5f});
  game::QB_EnemyController& far = Enemy({2.5f, 0.0f, 10.0f});
  game::QB_EnemyController& offLayer = Enemy({0.5f, 0.0f, 11.0f});
  // Only about 1.1 units from the struck enemy, so distance cannot be what spares it, just the
  // layer.
  offLayer.GetNode().SetLayer(world->GetLayers().NameToLayer("Default"));
  game::BulletController& rocket = Launch("BulletRPG", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 3.0f);
  // The launch helper returns the base type; the cast confirms that this pool really holds the
  // area kind.
  ASSERT_NE(dynamic_cast<game::BulletAOEController*>(&rocket), nullptr);
  Simulate(0.5f);
  EXPECT_FLOAT_EQ(hit.hp, 7.0f);
  EXPECT_FLOAT_EQ(near.hp, 7.0f);
  EXPECT_FLOAT_EQ(edge.hp, 7.0f);
  EXPECT_FLOAT_EQ(far.hp, 10.0f);
  EXPECT_FLOAT_EQ(offLayer.hp, 10.0f) << "only the enemy layer takes the blast";
  EXPECT_FALSE(world->GetPools().IsSpawned(rocket.GetNode()));

  ASSERT_EQ(Spawned("FloorInk"), 1u);
  engine::Node* ink = world->Find("FloorInk");
  ASSERT_NE(ink, nullptr);
  // The ink is expected at the struck enemy's x and z, 0.01 above the floor, and turned 90 degrees
  // about x.
  EXPECT_NEAR(glm::distance(ink->GetPosition(), Vector3(0.0f, 0.01f, 10.0f)), 0.0f, 1e-4f);
  const Vector3 euler = ink->GetLocalEulerAngles();
  EXPECT_NEAR(euler.x, 90.0f, 1e-2f);
  // The ink goes back to its pool by itself: it was laid during the half second before, and
  // another 1.1 s must see it gone.
  Simulate(1.1f);
  EXPECT_EQ(Spawned("FloorInk"), 0u);
}

TEST_F(BulletTest, AHatchetSpinsTwoTurnsASecondWhileKeepingItsHeading) {
  game::BulletController& bullet = Launch("BulletHatchet", {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  auto* hatchet = dynamic_cast<game::BulletHatchet*>(&bullet);
  ASSERT_NE(hatchet, nullptr);
  ASSERT_NE(hatchet->root, nullptr);
  const engine::Quaternion heading = bullet.GetNode().GetRotation();
  Steps(5);  // 1/12 s: -60 degrees about up
  // Two turns a second are 720 degrees, so 5/60 s gives 60. The expected direction is the launch
  // heading, +x, turned by that much.
  const Vector3 expected = engine::AngleAxis(-60.0f, engine::kUp) * Vector3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(glm::distance(hatchet->root->Forward(), expected), 0.0f, 1e-3f);
  // The spin belongs to the root node alone. The bullet's own node keeps its rotation and its
  // straight path, 50 * 5 / 60, or about 4.17 units along x.
  EXPECT_NEAR(engine::Angle(bullet.GetNode().GetRotation(), heading), 0.0f, 1e-3f);
  EXPECT_NEAR(bullet.GetNode().GetPosition().x, 50.0f * 5.0f / 60.0f, 1e-3f);
}

}  // namespace
