#pragma once

// A World with one pool of test effects: a burst of particles that all live
// a fixed time, optionally with a child system, and whatever return
// components a test puts on the template.

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/WorldFixture.h"

#include <functional>
#include <optional>

namespace effecttest {

inline engine::ParticleSettings Burst(float lifetime, int count = 4, bool looping = false) {
  engine::ParticleSettings settings;
  settings.duration = 0.1f;
  settings.looping = looping;
  settings.playOnAwake = true;
  settings.emissionRate = looping ? 20.0f : 0.0f;
  settings.bursts = {{0.0f, count, 1, 0.01f}};
  settings.startLifetime = {lifetime};
  settings.maxParticles = 64;
  return settings;
}

struct EffectShape {
  std::optional<float> rootLifetime;   // no system on the root when empty
  std::optional<float> childLifetime;  // no child system when empty
  bool looping = false;
};

class EffectFixture : public testsupport::WorldFixture {
 protected:
  static constexpr const char* kPool = "TestEffect";

  // Registers the pool; `addComponents` puts the return rule on the root.
  void MakePool(EffectShape shape, std::function<void(engine::Node&)> addComponents) {
    world->GetPools().CreatePool(kPool, engine::Prefab("TestEffect", [shape, addComponents](engine::Node& root) {
      if (shape.rootLifetime) {
        root.AddComponent<engine::ParticleSystem>(Burst(*shape.rootLifetime, 4, shape.looping));
      }
      if (shape.childLifetime) {
        engine::Node& child = root.GetWorld().CreateNode("Child", &root);
        child.AddComponent<engine::ParticleSystem>(Burst(*shape.childLifetime, 4, shape.looping));
      }
      if (addComponents) addComponents(root);
    }));
  }

  engine::Node& Spawn() {
    engine::Node* node = world->GetPools().Spawn(kPool, engine::kZero, engine::kIdentityRotation);
    EXPECT_NE(node, nullptr);
    return *node;
  }

  bool Spawned(const engine::Node& node) const { return world->GetPools().IsSpawned(node); }
  size_t SpawnedCount() const { return world->GetPools().CountSpawned(kPool); }
};

}  // namespace effecttest
