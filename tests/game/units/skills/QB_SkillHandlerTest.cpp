// The boss's attack cycles in the game scene: the skill pools, the spawner
// and the crowd's runner are the shipped ones.
#include "game/units/skills/QB_SkillHandler.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/pool/PoolManager.h"
#include "game/core/QB_Manager.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_SoldierController.h"
#include "game/units/skills/QB_HitBox.h"
#include "game/units/skills/QB_Skill.h"
#include "game/units/skills/QB_SkillObjectSpawner.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Vector3;
using game::AimMode;
using game::QB_SkillConfig;
using game::QB_SkillHandler;
using game::SkillEmissionConfig;

// Every test gets its own level, built here from a start and an end cell. Tests drive time with
// Steps, at sixty steps to a second, so a delay of 1.0 is reached after 60 steps; the step counts
// below run slightly over such marks so that rounding cannot decide a result.
class SkillHandlerTest : public leveltest::LevelSceneFixture {
 protected:
  SkillHandlerTest() {
    Build({.cells = {{0, "Start"}, {20, "End"}}});
    // Standing off the origin makes a position relative to the runner differ from a world
    // position, so a mix-up of the two would show in the aim tests.
    runner().SetPosition({1.0f, 0.0f, 30.0f});
  }

  engine::Node& runner() { return scene.groupMoving.GetNode(); }

  // Puts a handler on a fresh node and starts it with the given config. The config is passed on as
  // a pointer, so a test keeps it in a local that lives through its steps.
  QB_SkillHandler& Handler(const QB_SkillConfig* config, Vector3 at = {0.0f, 0.0f, 50.0f}) {
    engine::Node& node = world->CreateNode("Boss");
    node.SetPosition(at);
    auto& handler = node.AddComponent<QB_SkillHandler>();
    // Connected before Initialize, so that an animation raised as early as that call would be
    // recorded too.
    handler.sig_StartAnimation.Connect([this](const std::string& name) { animations.push_back(name); });
    handler.Initialize(config);
    return handler;
  }

  // The delay is in seconds from the start of the cycle, not from the previous emission. An empty
  // animation name still emits the pooled object but raises no animation.
  static SkillEmissionConfig Emission(float delay, std::string animation, std::string pool = "SkillSlam") {
    SkillEmissionConfig emission;
    emission.SkillPoolName = std::move(pool);
    emission.SkillEmissionDelay = delay;
    emission.Animation = std::move(animation);
    return emission;
  }

  // Counts the objects currently out of the pool, not all those ever emitted, so the result falls
  // again when a slam ends.
  size_t Slams() const { return world->GetPools().CountSpawned("SkillSlam"); }
  size_t Shells() const { return world->GetPools().CountSpawned("SkillRain"); }

  std::vector<std::string> animations;
};

TEST_F(SkillHandlerTest, ACycleEmitsAtEachDelayAndStartsAgainWhenItEnds) {
  QB_SkillConfig config;
  config.m_skillLifeTime = 3.0f;
  config.m_aimMode = AimMode::HitScan_LockOn;
  config.m_skillEmissions = {Emission(0.0f, "A"), Emission(1.0f, "B"), Emission(2.0f, "")};
  Handler(&config);
  Steps(1);
  EXPECT_EQ(animations, (std::vector<std::string>{"A"}));
  EXPECT_EQ(Slams(), 1u);
  Steps(60);
  EXPECT_EQ(animations, (std::vector<std::string>{"A", "B"}));
  Steps(60);
  EXPECT_EQ(animations, (std::vector<std::string>{"A", "B"})) << "an emission without an animation raises none";
  // The third one emitted all the same (slams last 0.9 s, so only it is still out).
  EXPECT_EQ(Slams(), 1u);
  Steps(62);
  EXPECT_EQ(animations, (std::vector<std::string>{"A", "B", "A"})) << "the next cycle";
  Steps(60);
  EXPECT_EQ(animations, (std::vector<std::string>{"A", "B", "A", "B"}));
}

// After 36 steps (0.6 s) the emission at 0.5 is out, after 67 (1.12 s) the one at 1.0, and after
// 127 (2.12 s) the two-second cycle has started over. The spots are compared at each of these
// points.
TEST_F(SkillHandlerTest, RandomTargetsAreChosenOncePerCycleAroundTheRunner) {
  QB_SkillConfig config;
  config.m_skillLifeTime = 2.0f;
  config.m_aimMode = AimMode::HitScan_Random;
  config.m_emitCount = 3;
  config.m_skillEmissions = {Emission(0.5f, "", "SkillRain"), Emission(1.0f, "", "SkillRain")};
  QB_SkillHandler& handler = Handler(&config);
  Steps(1);
  const std::vector<Vector3> first = handler.LockonLocations();
  ASSERT_EQ(first.size(), 3u);
  for (const Vector3& spot : first) {
    // The spots are offsets from the runner, who stands at z = 30, so a world position would fail
    // the bound on z.
    EXPECT_LE(std::abs(spot.x), 4.0f);
    EXPECT_LE(std::abs(spot.z), 4.0f);
    EXPECT_EQ(spot.y, 0.0f);
  }
  // Two equal spots would mean that one random draw was shared by all targets.
  EXPECT_NE(first[0], first[1]);
  Steps(35);
  EXPECT_EQ(handler.LockonLocations(), first) << "not re-aimed within the cycle";
  EXPECT_EQ(Shells(), 3u) << "one object per target";
  // Each shell's mark lands at its spot, relative to where the runner is.
  std::vector<Vector3> marks;
  // The emitted objects hang under the world holder. Children without a mark at the path below are
  // skipped.
  engine::Node* holder = game::QB_SkillObjectSpawner::Of(*world).m_skillHolderWorld;
  for (size_t i = 0; i < holder->GetChildCount(); ++i) {
    if (engine::Node* mark = holder->GetChild(i)->Find("RotationOffset/PositionOffset/Mark")) {
      marks.push_back(mark->GetPosition());
    }
  }
  ASSERT_EQ(marks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // A spot of (2, 0, -1) with the runner at (1, 0, 30) is expected at (3, 0, 29), and its mark
    // 0.04 above that. Marks are matched by distance and not by index, so the order of the
    // holder's children does not matter.
    const Vector3 expected = first[i] + runner().GetPosition();
    bool landed = false;
    for (const Vector3& mark : marks) landed |= glm::distance(mark, expected + Vector3(0.0f, 0.04f, 0.0f)) < 1e-3f;
    EXPECT_TRUE(landed) << i;
  }
  Steps(31);
  EXPECT_EQ(handler.LockonLocations(), first) << "the second emission uses the same spots";
  Steps(60);
  EXPECT_NE(handler.LockonLocations(), first) << "a new cycle, new spots";
}

TEST_F(SkillHandlerTest, EveryAimModeTargetsTheCrowdAsItSays) {
  engine::Node& anchor = *scene.groupMoving.CenterOfFormation();
  struct Case {
    AimMode mode;
    bool followsWithinCycle;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one gives the target as an offset from the runner.
    Vector3 (*expected)(Vector3 boss, Vector3 runner, Vector3 anchor);
  };
  const Case cases[] = {
      {AimMode::Aim_Static, false, [](Vector3, Vector3, Vector3) { return Vector3(0.0f); }},
      {AimMode::HitScan_Static, false, [](Vector3, Vector3, Vector3) { return Vector3(0.0f); }},
      {AimMode::Aim_LockOn, false, [](Vector3 h, Vector3 r, Vector3) { return h - r; }},
      {AimMode::Aim_Follow, true, [](Vector3 h, Vector3 r, Vector3) { return h - r; }},
      {AimMode::HitScan_LockOn, false, [](Vector3, Vector3 r, Vector3 a) { return a - r; }},
      {AimMode::HitScan_Follow, true, [](Vector3, Vector3 r, Vector3 a) { return a - r; }},
  };
  // For Aim_LockOn and Aim_Follow the boss at (0, 0, 50) and the runner at (1, 0, 30) give (-1, 0,
  // 20). Once the runner stands at z = 33, the follow mode must give (-1, 0, 17) while the lock-on
  // mode keeps the old value.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The previous pass left the runner and the anchor moved, so both are put back before the new
    // handler aims.
    runner().SetPosition({1.0f, 0.0f, 30.0f});
    anchor.SetLocalPosition({0.0f, 0.0f, 0.0f});
    QB_SkillConfig config;
    // Long enough that both waits of 31 steps, about one second together, fall within a single
    // cycle; otherwise a new cycle would re-aim the lock-on modes as well.
    config.m_skillLifeTime = 10.0f;
    config.m_aimUpdateInterval = 0.5f;
    config.m_aimMode = c.mode;
    QB_SkillHandler& handler = Handler(&config);
    const Vector3 boss = handler.GetNode().GetPosition();
    // Follow modes aim when their first interval runs out.
    Steps(31);
    EXPECT_TRUE(handler.LockedOn());
    const Vector3 aimed = c.expected(boss, runner().GetPosition(), anchor.GetPosition());
    EXPECT_LT(glm::distance(handler.LockonLocations()[0], aimed), 1e-3f);
    // The crowd shifts sideways; only the follow modes see it before the cycle ends.
    anchor.SetLocalPosition({2.0f, 0.0f, 0.0f});
    runner().SetPosition({1.0f, 0.0f, 33.0f});
    Steps(31);
    const Vector3 now = c.expected(boss, runner().GetPosition(), anchor.GetPosition());
    EXPECT_LT(glm::distance(handler.LockonLocations()[0], c.followsWithinCycle ? now : aimed), 1e-3f);
    // This handler was given a pointer to the config of this loop pass, so it is destroyed, with a
    // step to carry that out, before the config goes out of scope.
    world->Destroy(handler.GetNode());
    Steps(1);
  }
}

// The 90 steps would cover 1.5 seconds of play, well past the emission at 0.5. The life time must
// still be the full 2.0, so paused time is not made up later.
TEST_F(SkillHandlerTest, APausedGameHoldsTheCycle) {
  QB_SkillConfig config;
  config.m_skillLifeTime = 2.0f;
  config.m_skillEmissions = {Emission(0.5f, "A")};
  QB_SkillHandler& handler = Handler(&config);
  scene.manager.PauseGame();
  ASSERT_TRUE(scene.manager.IsPauseGame());
  Steps(90);
  EXPECT_TRUE(animations.empty());
  EXPECT_FLOAT_EQ(handler.LifeTime(), 2.0f);
}

// A count of exactly one after 120 steps shows that the message is not repeated every frame.
TEST_F(SkillHandlerTest, WithoutAConfigTheHandlerLogsAndStaysIdle) {
  Handler(nullptr);
  Steps(120);
  EXPECT_EQ(log.Count("Skill config is null"), 1u);
  EXPECT_TRUE(animations.empty());
  EXPECT_EQ(Slams(), 0u);
}

TEST_F(SkillHandlerTest, AHitBoxHurtsTheSoldiersInsideItOnceAndSizesByItsSmallestScale) {
  game::QB_SkillObjectSpawner& spawner = game::QB_SkillObjectSpawner::Of(*world);
  std::vector<game::QB_CharacterController*> inside;
  for (float x : {0.0f, 0.5f}) inside.push_back(scene.manager.CreateCharacter({x, 0.0f, 30.0f}, true));
  // Four units to the side is beyond the slam's reach at scale 1, while 0 and 0.5 are within it.
  game::QB_CharacterController* outside = scene.manager.CreateCharacter({4.0f, 0.0f, 30.0f}, true);
  engine::Node* slam = spawner.EmitSkill("SkillSlam", {0.0f, 0.0f, 30.0f}, engine::kIdentityRotation,
                                         Vector3(1.0f), game::SkillHolder::World);
  ASSERT_NE(slam, nullptr);
  Steps(2);
  for (game::QB_CharacterController* soldier : inside) EXPECT_LE(soldier->hp, 0.0f);
  EXPECT_GT(outside->hp, 0.0f);

  // A scale of (2, 1, 3): the smallest component, 1, keeps the authored radius.
  auto* skill = slam->GetComponent<game::QB_Skill>();
  ASSERT_NE(skill, nullptr);
  const float authored = skill->m_hitbox->OriginalRadius();
  skill->Initialize({0.0f, 0.0f, 30.0f}, engine::kIdentityRotation, {2.0f, 1.0f, 3.0f});
  EXPECT_FLOAT_EQ(skill->m_hitbox->m_collider->GetRadius(), authored);
  // Here the smallest component is 2, so the radius doubles; the 3 has no effect.
  skill->Initialize({0.0f, 0.0f, 30.0f}, engine::kIdentityRotation, {2.0f, 2.0f, 3.0f});
  EXPECT_FLOAT_EQ(skill->m_hitbox->m_collider->GetRadius(), 2.0f * authored);
}

// The pool does hand out an object here, but it carries no QB_Skill. The caller gets null, and the
// spawned count of zero proves that the object went back instead of staying out with no owner.
TEST_F(SkillHandlerTest, APooledObjectWithoutASkillIsLoggedAndReturned) {
  EXPECT_EQ(game::QB_SkillObjectSpawner::Of(*world).EmitSkill("EnemySoldier", Vector3(0.0f),
                                                              engine::kIdentityRotation, Vector3(1.0f),
                                                              game::SkillHolder::World),
            nullptr);
  EXPECT_TRUE(log.Contains("does not contains QB_Skill component"));
  EXPECT_EQ(world->GetPools().CountSpawned("EnemySoldier"), 0u);
}

}  // namespace
