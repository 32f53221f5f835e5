// Particle effects simulate headless: play, stop, clear and alive work without a renderer.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::ParticleSettings;
using engine::ParticleSystem;

// A one-shot burst: `count` particles living exactly `lifetime` seconds.
ParticleSettings Burst(int count, float lifetime) {
  ParticleSettings settings;
  // The cycle is shorter than many of the lifetimes used below, so an effect can finish emitting
  // while its particles are still alive.
  settings.duration = 0.5f;
  settings.looping = false;
  settings.playOnAwake = false;
  // No steady emission, so the burst at time 0 is the only source and counts are exact.
  settings.emissionRate = 0.0f;
  settings.bursts = {{0.0f, count, 1, 0.0f}};
  settings.startLifetime = lifetime;
  return settings;
}

// Effects are components on nodes of the fixture's world, so they advance only when that world
// steps. Passing a parent node builds a hierarchy of effects.
class ParticleSystemTest : public testsupport::WorldFixture {
 protected:
  ParticleSystem& MakeEffect(ParticleSettings settings, engine::Node* parent = nullptr) {
    engine::Node& node = world->CreateNode("Effect", parent);
    return node.AddComponent<ParticleSystem>(std::move(settings));
  }
};

TEST_F(ParticleSystemTest, ABurstLivesItsLifetimeThenTheEffectIsNoLongerAlive) {
  ParticleSystem& effect = MakeEffect(Burst(12, 1.2f));
  Steps(1);
  EXPECT_FALSE(effect.IsAlive()) << "not played yet";
  effect.Play();
  // Nothing has stepped yet, so being alive cannot depend on particles already existing.
  EXPECT_TRUE(effect.IsAlive()) << "alive from the moment it plays";
  Steps(1);
  EXPECT_EQ(effect.ParticleCount(), 12);
  Simulate(1.0f);
  EXPECT_TRUE(effect.IsAlive()) << "1.0 s into a 1.2 s life";
  EXPECT_EQ(effect.ParticleCount(), 12);
  // Brings the total to just over 1.25 s, past the 1.2 s lifetime.
  Simulate(0.25f);
  EXPECT_EQ(effect.ParticleCount(), 0);
  EXPECT_FALSE(effect.IsAlive());
  EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLetsParticlesFinishUnlessCleared) {
  ParticleSettings settings;
  settings.playOnAwake = false;
  settings.emissionRate = 60.0f;
  settings.startLifetime = 0.5f;
  ParticleSystem& effect = MakeEffect(settings);
  effect.Play();
  // A rate of 60 per second gives about 15 particles here, and none can have died, since each
  // lives 0.5 s.
  Simulate(0.25f);
  const int before = effect.ParticleCount();
  EXPECT_GT(before, 5);

  effect.Stop();
  EXPECT_FALSE(effect.IsEmitting());
  EXPECT_TRUE(effect.IsAlive()) << "the live particles finish";
  Steps(1);
  EXPECT_LE(effect.ParticleCount(), before);
  // One full lifetime after the stop even the youngest particle has expired.
  Simulate(0.5f);
  EXPECT_FALSE(effect.IsAlive());

  effect.Play();
  Simulate(0.25f);
  // With both flags set the particles go at once, with no step in between.
  effect.Stop(true, true);
  EXPECT_EQ(effect.ParticleCount(), 0);
  EXPECT_FALSE(effect.IsAlive());
}

TEST_F(ParticleSystemTest, ClearRemovesParticlesButAPlayingEffectKeepsEmitting) {
  ParticleSettings settings;
  settings.playOnAwake = false;
  settings.emissionRate = 60.0f;
  settings.startLifetime = 2.0f;
  ParticleSystem& effect = MakeEffect(settings);
  effect.Play();
  Simulate(0.5f);
  // About 30 particles exist by now, and their 2 s lifetime means none would have gone without
  // this call.
  effect.Clear();
  EXPECT_EQ(effect.ParticleCount(), 0);
  EXPECT_TRUE(effect.IsAlive());
  Simulate(0.25f);
  EXPECT_GT(effect.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ALoopingEffectBurstsEveryCycle) {
  // A life of 0.2 s within a 0.5 s cycle lets the count fall to zero between bursts, so each burst
  // shows as one rise.
  ParticleSettings settings = Burst(5, 0.2f);
  settings.looping = true;
  settings.duration = 0.5f;
  ParticleSystem& effect = MakeEffect(settings);
  effect.Play();
  int bursts = 0;
  int previous = 0;
  Simulate(1.9f, [&] {
    if (effect.ParticleCount() > previous) ++bursts;
    previous = effect.ParticleCount();
  });
  // Looks once more after the run, for a rise that came after the last callback. At 1.9 s the
  // fifth burst, due at 2 s, has not started.
  if (effect.ParticleCount() > previous) ++bursts;
  EXPECT_EQ(bursts, 4) << "one burst per half-second cycle: at 0, 0.5, 1 and 1.5 s";
  EXPECT_TRUE(effect.IsAlive());
}

TEST_F(ParticleSystemTest, ChildrenCountForAliveAndFollowPlayAndStop) {
  // The parent emits nothing itself, so particles seen later can only be the child's.
  ParticleSystem& parent = MakeEffect(Burst(0, 1.0f));
  ParticleSystem& child = MakeEffect(Burst(4, 1.0f), &parent.GetNode());
  parent.Play();
  // Past the 0.5 s cycle but within the child's 1 s lifetime, which is where the two IsAlive
  // answers differ.
  Simulate(0.6f);
  EXPECT_EQ(child.ParticleCount(), 4) << "Play reached the child";
  EXPECT_EQ(parent.ParticleCount(), 0);
  EXPECT_TRUE(parent.IsAlive(true));
  EXPECT_FALSE(parent.IsAlive(false)) << "the parent itself finished its cycle";

  parent.Stop(true, true);
  EXPECT_FALSE(parent.IsAlive(true));
  EXPECT_EQ(child.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlaysOnActivationAndLeavesNothingWhenDeactivated) {
  ParticleSettings settings = Burst(8, 3.0f);
  settings.playOnAwake = true;
  ParticleSystem& effect = MakeEffect(settings);
  Steps(1);
  EXPECT_EQ(effect.ParticleCount(), 8);
  effect.GetNode().SetActive(false);  // a pooled effect going back
  EXPECT_FALSE(effect.IsAlive());
  effect.GetNode().SetActive(true);
  Steps(1);
  // The first eight would still be within their 3 s life, so particles kept through deactivation
  // would make the count 16.
  EXPECT_EQ(effect.ParticleCount(), 8) << "taken again, it starts over";
}

TEST_F(ParticleSystemTest, NeverMoreThanMaxParticles) {
  ParticleSettings settings = Burst(100, 5.0f);
  settings.maxParticles = 30;
  ParticleSystem& effect = MakeEffect(settings);
  effect.Play();
  Steps(2);
  EXPECT_EQ(effect.ParticleCount(), 30);
  // At the limit Emit adds nothing, and the 5 s lifetime means no place has come free.
  effect.Emit(10);
  EXPECT_EQ(effect.ParticleCount(), 30);
}

TEST_F(ParticleSystemTest, ParticlesMoveUnderGravityAndStayInTheWorldWhenTheNodeMoves) {
  ParticleSettings settings = Burst(1, 5.0f);
  // Without speed and from a single point, the particle starts exactly at the emitter, and gravity
  // is all that moves it.
  settings.startSpeed = 0.0f;
  settings.gravity = 1.0f;
  settings.shape = engine::ParticleShape::Point;
  ParticleSystem& effect = MakeEffect(settings);
  effect.GetNode().SetPosition({0.0f, 10.0f, 0.0f});
  effect.Play();
  Steps(1);
  ASSERT_EQ(effect.ParticleCount(), 1);
  effect.GetNode().SetPosition({50.0f, 10.0f, 0.0f});
  Simulate(1.0f);
  const glm::vec3 p = effect.Particles()[0].position;
  EXPECT_FLOAT_EQ(p.x, 0.0f) << "world-space particles do not follow the emitter";
  // Falling for 1 s covers 0.5 * 9.81 = 4.905, so y is near 5.1. The tolerance covers the extra
  // step and the error of stepwise integration.
  EXPECT_NEAR(p.y, 10.0f - 0.5f * 9.81f, 0.3f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  // Each run has a world of its own, so the seed is the only thing that differs between calls.
  // Positions are copied out because the world and its effect end with the lambda.
  auto run = [](uint64_t seed) {
    engine::World other(testsupport::QuietWorldOptions(seed));
    ParticleSettings settings = Burst(6, 2.0f);
    settings.shape = engine::ParticleShape::Sphere;
    // A range of speeds and a spherical shape give the random generator something to decide; a
    // fixed speed from a point would leave little for the seed to change.
    settings.startSpeed = {1.0f, 4.0f};
    ParticleSystem& effect = other.CreateNode("Effect").AddComponent<ParticleSystem>(settings);
    effect.Play();
    for (int i = 0; i < 10; ++i) other.Step();
    std::vector<glm::vec3> positions;
    for (const engine::Particle& p : effect.Particles()) positions.push_back(p.position);
    return positions;
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

}  // namespace
