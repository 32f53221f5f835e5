/*
 * Checks that the profiler counts the engine's own phases and a section added by game code, and
 * only while it is switched on. A component registers its section in Awake and times itself in
 * Update, so its calls can be compared with the frames stepped.
 */
#include "engine/core/FrameProfiler.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

int64_t CallsOf(const engine::FrameProfiler& profiler, std::string_view name) {
  for (const auto& section : profiler.Sections()) {
    if (section.name == name) return section.calls;
  }
  // Minus one tells an unknown section from a known one with no calls, so the checks for zero also
  // prove that the section exists.
  return -1;
}

// A hot pass of game code, timed under its own section.
struct TimedPass : engine::Component {
  engine::FrameProfiler::SectionId section = 0;
  void Awake() override { section = GetWorld().GetProfiler().Section("units"); }
  // The scope needs a name: an unnamed temporary would be destroyed before the body ends.
  void Update() override { engine::FrameProfiler::Scope timed(GetWorld().GetProfiler(), section); }
};

using FrameProfilerTest = testsupport::WorldFixture;

TEST_F(FrameProfilerTest, TimesTheWorldsPhasesAndGameSectionsOnlyWhileEnabled) {
  world->CreateNode("pass").AddComponent<TimedPass>();
  engine::FrameProfiler& profiler = world->GetProfiler();

  Steps(3);
  EXPECT_EQ(CallsOf(profiler, "physics"), 0) << "off by default";
  EXPECT_EQ(CallsOf(profiler, "units"), 0);

  profiler.SetEnabled(true);
  Steps(4);
  for (const char* phase : {"physics", "update", "routines and tweens", "late update", "sound and drawing", "units"}) {
    EXPECT_EQ(CallsOf(profiler, phase), 4) << phase;
  }
  EXPECT_GE(profiler.Seconds("update"), profiler.Seconds("units")) << "the pass runs inside the update phase";
  EXPECT_EQ(profiler.Seconds("no such section"), 0.0);

  profiler.Reset();
  EXPECT_EQ(CallsOf(profiler, "units"), 0);
  EXPECT_EQ(profiler.Section("units"), profiler.Section("units")) << "one id per name";
}

}  // namespace
