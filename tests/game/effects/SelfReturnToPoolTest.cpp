/*
 * Checks when a spawned effect leaves play by its own rule: particle effects by a check every half
 * second, the other types after a fixed life time. Each test puts the rule on the template through
 * MakePool, spawns, and looks at the pool shortly before and shortly after the expected moment.
 * Time runs only through Simulate, so a despawn and a respawn with no call between them fall in
 * the same frame.
 */
#include "game/effects/SelfReturnToPool.h"

#include "tests/game/effects/EffectFixture.h"

#include <gtest/gtest.h>

namespace {

using game::ObjectType;
using game::SelfReturnToPool;

class SelfReturnToPoolTest : public effecttest::EffectFixture {};

struct ParticleCase {
  const char* name;
  effecttest::EffectShape shape;
  float stillOutAt;  // seconds after the spawn
  float backBy;
};

// Checks fall at 0.5 s, 1.0 s, 1.5 s ... after the spawn.
TEST_F(SelfReturnToPoolTest, ParticleEffectsGoBackAtTheFirstCheckAfterTheirParticlesDie) {
  // Particles of 1.2 s are alive at the 1.0 s check and dead at the 1.5 s one, so the effect
  // leaves at 1.5 s. In the last case the root's particles die at about 0.2 s, but the child's 1.2
  // s decide.
  const ParticleCase cases[] = {
      {"particles of 1.2 s return at the 1.5 s check", {1.2f, {}}, 1.45f, 1.55f},
      {"a short burst returns at the first check", {0.2f, {}}, 0.45f, 0.55f},
      {"a child still alive keeps it out", {0.2f, 1.2f}, 1.45f, 1.55f},
  };
  for (const ParticleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case registers a pool under the same name, so each gets a fresh world. References into
    // the previous world are dead from here on.
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    MakePool(c.shape, [](engine::Node& root) { root.AddComponent<SelfReturnToPool>(ObjectType::Particle, 0.0f); });
    engine::Node& effect = Spawn();
    Simulate(c.stillOutAt);
    EXPECT_TRUE(Spawned(effect));
    // Simulate takes a span, not a point in time: from 1.45 s to 1.55 s it runs only the 0.1 s
    // between them.
    Simulate(c.backBy - c.stillOutAt);
    EXPECT_FALSE(Spawned(effect));
    EXPECT_FALSE(effect.IsActiveSelf());
  }
}

TEST_F(SelfReturnToPoolTest, AParticleEffectWithoutAParticleSystemIsLeftAlone) {
  // The empty shape adds no system to root or child. Three seconds cover six checks and pass the
  // 0.5 s life time as well, so neither one returns the object.
  MakePool({}, [](engine::Node& root) { root.AddComponent<SelfReturnToPool>(ObjectType::Particle, 0.5f); });
  engine::Node& effect = Spawn();
  Simulate(3.0f);
  EXPECT_TRUE(Spawned(effect));
  EXPECT_TRUE(effect.IsActiveSelf());
}

TEST_F(SelfReturnToPoolTest, SpineAndNoneReturnAfterTheirLifeTimeEvenWithParticlesAlive) {
  for (ObjectType type : {ObjectType::Spine, ObjectType::None}) {
    SCOPED_TRACE(static_cast<int>(type));
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    // Looping particles never die on their own.
    MakePool({5.0f, {}, true}, [type](engine::Node& root) { root.AddComponent<SelfReturnToPool>(type, 2.0f); });
    engine::Node& effect = Spawn();
    Simulate(1.95f);
    EXPECT_TRUE(Spawned(effect));
    Simulate(0.1f);
    EXPECT_FALSE(Spawned(effect));
  }
}

TEST_F(SelfReturnToPoolTest, LifeTimeCountsGameTime) {
  MakePool({}, [](engine::Node& root) { root.AddComponent<SelfReturnToPool>(ObjectType::None, 2.0f); });
  engine::Node& effect = Spawn();
  // At half speed 2.0 s of game time take 4.0 s of simulated time; the checks fall at 3.9 s and
  // 4.1 s.
  world->GetTime().timeScale = 0.5f;
  Simulate(3.9f);  // 1.95 s of game time
  EXPECT_TRUE(Spawned(effect));
  Simulate(0.2f);
  EXPECT_FALSE(Spawned(effect));
}

TEST_F(SelfReturnToPoolTest, OnlyDeactivateSwitchesTheObjectOffInsteadOfReturningIt) {
  // The last argument selects switching off. The pool goes on counting the object as spawned, so
  // whoever spawned it still has to return it.
  MakePool({}, [](engine::Node& root) { root.AddComponent<SelfReturnToPool>(ObjectType::None, 1.0f, true); });
  engine::Node& effect = Spawn();
  Simulate(1.1f);
  EXPECT_FALSE(effect.IsActiveSelf());
  EXPECT_TRUE(Spawned(effect));  // still the caller's
}

// A level rebuilt early despawns its effects; the next spawn of the same
// object must run its own rule, not the one left over from before.
TEST_F(SelfReturnToPoolTest, ASpawnAfterAnEarlyDespawnRestartsTheRule) {
  struct RespawnCase {
    const char* name;
    effecttest::EffectShape shape;
    ObjectType type;
    float lifeTime;
    float beforeDespawn;
    float stillOutAt;  // after the respawn; the old rule would have fired by then
    float backBy;
  };
  // In the first case the old life time has 0.5 s left at the respawn. In the second, old checks
  // carried over would fall 0.25, 0.75 and 1.25 s after it, and the one at 1.25 s would find the
  // new 1.2 s particles dead and return the effect too early.
  const RespawnCase cases[] = {
      {"lifeTime", {}, ObjectType::None, 2.0f, 1.5f, 1.9f, 2.05f},
      {"particle checks", {1.2f, {}}, ObjectType::Particle, 0.0f, 1.25f, 1.45f, 1.55f},
  };
  for (const RespawnCase& c : cases) {
    SCOPED_TRACE(c.name);
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    // The capture by reference holds because `cases` outlives every spawn made in this loop.
    MakePool(c.shape, [&c](engine::Node& root) { root.AddComponent<SelfReturnToPool>(c.type, c.lifeTime); });
    engine::Node& effect = Spawn();
    Simulate(c.beforeDespawn);
    ASSERT_TRUE(Spawned(effect));
    world->GetPools().Despawn(effect);
    engine::Node& again = Spawn();  // same frame, same object
    ASSERT_EQ(&again, &effect);
    Simulate(c.stillOutAt);
    EXPECT_TRUE(Spawned(again));
    Simulate(c.backBy - c.stillOutAt);
    EXPECT_FALSE(Spawned(again));
  }
}

TEST_F(SelfReturnToPoolTest, SwitchingTheComponentOffAndOnRestartsTheRule) {
  MakePool({}, [](engine::Node& root) { root.AddComponent<SelfReturnToPool>(ObjectType::None, 2.0f); });
  engine::Node& effect = Spawn();
  Simulate(1.5f);
  auto& rule = *effect.GetComponent<SelfReturnToPool>();
  // No time passes between off and on, yet the 1.5 s already spent are dropped: the object stays
  // until 2.0 s after the switch, not 0.5 s.
  rule.SetEnabled(false);
  rule.SetEnabled(true);
  Simulate(1.9f);
  EXPECT_TRUE(Spawned(effect));
  Simulate(0.15f);
  EXPECT_FALSE(Spawned(effect));
}

}  // namespace
