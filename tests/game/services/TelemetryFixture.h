/*
 * Gives telemetry tests a world with a log capture and, once Install is called, the game's
 * telemetry services. Tests advance time with Steps or Simulate, then use EventNames, Last and
 * Param to read what reached the analytics service. A test that needs other options calls
 * MakeWorld first and Install afterwards, since services belong to the world they were installed
 * in.
 */
#pragma once

#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/TelemetryServices.h"
#include "platform/analytics/AnalyticsService.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace telemetrytest {

inline engine::WorldOptions ContentWorldOptions(uint64_t seed = 1) {
  engine::WorldOptions options = testsupport::QuietWorldOptions(seed);
  if (const char* dir = std::getenv("MF_CONTENT_DIR")) options.contentRoot = dir;
  return options;
}

// A World with the telemetry services installed (or not yet, for tests that
// change the options first), and helpers to read what reached the analytics
// service.
class TelemetryFixture : public ::testing::Test {
 protected:
  TelemetryFixture() { MakeWorld(ContentWorldOptions()); }
  // Runs before any destructor, so the world is gone while members of derived fixtures, such as a
  // temporary folder, still exist. Left to the destructors, those members would go first.
  void TearDown() override { world.reset(); }

  void MakeWorld(const engine::WorldOptions& worldOptions) {
    // The old world must be destroyed before the new one is built; assignment alone would build
    // first, and two worlds could then hold the same storage folder at once.
    world.reset();
    world = std::make_unique<engine::World>(worldOptions);
    log = &world->GetLog().AddCapture();
  }

  game::TelemetryServices& Install(game::TelemetryOptions options = {}) {
    services = game::InstallTelemetryServices(*world, options);
    return services;
  }

  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world->Step();
  }
  // Rounds to whole fixed steps, so a time such as 0.5 s does not lose a frame to float error.
  void Simulate(float seconds) { Steps(static_cast<int>(std::lround(seconds / world->GetTime().FixedStep()))); }

  // Needs a prior Install: until then the host is not set.
  platform::AnalyticsService& Analytics() { return *services.host->analytics; }

  std::vector<std::string> EventNames() {
    std::vector<std::string> names;
    for (const auto& event : Analytics().Events()) names.push_back(event.name);
    return names;
  }

  // The last event of that name the analytics service received, or null.
  const platform::AnalyticsEvent* Last(const std::string& name) {
    const auto& events = Analytics().Events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }

  static const platform::AnalyticsValue* Param(const platform::AnalyticsEvent& event, const std::string& key) {
    for (const auto& parameter : event.parameters) {
      if (parameter.name == key) return &parameter.value;
    }
    return nullptr;
  }

  static std::vector<std::string> Keys(const platform::AnalyticsEvent& event) {
    std::vector<std::string> keys;
    for (const auto& parameter : event.parameters) keys.push_back(parameter.name);
    return keys;
  }

  std::unique_ptr<engine::World> world;
  engine::LogCapture* log = nullptr;
  game::TelemetryServices services;
};

}  // namespace telemetrytest
