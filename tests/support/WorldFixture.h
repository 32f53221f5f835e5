#pragma once

#include "engine/core/World.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace testsupport {

inline engine::WorldOptions QuietWorldOptions(uint64_t seed = 1) {
  engine::WorldOptions options;
  options.seed = seed;
  options.log.console = false;
  options.log.minimum = engine::Severity::Debug;  // captures see the debug dumps too
  return options;
}

// A fresh World per test: fixed 1/60 s step, virtual real time, in-memory store,
// log captured instead of printed.
class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : world(std::make_unique<engine::World>(QuietWorldOptions())), log(world->GetLog().AddCapture()) {}

  // Tear the World down before the derived fixture's members it may call into.
  void TearDown() override { world.reset(); }

  // Runs whole frames covering `seconds` of game time; preStep runs before each.
  void Simulate(float seconds, const std::function<void()>& preStep = {}) {
    const int frames = static_cast<int>(std::lround(seconds / world->GetTime().FixedStep()));
    Steps(frames, preStep);
  }

  void Steps(int frames, const std::function<void()>& preStep = {}) {
    for (int i = 0; i < frames; ++i) {
      if (preStep) preStep();
      world->Step();
    }
  }

  std::unique_ptr<engine::World> world;
  engine::LogCapture& log;
};

}  // namespace testsupport
