/*
 * Tests what guns do once they are made: when they fire, where their bullets start and head, how a
 * shotgun spreads them and which sound event a volley sends. Most tests create a gun through the
 * factory, set its random countdown to zero so that Shoot fires at once, and then look at the
 * bullets found in the world. The timing test instead drives OnUpdate frame by frame. The last
 * test covers guns that lack a muzzle or a usable pool.
 */
#include "game/units/Guns.h"

#include "engine/math/MathUtil.h"
#include "game/core/GameEvents.h"
#include "game/units/BulletController.h"
#include "game/units/GunFactory.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game::GunFactory;

class GunTest : public combattest::CombatFixture {
 protected:
  // Frames on which the gun fired, driving it as its owner would.
  std::vector<int> FiringFrames(game::GunBase& gun, const char* pool, int frames) {
    // A frame is recorded when the pool's spawned count after OnUpdate differs from the last
    // reading. The gun is updated before the world steps, with the same fixed step, so its
    // countdown and the frame numbers run together.
    std::vector<int> fired;
    size_t before = Spawned(pool);
    for (int frame = 0; frame < frames; ++frame) {
      gun.OnUpdate(world->GetTime().FixedStep());
      if (Spawned(pool) != before) fired.push_back(frame);
      before = Spawned(pool);
      world->Step();
    }
    return fired;
  }

  // Headings of the flying bullets, degrees about the up axis (0 = +z, positive toward +x).
  std::vector<float> BulletHeadings() {
    std::vector<float> headings;
    for (auto* bullet : world->FindObjectsOfType<game::BulletController>()) {
      // atan2 takes x first and z second, so +z gives 0 and +x gives 90 degrees.
      headings.push_back(std::atan2(bullet->flyDirection.x, bullet->flyDirection.z) * engine::kRad2Deg);
    }
    // The order in which the world finds bullets need not be the order of the fan, so the headings
    // are sorted to match the ascending lists in the cases.
    std::sort(headings.begin(), headings.end());
    return headings;
  }
};

TEST_F(GunTest, APistolFiresFirstWithinOneIntervalThenEveryIntervalPlusAFrame) {
  engine::Node& muzzle = Muzzle();
  auto gun = GunFactory::Of(*world).CreateGunByID("G03", &muzzle, false);
  ASSERT_NE(gun, nullptr);
  const std::vector<int> fired = FiringFrames(*gun, "BulletPistol", 150);
  // At 60 frames a second, 150 frames last 2.5 s. Even with the latest first shot and the widest
  // gaps the gun fires on frames 31, 63, 95 and 127, which makes four volleys.
  ASSERT_GE(fired.size(), 4u);
  EXPECT_LE(fired.front(), 31);  // a random 0-0.5 s, plus the frame that notices
  for (size_t i = 1; i < fired.size(); ++i) {
    // Half a second is 30 frames. The upper bound leaves two more for the frame that notices the
    // finished countdown and for rounding.
    const int gap = fired[i] - fired[i - 1];
    EXPECT_GE(gap, 30) << "volley " << i;
    EXPECT_LE(gap, 32) << "volley " << i;
  }
}

TEST_F(GunTest, CrowdGunsDoNotFireInUnison) {
  engine::Node& muzzle = Muzzle();
  std::vector<float> countdowns;
  for (int i = 0; i < 20; ++i) {
    countdowns.push_back(GunFactory::Of(*world).CreateGunByID("G03", &muzzle, false)->currentTimeToNextAttack);
  }
  std::sort(countdowns.begin(), countdowns.end());
  // The countdowns are drawn from 0 to 0.5 s. Twenty of them should spread over more than 0.1 s,
  // while a fixed starting value would give a spread of 0.
  EXPECT_GT(countdowns.back() - countdowns.front(), 0.1f);
}

TEST_F(GunTest, ABulletLeavesTheMuzzleAlongItsForwardAtFiftyWithTheGunsDamage) {
  engine::Node& muzzle = Muzzle({3.0f, 1.0f, 2.0f});
  muzzle.SetEulerAngles({0.0f, 90.0f, 0.0f});  // facing +x
  auto gun = GunFactory::Of(*world).CreateGunByID("G03", &muzzle, false);
  // Skips the random first wait, otherwise Shoot would refuse.
  gun->currentTimeToNextAttack = 0.0f;
  ASSERT_TRUE(gun->Shoot());
  // A successful shot starts a full interval again, which is why the second call returns false.
  EXPECT_FLOAT_EQ(gun->currentTimeToNextAttack, 0.5f);
  EXPECT_FALSE(gun->Shoot());  // still counting down
  auto bullets = world->FindObjectsOfType<game::BulletController>();
  ASSERT_EQ(bullets.size(), 1u);
  game::BulletController& bullet = *bullets.front();
  // The world has not stepped since the shot, so the bullet must still be exactly at the muzzle.
  EXPECT_NEAR(glm::distance(bullet.GetNode().GetPosition(), glm::vec3(3.0f, 1.0f, 2.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(bullet.flyDirection, glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(bullet.moveSpeed, 50.0f);
  EXPECT_FLOAT_EQ(bullet.Damage(), 2.0f);
  EXPECT_TRUE(bullet.canFly);
}

// The gap between bullets is the angle divided by the bullet count, and the first flies at minus
// half the angle. Five bullets over 50 degrees are 10 apart and run from -25 to 15, so the fan
// does not reach +25 and is not centred. A single bullet at 40 degrees flies at -20.
TEST_F(GunTest, AShotgunFansItsBulletsFromMinusHalfTheAngle) {
  struct Case {
    int bullets;
    float angle;
    std::vector<float> headings;
  };
  const std::vector<Case> cases = {{5, 50.0f, {-25.0f, -15.0f, -5.0f, 5.0f, 15.0f}},
                                   {3, 30.0f, {-15.0f, -5.0f, 5.0f}},
                                   {1, 40.0f, {-20.0f}}};
  for (const Case& c : cases) {
    // Bullets of the previous case would otherwise be counted with this one's.
    world->GetPools().DespawnAll("BulletShotgun");
    // Row 1 is G02. It is edited before the gun is created, since creation reads the row.
    gunTable->records[1].Bullet = c.bullets;
    gunTable->records[1].Angle = c.angle;
    engine::Node& muzzle = Muzzle();
    auto gun = GunFactory::Of(*world).CreateGunByID("G02", &muzzle, false);
    gun->currentTimeToNextAttack = 0.0f;
    ASSERT_TRUE(gun->Shoot());
    const std::vector<float> headings = BulletHeadings();
    ASSERT_EQ(headings.size(), c.headings.size()) << c.bullets << " bullets";
    for (size_t i = 0; i < headings.size(); ++i) EXPECT_NEAR(headings[i], c.headings[i], 1e-3f) << c.bullets;
    // Each bullet carries the row's full damage of 1; it is not divided among the pellets.
    for (auto* bullet : world->FindObjectsOfType<game::BulletController>()) EXPECT_FLOAT_EQ(bullet->Damage(), 1.0f);
  }
}

TEST_F(GunTest, EveryVolleyTellsTheGameWhichShotSoundItMakes) {
  std::vector<std::string> played;
  game::GameEvents::Of(*world).Subscribe<game::events::GunShot>(
      [&](const game::events::GunShot& shot) { played.emplace_back(shot.shotSound); });
  GunFactory& factory = GunFactory::Of(*world);
  engine::Node& muzzle = Muzzle();
  auto shotgun = factory.CreateGunByID("G02", &muzzle, false);  // the flag alone does not gate the sound
  auto rifle = factory.CreateGunByID("G01", &muzzle, true);
  for (auto* gun : {shotgun.get(), rifle.get()}) {
    gun->currentTimeToNextAttack = 0.0f;
    ASSERT_TRUE(gun->Shoot());
  }
  // One event per volley, although the shotgun releases five bullets. The shotgun sends the
  // pistol's sound name, and it does so even with its sound flag off.
  EXPECT_EQ(played, (std::vector<std::string>{"PlaySoundPistol", "PlaySoundRifle"}));
}

TEST_F(GunTest, AGunWithoutAPoolOrMuzzleFiresNothingAndDoesNotFail) {
  auto gun = GunFactory::Of(*world).CreateGunByID("G03", nullptr, false);
  gun->currentTimeToNextAttack = 0.0f;
  // Without a muzzle, Shoot reports that nothing was fired, even though the countdown is over.
  EXPECT_FALSE(gun->Shoot());
  engine::Node& muzzle = Muzzle();
  game::Pistol pistol(*world);
  // Set up directly, because the factory would take the pool name from a bullet record. The
  // missing pool must lead to a logged error that names it, and to no bullet.
  pistol.Init(0.5f, 1, 50.0f, 0.0f, 1.0f, "NoSuchPool", 0.0f, &muzzle, false);
  pistol.currentTimeToNextAttack = 0.0f;
  pistol.Shoot();
  EXPECT_TRUE(world->FindObjectsOfType<game::BulletController>().empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "NoSuchPool"));
}

}  // namespace
