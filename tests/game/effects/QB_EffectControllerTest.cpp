/*
 * Checks that a played effect leaves the world when its time is up and not before, whether a pool
 * owns it or not. The timer tests build a template whose particles outlive the timers, spawn it,
 * call Play with a time, then step the world to just before and just after that time and ask the
 * pool whether the object is still out. A pool has to be made before anything is spawned from it,
 * and the times in a test add up, since they all advance the same world.
 */
#include "game/effects/QB_EffectController.h"

#include "engine/log/LogCapture.h"
#include "game/effects/QB_AutoDestroy.h"
#include "tests/game/effects/EffectFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::QB_AutoDestroy;
using game::QB_EffectController;

class QB_EffectControllerTest : public effecttest::EffectFixture {
 protected:
  // Particles that outlive every timer here, so only the timer returns the effect.
  void MakeLongEffect() {
    // MakePool adds the particle system before it runs this callback, so GetComponent already
    // finds it on the root.
    MakePool({5.0f, {}}, [](engine::Node& root) {
      auto& controller = root.AddComponent<QB_EffectController>();
      controller.effect = root.GetComponent<engine::ParticleSystem>();
      controller.autoDestroy = &root.AddComponent<QB_AutoDestroy>();
    });
  }

  // Gives 0 when there are no particles, so a low result proves a fresh burst only together with a
  // check of the count.
  static float OldestParticle(const engine::ParticleSystem& system) {
    float oldest = 0.0f;
    for (const engine::Particle& p : system.Particles()) oldest = std::max(oldest, p.age);
    return oldest;
  }
};

TEST_F(QB_EffectControllerTest, PlayRestartsTheParticlesAndReturnsAfterTheGivenTime) {
  MakeLongEffect();
  engine::Node& effect = Spawn();
  Simulate(1.0f);
  auto& particles = *effect.GetComponent<engine::ParticleSystem>();
  // Four particles about 1 s old are the state that Play has to clear; without them the checks
  // after it would pass for nothing.
  ASSERT_EQ(particles.ParticleCount(), 4);
  ASSERT_GT(OldestParticle(particles), 0.9f);

  effect.GetComponent<QB_EffectController>()->Play(2.0f);
  // The count is read after one step. Had the old burst stayed, there would be 8 particles and the
  // oldest would be about 1 s old.
  world->Step();
  // The old particles are gone and one fresh burst is out.
  EXPECT_EQ(particles.ParticleCount(), 4);
  EXPECT_LT(OldestParticle(particles), 0.1f);

  Simulate(1.9f);
  EXPECT_TRUE(Spawned(effect));
  Simulate(0.15f);
  EXPECT_FALSE(Spawned(effect));
}

TEST_F(QB_EffectControllerTest, PlayingAgainRestartsTheTimer) {
  MakeLongEffect();
  engine::Node& effect = Spawn();
  auto& controller = *effect.GetComponent<QB_EffectController>();
  controller.Play(1.0f);
  Simulate(0.6f);
  // The second play moves the end from 1.0 s to 1.6 s after the spawn; the checks fall at 1.5 s
  // and 1.65 s.
  controller.Play(1.0f);
  Simulate(0.9f);  // 1.5 s after the first play
  EXPECT_TRUE(Spawned(effect));
  Simulate(0.15f);
  EXPECT_FALSE(Spawned(effect));
}

TEST_F(QB_EffectControllerTest, AnEffectDespawnedEarlyAndSpawnedAgainKeepsOnlyItsNewTimer) {
  MakeLongEffect();
  engine::Node& effect = Spawn();
  effect.GetComponent<QB_EffectController>()->Play(1.0f);
  Simulate(0.6f);
  world->GetPools().DespawnAll(kPool);  // the level was rebuilt
  ASSERT_FALSE(Spawned(effect));
  engine::Node& again = Spawn();
  // The test means something only if the pool hands back the same object, because only then could
  // a timer left from the first play hit the second.
  ASSERT_EQ(&again, &effect);
  again.GetComponent<QB_EffectController>()->Play(1.0f);
  Simulate(0.9f);  // the old timer would have fired 0.4 s in
  EXPECT_TRUE(Spawned(again));
  Simulate(0.15f);
  EXPECT_FALSE(Spawned(again));
}

TEST_F(QB_EffectControllerTest, PlayFromPoolPlaysEffectsWhoseTemplateHasNoController) {
  // A bare particle template, as small scenes register them.
  MakePool({5.0f, {}}, {});
  // MakePool skips an empty callback, so this root has nothing but its particle system;
  // PlayFromPool has to supply the controller and fill in its effect field.
  QB_EffectController* controller =
      QB_EffectController::PlayFromPool(*world, kPool, {1.0f, 2.0f, 3.0f}, engine::kIdentityRotation, 0.5f);
  ASSERT_NE(controller, nullptr);
  engine::Node& effect = controller->GetNode();
  EXPECT_EQ(effect.GetPosition(), engine::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(controller->effect, effect.GetComponent<engine::ParticleSystem>());
  Simulate(0.45f);
  EXPECT_TRUE(Spawned(effect));
  Simulate(0.1f);
  EXPECT_FALSE(Spawned(effect));
}

TEST_F(QB_EffectControllerTest, PlayFromAnUnknownPoolGivesNothing) {
  EXPECT_EQ(QB_EffectController::PlayFromPool(*world, "NoSuchPool", engine::kZero, engine::kIdentityRotation, 1.0f),
            nullptr);
}

TEST_F(QB_EffectControllerTest, AnEffectNoPoolOwnsIsDestroyedWhenItsTimeIsUp) {
  // This node comes straight from the world, with no pool to go back to, so the end of its time
  // removes it and `loose` must not be used after Simulate.
  engine::Node& loose = world->CreateNode("Loose");
  QB_EffectController::Of(loose).Play(0.5f);
  Simulate(0.6f);
  EXPECT_EQ(world->Find("Loose"), nullptr);
}

}  // namespace
