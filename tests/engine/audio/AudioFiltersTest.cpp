/*
 * Checks the audio filter components in two ways: the values they accept, and how a sound on the
 * same node sees them. A table built with MF_SETTING puts each numeric setting through the same
 * default, range and not-a-number checks on one shared node. The later tests cover the reverb
 * preset, which filter of a kind CollectAudioFilters picks, and the source's settings revision, a
 * value that must change whenever the node's filters do and stay put when nothing changed.
 */
#include "AudioTestSupport.h"

#include "engine/audio/AudioFilters.h"

#include <functional>
#include <limits>
#include <string>

namespace {

using audiotest::AudioFixture;
using namespace engine;

class AudioFiltersTest : public AudioFixture {
 protected:
  // Googletest builds a new fixture for each test, so filters added in one test are not there in
  // the next.
  Node& node = world->CreateNode("channel");
};

// One setting of one filter: how to write and read it, its range and default.
struct Setting {
  std::string name;
  // Both functions take the node rather than a filter, so the filter can be found or added at the
  // moment of use.
  std::function<void(Node&, float)> set;
  std::function<float(Node&)> get;
  float minimum;
  float maximum;
  float defaultValue;
};

// Rows for the same filter type share one component. Adding a new one on each call would make the
// getter read fresh defaults instead of the value just set.
template <class F>
F& Filter(Node& node) {
  if (F* found = node.GetComponent<F>()) return *found;
  return node.AddComponent<F>();
}

// The name and both accessors come from the same two arguments: AudioEchoFilter with Delay gives
// "AudioEchoFilter.Delay", SetDelay and GetDelay. A new row therefore needs a setter and a getter
// that share the name after Set and Get.
#define MF_SETTING(Type, Name, lo, hi, def)                                                       \
  Setting {                                                                                       \
    #Type "." #Name, [](Node& n, float v) { Filter<Type>(n).Set##Name(v); },                      \
        [](Node& n) { return Filter<Type>(n).Get##Name(); }, lo, hi, def                          \
  }

TEST_F(AudioFiltersTest, EverySettingIsClampedToItsRangeAndIgnoresNotANumber) {
  // The numbers in a row are minimum, maximum and default, in that order.
  const Setting settings[] = {
      MF_SETTING(AudioLowPassFilter, CutoffFrequency, 10.0f, 22000.0f, 5000.0f),
      MF_SETTING(AudioLowPassFilter, LowpassResonanceQ, 1.0f, 10.0f, 1.0f),
      MF_SETTING(AudioHighPassFilter, CutoffFrequency, 10.0f, 22000.0f, 5000.0f),
      MF_SETTING(AudioHighPassFilter, HighpassResonanceQ, 1.0f, 10.0f, 1.0f),
      MF_SETTING(AudioDistortionFilter, DistortionLevel, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioEchoFilter, Delay, 10.0f, 5000.0f, 500.0f),
      MF_SETTING(AudioEchoFilter, DecayRatio, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioEchoFilter, DryMix, 0.0f, 1.0f, 1.0f),
      MF_SETTING(AudioEchoFilter, WetMix, 0.0f, 1.0f, 1.0f),
      MF_SETTING(AudioChorusFilter, DryMix, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioChorusFilter, WetMix1, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioChorusFilter, WetMix2, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioChorusFilter, WetMix3, 0.0f, 1.0f, 0.5f),
      MF_SETTING(AudioChorusFilter, Delay, 0.1f, 100.0f, 40.0f),
      MF_SETTING(AudioChorusFilter, Rate, 0.0f, 20.0f, 0.8f),
      MF_SETTING(AudioChorusFilter, Depth, 0.0f, 1.0f, 0.03f),
      MF_SETTING(AudioReverbFilter, DryLevel, -10000.0f, 0.0f, 0.0f),
      MF_SETTING(AudioReverbFilter, Room, -10000.0f, 0.0f, 0.0f),
      MF_SETTING(AudioReverbFilter, RoomHF, -10000.0f, 0.0f, 0.0f),
      MF_SETTING(AudioReverbFilter, RoomLF, -10000.0f, 0.0f, 0.0f),
      MF_SETTING(AudioReverbFilter, DecayTime, 0.1f, 20.0f, 1.0f),
      MF_SETTING(AudioReverbFilter, DecayHFRatio, 0.1f, 2.0f, 0.5f),
      MF_SETTING(AudioReverbFilter, ReflectionsLevel, -10000.0f, 1000.0f, -10000.0f),
      MF_SETTING(AudioReverbFilter, ReflectionsDelay, 0.0f, 0.3f, 0.0f),
      MF_SETTING(AudioReverbFilter, ReverbLevel, -10000.0f, 2000.0f, 0.0f),
      MF_SETTING(AudioReverbFilter, ReverbDelay, 0.0f, 0.1f, 0.04f),
      MF_SETTING(AudioReverbFilter, HfReference, 1000.0f, 20000.0f, 5000.0f),
      MF_SETTING(AudioReverbFilter, LfReference, 20.0f, 1000.0f, 250.0f),
      MF_SETTING(AudioReverbFilter, Diffusion, 0.0f, 100.0f, 100.0f),
      MF_SETTING(AudioReverbFilter, Density, 0.0f, 100.0f, 100.0f),
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    // Has to come before the first write. Rows of one type share a component, but a setting
    // appears in only one row, so it is still untouched here.
    EXPECT_FLOAT_EQ(s.get(node), s.defaultValue);
    // A quarter of the way up is different from the default in each row, so a setter that did
    // nothing would be caught. For a cutoff it is 10 + 21990 * 0.25 = 5507.5, against a default of
    // 5000.
    const float inside = s.minimum + (s.maximum - s.minimum) * 0.25f;
    s.set(node, inside);
    EXPECT_FLOAT_EQ(s.get(node), inside);
    // Adding 1 and the size of the limit passes it whatever its sign or scale: 22000 gives 44001,
    // and 0 gives 1.
    s.set(node, s.maximum + 1.0f + std::abs(s.maximum));
    EXPECT_FLOAT_EQ(s.get(node), s.maximum);
    // The same step downwards: -10000 gives -20001, and 0 gives -1.
    s.set(node, s.minimum - 1.0f - std::abs(s.minimum));
    EXPECT_FLOAT_EQ(s.get(node), s.minimum);
    s.set(node, std::numeric_limits<float>::quiet_NaN());
    // The step above left the setting at its minimum, so that is the value it should still have. A
    // stored NaN would fail here, since NaN equals nothing.
    EXPECT_FLOAT_EQ(s.get(node), s.minimum);
  }
}

TEST_F(AudioFiltersTest, DistortionAboveOneIsFullDistortion) {
  auto& distortion = node.AddComponent<AudioDistortionFilter>();
  // A number out of range is pulled to the nearest limit, whereas an unknown preset in the next
  // test is refused outright.
  distortion.SetDistortionLevel(3.0f);
  EXPECT_FLOAT_EQ(distortion.GetDistortionLevel(), 1.0f);
}

TEST_F(AudioFiltersTest, ReverbPresetsAreKeptAndUnknownOnesRefused) {
  auto& reverb = node.AddComponent<AudioReverbFilter>();
  EXPECT_EQ(reverb.GetReverbPreset(), AudioReverbPreset::User);
  // Moving off the default first lets the last check tell a kept preset from one reset to User.
  reverb.SetReverbPreset(AudioReverbPreset::Concerthall);
  EXPECT_EQ(reverb.GetReverbPreset(), AudioReverbPreset::Concerthall);
  // The cast compiles for a number that names no preset, so the setter has to turn it away at run
  // time.
  reverb.SetReverbPreset(static_cast<AudioReverbPreset>(99));
  EXPECT_EQ(reverb.GetReverbPreset(), AudioReverbPreset::Concerthall);
}

TEST_F(AudioFiltersTest, TheSoundSeesTheFirstEnabledFilterOfEachKind) {
  auto& source = node.AddComponent<AudioSource>();
  // Added before `on`, so picking the first low-pass filter without asking whether it is enabled
  // would give the wrong one.
  auto& off = node.AddComponent<AudioLowPassFilter>();
  auto& on = node.AddComponent<AudioLowPassFilter>();
  auto& echo = node.AddComponent<AudioEchoFilter>();
  off.SetEnabled(false);

  AudioFilterSet set = CollectAudioFilters(node);
  EXPECT_EQ(set.lowPass, &on);
  EXPECT_EQ(set.echo, &echo);
  // A kind the node does not have is reported as null.
  EXPECT_EQ(set.reverb, nullptr);

  // Every change reaches the source, so a device applies it again.
  auto revision = source.GetSettingsRevision();
  // 200 differs from the default delay of 500, so this is a real change.
  echo.SetDelay(200.0f);
  EXPECT_NE(source.GetSettingsRevision(), revision);
  // Read again before each step, so that a comparison covers that step alone.
  revision = source.GetSettingsRevision();
  echo.SetDelay(200.0f);
  EXPECT_EQ(source.GetSettingsRevision(), revision) << "no change, nothing to apply";
  // Switching a filter off changes the sound as much as a new value does, so the revision has to
  // move as well.
  echo.SetEnabled(false);
  EXPECT_NE(source.GetSettingsRevision(), revision);
  EXPECT_EQ(CollectAudioFilters(node).echo, nullptr);

  revision = source.GetSettingsRevision();
  // Adding a filter is enough to move the revision, before any of its settings is touched.
  node.AddComponent<AudioChorusFilter>();
  EXPECT_NE(source.GetSettingsRevision(), revision);
  // The chorus filter itself stays enabled, so the null below comes from the node being inactive.
  node.SetActive(false);
  EXPECT_EQ(CollectAudioFilters(node).chorus, nullptr) << "an inactive node shapes nothing";
}

}  // namespace
