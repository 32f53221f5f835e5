/*
 * Drives the sound manager through its public calls and checks the audio sources, filters, clip
 * table and log that result. A test makes a manager with a chosen number of channels, steps the
 * world once so that it starts, registers generated clips by name, and then plays, seeks or
 * filters on numbered channels. Playback time advances only with world steps, so values read
 * straight after a call are exact, while those read after simulated time get a tolerance. Log
 * checks share one capture per test.
 */
#include "game/audio/SoundManagerBase.h"

#include "game/audio/SoundTestSupport.h"
#include "engine/audio/AudioFilters.h"
#include "engine/audio/AudioMixer.h"
#include "engine/ui/Button.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using DUroreduvi::Sound::ChorusParam;
using DUroreduvi::Sound::EchoParam;
using DUroreduvi::Sound::FilterEnum;
using DUroreduvi::Sound::ReverbParam;
using DUroreduvi::Sound::SoundManagerBase;
using soundtest::ClipName;

// Adds a ready-made manager to the shared sound fixture; tests that need another channel layout
// call Make themselves and must step the world before using channels.
class SoundManagerBaseTest : public soundtest::SoundFixture<SoundManagerBase> {
 protected:
  // 12 channels, 8-11 for short effects, clips a … e of one second and "long" of two.
  SoundManagerBase& Standard(bool useMixer = false) {
    SoundManagerBase& manager = Make(12, 4, useMixer);
    // Set before the first step, so that channels created when the manager starts can send their
    // output to it.
    if (useMixer) manager.audioMixer = engine::AudioMixer::CreateMaster();
    world->Step();
    for (const char* name : {"a", "b", "c", "d", "e"}) manager.LoadSound(name, soundtest::Clip(name, 1.0f));
    manager.LoadSound("long", soundtest::Clip("long", 2.0f));
    return manager;
  }
};

// Channels are numbered from 0, so index 12 is already out of range and gives null. The
// short-effect turn begins at 12 - 4 = 8, the first channel of the pool.
TEST_F(SoundManagerBaseTest, StartMakesNamedChannelsThatPlayNothing) {
  SoundManagerBase& manager = Standard();
  ASSERT_EQ(manager.soundChannels.size(), 12u);
  for (int k = 0; k < 12; ++k) {
    engine::AudioSource& channel = Channel(manager, k);
    EXPECT_EQ(channel.GetNode().GetName(), "Normal channel " + std::to_string(k));
    EXPECT_EQ(channel.GetNode().GetParent(), &manager.GetNode());
    EXPECT_FALSE(channel.IsPlaying());
  }
  EXPECT_EQ(manager.GetAudioSource(12), nullptr);
  EXPECT_EQ(manager.lastShortEffectChannelPlayed, 8);

  // Making the channels again replaces them: nothing old keeps playing.
  manager.PlaySound("long", 3, true);
  // Kept only to compare addresses after InitSound has replaced the channel; it must not be
  // dereferenced from then on.
  engine::AudioSource* old = manager.GetAudioSource(3);
  manager.InitSound();
  // The step lets the replaced channels leave the tree; the count below would otherwise risk
  // including them along with the new ones.
  world->Step();
  EXPECT_NE(manager.GetAudioSource(3), old);
  EXPECT_EQ(manager.GetNode().GetComponentsInChildren<engine::AudioSource>().size(), 12u);
  EXPECT_FALSE(manager.IsPlaying(3));
}

// Four pool channels serve five effects, so the turn goes 8, 9, 10, 11 and back to 8. The clips
// last a second and the whole test half that, so none ends by itself and the reuse of channel 8
// really cuts one off.
TEST_F(SoundManagerBaseTest, ShortEffectsTakeTurnsOnThePoolAndTheFifthCutsOffTheFirst) {
  SoundManagerBase& manager = Standard();
  const std::vector<std::pair<std::string, int>> plays = {{"a", 8}, {"b", 9}, {"c", 10}, {"d", 11}, {"e", 8}};
  for (const auto& [clip, channel] : plays) {
    manager.PlayShortEffect(clip);
    EXPECT_EQ(ClipName(&Channel(manager, channel)), clip) << clip;
    EXPECT_TRUE(manager.IsPlaying(channel)) << clip;
    Simulate(0.1f);
  }
  // The fifth restarted channel 8: it has played only the last 0.1 s.
  EXPECT_NEAR(Channel(manager, 8).GetTime(), 0.1f, 0.02f);
  // Started at 0.1 s and read at 0.5 s, so it has played for 0.4 s without being disturbed.
  EXPECT_NEAR(Channel(manager, 9).GetTime(), 0.4f, 0.02f);
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(manager.IsPlaying(k)) << k;
}

// A failed lookup must not use up a turn: "a" takes channel 8, the unknown name takes none, and
// "b" still gets 9 instead of 10.
TEST_F(SoundManagerBaseTest, AnUnknownShortEffectIsLoggedAndKeepsItsTurn) {
  SoundManagerBase& manager = Standard();
  manager.PlayShortEffect("a");
  manager.PlayShortEffect("nope");
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "doesnt contain clip name :nope"));
  manager.PlayShortEffect("b");
  EXPECT_EQ(ClipName(&Channel(manager, 9)), "b");
  EXPECT_FALSE(manager.IsPlaying(10));
}

TEST_F(SoundManagerBaseTest, ShortEffectsWithoutAPoolChannelAreLogged) {
  // Two channels with an empty pool put the first pool index at 2 - 0 = 2, which does not exist.
  // The effect is refused with that number in the log and does not fall back to channel 0 or 1.
  SoundManagerBase& manager = Make(2, 0);
  world->Step();
  manager.LoadSound("a", soundtest::Clip("a", 1.0f));
  manager.PlayShortEffect("a");
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "doesnt contain channel ID: 2"));
  EXPECT_FALSE(manager.IsPlaying(0));
  EXPECT_FALSE(manager.IsPlaying(1));
}

TEST_F(SoundManagerBaseTest, AOneShotPlaysOverChannelZeroAndLeavesTheAskedChannelAlone) {
  SoundManagerBase& manager = Standard();
  manager.PlaySound("long", 0, true, 0.5f);
  // The last argument asks for a one-shot. It is layered on channel 0 whatever channel is named,
  // so the 5 has no effect here.
  manager.PlaySound("a", 5, false, 0.6f, true);

  engine::AudioSource& first = Channel(manager, 0);
  // Asserted, not just expected, because the next lines index the first one-shot.
  ASSERT_EQ(first.GetOneShotCount(), 1u);
  EXPECT_EQ(first.GetOneShots()[0].clip->GetName(), "a");
  // The requested volume becomes the scale of this one-shot; the looping clip underneath keeps its
  // place on the channel.
  EXPECT_FLOAT_EQ(first.GetOneShots()[0].volumeScale, 0.6f);
  EXPECT_EQ(ClipName(&first), "long");
  EXPECT_TRUE(first.IsClipPlaying());
  engine::AudioSource& fifth = Channel(manager, 5);
  EXPECT_EQ(fifth.GetClip(), nullptr);
  EXPECT_FALSE(fifth.IsPlaying());
}

TEST_F(SoundManagerBaseTest, PlaySoundSetsClipLoopAndVolumeAndStartsFromTheTop) {
  SoundManagerBase& manager = Standard();
  manager.PlaySound("long", 3, true, 0.4f);
  Simulate(0.5f);
  manager.PauseSound(3);
  // The same clip on a paused channel is the hard case: the call must restart it, not resume at
  // 0.5 s, and must also replace the earlier loop and volume. No frame runs before the checks, so
  // the time is exactly zero.
  manager.PlaySound("long", 3, false, 0.9f);

  engine::AudioSource& channel = Channel(manager, 3);
  EXPECT_EQ(ClipName(&channel), "long");
  EXPECT_FALSE(channel.GetLoop());
  EXPECT_FLOAT_EQ(channel.GetVolume(), 0.9f);
  EXPECT_TRUE(channel.IsPlaying());
  EXPECT_FLOAT_EQ(channel.GetTime(), 0.0f);
}

// Two calls treat the same bad request differently: PlaySoundAt logs every problem it finds, while
// PlaySound stays silent. Neither may start a channel.
TEST_F(SoundManagerBaseTest, MissingChannelsAndClipsAreLoggedOrIgnoredAsEachCallSays) {
  struct Case {
    const char* name;
    int channel;
    const char* clip;
    // Each message is expected once, and the total must match, so an additional message fails the
    // case too.
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"bad channel", 40, "a", {"doesnt contain channel ID: 40"}},
      {"bad clip", 2, "nope", {"doesnt contain clip name :nope"}},
      {"both", 40, "nope", {"doesnt contain channel ID: 40", "doesnt contain clip name :nope"}},
  };
  SoundManagerBase& manager = Standard();
  for (const Case& c : cases) {
    // Cleared on each pass, so that messages from the setup or the previous case do not count.
    log.Clear();
    manager.PlaySoundAt(c.clip, c.channel, 0.5f, true);
    for (const std::string& message : c.messages) {
      EXPECT_EQ(log.Count(message), 1u) << c.name << ": " << message;
    }
    EXPECT_EQ(log.Entries().size(), c.messages.size()) << c.name;
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(manager.IsPlaying(k)) << c.name;

    // PlaySound ignores the same requests without a word.
    log.Clear();
    manager.PlaySound(c.clip, c.channel);
    EXPECT_TRUE(log.Entries().empty()) << c.name;
    for (int k = 0; k < 12; ++k) EXPECT_FALSE(manager.IsPlaying(k)) << c.name;
  }

  log.Clear();
  // Both ends of the range are tried: 12 is one past the last channel and -1 lies before the
  // first. The two calls log the same text, hence a count of 2.
  manager.SetSoundOn(12);
  manager.SetSoundOff(-1);
  EXPECT_EQ(log.Count("Sound chanel is invalid"), 2u);
  // Queries on unknown channels or clips answer with a neutral value: not playing, zero length or
  // null.
  EXPECT_FALSE(manager.IsPlaying(99));
  EXPECT_FLOAT_EQ(manager.GetAudioLength(99), 0.0f);
  EXPECT_FLOAT_EQ(manager.GetAudioLength(std::string("nope")), 0.0f);
  EXPECT_EQ(manager.GetAudioSource(99), nullptr);
}

TEST_F(SoundManagerBaseTest, PlaySoundAtSeeksAndKeepsTheChannelVolume) {
  SoundManagerBase& manager = Standard();
  Channel(manager, 2).SetVolume(0.3f);
  // The arguments after the channel are the start time and the loop flag. There is none for
  // volume, so the 0.3 set beforehand has to survive, whereas PlaySound sets the volume itself.
  manager.PlaySoundAt("long", 2, 1.5f, true);
  engine::AudioSource& channel = Channel(manager, 2);
  EXPECT_TRUE(channel.IsPlaying());
  EXPECT_TRUE(channel.GetLoop());
  EXPECT_FLOAT_EQ(channel.GetTime(), 1.5f);
  EXPECT_FLOAT_EQ(channel.GetVolume(), 0.3f);
}

TEST_F(SoundManagerBaseTest, SeekingOnlyHappensInsideTheClip) {
  struct Case {
    float seek;
    float expected;
  };
  // The clip lasts 2 s. Seeking to 5 or to exactly 2 is ignored and leaves the time at 0.25, so
  // the end itself counts as outside; 1.25 and 0 are accepted.
  const std::vector<Case> cases = {{5.0f, 0.25f}, {2.0f, 0.25f}, {1.25f, 1.25f}, {0.0f, 0.0f}};
  SoundManagerBase& manager = Standard();
  for (const Case& c : cases) {
    // Restarting on each pass puts the time back to 0, so an earlier seek cannot affect the next
    // case.
    manager.PlaySound("long", 1);
    Simulate(0.25f);
    manager.SetSoundTime(1, c.seek);
    EXPECT_NEAR(manager.GetAudioSource(1)->GetTime(), c.expected, 0.001f) << c.seek;
  }
  // An out-of-range seek must be dropped quietly, without a complaint in the log.
  EXPECT_FALSE(log.Contains("past the end"));
}

// With the mixer in use, a speed change is split in two: the channel's pitch rises to 1.5 and the
// mixer's master pitch drops to 1 / 1.5, about 0.667. Their product stays 1, so the clip runs
// faster without sounding higher.
TEST_F(SoundManagerBaseTest, SpeedMovesThroughTheMixerAndStopPutsItBack) {
  SoundManagerBase& manager = Standard(true);
  engine::AudioSource& channel = Channel(manager, 1);
  EXPECT_EQ(channel.GetOutputMixer(), manager.audioMixer);
  manager.PlaySound("long", 1, true);

  manager.SetSoundSpeed(1, 1.5f);
  float masterPitch = 0.0f;
  ASSERT_TRUE(manager.audioMixer->GetFloat("Master.Pitch", masterPitch));
  EXPECT_FLOAT_EQ(channel.GetPitch(), 1.5f);
  EXPECT_NEAR(masterPitch, 1.0f / 1.5f, 1e-5f);

  // Stopping has to restore both halves. The master pitch belongs to the mixer, not the channel,
  // so a leftover value would colour whatever else is routed through it.
  manager.StopSound(1);
  ASSERT_TRUE(manager.audioMixer->GetFloat("Master.Pitch", masterPitch));
  EXPECT_FLOAT_EQ(channel.GetPitch(), 1.0f);
  EXPECT_FLOAT_EQ(masterPitch, 1.0f);
  EXPECT_FALSE(channel.IsPlaying());
}

TEST_F(SoundManagerBaseTest, SpeedWithoutTheMixerChangesOnlyThePitch) {
  SoundManagerBase& manager = Make(2, 0, false);
  // A mixer is present but the manager was made with its use turned off. The flag decides, so the
  // channel has no output mixer and the master pitch stays 1.
  manager.audioMixer = engine::AudioMixer::CreateMaster();
  world->Step();
  manager.SetSoundSpeed(1, 2.0f);
  float masterPitch = 0.0f;
  ASSERT_TRUE(manager.audioMixer->GetFloat("Master.Pitch", masterPitch));
  EXPECT_FLOAT_EQ(masterPitch, 1.0f);
  EXPECT_FLOAT_EQ(Channel(manager, 1).GetPitch(), 2.0f);
  EXPECT_EQ(Channel(manager, 1).GetOutputMixer(), nullptr);
}

// StopSound resets the pitch, here from 2 back to 1, and leaves the rest of the channel's setup
// alone. A muted or filtered channel therefore stays so for the next sound played on it.
TEST_F(SoundManagerBaseTest, StopKeepsMuteVolumeAndFilters) {
  SoundManagerBase& manager = Standard();
  manager.PlaySound("a", 1, true, 0.4f);
  manager.SetSoundOff(1);
  manager.ApplyLowpass(1, 800.0f);
  manager.SetSoundSpeed(1, 2.0f);
  manager.StopSound(1);
  engine::AudioSource& channel = Channel(manager, 1);
  EXPECT_TRUE(channel.GetMute());
  EXPECT_FLOAT_EQ(channel.GetVolume(), 0.4f);
  EXPECT_FLOAT_EQ(channel.GetPitch(), 1.0f);
  ASSERT_NE(channel.GetComponent<engine::AudioLowPassFilter>(), nullptr);
  EXPECT_FLOAT_EQ(channel.GetComponent<engine::AudioLowPassFilter>()->GetCutoffFrequency(), 800.0f);
}

TEST_F(SoundManagerBaseTest, MuteOnOneChannelOrAll) {
  SoundManagerBase& manager = Standard();
  manager.SetSoundOffAllChanels();
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(Channel(manager, k).GetMute()) << k;
  // Unmuting one channel after muting them all must lift the mute there only; channel 5 is checked
  // as a neighbour.
  manager.SetSoundOn(4);
  EXPECT_FALSE(Channel(manager, 4).GetMute());
  EXPECT_TRUE(Channel(manager, 5).GetMute());
  manager.SetSoundOnAllChanels();
  for (int k = 0; k < 12; ++k) EXPECT_FALSE(Channel(manager, k).GetMute()) << k;
}

TEST_F(SoundManagerBaseTest, PauseHoldsAndResumeCarriesOnOrSeeks) {
  SoundManagerBase& manager = Standard();
  manager.PlaySound("long", 1);
  Simulate(0.5f);
  manager.PauseSound(1);
  // Half a second passes while paused, yet the time stays at 0.5. After resuming, 0.25 s more
  // brings it to 0.75.
  Simulate(0.5f);
  EXPECT_FALSE(manager.IsPlaying(1));
  EXPECT_NEAR(Channel(manager, 1).GetTime(), 0.5f, 0.02f);
  manager.ResumeSound(1);
  Simulate(0.25f);
  EXPECT_TRUE(manager.IsPlaying(1));
  EXPECT_NEAR(Channel(manager, 1).GetTime(), 0.75f, 0.02f);

  manager.PauseSound(1);
  // Seeks and resumes in one call. From 1.5, the 0.6 s simulated next would reach 2.1, past the 2
  // s clip, so the sound ends because it does not loop.
  manager.ResumeSoundAt(1, 1.5f);
  EXPECT_TRUE(manager.IsPlaying(1));
  EXPECT_NEAR(Channel(manager, 1).GetTime(), 1.5f, 0.001f);
  // A clip that ran out plays again from the seeked point.
  Simulate(0.6f);
  EXPECT_FALSE(manager.IsPlaying(1));
  // Releasing a pause is not enough here, since nothing is paused any more; the call has to start
  // playback again.
  manager.ResumeSoundAt(1, 1.0f);
  EXPECT_TRUE(manager.IsPlaying(1));
  EXPECT_NEAR(Channel(manager, 1).GetTime(), 1.0f, 0.001f);
}

// Levels outside 0 to 1 are pulled to the nearer end: 3 becomes 1 and -2 becomes 0. The cases run
// on one channel in turn, so the filter count also proves that later calls update the first filter
// instead of stacking more.
TEST_F(SoundManagerBaseTest, DistortionIsClampedToZeroToOneOnOneFilter) {
  struct Case {
    float level;
    float expected;
  };
  const std::vector<Case> cases = {{3.0f, 1.0f}, {-2.0f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}};
  SoundManagerBase& manager = Standard();
  for (const Case& c : cases) {
    manager.ApplyDistortion(2, c.level);
    const auto filters = Channel(manager, 2).GetNode().GetComponents<engine::AudioDistortionFilter>();
    ASSERT_EQ(filters.size(), 1u) << c.level;
    EXPECT_FLOAT_EQ(filters[0]->GetDistortionLevel(), c.expected) << c.level;
  }
}

// Each record is applied to channel 1 and read back setting by setting, so a value copied into the
// wrong setting shows up. The filters also have to coexist, as all four kinds sit on the same
// node.
TEST_F(SoundManagerBaseTest, FilterRecordsSetTheSettingsOfTheSameName) {
  SoundManagerBase& manager = Standard();
  manager.ApplyHighpass(1, 300.0f);
  manager.ApplyEcho(1, EchoParam{250.0f, 0.3f, 0.8f, 0.6f});
  manager.ApplyChorus(1, ChorusParam{0.4f, 0.1f, 0.2f, 0.3f, 20.0f, 1.5f, 0.2f});
  ReverbParam room;
  room.decayTime = 2.5f;
  room.room = -1000.0f;
  // Deliberately not User, to show that the record's preset is overridden.
  room.reverbPreset = engine::AudioReverbPreset::Cave;
  manager.ApplyReverb(1, room);

  const engine::AudioFilterSet set = engine::CollectAudioFilters(Channel(manager, 1).GetNode());
  ASSERT_NE(set.highPass, nullptr);
  EXPECT_FLOAT_EQ(set.highPass->GetCutoffFrequency(), 300.0f);
  ASSERT_NE(set.echo, nullptr);
  EXPECT_FLOAT_EQ(set.echo->GetDelay(), 250.0f);
  EXPECT_FLOAT_EQ(set.echo->GetDecayRatio(), 0.3f);
  EXPECT_FLOAT_EQ(set.echo->GetDryMix(), 0.8f);
  EXPECT_FLOAT_EQ(set.echo->GetWetMix(), 0.6f);
  ASSERT_NE(set.chorus, nullptr);
  EXPECT_FLOAT_EQ(set.chorus->GetWetMix3(), 0.3f);
  EXPECT_FLOAT_EQ(set.chorus->GetRate(), 1.5f);
  EXPECT_FLOAT_EQ(set.chorus->GetDepth(), 0.2f);
  ASSERT_NE(set.reverb, nullptr);
  // A record brings its own settings, so the preset is forced to User.
  EXPECT_EQ(set.reverb->GetReverbPreset(), engine::AudioReverbPreset::User);
  EXPECT_FLOAT_EQ(set.reverb->GetDecayTime(), 2.5f);
  EXPECT_FLOAT_EQ(set.reverb->GetRoom(), -1000.0f);

  // This overload takes only a preset, and here the preset is kept as given.
  manager.ApplyReverb(1, engine::AudioReverbPreset::Concerthall);
  EXPECT_EQ(engine::CollectAudioFilters(Channel(manager, 1).GetNode()).reverb->GetReverbPreset(),
            engine::AudioReverbPreset::Concerthall);

  // The wrong kind of value changes nothing.
  manager.ApplyFilter(1, FilterEnum::ECHO, 3.0f);
  EXPECT_FLOAT_EQ(engine::CollectAudioFilters(Channel(manager, 1).GetNode()).echo->GetDelay(), 250.0f);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "ApplyFilter"));
  // No channel, no filter.
  manager.ApplyLowpass(30, 100.0f);
}

TEST_F(SoundManagerBaseTest, RemovedFiltersStopShapingAtOnceAndCanComeBack) {
  SoundManagerBase& manager = Standard();
  manager.ApplyLowpass(1, 500.0f);
  manager.ApplyEcho(1, EchoParam{100.0f, 0.5f, 1.0f, 1.0f});
  // No step follows, so the removal must be visible to CollectAudioFilters within the same frame.
  // The echo shows that just the named filter goes.
  manager.RemoveFilter(1, FilterEnum::LOWPASS);
  engine::AudioFilterSet set = engine::CollectAudioFilters(Channel(manager, 1).GetNode());
  EXPECT_EQ(set.lowPass, nullptr);
  EXPECT_NE(set.echo, nullptr);

  manager.ApplyLowpass(1, 700.0f);  // same frame: a fresh filter, not the dying one
  set = engine::CollectAudioFilters(Channel(manager, 1).GetNode());
  ASSERT_NE(set.lowPass, nullptr);
  EXPECT_FLOAT_EQ(set.lowPass->GetCutoffFrequency(), 700.0f);

  // Here a step runs before the check, so that the components themselves are gone from the node
  // and not merely skipped when filters are collected.
  manager.RemoveAllFilters(1);
  world->Step();
  set = engine::CollectAudioFilters(Channel(manager, 1).GetNode());
  EXPECT_EQ(set.lowPass, nullptr);
  EXPECT_EQ(set.echo, nullptr);
  // Asking for the base type catches a leftover filter of any kind.
  EXPECT_TRUE(Channel(manager, 1).GetNode().GetComponents<engine::AudioFilter>().empty());
}

TEST_F(SoundManagerBaseTest, DistordSlidesThePitchDownAndPutsItBack) {
  SoundManagerBase& manager = Standard();
  manager.PlaySound("long", 1, true);
  // A speed other than 1 is set first, so the end check can tell restoring the previous pitch from
  // resetting it to normal.
  manager.SetSoundSpeed(1, 1.2f);
  manager.DistordSound(1, 0.5f);
  // Halfway through the 0.5 s effect the pitch must already be below normal. By 0.55 s the effect
  // is over and 1.2 is back.
  Simulate(0.25f);
  const float midway = Channel(manager, 1).GetPitch();
  EXPECT_LT(midway, 1.0f);
  EXPECT_GT(midway, 0.5f);
  Simulate(0.3f);
  EXPECT_FLOAT_EQ(Channel(manager, 1).GetPitch(), 1.2f);
}

TEST_F(SoundManagerBaseTest, DebugButtonsSetAndRemoveEachFilterOnChannelZero) {
  SoundManagerBase& manager = Make(2, 0);
  // Must be set before the first step, because the buttons are made when the manager starts.
  manager.enableDebugButton = true;
  world->Step();
  const std::vector<std::string> labels = SoundManagerBase::DebugButtonLabels();
  // Six filter kinds with a Set and a Remove button each.
  ASSERT_EQ(labels.size(), 12u);
  EXPECT_EQ(labels[0], "Set LOWPASS");
  EXPECT_EQ(labels[7], "Remove ECHO");

  // Finds a button by its node's name, which equals its label, and clicks it. A missing label
  // fails the test but lets it carry on, so one absent button does not hide the state of the
  // others.
  auto press = [&](const std::string& label) {
    for (engine::Button* button : manager.GetNode().GetComponentsInChildren<engine::Button>()) {
      if (button->GetNode().GetName() == label) return button->Click();
    }
    ADD_FAILURE() << "no button " << label;
    return false;
  };
  for (const std::string& label : labels) {
    // Matches labels that begin with "Set ". The Remove buttons are left out, as pressing them
    // would take off the filters about to be checked.
    if (label.rfind("Set ", 0) == 0) press(label);
  }
  engine::AudioFilterSet set = engine::CollectAudioFilters(Channel(manager, 0).GetNode());
  ASSERT_NE(set.lowPass, nullptr);
  EXPECT_FLOAT_EQ(set.lowPass->GetCutoffFrequency(), 200.0f);
  ASSERT_NE(set.highPass, nullptr);
  EXPECT_FLOAT_EQ(set.highPass->GetCutoffFrequency(), 10.0f);
  ASSERT_NE(set.distortion, nullptr);
  // The filter is present even though its level is zero, so the pointer check above is what proves
  // the button worked.
  EXPECT_FLOAT_EQ(set.distortion->GetDistortionLevel(), 0.0f);
  ASSERT_NE(set.echo, nullptr);
  EXPECT_FLOAT_EQ(set.echo->GetDelay(), 500.0f);
  ASSERT_NE(set.chorus, nullptr);
  EXPECT_FLOAT_EQ(set.chorus->GetDelay(), 40.0f);
  EXPECT_FLOAT_EQ(set.chorus->GetDepth(), 0.03f);
  ASSERT_NE(set.reverb, nullptr);
  EXPECT_EQ(set.reverb->GetReverbPreset(), engine::AudioReverbPreset::Concerthall);
  // The buttons act on channel 0 alone.
  EXPECT_EQ(engine::CollectAudioFilters(Channel(manager, 1).GetNode()).echo, nullptr);

  press("Remove ECHO");
  set = engine::CollectAudioFilters(Channel(manager, 0).GetNode());
  EXPECT_EQ(set.echo, nullptr);
  EXPECT_NE(set.chorus, nullptr);
}

TEST_F(SoundManagerBaseTest, NoDebugButtonsUnlessAskedFor) {
  SoundManagerBase& manager = Make(2, 0);
  world->Step();
  EXPECT_TRUE(manager.GetNode().GetComponentsInChildren<engine::Button>().empty());
}

TEST_F(SoundManagerBaseTest, ClipTableRegistersReplacesAndUnloads) {
  SoundManagerBase& manager = Standard();
  // Loading under a name already in the table replaces the clip: the length falls from 1 s to 0.5
  // s. After unloading, the unknown name reports 0.
  manager.LoadSound("a", soundtest::Clip("a2", 0.5f));
  EXPECT_FLOAT_EQ(manager.GetAudioLength(std::string("a")), 0.5f);
  manager.UnloadSound("a");
  EXPECT_FLOAT_EQ(manager.GetAudioLength(std::string("a")), 0.0f);

  manager.PlaySound("b", 1);
  // Stops the channel and takes the clip off it, but the table keeps "b", which can be played
  // again without loading.
  manager.UnloadAudioClip(1);
  EXPECT_FALSE(manager.IsPlaying(1));
  EXPECT_EQ(Channel(manager, 1).GetClip(), nullptr);
  EXPECT_FLOAT_EQ(manager.GetAudioLength(std::string("b")), 1.0f);

  manager.PlaySound("c", 2);
  EXPECT_FLOAT_EQ(manager.GetAudioLength(2), 1.0f);
  // Goes one step further than UnloadAudioClip: the clip playing on the channel also loses its
  // entry in the table.
  manager.RemoveCachedSound(2);
  EXPECT_FALSE(manager.IsPlaying(2));
  EXPECT_EQ(Channel(manager, 2).GetClip(), nullptr);
  EXPECT_EQ(manager.soundClips.count("c"), 0u);

  // Clips that were never played, such as "d" and "long", are still registered at this point and
  // must go as well.
  manager.UnloadAllSound(7);
  EXPECT_TRUE(manager.soundClips.empty());
}

TEST_F(SoundManagerBaseTest, LocalFilesArriveAFrameLaterUnderTheirName) {
  testsupport::TempFolder folder("sound-local");
  const auto path = folder.Create() / "shot.wav";
  {
    // The smallest WAV: 16-bit mono, 8 samples.
    const unsigned char header[] = {'R', 'I', 'F', 'F', 52, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                    16,  0,   0,   0,   1,  0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0,
                                    2,   0,   16,  0,   'd', 'a', 't', 'a', 16, 0, 0, 0};
    // The stream lives in its own block, so it is flushed and closed before the manager opens the
    // file.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(header), sizeof(header));
    const short samples[8] = {0, 1000, 2000, 1000, 0, -1000, -2000, -1000};
    file.write(reinterpret_cast<const char*>(samples), sizeof(samples));
  }
  SoundManagerBase& manager = Standard();
  manager.LoadSound_Local("shot", path.string());
  manager.LoadSound_Local("gone", (folder.Path() / "missing.wav").string());
  // Loading does not finish inside the call; code that plays the clip at once would not find it
  // yet.
  EXPECT_EQ(manager.soundClips.count("shot"), 0u);
  Steps(3);
  ASSERT_EQ(manager.soundClips.count("shot"), 1u);
  // 8 samples at 8000 per second last 0.001 s.
  EXPECT_NEAR(manager.GetAudioLength(std::string("shot")), 8.0f / 8000.0f, 1e-6f);
  // A file that cannot be read adds no entry, and the warning names it.
  EXPECT_EQ(manager.soundClips.count("gone"), 0u);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "missing.wav"));
}

TEST_F(SoundManagerBaseTest, StreamingAssetsStayInsideTheContentFolder) {
  SoundManagerBase& manager = Standard();
  bool called = false;
  // Starts as a real clip, so finding null afterwards proves that the callback delivered null and
  // not that the variable was never written.
  std::shared_ptr<engine::AudioClip> got = soundtest::Clip("placeholder", 0.1f);
  // The path climbs out of the content folder, so the request is refused. The callback still runs,
  // before the call returns and without any step, so a caller waiting for an answer always gets
  // one here.
  manager.LoadSoundStreamingAsset("../outside.wav", [&](std::shared_ptr<engine::AudioClip> clip) {
    called = true;
    got = std::move(clip);
  });
  EXPECT_TRUE(called);
  EXPECT_EQ(got, nullptr);
  EXPECT_TRUE(log.Contains("LoadSoundStreamingAsset:"));
}

}  // namespace
