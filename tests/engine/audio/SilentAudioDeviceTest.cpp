/*
 * Pins down playback rules on the silent device, which makes no sound but moves clip positions and
 * one-shots along with the frames. A typical test makes a source, gives it orders such as Play,
 * Pause or SetTime, runs frames with Simulate or Steps, and then reads the position and the
 * one-shot count back from the source. Because time comes from the frames and not from a clock,
 * expected positions can be worked out by hand. The later tests swap, remove and duplicate devices
 * to show that playback state belongs to the source and survives a change of device.
 */
#include "AudioTestSupport.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SilentAudioDevice.h"

#include <limits>
#include <utility>

namespace {

using audiotest::AudioFixture;
using audiotest::Tone;
using engine::AudioSource;

// Positions are sums of many float frame steps, so they are compared with a small margin. Where a
// test expects a plain reset to zero it compares exactly.
constexpr float kTolerance = 1e-4f;

class SilentAudioDeviceTest : public AudioFixture {};

TEST_F(SilentAudioDeviceTest, EveryWorldStartsWithTheSilentDeviceAndSourcesAttachToIt) {
  ASSERT_NE(world->GetAudio(), nullptr);
  EXPECT_EQ(world->GetAudio()->GetName(), "silent");
  AudioSource& source = MakeSource("music", Tone("bg", 1.0f));
  EXPECT_EQ(source.GetDevice(), world->GetAudio());
  // Deactivating the node is enough to detach the source; the component itself stays enabled.
  source.GetNode().SetActive(false);
  EXPECT_EQ(source.GetDevice(), nullptr) << "an inactive source has no voice";
}

struct PitchCase {
  float pitch;
  float timeScale;
  float expected;  // seconds into the clip after 0.5 s of frames
};

TEST_F(SilentAudioDeviceTest, TimeMovesByRealSecondsTimesPitchWhateverTheTimeScale) {
  // Expected is 0.5 s times the pitch, with the time scale left out: pitch 1.5 at scale 0.25 gives
  // 0.75. At pitch 0 the source stands still yet still counts as playing.
  const PitchCase cases[] = {
      {1.0f, 1.0f, 0.5f}, {2.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.25f}, {0.0f, 1.0f, 0.0f},
      {1.0f, 0.0f, 0.5f},  // a paused game still plays its sound
      {1.5f, 0.25f, 0.75f},
  };
  for (const PitchCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", time scale " << c.timeScale);
    world->GetTime().timeScale = c.timeScale;
    // Three seconds is longer than any case can travel, so reaching the end cannot disturb the
    // result.
    AudioSource& source = MakeSource("source", Tone("long", 3.0f));
    source.SetPitch(c.pitch);
    source.Play();
    Simulate(0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.GetTime(), c.expected, kTolerance);
    world->Destroy(source.GetNode());
  }
}

TEST_F(SilentAudioDeviceTest, LoopingClipsWrapAndOthersStopAndRewindAtTheirEnd) {
  for (const bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "not looping");
    AudioSource& source = MakeSource("source", Tone("one second", 1.0f));
    source.SetLoop(loop);
    source.Play();
    Simulate(0.5f);
    ASSERT_TRUE(source.IsPlaying());
    // That makes 1.25 s on a one-second clip: the looping source wraps to 0.25, the other one has
    // stopped and gone back to 0.
    Simulate(0.75f);
    EXPECT_EQ(source.IsPlaying(), loop);
    EXPECT_EQ(source.IsClipPlaying(), loop);
    EXPECT_NEAR(source.GetTime(), loop ? 0.25f : 0.0f, kTolerance);
    world->Destroy(source.GetNode());
  }
}

TEST_F(SilentAudioDeviceTest, PauseHoldsTheClipAndOneShotsUntilUnPauseOrPlay) {
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.Play();
  Simulate(0.5f);
  // Started half a second into the clip, so that its own remaining time can be followed separately
  // from the clip's position.
  source.PlayOneShot(Tone("shot", 0.4f));
  source.Pause();
  EXPECT_TRUE(source.IsPaused());
  EXPECT_FALSE(source.IsPlaying());
  // Longer than the shot's 0.4 s, so a shot that kept running through the pause would be gone by
  // now.
  Simulate(1.0f);
  EXPECT_NEAR(source.GetTime(), 0.5f, kTolerance) << "paused time stands still";
  EXPECT_EQ(source.GetOneShotCount(), 1u) << "a paused one-shot does not expire";

  source.UnPause();
  // Uses up 0.25 s of the shot and leaves 0.15 s, which runs out in the frames after the second
  // pause.
  Simulate(0.25f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.GetTime(), 0.75f, kTolerance);

  source.Pause();
  source.Play();
  EXPECT_FALSE(source.IsPaused());
  Simulate(0.25f);
  EXPECT_NEAR(source.GetTime(), 1.0f, kTolerance) << "Play on a paused source carries on from where it was";
  EXPECT_EQ(source.GetOneShotCount(), 0u) << "the one-shot ran out during the last quarter second";
}

TEST_F(SilentAudioDeviceTest, PlayWhilePlayingStartsOverAndStopRewindsEverything) {
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.Play();
  Simulate(1.0f);
  // Unlike Play after Pause, which resumes, Play on a running source rewinds it.
  source.Play();
  EXPECT_NEAR(source.GetTime(), 0.0f, kTolerance);
  Simulate(0.5f);
  EXPECT_NEAR(source.GetTime(), 0.5f, kTolerance);

  source.PlayOneShot(Tone("shot", 1.0f));
  // Pausing first makes Stop clear the paused state as well; were it left set, the next Play would
  // resume instead of starting afresh.
  source.Pause();
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_FALSE(source.IsPaused());
  EXPECT_EQ(source.GetOneShotCount(), 0u) << "Stop silences one-shots too";
  EXPECT_EQ(source.GetTime(), 0.0f);
  Simulate(0.5f);
  EXPECT_EQ(source.GetTime(), 0.0f) << "a stopped source does not move";
  source.Play();
  Simulate(0.25f);
  EXPECT_NEAR(source.GetTime(), 0.25f, kTolerance) << "after Stop, Play starts from the beginning";
}

TEST_F(SilentAudioDeviceTest, OneShotsOverlapTakeThePitchAndExpireWithoutTouchingTheClip) {
  AudioSource& source = MakeSource("source", Tone("music", 3.0f));
  source.SetPitch(2.0f);
  source.Play();
  source.PlayOneShot(Tone("short", 0.5f));   // over after 0.25 s at pitch 2
  source.PlayOneShot(Tone("longer", 1.0f));  // over after 0.5 s
  // The third shot starts 0.1 s in and lasts 0.25 s at pitch 2, so the three end at 0.25, 0.35 and
  // 0.5 s. The checks below fall between those moments.
  Simulate(0.1f);
  source.PlayOneShot(Tone("short", 0.5f));  // over at 0.35 s
  EXPECT_EQ(source.GetOneShotCount(), 3u);

  Simulate(0.2f);  // 0.3 s in
  EXPECT_EQ(source.GetOneShotCount(), 2u);
  Simulate(0.1f);  // 0.4 s
  EXPECT_EQ(source.GetOneShotCount(), 1u);
  Simulate(0.2f);  // 0.6 s
  EXPECT_EQ(source.GetOneShotCount(), 0u);
  // 0.6 s of frames at pitch 2 puts the clip at 1.2 s.
  EXPECT_NEAR(source.GetTime(), 1.2f, kTolerance) << "one-shots neither restart nor hold the clip";
  EXPECT_EQ(source.GetClip()->GetName(), "music");

  // Clears the clip's playback, so that whatever IsPlaying reports next can come only from the new
  // shot. The pitch of 2 is kept, and the shot is over after 0.25 s.
  source.Stop();
  source.PlayOneShot(Tone("alone", 0.5f), 0.3f);
  EXPECT_TRUE(source.IsPlaying()) << "a one-shot alone counts as playing";
  ASSERT_EQ(source.GetOneShots().size(), 1u);
  EXPECT_FLOAT_EQ(source.GetOneShots()[0].volumeScale, 0.3f);
  Simulate(0.5f);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentAudioDeviceTest, TooManyOneShotsCutOffTheOldest) {
  AudioSource& source = MakeSource("source");
  // Holding on to this clip keeps its address in use, so the pointer comparison at the end cannot
  // be fooled by a later clip placed at the same address.
  auto first = Tone("first", 1.0f);
  source.PlayOneShot(first);
  // Together with the first shot this asks for one more than the limit, so exactly one has to go.
  for (size_t i = 0; i < AudioSource::kMaxOneShots; ++i) source.PlayOneShot(Tone("more", 1.0f));
  EXPECT_EQ(source.GetOneShotCount(), AudioSource::kMaxOneShots);
  for (const auto& shot : source.GetOneShots()) EXPECT_NE(shot.clip, first);
}

TEST_F(SilentAudioDeviceTest, MutedSourcesKeepPlayingAndMovingOn) {
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.SetMute(true);
  source.Play();
  Simulate(0.5f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.GetTime(), 0.5f, kTolerance);
  source.SetMute(false);
  Simulate(0.5f);
  EXPECT_NEAR(source.GetTime(), 1.0f, kTolerance);
}

// A seek target, the position that must result, and whether the source should complain about it.
struct SeekCase {
  float seekTo;
  float expected;
  bool warns;
};

TEST_F(SilentAudioDeviceTest, SeeksAreClampedToTheClip) {
  // On a two-second clip the exact end is a valid target and passes quietly. Targets before the
  // start are clamped without a word, those past the end with a warning.
  const SeekCase cases[] = {
      {0.5f, 0.5f, false}, {-1.0f, 0.0f, false}, {2.0f, 2.0f, false},
      {5.0f, 2.0f, true},  {std::numeric_limits<float>::infinity(), 2.0f, true},
  };
  AudioSource& source = MakeSource("source", Tone("two seconds", 2.0f));
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seek to " << c.seekTo);
    // Drops the warnings of earlier cases, which would otherwise satisfy the check for this one.
    log.Clear();
    source.SetTime(c.seekTo);
    EXPECT_FLOAT_EQ(source.GetTime(), c.expected);
    EXPECT_EQ(log.Contains(engine::Severity::Warning, "past the end"), c.warns);
  }
  // The loop left the position at the end, so it is moved to a value that neither clamping nor a
  // reset would produce.
  source.SetTime(0.5f);
  source.SetTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(source.GetTime(), 0.5f) << "not a number leaves the position alone";

  AudioSource& empty = MakeSource("empty");
  empty.SetTime(1.0f);
  EXPECT_EQ(empty.GetTime(), 0.0f) << "without a clip there is nothing to seek";
}

TEST_F(SilentAudioDeviceTest, SeekingWhilePlayingMovesThePlaybackOn) {
  AudioSource& source = MakeSource("source", Tone("three seconds", 3.0f));
  source.Play();
  Simulate(0.5f);
  // The device has to pick up a new position in mid-play, first forwards to 2.0 and then backwards
  // to 1.0, and count on from there.
  source.SetTime(2.0f);
  Simulate(0.5f);
  EXPECT_NEAR(source.GetTime(), 2.5f, kTolerance);
  source.SetTime(1.0f);
  Simulate(0.25f);
  EXPECT_NEAR(source.GetTime(), 1.25f, kTolerance);
}

TEST_F(SilentAudioDeviceTest, PlayingFromTheVeryEndFinishesAtOnceOrStartsOverWhenLooping) {
  for (const bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "not looping");
    AudioSource& source = MakeSource("source", Tone("one second", 1.0f));
    source.SetLoop(loop);
    // Clamped to the clip's length of 1.0, so playback begins exactly at the end.
    source.SetTime(10.0f);
    source.Play();
    // One frame is 1/60 s. The looping source wraps to the start and moves by that frame, while
    // the other finishes within it and rewinds.
    Steps(1);
    EXPECT_EQ(source.IsPlaying(), loop);
    EXPECT_NEAR(source.GetTime(), loop ? 1.0f / 60.0f : 0.0f, kTolerance);
    world->Destroy(source.GetNode());
  }
}

// One number given to both setters, with the volume and the pitch that must come out.
struct RangeCase {
  float given;
  float volume;
  float pitch;
};

TEST_F(SilentAudioDeviceTest, VolumeAndPitchStayInTheirRanges) {
  // Volume stops at 1 while pitch goes higher: 2 is cut to 1 as a volume but kept as a pitch. Both
  // have 0 as their floor, so there is no backward playback.
  const RangeCase cases[] = {
      {0.5f, 0.5f, 0.5f}, {-1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f}, {7.0f, 1.0f, AudioSource::kMaxPitch},
  };
  AudioSource& source = MakeSource("source");
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "given " << c.given);
    source.SetVolume(c.given);
    source.SetPitch(c.given);
    EXPECT_FLOAT_EQ(source.GetVolume(), c.volume);
    EXPECT_FLOAT_EQ(source.GetPitch(), c.pitch);
  }
  source.SetVolume(0.25f);
  source.SetPitch(1.5f);
  // The count below expects one message from each of the two setters, so earlier entries must be
  // gone.
  log.Clear();
  source.SetVolume(std::numeric_limits<float>::quiet_NaN());
  source.SetPitch(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(source.GetVolume(), 0.25f);
  EXPECT_FLOAT_EQ(source.GetPitch(), 1.5f);
  EXPECT_EQ(log.Count("is not a number"), 2u);
}

TEST_F(SilentAudioDeviceTest, TheMixersPitchShiftDoesNotChangeTheTempo) {
  auto mixer = engine::AudioMixer::CreateMaster();
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.SetOutputMixer(mixer);
  // Speed 1.5 with the pitch held by the mixer: the clip runs 1.5 times as fast.
  source.SetPitch(1.5f);
  // The two factors cancel to 1.5 / 1.5 = 1 in what is heard, but the clip's position follows the
  // source's pitch alone: 1.5 s after one second.
  ASSERT_TRUE(mixer->SetFloat("Master.Pitch", 1.0f / 1.5f));
  source.Play();
  Simulate(1.0f);
  EXPECT_NEAR(source.GetTime(), 1.5f, kTolerance);
}

TEST_F(SilentAudioDeviceTest, AnotherClipStopsAndRewindsButLeavesOneShotsAlone) {
  AudioSource& source = MakeSource("source", Tone("first", 3.0f));
  source.Play();
  source.PlayOneShot(Tone("shot", 1.0f));
  // Half of the one-second shot is still to come when the clip is swapped, so it can be seen to
  // survive.
  Simulate(0.5f);
  source.SetClip(Tone("second", 3.0f));
  EXPECT_FALSE(source.IsClipPlaying());
  EXPECT_EQ(source.GetTime(), 0.0f);
  EXPECT_EQ(source.GetOneShotCount(), 1u);
  // A new clip does not start by itself; the source has to be told again.
  source.Play();
  Simulate(0.25f);
  EXPECT_NEAR(source.GetTime(), 0.25f, kTolerance);
}

TEST_F(SilentAudioDeviceTest, AClipLetGoOfElsewhereKeepsPlayingToItsEnd) {
  auto clip = Tone("unloaded", 1.0f);
  AudioSource& source = MakeSource("source", clip);
  source.Play();
  source.PlayOneShot(clip);
  // Both the source and its one-shot keep their own share of the clip, so its samples stay alive
  // after the test lets go.
  clip.reset();  // the table that registered it unloads it
  Simulate(0.5f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.GetTime(), 0.5f, kTolerance);
  // 1.25 s in total, past the end of the one-second clip for the music and the shot alike.
  Simulate(0.75f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.GetOneShotCount(), 0u);
}

TEST_F(SilentAudioDeviceTest, DisablingStopsASourceAndPlayOnAwakePlaysItAgain) {
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.SetPlayOnAwake(true);
  source.SetLoop(true);
  source.Play();
  Simulate(0.5f);
  // Deactivating is a stop, not a pause: the position goes back to 0, and the source later starts
  // from the beginning.
  source.GetNode().SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.GetTime(), 0.0f);

  log.Clear();
  // Orders given to an inactive source are dropped, not queued. Each of the two calls logs its own
  // warning.
  source.Play();
  source.PlayOneShot(Tone("shot", 1.0f));
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(log.Count("is disabled"), 2u);

  source.GetNode().SetActive(true);
  EXPECT_TRUE(source.IsPlaying());
  Simulate(0.25f);
  EXPECT_NEAR(source.GetTime(), 0.25f, kTolerance);

  // Disabling the component alone stops playback just as deactivating its node did.
  source.SetEnabled(false);
  EXPECT_FALSE(source.IsPlaying());
  // Has to come before enabling, because that is the moment at which playOnAwake is looked at.
  source.SetPlayOnAwake(false);
  source.SetEnabled(true);
  EXPECT_FALSE(source.IsPlaying()) << "without playOnAwake a source waits to be told";
  EXPECT_TRUE(source.GetLoop()) << "settings outlive a stop";
}

TEST_F(SilentAudioDeviceTest, PlayWithoutAClipIsIgnoredWithAWarning) {
  AudioSource& source = MakeSource("source");
  source.Play();
  // Play and PlayOneShot have separate warnings, so the log tells which of the two calls lacked a
  // clip.
  source.PlayOneShot(nullptr);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "Play without a clip"));
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "PlayOneShot without a clip"));
}

TEST_F(SilentAudioDeviceTest, ReplacingTheDeviceCarriesPlayingSourcesOver) {
  AudioSource& source = MakeSource("source", Tone("long", 3.0f));
  source.Play();
  source.PlayOneShot(Tone("shot", 1.0f));
  Simulate(0.5f);

  // Installed in mid-play at 0.5 s. The clip must reach 0.75 without a new Play, and the shot must
  // keep the time it has left.
  world->SetAudio(std::make_unique<engine::SilentAudioDevice>());
  EXPECT_EQ(source.GetDevice(), world->GetAudio());
  Simulate(0.25f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.GetTime(), 0.75f, kTolerance);
  EXPECT_EQ(source.GetOneShotCount(), 1u);

  // With no device the source still holds its position and its playing state; nothing moves them
  // along.
  world->SetAudio(nullptr);
  EXPECT_EQ(source.GetDevice(), nullptr);
  Simulate(0.5f);
  EXPECT_NEAR(source.GetTime(), 0.75f, kTolerance) << "no device, no playback";

  world->SetAudio(engine::CreateSilentAudioDevice());
  // These frames give the source the chance to attach to the new device, and playback goes on from
  // 0.75 to 1.0 without another Play.
  Simulate(0.25f);
  EXPECT_EQ(source.GetDevice(), world->GetAudio()) << "sources find a device that turns up later";
  EXPECT_NEAR(source.GetTime(), 1.0f, kTolerance);
}

TEST_F(SilentAudioDeviceTest, TheListenerVolumeStaysBetweenSilenceAndFull) {
  engine::AudioDevice& device = *world->GetAudio();
  EXPECT_FLOAT_EQ(device.GetListenerVolume(), 1.0f);
  // Only the first entry spells out std::pair; the element type of the list is deduced from it,
  // and the others convert.
  for (const auto& [given, kept] : {std::pair{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
    device.SetListenerVolume(given);
    EXPECT_FLOAT_EQ(device.GetListenerVolume(), kept) << "given " << given;
  }
  // The loop ended at full volume, and not a number leaves it there.
  device.SetListenerVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(device.GetListenerVolume(), 1.0f);
}

TEST_F(SilentAudioDeviceTest, TwoWorldsPlayIndependently) {
  // A second world with its own device and its own frames, next to the fixture's.
  engine::World other(testsupport::QuietWorldOptions());
  auto& there = other.CreateNode("source").AddComponent<AudioSource>();
  there.SetClip(Tone("long", 3.0f));
  AudioSource& here = MakeSource("source", Tone("long", 3.0f));
  here.Play();
  there.Play();
  Simulate(0.5f);
  // Sixty steps make one second for the other world only. Shared playback state would push the
  // first source past 0.5.
  for (int i = 0; i < 60; ++i) other.Step();
  EXPECT_NEAR(here.GetTime(), 0.5f, kTolerance);
  EXPECT_NEAR(there.GetTime(), 1.0f, kTolerance);
}

}  // namespace
