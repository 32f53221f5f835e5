/*
 * Tests an enemy's life from spawning to its return to the pool: running, noticing soldiers,
 * following curves, chasing, flashing when hit and dying. Enemies are created through the game
 * manager, which lists them, and Play updates the listed ones before the world moves on. An enemy
 * starts as a trigger with a steering mass of 25; once it notices a soldier it becomes solid, its
 * mass drops to 10 and it chases someone from the manager's roster. Seeing and choosing are
 * separate: the look-out needs a soldier's collider in the world, the chase needs an entry in
 * listCharacters. Death takes the enemy off the list at once, but its node goes back to the pool
 * about a second later.
 */
#include "game/units/QB_EnemyController.h"

#include "engine/animation/Animator.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/core/QB_Manager.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/level/QB_CurzePoint.h"
#include "game/tables/UnitCollection.h"
#include "game/units/BulletController.h"
#include "game/core/GameLayers.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using engine::Vector3;
using engine::Vector4;
using game::QB_EnemyController;

// What the enemy's animation player is playing.
std::string_view PlayingState(const QB_EnemyController& enemy) {
  // An enemy without an animation player gives an empty name, so a comparison fails instead of
  // crashing.
  return enemy.animatorManager != nullptr ? enemy.animatorManager->PlayingAnimation() : std::string_view{};
}

// The tint the enemy's parts show.
Vector4 Tint(const QB_EnemyController& enemy) {
  // Reads the first part only. The enemy must have an animation player with at least one renderer.
  return enemy.animatorManager->m_renderer.front()->PropertyBlock().GetColor("_AnimColor");
}

// A soldier stand-in: tagged "Player" on the agent layer, with a collider the
// enemy's look-out can see.
class StandInSoldier : public game::QB_CharacterController {};

class EnemyTest : public combattest::CombatFixture {
 protected:
  // The base fixture is built first, so the tables, player record and pools exist before the
  // manager is added.
  EnemyTest() : manager(world->CreateNode("Manager").AddComponent<game::QB_Manager>()) {}

  QB_EnemyController& Enemy(Vector3 at, float speed = 4.0f, float hp = 10.0f) {
    auto* unit = manager.CreateEnemy(at, true);
    auto* enemy = dynamic_cast<QB_EnemyController*>(unit);
    EXPECT_NE(enemy, nullptr);
    // Init comes before SetData, so the speed and health from the row are the values the test
    // starts with.
    enemy->Init();
    game::UnitData row;
    row.ID = "C01";
    row.Speed = speed;
    row.Health = hp;
    enemy->SetData(row);
    // Heads toward -z. Tests place enemies at positive z when they should run toward the origin.
    enemy->velocity = {0.0f, 0.0f, -1.0f};
    return *enemy;
  }

  // With inRoster false the soldier can be seen but not chosen as a target.
  StandInSoldier& Soldier(Vector3 at, bool inRoster = true) {
    engine::Node& node = world->CreateNode("Soldier");
    node.SetTag("Player");
    node.SetLayer(game::GameLayers::Agent);
    node.SetPosition(at);
    node.AddComponent<engine::SphereCollider>(0.3f).SetTrigger(true);
    auto& soldier = node.AddComponent<StandInSoldier>();
    // Init is not called on soldiers, so the hit points that make this one count as alive are set
    // here.
    soldier.hp = 3.0f;
    if (inRoster) manager.listCharacters.push_back(&soldier);
    return soldier;
  }

  // Drives the enemies as the game manager's playing pass does.
  void Play(int frames) {
    Steps(frames, [this] {
      // Loops over a copy, because an enemy that dies is removed from listEnemy, and that would
      // upset a loop over the list itself.
      const auto enemies = manager.listEnemy;
      for (auto* enemy : enemies) enemy->OnUpdate(world->GetTime().FixedStep());
    });
  }

  // The tag also serves as the node's name. The box is one unit wide on each side until a test
  // scales the node.
  engine::Node& Marker(const char* tag, Vector3 at, Vector3 eulerDegrees = Vector3(0.0f)) {
    engine::Node& node = world->CreateNode(tag);
    node.SetTag(tag);
    node.SetPosition(at);
    node.SetEulerAngles(eulerDegrees);
    node.AddComponent<engine::BoxCollider>(Vector3(1.0f)).SetTrigger(true);
    return node;
  }

  game::QB_Manager& manager;
};

TEST(EnemySkillTest, TheSkillIsTheSecondPieceOfTheText) {
  const std::pair<const char*, const char*> cases[] = {
      {"A:B:C", "B"}, {"Boss", ""}, {"", ""}, {"A:", ""}, {":X", "X"}, {"fire:rain", "rain"}};
  // Pieces are split at colons. Text without a colon has no second piece and gives an empty skill,
  // while an empty first piece, as in ":X", still counts.
  for (const auto& [text, skill] : cases) EXPECT_EQ(QB_EnemyController::SkillOf(text), skill) << text;
}

TEST_F(EnemyTest, ASpawnedEnemyRunsAsARedTriggerWithTheUnitsValues) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 20.0f}, 4.5f, 6.0f);
  EXPECT_FLOAT_EQ(enemy.hp, 6.0f);
  EXPECT_FLOAT_EQ(enemy.moveSpeed, 4.5f);
  // Mass is the divisor used in steering, so 25 makes a running enemy turn slowly.
  EXPECT_FLOAT_EQ(enemy.mass, 25.0f);
  EXPECT_TRUE(enemy.collider->IsTrigger());
  EXPECT_TRUE(enemy.collider->IsEnabled());
  EXPECT_FALSE(enemy.rigidBody->IsKinematic());
  EXPECT_FALSE(enemy.canChasing);
  EXPECT_EQ(enemy.GetNode().GetTag(), "Enemy");
  EXPECT_EQ(enemy.GetNode().GetLayer(), game::GameLayers::Enemy);
  world->Step();  // the look is set at the end of the frame
  ASSERT_NE(enemy.animatorManager, nullptr);
  EXPECT_EQ(PlayingState(enemy), "Run");
  for (engine::Renderer* part : enemy.animatorManager->m_renderer) {
    // Both colours must match: the base colour and the tint that hits and death change later.
    EXPECT_EQ(part->PropertyBlock().GetColor("_BaseColor"), QB_EnemyController::kRunningColor);
    EXPECT_EQ(part->PropertyBlock().GetColor("_AnimColor"), QB_EnemyController::kRunningColor);
  }
}

TEST_F(EnemyTest, AnEnemyRunsStraightAlongItsHeadingAtItsSpeed) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 40.0f}, 4.0f);
  Play(60);
  const Vector3 at = enemy.GetNode().GetPosition();
  // Sixty frames at 4 units per second cover 4 units, from z = 40 to 36.
  EXPECT_NEAR(at.z, 36.0f, 1e-3f);
  EXPECT_NEAR(at.x, 0.0f, 1e-4f);
  // It has turned most of the way toward its heading.
  EXPECT_LT(engine::Angle(enemy.GetNode().GetRotation(), engine::LookRotation({0.0f, 0.0f, -1.0f})), 60.0f);
}

TEST_F(EnemyTest, TheCrowdIsNoticedWithinTwelveUnitsAndTheEnemyTurnsSolidAndNimble) {
  struct Case {
    float distance;
    bool notices;
  };
  for (const Case c : {Case{11.5f, true}, Case{13.0f, false}}) {
    // Speed 0 keeps the distance exactly as the case gives it. The soldier's collider has a radius
    // of 0.3, so its near edge is at 11.2 or 12.7; either way of measuring puts both cases on the
    // same side of 12.
    QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 100.0f}, 0.0f);
    StandInSoldier& soldier = Soldier({c.distance, 0.0f, 100.0f});
    Play(1);
    EXPECT_EQ(enemy.canChasing, c.notices) << c.distance;
    EXPECT_EQ(enemy.collider->IsTrigger(), !c.notices) << c.distance;
    EXPECT_FLOAT_EQ(enemy.mass, c.notices ? 10.0f : 25.0f) << c.distance;
    world->Destroy(soldier.GetNode());
    // The roster still points at the destroyed soldier, so it must be emptied before the next
    // frame. Clearing listEnemy keeps Play from driving this case's enemy again in the next one.
    manager.listCharacters.clear();
    manager.listEnemy.clear();
    world->Step();
  }
}

TEST_F(EnemyTest, AnEnemyWithSpeedZeroNeverMovesButStillNotices) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 10.0f}, 0.0f);
  Soldier({0.0f, 0.0f, 3.0f});
  // Kept for an exact comparison below: at speed 0 the enemy must not even turn toward the soldier
  // it has noticed.
  const engine::Quaternion rotation = enemy.GetNode().GetRotation();
  Play(30);
  EXPECT_TRUE(enemy.canChasing);
  EXPECT_FALSE(enemy.collider->IsTrigger());
  EXPECT_EQ(enemy.GetNode().GetPosition(), Vector3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(enemy.GetNode().GetRotation(), rotation);
}

// Each frame adds (wanted heading - velocity) / mass. From (0, 0, -1) toward (1, 0, 0), mass 25
// gives (0.04, 0, -0.96) and mass 10 gives (0.1, 0, -0.9). The result is not scaled back to length
// 1.
TEST_F(EnemyTest, SteeringClosesAMassthOfTheHeadingErrorPerFrame) {
  for (const float mass : {25.0f, 10.0f}) {
    QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 50.0f}, 1.0f);
    enemy.startCurve = true;
    enemy.curveEndPointPos = {100.0f, 0.0f, 50.0f};  // straight to the right
    enemy.mass = mass;
    // Called directly and once, so that exactly one steering step is measured.
    enemy.UpdateGroupMove(1.0f / 60.0f);
    const Vector3 expected = Vector3(0.0f, 0.0f, -1.0f) + (Vector3(1.0f, 0.0f, 0.0f) - Vector3(0.0f, 0.0f, -1.0f)) / mass;
    EXPECT_NEAR(glm::distance(enemy.velocity, expected), 0.0f, 1e-5f) << mass;
    manager.listEnemy.clear();
  }
}

TEST_F(EnemyTest, InsideACurveTheEnemySteersToItsEndAndIgnoresTheCrowdUntilItLeaves) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 30.0f}, 4.0f);
  // Placed 30 units from the enemy, so that only the direct OnTriggerEnter call below can start
  // the curve.
  engine::Node& begin = Marker("CurzePointBegin", {0.0f, 0.0f, 60.0f});
  engine::Node& endPoint = world->CreateNode("EndPoint", &begin);
  endPoint.SetPosition({-20.0f, 0.0f, 30.0f});
  begin.AddComponent<game::QB_CurzePoint>().endPoint = &endPoint;
  enemy.OnTriggerEnter(*begin.GetComponent<engine::Collider>());
  EXPECT_TRUE(enemy.GetStarCurve());
  EXPECT_EQ(enemy.GetCurveEndPointPos(), Vector3(-20.0f, 0.0f, 30.0f));

  // Three units away, well inside the noticing range, so only the curve can keep the enemy from
  // chasing.
  Soldier({3.0f, 0.0f, 30.0f});
  Play(30);
  EXPECT_FALSE(enemy.canChasing);
  EXPECT_LT(enemy.GetNode().GetPosition().x, -0.1f);  // drifting toward the curve's end

  engine::Node& end = Marker("CurzePointEnd", {0.0f, 0.0f, 70.0f}, {0.0f, 90.0f, 0.0f});
  enemy.OnTriggerEnter(*end.GetComponent<engine::Collider>());
  EXPECT_FALSE(enemy.GetStarCurve());
  // Leaving a curve sets the heading to the end marker's forward at once, without easing. A yaw of
  // 90 degrees turns +z into +x.
  EXPECT_NEAR(glm::distance(enemy.GetVelocity(), Vector3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
  Play(1);
  EXPECT_TRUE(enemy.canChasing);
}

TEST_F(EnemyTest, AChaserHomesInOnOneSoldierAndPicksAnotherWhenItDies) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 0.0f}, 4.0f);
  // The soldiers stand on opposite sides, so the sign of the enemy's x shows which one it follows.
  StandInSoldier& left = Soldier({-6.0f, 0.0f, 0.0f});
  StandInSoldier& right = Soldier({6.0f, 0.0f, 0.0f});
  Play(1);
  ASSERT_TRUE(enemy.canChasing);
  ASSERT_NE(enemy.randomSoldier, nullptr);
  game::QB_CharacterController* chased = enemy.randomSoldier;
  Play(20);
  // The choice is random but must be kept. A new pick on each frame would make the enemy waver
  // between the two.
  EXPECT_EQ(enemy.randomSoldier, chased);
  const float side = chased == &left ? -1.0f : 1.0f;
  EXPECT_GT(enemy.GetNode().GetPosition().x * side, 0.2f);

  // The chased soldier dies: the next frame picks a live one.
  chased->hp = 0.0f;
  // The dead soldier leaves the roster too, but its node stays in the world, so the pointer can
  // still be compared.
  manager.listCharacters.erase(std::find(manager.listCharacters.begin(), manager.listCharacters.end(), chased));
  Play(1);
  EXPECT_EQ(enemy.randomSoldier, chased == &left ? static_cast<game::QB_CharacterController*>(&right) : &left);
}

TEST_F(EnemyTest, AChaserWithNobodyLeftToChaseStandsStill) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 0.0f}, 4.0f);
  StandInSoldier& soldier = Soldier({0.0f, 0.0f, -8.0f}, false);  // seen, but not in the roster
  Play(1);
  ASSERT_TRUE(enemy.canChasing);
  // Taken after the first frame, since the enemy may still have moved before it began to chase.
  const Vector3 at = enemy.GetNode().GetPosition();
  const engine::Quaternion facing = enemy.GetNode().GetRotation();
  Play(30);
  EXPECT_EQ(enemy.GetNode().GetPosition(), at);
  EXPECT_EQ(enemy.GetNode().GetRotation(), facing);
  EXPECT_EQ(enemy.randomSoldier, nullptr);
  (void)soldier;
}

TEST_F(EnemyTest, HitsWithinATenthOfASecondFlashOnceAndTheBodyTurnsRedAgain) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 0.0f}, 0.0f, 100.0f);
  world->Step();
  std::vector<Vector4> colors;
  int hits = 0;
  // The colour is sampled before each step. The flash starts on frame 0 and lasts 0.1 s, or six
  // frames, so frame 4 still shows the hit colour and frame 8 the running one. If later hits
  // extended the flash, the one on frame 4 would keep it going until frame 10.
  for (int frame = 0; frame < 12; ++frame) {
    if (frame < 5) {
      enemy.TakeDamage(1.0f);
      enemy.TakeDamage(1.0f);
      hits += 2;
    }
    colors.push_back(Tint(enemy));
    world->Step();
  }
  EXPECT_EQ(hits, 10);
  EXPECT_FLOAT_EQ(enemy.hp, 90.0f);
  int flashes = 0;
  for (size_t i = 0; i < colors.size(); ++i) {
    // Counts the beginnings of runs of the hit colour, not the frames that show it.
    if (colors[i] == QB_EnemyController::kHitColor && (i == 0 || colors[i - 1] != QB_EnemyController::kHitColor)) {
      ++flashes;
    }
  }
  EXPECT_EQ(flashes, 1);
  EXPECT_EQ(colors[4], QB_EnemyController::kHitColor);
  EXPECT_EQ(colors[8], QB_EnemyController::kRunningColor);  // 0.1 s after the first hit
}

TEST_F(EnemyTest, AnEnemyShotDeadLiesBlackWithoutAColliderForASecondThenGoesBack) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 8.0f}, 0.0f, 2.0f);
  world->Step();
  engine::Node* node = world->GetPools().Spawn("BulletPistol", {0.0f, 1.0f, 0.0f}, engine::kIdentityRotation);
  auto* bullet = node->GetComponent<game::BulletController>();
  bullet->InitBullet(5.0f, 50.0f);
  bullet->FlyWithDirection({0.0f, 0.0f, 1.0f});
  // The bullet needs about 8 / 50 = 0.16 s to reach the enemy, and its 5 damage exceeds the 2 hit
  // points.
  Simulate(0.3f);
  EXPECT_TRUE(enemy.IsDead());
  EXPECT_TRUE(manager.listEnemy.empty());
  // Off the manager's list but still spawned, because the body stays visible for a while.
  EXPECT_TRUE(world->GetPools().IsSpawned(enemy.GetNode()));
  EXPECT_FALSE(enemy.collider->IsEnabled());
  EXPECT_TRUE(enemy.rigidBody->IsKinematic());
  EXPECT_EQ(PlayingState(enemy), "Dead");
  EXPECT_EQ(Tint(enemy), QB_EnemyController::kDeadColor);

  // A dead enemy flashes but takes nothing more.
  const float hp = enemy.hp;
  enemy.TakeDamage(5.0f);
  EXPECT_FLOAT_EQ(enemy.hp, hp);

  // The clock now stands at 1.1 s, about 0.94 s after the hit, so the body is still there. The
  // next 0.3 s carry it past the full second.
  Simulate(0.8f);
  EXPECT_TRUE(world->GetPools().IsSpawned(enemy.GetNode()));
  Simulate(0.3f);
  EXPECT_FALSE(world->GetPools().IsSpawned(enemy.GetNode()));
  EXPECT_TRUE(enemy.collider->IsEnabled());  // ready for its next life
}

TEST_F(EnemyTest, AKillZoneKillsAnEnemyThatRunsIntoIt) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 5.0f}, 6.0f);
  // Scaled to cover z from 1.5 to 2.5. At 6 units per second the enemy gets there from z = 5 in
  // about 25 frames, within the 40 played, after crossing the Chasing marker.
  Marker("AutoDestroy", {0.0f, 0.5f, 2.0f}).SetLocalScale({6.0f, 2.0f, 1.0f});
  Marker("Chasing", {0.0f, 0.5f, 4.0f}).SetLocalScale({6.0f, 2.0f, 1.0f});
  Play(40);
  EXPECT_TRUE(enemy.IsDead());
  EXPECT_TRUE(manager.listEnemy.empty());
}

TEST_F(EnemyTest, AnEnemyTakenAgainIsNotReturnedByItsLastLifesTimer) {
  QB_EnemyController& enemy = Enemy({0.0f, 0.0f, 0.0f}, 0.0f, 1.0f);
  enemy.TakeDamage(5.0f);
  ASSERT_TRUE(enemy.IsDead());
  // Half of the one-second wait has passed, so the timer from this death is still pending when the
  // node is returned.
  Simulate(0.5f);
  // The level ends and takes it back early; the next level spawns it again.
  world->GetPools().Despawn(enemy.GetNode());
  QB_EnemyController& again = Enemy({0.0f, 0.0f, 10.0f}, 0.0f, 10.0f);
  // The pool must hand out the same object again, otherwise the old timer would have nothing to
  // disturb.
  ASSERT_EQ(&again, &enemy);
  // Runs past the moment when the first life's timer would have fired, half a second from here.
  Simulate(1.0f);
  EXPECT_TRUE(world->GetPools().IsSpawned(again.GetNode()));
  EXPECT_FALSE(again.IsDead());
}

}  // namespace
