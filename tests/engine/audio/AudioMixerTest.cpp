/*
 * Exercises a mixer group through the calls a game makes: parameters are exposed under a name,
 * then set, read and cleared by that name. Most tests start from CreateMaster, whose group already
 * exposes a volume in decibels and a pitch factor, while groups built directly start with nothing
 * exposed. The typed getters GetPitch and GetGain are read next to the named values to show that
 * both views follow the same state. Mixers are local to their test, so no setting carries over
 * from one to the next.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using engine::AudioMixer;
using engine::AudioMixerControl;

TEST(AudioMixerTest, TheMasterGroupExposesVolumeAndPitchByName) {
  auto mixer = AudioMixer::CreateMaster();
  float value = -1.0f;
  ASSERT_TRUE(mixer->GetFloat("Master.Pitch", value));
  EXPECT_FLOAT_EQ(value, 1.0f);
  ASSERT_TRUE(mixer->GetFloat("Master.Volume", value));
  EXPECT_FLOAT_EQ(value, 0.0f);

  // Dividing by 1.5 gives about 0.667, the shift that cancels a source playing at 1.5 times speed.
  // The typed getter has to report the same number as the named one.
  ASSERT_TRUE(mixer->SetFloat("Master.Pitch", 1.0f / 1.5f));
  ASSERT_TRUE(mixer->GetFloat("Master.Pitch", value));
  EXPECT_NEAR(value, 0.667f, 1e-3f);
  EXPECT_NEAR(mixer->GetPitch(), 0.667f, 1e-3f);

  ASSERT_TRUE(mixer->ClearFloat("Master.Pitch"));
  ASSERT_TRUE(mixer->GetFloat("Master.Pitch", value));
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST(AudioMixerTest, NamesThatAreNotExposedAreRefused) {
  auto mixer = AudioMixer::CreateMaster();
  // The near misses pin down exact matching: other case and a trailing space both count as a
  // different name. The quotes in the trace keep the space and the empty name visible when a case
  // fails.
  for (const std::string name : {"Master.Speed", "master.pitch", "Master.Pitch ", "", "Music.Volume"}) {
    SCOPED_TRACE("'" + name + "'");
    float value = 42.0f;
    EXPECT_FALSE(mixer->SetFloat(name, 0.5f));
    EXPECT_FALSE(mixer->GetFloat(name, value));
    EXPECT_FLOAT_EQ(value, 42.0f) << "a miss leaves the out value alone";
    EXPECT_FALSE(mixer->ClearFloat(name));
    EXPECT_FALSE(mixer->HasParameter(name));
  }
  AudioMixer bare("Music");
  float value = 0.0f;
  EXPECT_FALSE(bare.GetFloat("Music.Volume", value)) << "nothing is exposed until asked for";
}

// One value handed to SetFloat and the value GetFloat must report afterwards.
struct ClampCase {
  const char* name;
  float given;
  float stored;
};

TEST(AudioMixerTest, ValuesAreClampedToTheParametersRange) {
  auto mixer = AudioMixer::CreateMaster();
  ASSERT_TRUE(mixer->ExposeParameter("Music.Duck", 0.25f, 0.0f, 1.0f));
  // The order matters to the checks after the loop: the last pitch case leaves Master.Pitch at 10,
  // and the last duck case leaves Music.Duck at 0.
  const ClampCase cases[] = {
      {"Master.Volume", -6.0f, -6.0f}, {"Master.Volume", 40.0f, 20.0f}, {"Master.Volume", -200.0f, -80.0f},
      {"Master.Pitch", 2.0f, 2.0f},    {"Master.Pitch", 0.0f, 0.01f},   {"Master.Pitch", 50.0f, 10.0f},
      {"Music.Duck", 0.5f, 0.5f},      {"Music.Duck", 3.0f, 1.0f},      {"Music.Duck", -1.0f, 0.0f},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " = " << c.given);
    ASSERT_TRUE(mixer->SetFloat(c.name, c.given));
    float value = 0.0f;
    ASSERT_TRUE(mixer->GetFloat(c.name, value));
    EXPECT_FLOAT_EQ(value, c.stored);
  }
  // Not a number has no place in a range, so it is refused rather than clamped, and the 10 from
  // the loop stays.
  EXPECT_FALSE(mixer->SetFloat("Master.Pitch", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FLOAT_EQ(mixer->GetPitch(), 10.0f);
  // Clearing goes back to the default given at exposure, 0.25, and not to an end of the range.
  ASSERT_TRUE(mixer->ClearFloat("Music.Duck"));
  float duck = 0.0f;
  ASSERT_TRUE(mixer->GetFloat("Music.Duck", duck));
  EXPECT_FLOAT_EQ(duck, 0.25f);
}

TEST(AudioMixerTest, TheVolumeInDecibelsBecomesAGain) {
  auto mixer = AudioMixer::CreateMaster();
  EXPECT_FLOAT_EQ(mixer->GetGain(), 1.0f);
  // Decibels turn into a gain as 10^(dB/20), so -20 gives 0.1.
  mixer->SetFloat("Master.Volume", -20.0f);
  EXPECT_NEAR(mixer->GetGain(), 0.1f, 1e-6f);
  // The same formula would give 0.0001 at -80, so the exact comparison with zero proves that the
  // lowest value is treated as a special case.
  mixer->SetFloat("Master.Volume", -80.0f);
  EXPECT_EQ(mixer->GetGain(), 0.0f) << "the bottom of the range is silence";
}

TEST(AudioMixerTest, ExposingTwiceOrWithoutANameIsRefused) {
  AudioMixer mixer("Sfx");
  EXPECT_TRUE(mixer.ExposeParameter("Sfx.Pitch", AudioMixerControl::Pitch));
  EXPECT_FALSE(mixer.ExposeParameter("Sfx.Pitch", AudioMixerControl::Volume));
  EXPECT_FALSE(mixer.ExposeParameter("", AudioMixerControl::Volume));
  EXPECT_FALSE(mixer.ExposeParameter("Sfx.Bad", 0.0f, 1.0f, -1.0f)) << "an empty range";
  float value = 0.0f;
  // A pitch starts at 1 and a volume at 0 dB, so reading 1 shows that the refused second call did
  // not rebind the name.
  ASSERT_TRUE(mixer.GetFloat("Sfx.Pitch", value));
  EXPECT_FLOAT_EQ(value, 1.0f) << "the first exposure stands";
}

TEST(AudioMixerTest, OnlyChangesThatShapeTheSoundTellTheDevice) {
  auto mixer = AudioMixer::CreateMaster();
  mixer->ExposeParameter("Game.Flag", 0.0f, 0.0f, 1.0f);
  // Read after the exposure, so that only the later SetFloat calls can move it.
  const auto start = mixer->GetRevision();
  // The flag really changes from 0 to 1, but it drives neither volume nor pitch, so the revision
  // has to stay put.
  mixer->SetFloat("Game.Flag", 1.0f);
  mixer->SetFloat("Master.Pitch", 1.0f);  // unchanged
  EXPECT_EQ(mixer->GetRevision(), start);
  mixer->SetFloat("Master.Pitch", 1.25f);
  EXPECT_NE(mixer->GetRevision(), start);
}

}  // namespace
