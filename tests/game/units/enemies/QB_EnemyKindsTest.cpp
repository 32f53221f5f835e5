// The enemy kinds, trucks and barrels as the game scene builds them, driven
// frame by frame as the game manager's playing pass drives them.
#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/pool/PoolManager.h"
#include "game/core/GameEvents.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/tables/UnitCollection.h"
#include "game/units/BulletController.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBombController.h"
#include "game/units/enemies/QB_EnemyNinjaController.h"
#include "game/units/enemies/QB_EnemyTruckController.h"
#include "game/units/enemies/QB_TruckEnemyController.h"
#include "game/units/enemies/QB_TruckEnemyEventAnimation.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using engine::Vector3;

// Spawns enemies, trucks, barrels and soldiers through the scene's manager on a short road and
// checks how they meet: crashes, dashes, blasts, riders getting off and coins paid out. Spawn and
// Soldier place the units, and Play then drives them by updating the manager's enemies and trucks
// before it steps the world. Tests that need no unit updates from the fixture use Steps or
// Simulate instead. Most outcomes are read from hit points, the manager's lists, the pools and the
// rigs' animations, and many tests first place a Reserve soldier so that the level outlives the
// fight.
class EnemyKindsTest : public leveltest::LevelSceneFixture {
 protected:
  EnemyKindsTest() { Build({.cells = {{0, "Start"}, {20, "End"}}}); }

  // The pool name picks which of the manager's three creators is used, and the cast then checks
  // that the pool holds the kind the test asked for. The unit is initialised, given its row and
  // sent towards the crowd at one unit per second down z.
  template <class Kind>
  Kind& Spawn(const char* pool, Vector3 at, const char* unitId) {
    // Wrapping the literal in std::string makes this compare the text; two plain char pointers
    // would be compared by address.
    auto* unit = dynamic_cast<Kind*>(pool == std::string("TruckEnemy")
                                         ? scene.manager.CreateTruckEnemy(pool, at, true)
                                         : pool == std::string("BarrelTrap") ? scene.manager.CreateBarrel(pool, at, true)
                                                                             : scene.manager.CreateEnemy(pool, at, true));
    EXPECT_NE(unit, nullptr);
    unit->Init();
    unit->SetData(Row(unitId));
    unit->SetVelocity({0.0f, 0.0f, -1.0f});
    return *unit;
  }

  // Returns a copy, so a test may change fields, as the barrel test does with Damage, without
  // touching the shared table. An unknown id fails the test but still yields a default row instead
  // of a null dereference.
  game::UnitData Row(const char* id) {
    auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(*world);
    const game::UnitData* row = config->GetConfig<game::UnitCollection>()->GetUnitDataByID(id);
    EXPECT_NE(row, nullptr) << id;
    return row != nullptr ? *row : game::UnitData{};
  }

  game::QB_CharacterController& Soldier(Vector3 at) {
    game::QB_CharacterController* soldier = scene.manager.CreateCharacter(at, true);
    EXPECT_NE(soldier, nullptr);
    return *soldier;
  }

  // The game manager's per-frame pass over enemies and trucks.
  void Play(int frames) {
    const float dt = world->GetTime().FixedStep();
    for (int i = 0; i < frames; ++i) {
      // A copy, because an update can change the manager's list, for instance when a unit dies,
      // and that would upset a loop running over the list itself.
      const auto enemies = scene.manager.listEnemy;
      for (game::QB_CharacterController* enemy : enemies) enemy->OnUpdate(dt);
      // Copied for the same reason, and only after the enemies have moved, so a truck removed
      // during their pass is not updated here.
      const auto trucks = scene.manager.listTruck;
      for (game::QB_CharacterController* truck : trucks) truck->OnUpdate(dt);
      world->Step();
    }
  }

  // Ring radius -> riders on it, around the truck's seats.
  static std::map<int, int> Rings(const game::QB_TruckEnemyController& truck) {
    // The key is the radius in tenths, rounded to the nearest whole number so that float error
    // cannot split a ring: 0.6999 gives 7, where cutting off would give 6.
    std::map<int, int> rings;
    for (const game::QB_EnemyTruckController* rider : truck.listEnemies) {
      const float r = glm::length(rider->GetNode().GetPosition() - truck.spawnPoint->GetPosition());
      ++rings[static_cast<int>(std::lround(r * 10.0f))];
    }
    return rings;
  }

  // Rounds to whole frames; with a step of 1/60 s, 0.2 s becomes 12. It goes through Steps, so
  // unlike Play it does not itself call OnUpdate on the listed units.
  void Simulate(float seconds) { Steps(static_cast<int>(std::lround(seconds / world->GetTime().FixedStep()))); }

  // A soldier far behind, so a crowd losing its front soldiers is not wiped
  // out (that would end the level and send every enemy back to its pool).
  void Reserve() { Soldier({3.0f, 0.0f, -30.0f}); }

  game::UserData& Record() { return *game::GSystem::Instance(*world)->userData; }
};

// Ten riders fit on one ring of radius 0.7, while twenty are split into 8 at 0.7 and 12 at 1.3.
// The truck is loaded three times without being emptied in between, so each load has to replace
// the one before.
TEST_F(EnemyKindsTest, RidersSitInRingsAndAReloadedTruckCarriesOnlyTheNewCount) {
  auto& truck = Spawn<game::QB_TruckEnemyController>("TruckEnemy", {0.0f, 0.0f, 60.0f}, "V01");
  const game::UnitData row = Row("V01");
  const game::EnemyConfig config;
  truck.SpawnEnemy(10, row, config);
  EXPECT_EQ(Rings(truck), (std::map<int, int>{{7, 10}}));
  truck.SpawnEnemy(20, row, config);
  EXPECT_EQ(Rings(truck), (std::map<int, int>{{7, 8}, {13, 12}}));
  // The list of riders is checked along with the children of the seat node, because old riders
  // that left the list but stayed in the scene would show only in the child count.
  truck.SpawnEnemy(10, row, config);
  Steps(1);  // the old riders go at the end of the frame
  EXPECT_EQ(truck.listEnemies.size(), 10u);
  EXPECT_EQ(truck.spawnPoint->GetChildCount(), 10u);
}

TEST_F(EnemyKindsTest, ATruckThatHitsTheCrowdStopsAndLetsItsRidersOffWhenTheDriftEnds) {
  Reserve();
  game::QB_CharacterController& soldier = Soldier({0.0f, 0.0f, 0.0f});
  auto& truck = Spawn<game::QB_TruckEnemyController>("TruckEnemy", {0.0f, 0.0f, 10.0f}, "V01");
  truck.SpawnEnemy(6, Row("V01"), game::EnemyConfig{});
  // Stops on the very frame of the contact, so the frames counted afterwards start from the crash.
  // The limit of 120 keeps a truck that misses from looping forever.
  for (int i = 0; i < 120 && !truck.hadContact; ++i) Play(1);
  ASSERT_TRUE(truck.hadContact);
  EXPECT_LE(soldier.hp, 0.0f) << "the soldier that crashed into it died";
  EXPECT_FLOAT_EQ(truck.hp, 50.0f) << "and dealt it 100";
  const Vector3 stopped = truck.GetNode().GetPosition();
  Play(20);
  EXPECT_EQ(truck.GetNode().GetPosition(), stopped);
  EXPECT_TRUE(scene.manager.listEnemy.empty()) << "still drifting";
  std::vector<Vector3> seats;
  for (int i = 0; i < 30 && scene.manager.listEnemy.empty(); ++i) {
    // Seats are taken again before each frame, since the riders leave the truck's list when they
    // get off. What remains after the loop is where they sat just before the frame that let them
    // off.
    seats.clear();
    for (const game::QB_EnemyTruckController* rider : truck.listEnemies) seats.push_back(rider->GetNode().GetPosition());
    Play(1);
  }
  ASSERT_EQ(scene.manager.listEnemy.size(), 6u);
  EXPECT_EQ(truck.GetNode().GetPosition(), stopped);
  EXPECT_TRUE(truck.listEnemies.empty());
  for (size_t i = 0; i < seats.size(); ++i) {
    // Matching by index relies on the riders entering the manager's list in their order on the
    // truck. Height is left out of the distance because they come down from the truck to y = 0,
    // and 0.2 allows for a small shift on that frame.
    const Vector3 at = scene.manager.listEnemy[i]->GetNode().GetPosition();
    EXPECT_LT(glm::distance(Vector3(at.x, 0.0f, at.z), Vector3(seats[i].x, 0.0f, seats[i].z)), 0.2f) << i;
    EXPECT_FLOAT_EQ(at.y, 0.0f) << "down on the road";
  }
}

TEST_F(EnemyKindsTest, TheDriftPlaysOnTheTrucksAnimatorAndItsEndEventLetsTheRidersOffThatFrame) {
  Reserve();
  Soldier({0.0f, 0.0f, 0.0f});
  auto& truck = Spawn<game::QB_TruckEnemyController>("TruckEnemy", {0.0f, 0.0f, 10.0f}, "V01");
  truck.SpawnEnemy(6, Row("V01"), game::EnemyConfig{});
  ASSERT_NE(truck.mAnimator, nullptr);
  engine::Animator* animator = truck.mAnimator->animator;
  ASSERT_NE(animator, nullptr);
  const engine::Node* body = truck.GetNode().Find("Model");
  ASSERT_NE(body, nullptr);
  Play(1);
  EXPECT_EQ(animator->CurrentState(), "Run");
  for (int i = 0; i < 120 && !truck.hadContact; ++i) Play(1);
  ASSERT_TRUE(truck.hadContact);
  EXPECT_EQ(truck.mAnimator->Current(), "Drift") << "the trigger is taken on the frame of the crash";
  // The riders stay aboard while the skid turns the body, and leave on the
  // frame the half-second drift clip reaches its end (the frame of the crash
  // counts as its first), not a frame sooner or later.
  int frames = 1;
  // Angle to the identity gives the size of the turn without its direction, so a skid that swung
  // back towards the start would show as a smaller value.
  float yaw = 0.0f;
  while (frames < 60 && scene.manager.listEnemy.empty()) {
    EXPECT_FALSE(animator->IsFinished()) << frames;
    EXPECT_EQ(truck.listEnemies.size(), 6u);
    const float now = engine::Angle(engine::kIdentityRotation, body->GetLocalRotation());
    EXPECT_GE(now, yaw - 1e-3f) << "the skid turns one way";
    yaw = now;
    Play(1);
    ++frames;
  }
  EXPECT_TRUE(animator->IsFinished());
  // With a step of 1/60 s, 0.5 s makes 30 frames. Taking off 0.001 before rounding up keeps a
  // float result such as 30.00001 from becoming 31.
  EXPECT_EQ(frames, static_cast<int>(std::ceil(0.5f / world->GetTime().FixedStep() - 1e-3f)));
  EXPECT_EQ(scene.manager.listEnemy.size(), 6u);
  EXPECT_TRUE(truck.listEnemies.empty());
  EXPECT_NEAR(engine::Angle(engine::Euler(0.0f, 35.0f, 0.0f), body->GetLocalRotation()), 0.0f, 1e-2f)
      << "it stands skidded round";
  // Shot afterwards, it lurches over from where it stopped.
  truck.TakeDamage(1000.0f);
  Play(30);
  EXPECT_EQ(animator->CurrentState(), "DriftDead");
  EXPECT_NEAR(engine::Angle(engine::Euler(0.0f, 35.0f, 12.0f), body->GetLocalRotation()), 0.0f, 1e-2f);
}

TEST_F(EnemyKindsTest, ATruckShotDownBeforeItsDriftEndsTakesItsRidersWithIt) {
  Reserve();
  int killed = 0;
  // Subscribed before the crash so that no kill is missed. The handler writes to a local of this
  // test through a reference, so the count is up to date as soon as the event is sent.
  game::GameEvents::Of(*world).Subscribe<game::events::EnemyKilled>([&killed](const auto&) { ++killed; });
  Soldier({0.0f, 0.0f, 0.0f});
  auto& truck = Spawn<game::QB_TruckEnemyController>("TruckEnemy", {0.0f, 0.0f, 10.0f}, "V01");
  truck.SpawnEnemy(6, Row("V01"), game::EnemyConfig{});
  for (int i = 0; i < 120 && !truck.hadContact; ++i) Play(1);
  ASSERT_TRUE(truck.hadContact);
  // The riders' deaths and the truck's removal from the manager's list are checked with no frame
  // in between, so both belong to the blow itself. The truck's node outlives its place in the
  // list, as it stays spawned while it burns.
  truck.TakeDamage(500.0f);
  for (const game::QB_EnemyTruckController* rider : truck.listEnemies) EXPECT_LE(rider->hp, 0.0f);
  EXPECT_TRUE(scene.manager.listTruck.empty());
  EXPECT_EQ(killed, 7) << "the truck and its six riders";
  Play(60);
  EXPECT_TRUE(scene.manager.listEnemy.empty()) << "nobody jumped off";
  EXPECT_TRUE(world->GetPools().IsSpawned(truck.GetNode())) << "burning for 3 s";
  Play(130);
  EXPECT_FALSE(world->GetPools().IsSpawned(truck.GetNode()));
  EXPECT_EQ(truck.spawnPoint->GetChildCount(), 0u);
  // Calls the drift's end by hand, after the truck has gone back to its pool, to stand for an
  // animation event that comes too late.
  truck.OnDrift();
  EXPECT_TRUE(scene.manager.listEnemy.empty()) << "a late drift end of a dead truck does nothing";
}

// The kinds that carry accessories on their figure stay on the engine's
// animation player, so the accessories swing and fall with them.
TEST_F(EnemyKindsTest, TheGiantNinjaBombCarrierAndBossRunAttackAndFallOnTheAnimationPlayer) {
  struct Case {
    const char* pool;
    const char* row;
    bool chases;  // the boss never looks for the crowd
  };
  const Case cases[] = {
      {"EnemyGiant", "S11", true},
      {"EnemyNinja", "S01", true},
      {"EnemyBomb", "D01", true},
      {"EnemyBoss", "B01", false},
  };
  // Each chaser is given a soldier to attack, and this one far behind keeps the crowd from being
  // wiped out if that soldier falls.
  Reserve();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    // Asking for the common base class lets one loop spawn all four kinds, the boss included.
    auto& enemy = Spawn<game::QB_EnemyController>(c.pool, {0.0f, 0.0f, 14.0f}, c.row);
    auto* handler = dynamic_cast<game::QB_AnimationHandler*>(enemy.animatorManager);
    ASSERT_NE(handler, nullptr) << "played by the engine's animation player, not a baked map";
    ASSERT_NE(handler->animator, nullptr);
    EXPECT_EQ(enemy.GetNode().GetComponentInChildren<game::QB_MeshAnimationHandler>(true), nullptr);
    engine::Node* leg = enemy.GetNode().Find("Model/LegLeft");
    engine::Node* model = enemy.GetNode().Find("Model");
    ASSERT_NE(leg, nullptr);
    Play(2);
    EXPECT_EQ(handler->PlayingAnimation(), "Run");
    // Held by value: the leg goes on turning during the next frames, and this keeps the earlier
    // pose to compare with.
    const engine::Quaternion stride = leg->GetLocalRotation();
    Play(6);
    EXPECT_GT(engine::Angle(stride, leg->GetLocalRotation()), 5.0f) << "the legs swing";

    if (c.chases) {
      // A soldier within reach: the enemy's own look-out starts the attack.
      game::QB_CharacterController& soldier = Soldier(enemy.GetNode().GetPosition() + Vector3(0.0f, 0.0f, -6.0f));
      for (int i = 0; i < 10 && handler->PlayingAnimation() != "Attack"; ++i) Play(1);
      EXPECT_EQ(handler->PlayingAnimation(), "Attack");
      // Sent far off to the side, so it no longer stands in the road when the next kind spawns at
      // z = 14.
      soldier.GetNode().SetPosition({40.0f, 0.0f, -40.0f});
    }
    enemy.TakeDamage(1e6f);
    Play(30);
    EXPECT_EQ(handler->PlayingAnimation(), "Dead");
    // A turn of -90 degrees about x lays the upright model flat; one degree of slack is allowed.
    EXPECT_NEAR(engine::Angle(engine::Euler(-90.0f, 0.0f, 0.0f), model->GetLocalRotation()), 0.0f, 1.0f)
        << "it lies on its back";
  }
}

TEST_F(EnemyKindsTest, ABrokenBarrelScattersCoinsAndPaysTheWholeCoinsOfItsRow2Point5SecondsLater) {
  game::UnitData row = Row("N01");
  // A fraction close to the next whole number tells cutting off from rounding: 7.9 has to pay 7,
  // where rounding would pay 8.
  row.Damage = 7.9f;
  auto& barrel = Spawn<game::QB_BarrelTrap>("BarrelTrap", {0.0f, 0.0f, 20.0f}, "N01");
  // Replaces the row that Spawn has already given the barrel, so the changed Damage is the one
  // that counts.
  barrel.SetData(row);
  Record().CoinsInBonusMode = 0;
  barrel.TakeDamage(100.0f);
  const size_t coins = world->GetPools().CountSpawned("CoinItem");
  EXPECT_GE(coins, 3u);
  EXPECT_LE(coins, 4u);
  EXPECT_FALSE(world->GetPools().IsSpawned(barrel.GetNode()));
  // The two waits bracket the delay: nothing may be paid at 2.4 s, and everything must be there at
  // 2.6 s.
  Simulate(2.4f);
  EXPECT_EQ(Record().CoinsInBonusMode, 0);
  Simulate(0.2f);
  EXPECT_EQ(Record().CoinsInBonusMode, 7);
  // Runs on well past the payment, so that a second payment, or a coin that stayed out, would be
  // noticed.
  Simulate(2.0f);
  EXPECT_EQ(world->GetPools().CountSpawned("CoinItem"), 0u) << "the coins flew to the crowd and went back";
  EXPECT_EQ(Record().CoinsInBonusMode, 7) << "paid once";
}

TEST_F(EnemyKindsTest, ABulletOfTheBulletPassBreaksABarrelAndShowsItsSpark) {
  auto& barrel = Spawn<game::QB_BarrelTrap>("BarrelTrap", {0.0f, 0.0f, 20.0f}, "N01");
  engine::Node* node = world->GetPools().Spawn("BulletPistol", {0.0f, 0.6f, 10.0f}, engine::kIdentityRotation);
  ASSERT_NE(node, nullptr);
  auto* bullet = node->GetComponent<game::BulletController>();
  // The first bullet takes the barrel from 6 hit points to 2, so it survives to show the spark.
  // The second, set up the same way, takes 4 from the remaining 2 and breaks it.
  bullet->InitBullet(4.0f, 50.0f);
  bullet->FlyWithDirection({0.0f, 0.0f, 1.0f});
  Steps(14);
  EXPECT_FLOAT_EQ(barrel.hp, 2.0f);
  EXPECT_TRUE(barrel.Effprefab->IsActiveSelf());
  EXPECT_LT(std::abs(barrel.Effprefab->GetPosition().z - 20.0f), 1.0f) << "where the bullet struck";
  // The spark is a short one and has to be switched off again by now, while the barrel is still
  // standing.
  Steps(10);
  EXPECT_FALSE(barrel.Effprefab->IsActiveSelf());
  engine::Node* second = world->GetPools().Spawn("BulletPistol", {0.0f, 0.6f, 10.0f}, engine::kIdentityRotation);
  auto* again = second->GetComponent<game::BulletController>();
  again->InitBullet(4.0f, 50.0f);
  again->FlyWithDirection({0.0f, 0.0f, 1.0f});
  Steps(14);
  EXPECT_TRUE(scene.manager.listEnemy.empty());
  EXPECT_GE(world->GetPools().CountSpawned("CoinItem"), 3u);
}

TEST_F(EnemyKindsTest, ABarrelStaysATriggerUntilTheCrowdComesWithinFiveUnits) {
  auto& barrel = Spawn<game::QB_BarrelTrap>("BarrelTrap", {0.0f, 0.0f, 20.0f}, "N01");
  // At z = 14 the soldier is 6 units from the barrel, just out of range; moved to 15.5 it is 4.5
  // away and within the five.
  game::QB_CharacterController& soldier = Soldier({0.0f, 0.0f, 14.0f});
  Play(5);
  EXPECT_TRUE(barrel.collider->IsTrigger());
  EXPECT_EQ(barrel.GetNode().GetPosition(), Vector3(0.0f, 0.0f, 20.0f)) << "a barrel never moves";
  soldier.GetNode().SetPosition({0.0f, 0.0f, 15.5f});
  Play(2);
  EXPECT_FALSE(barrel.collider->IsTrigger());
  EXPECT_TRUE(log.Contains("hit player"));
  // The crowd bumps into it and shoves it aside; nobody trades a life for it.
  soldier.GetNode().SetPosition({0.2f, 0.0f, 19.6f});
  Play(10);
  EXPECT_GT(soldier.hp, 0.0f);
  EXPECT_FLOAT_EQ(barrel.hp, 6.0f);
  EXPECT_GT(glm::distance(barrel.GetNode().GetPosition(), soldier.GetNode().GetPosition()), 0.7f);
}

TEST_F(EnemyKindsTest, ANinjaDashesThroughTheCrowdIgnoringDamageAndDiesAtTheEnd) {
  Reserve();
  Soldier({0.0f, 0.0f, 0.0f});
  // A second soldier in the path makes the ninja hit somebody during the dash, not only at its
  // start.
  Soldier({0.0f, 0.0f, -2.0f});
  auto& ninja = Spawn<game::QB_EnemyNinjaController>("EnemyNinja", {0.0f, 0.0f, 8.0f}, "S01");
  for (int i = 0; i < 120 && !ninja.hadContact; ++i) Play(1);
  ASSERT_TRUE(ninja.hadContact);
  // The contact has started the dash, so these 5 points must leave the 8 hit points untouched.
  ninja.TakeDamage(5.0f);
  EXPECT_FLOAT_EQ(ninja.hp, 8.0f) << "shot during the dash";
  Play(10);
  EXPECT_FLOAT_EQ(ninja.hp, 8.0f) << "the soldiers it hits deal nothing";
  Play(5);
  EXPECT_LE(ninja.hp, 0.0f);
  // Met the front soldier near z = 0.6 and went on 5 units through the crowd.
  EXPECT_LT(ninja.GetNode().GetPosition().z, -3.5f);
  EXPECT_TRUE(scene.manager.listEnemy.empty());
}

TEST_F(EnemyKindsTest, ABombBlowsUpOnceKillingTheCrowdWithinItsRadiusOnly) {
  Reserve();
  // Two soldiers side by side at the same z can both touch the bomb, which is what could set it
  // off twice. The third stands 5.5 units further back to show where the blast ends.
  game::QB_CharacterController& near1 = Soldier({-0.3f, 0.0f, 0.0f});
  game::QB_CharacterController& near2 = Soldier({0.3f, 0.0f, 0.0f});
  game::QB_CharacterController& far = Soldier({0.0f, 0.0f, -5.5f});
  auto& bomb = Spawn<game::QB_EnemyBombController>("EnemyBomb", {0.0f, 0.0f, 8.0f}, "D01");
  // The limit is twice that of the truck and ninja tests, and the loop still ends on the first
  // contact.
  for (int i = 0; i < 240 && !bomb.hadContact; ++i) Play(1);
  ASSERT_TRUE(bomb.hadContact);
  Play(3);
  EXPECT_LE(near1.hp, 0.0f);
  EXPECT_LE(near2.hp, 0.0f);
  EXPECT_GT(far.hp, 0.0f);
  EXPECT_EQ(world->GetPools().CountSpawned("BombExplosion"), 1u) << "one blast";
  EXPECT_LE(bomb.hp, 0.0f) << "the soldier's 100 finishes a 20 hit point bomb";
}

}  // namespace

namespace {

// Riders are played through their animation handler: they ride tinted red
// under a dark helmet, and shot they fall as "Dead" in black while the
// helmet keeps its colour.
TEST_F(EnemyKindsTest, AShotRiderFallsBlackThroughItsHandler) {
  auto& truck = Spawn<game::QB_TruckEnemyController>("TruckEnemy", {0.0f, 0.0f, 60.0f}, "V01");
  truck.SpawnEnemy(3, Row("V01"), game::EnemyConfig{});
  // Asserted, not just expected, because front() on an empty list is undefined.
  ASSERT_FALSE(truck.listEnemies.empty());
  game::QB_EnemyTruckController& rider = *truck.listEnemies.front();
  // Unlike the kinds with accessories, a rider is played by the mesh handler, which keeps the
  // helmet as a separate mesh with a colour of its own.
  auto* handler = dynamic_cast<game::QB_MeshAnimationHandler*>(rider.mAnimator);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(handler->mapHelmet, nullptr);
  // A reference to the live renderer, so the later check reads the colour after the shot; the
  // helmet's colour below is copied to remember what it was before.
  const engine::Renderer& body = *handler->m_renderer.front();
  EXPECT_EQ(body.PropertyBlock().GetColor("_AnimColor"), game::QB_EnemyController::kRunningColor);
  const engine::Vector4 helmet = handler->mapHelmet->charMesh->PropertyBlock().GetColor("_AnimColor");

  // More damage than a rider can have left, so one shot is enough; the single step after it lets
  // the death show on the handler.
  rider.TakeDamage(1e6f);
  Steps(1);
  EXPECT_EQ(handler->PlayingAnimation(), "Dead");
  EXPECT_EQ(body.PropertyBlock().GetColor("_AnimColor"), game::QB_EnemyController::kDeadColor);
  EXPECT_EQ(handler->mapHelmet->charMesh->PropertyBlock().GetColor("_AnimColor"), helmet);
}

}  // namespace
