/*
 * Tests the gate that keeps a gun from restarting its shot clip while an earlier shot still counts
 * as playing. The tests step the world once before the first PlaySound, then read both the gate,
 * through HadActive, and the audio source. One helper replays a list of call times against the
 * frame clock and counts the calls that got through, so a case only has to state its times, a
 * pitch and the expected count.
 */
#include "game/units/QB_GunAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "game/audio/SoundTestSupport.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class QB_GunAudioTest : public testsupport::WorldFixture {
 protected:
  // Also points the source member at the new component, so a test that replaces the world has to
  // call this again before using source.
  game::QB_GunAudio& Gun() {
    engine::Node& node = world->CreateNode("Gun");
    source = &node.AddComponent<engine::AudioSource>();
    auto& gun = node.AddComponent<game::QB_GunAudio>();
    gun.audioSource = source;
    return gun;
  }

  // Runs frames to `seconds` after the start of the test, calling PlaySound at
  // each of `calls` (seconds), and counts how many calls started the clip.
  int PlaysAt(game::QB_GunAudio& gun, const std::vector<float>& calls, float until, float pitch = 1.0f) {
    source->SetPitch(pitch);
    auto clip = soundtest::Clip("shot", 0.3f);
    const float step = world->GetTime().FixedStep();
    int started = 0;
    std::size_t next = 0;
    for (float t = 0.0f; t < until; t += step) {
      // Half a step of tolerance puts a call in the frame nearest its time even though t gathers
      // rounding error; the loop lets several calls fall in one frame.
      while (next < calls.size() && calls[next] <= t + step / 2.0f) {
        const bool wasActive = gun.HadActive();
        gun.PlaySound(clip);
        // An ignored call finds the gate closed and leaves it closed, so only a change from false
        // to true counts as a start.
        if (!wasActive && gun.HadActive()) {
          ++started;
          EXPECT_TRUE(source->IsPlaying()) << "call at " << calls[next];
          EXPECT_FLOAT_EQ(source->GetTime(), 0.0f) << "call at " << calls[next];
        }
        ++next;
      }
      world->Step();
    }
    return started;
  }

  engine::AudioSource* source = nullptr;
};

TEST_F(QB_GunAudioTest, ACallWhileTheClipRunsIsIgnoredAndOneAfterItPlays) {
  struct Case {
    const char* name;
    std::vector<float> calls;
    float pitch;
    int plays;
  };
  // The gate follows the clip's 0.3 s length and not the pitch. At double pitch the sound ends at
  // 0.15 s, yet a call at 0.2 s is still ignored; at half pitch it would sound until 0.6 s, yet a
  // call at 0.31 s starts it over.
  const std::vector<Case> cases = {
      {"0.05 s apart", {0.0f, 0.05f}, 1.0f, 1},
      {"again at 0.31 s", {0.0f, 0.05f, 0.31f}, 1.0f, 2},
      {"at 0.2 s with double pitch (clip over at 0.15 s)", {0.0f, 0.2f}, 2.0f, 1},
      {"at 0.31 s with double pitch", {0.0f, 0.31f}, 2.0f, 2},
      {"at 0.2 s with half pitch", {0.0f, 0.2f}, 0.5f, 1},
      {"at 0.31 s with half pitch (still sounding)", {0.0f, 0.31f}, 0.5f, 2},
  };
  for (const Case& c : cases) {
    // A new world for each case starts with an open gate and a silent source, so no case inherits
    // the shot of the one before.
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    auto& gun = Gun();
    world->Step();
    EXPECT_EQ(PlaysAt(gun, c.calls, 0.5f, c.pitch), c.plays) << c.name;
  }
}

TEST_F(QB_GunAudioTest, TheGateOpensAfterTheClipLength) {
  auto& gun = Gun();
  world->Step();
  gun.PlaySound(soundtest::Clip("shot", 0.3f));
  EXPECT_TRUE(gun.HadActive());
  EXPECT_EQ(source->GetClip()->GetName(), "shot");
  Simulate(0.25f);
  EXPECT_TRUE(gun.HadActive());
  // This brings the total to 0.35 s, just past the clip's 0.3 s.
  Simulate(0.1f);
  EXPECT_FALSE(gun.HadActive());
}

TEST_F(QB_GunAudioTest, WithoutASourceItUsesItsOwnNode) {
  engine::Node& node = world->CreateNode("Gun");
  auto& gun = node.AddComponent<game::QB_GunAudio>();
  world->Step();
  gun.PlaySound(soundtest::Clip("shot", 0.3f));
  // The test adds no AudioSource itself, so the one found here came from the gun component.
  ASSERT_NE(node.GetComponent<engine::AudioSource>(), nullptr);
  EXPECT_TRUE(node.GetComponent<engine::AudioSource>()->IsPlaying());
}

TEST_F(QB_GunAudioTest, NoClipIsNoPlayAndAGunThatWasPutAwayIsReadyAgain) {
  auto& gun = Gun();
  world->Step();
  // A null clip must leave the gate open, or the real shot below would be ignored.
  gun.PlaySound(nullptr);
  EXPECT_FALSE(gun.HadActive());

  gun.PlaySound(soundtest::Clip("shot", 0.3f));
  ASSERT_TRUE(gun.HadActive());
  gun.GetNode().SetActive(false);
  Simulate(0.5f);
  gun.GetNode().SetActive(true);
  // No frame runs between switching the node on and this check, so the gate has to be open
  // already.
  EXPECT_FALSE(gun.HadActive());
  gun.PlaySound(soundtest::Clip("shot", 0.3f));
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
