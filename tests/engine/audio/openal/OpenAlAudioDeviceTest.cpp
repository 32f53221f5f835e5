/*
 * Runs the OpenAL device against a real OpenAL Soft that renders to a wave file, so no sound
 * hardware is needed. SetUp prepares the configuration, opens the device and hands it to the
 * world; where none opens, the test is skipped. Orders given to a source reach OpenAL when the
 * world runs a frame, and positions come back from OpenAL's own mixer, which runs in wall-clock
 * time. For that reason tests wait with FramesUntil and compare with bounds instead of expecting
 * exact positions. Many end by checking that nothing was logged as a warning or worse.
 */
#include "engine/audio/openal/OpenAlAudioDevice.h"

#include "../AudioTestSupport.h"
#include "support/TempFolder.h"

#include "engine/audio/AudioFilters.h"
#include "engine/audio/AudioMixer.h"
#include "engine/log/LogCapture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using audiotest::AudioFixture;
using audiotest::Tone;
using namespace engine;

// OpenAL Soft reads its configuration once per process, at the first call
// into it. Every test here shares one headless set-up made before that: the
// wave-file backend, writing into a folder of this process.
struct WaveSink {
  // The folder has to exist before the configuration is written into it. The stream is a
  // temporary, so the file is flushed and closed at the end of its statement, before OpenAL can
  // read it.
  WaveSink() {
    folder.Create();
    output = folder.Path() / "out.wav";
    const auto config = folder.Path() / "alsoft.conf";
    std::ofstream(config) << "[wave]\nfile = " << output.string() << "\n";
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    ::setenv("ALSOFT_CONF", config.c_str(), 1);
  }
  testsupport::TempFolder folder{"mf-openal"};
  std::filesystem::path output;
};

// The static is built on the first call and kept for the rest of the process, so later tests get
// the same path and the environment is set once.
const std::filesystem::path& WaveFile() {
  static const WaveSink sink;
  return sink.output;
}

// Keeps a plain pointer to the device beside the world's ownership, for calls that the base device
// type does not offer.
class OpenAlAudioDeviceTest : public AudioFixture {
 protected:
  void SetUp() override {
    // Called for its side effect: the environment must be in place before Open makes the first
    // OpenAL call.
    WaveFile();
    auto opened = OpenAlAudioDevice::Open(world->GetLog());
    if (!opened) GTEST_SKIP() << "no OpenAL device opens here";
    // Taken before the move, which leaves `opened` empty. From then on the world owns the device.
    device = opened.get();
    world->SetAudio(std::move(opened));
  }

  // Runs frames of no game time until `done` holds, giving OpenAL's mixer
  // thread the wall-clock time it plays in. Frames of zero length keep the
  // tracked time still, so any movement seen comes from OpenAL.
  bool FramesUntil(const std::function<bool()>& done, bool runFrames = true) {
    // At 2 ms or more a round this waits at least 4 s before giving up, so a condition that fails
    // to come true ends in a failed check and not in a hang.
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Without frames, a condition can come true only through what the source reads from OpenAL
      // between them.
      if (runFrames) world->Tick(0.0f);
    }
    return done();
  }

  // Joins the texts instead of counting them, so a failed comparison with the empty string prints
  // what was logged.
  std::string Warnings() const {
    std::string out;
    for (const LogEntry& entry : log.Entries()) {
      if (entry.severity >= Severity::Warning) out += entry.text + "\n";
    }
    return out;
  }

  // Not owned. A test that replaces the world's device must stop using this pointer.
  OpenAlAudioDevice* device = nullptr;
};

TEST_F(OpenAlAudioDeviceTest, PlaysPausesSeeksAndStopsWithTheTimeReadFromOpenAl) {
  EXPECT_EQ(world->GetAudio()->GetName(), "OpenAL Soft");
  AudioSource& source = MakeSource("music", Tone("tone", 1.0f, 44100));
  source.Play();
  // A frame of no length brings the voices up to date without moving the tracked time.
  world->Tick(0.0f);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(device->GetActiveVoiceCount(), 1);

  source.Pause();
  // Seeking while paused must reach the kept voice; the position is then exact enough for a tight
  // margin, since nothing plays.
  source.SetTime(0.5f);
  world->Tick(0.0f);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_NEAR(source.GetTime(), 0.5f, 1e-3f);
  EXPECT_EQ(device->GetActiveVoiceCount(), 1) << "a paused voice is kept";

  source.UnPause();
  // Passing 0.52 from a start at 0.5 needs only 20 ms of playback, far from the end of the
  // one-second tone.
  EXPECT_TRUE(FramesUntil([&] { return source.GetTime() > 0.52f; })) << "the position moves as OpenAL plays";
  EXPECT_TRUE(source.IsPlaying());
  const float before = source.GetTime();
  EXPECT_TRUE(FramesUntil([&] { return source.GetTime() > before + 0.01f; }, false))
      << "between frames the position is read from OpenAL";

  source.Stop();
  world->Tick(0.0f);
  EXPECT_EQ(device->GetActiveVoiceCount(), 0);
  EXPECT_EQ(source.GetTime(), 0.0f);
  EXPECT_EQ(Warnings(), "");
}

TEST_F(OpenAlAudioDeviceTest, AClipWithoutLoopRunsOutAndOneShotsFinish) {
  AudioSource& source = MakeSource("sfx", Tone("blip", 0.05f, 44100));
  source.Play();
  source.PlayOneShot(Tone("shot", 0.05f, 44100));
  // The longest of the three sounds at 0.08 s. The source counts as playing until this one is over
  // too, by which time the clip has rewound.
  source.PlayOneShot(Tone("shot", 0.08f, 44100), 0.5f);
  world->Tick(0.0f);
  EXPECT_EQ(device->GetActiveVoiceCount(), 3);
  EXPECT_EQ(source.GetOneShotCount(), 2u);

  ASSERT_TRUE(FramesUntil([&] { return !source.IsPlaying(); }));
  EXPECT_FALSE(source.IsClipPlaying());
  EXPECT_EQ(source.GetOneShotCount(), 0u);
  EXPECT_EQ(source.GetTime(), 0.0f);
  EXPECT_EQ(device->GetActiveVoiceCount(), 0);
  EXPECT_EQ(Warnings(), "");
}

TEST_F(OpenAlAudioDeviceTest, ALoopingClipWrapsInsteadOfStopping) {
  AudioSource& source = MakeSource("loop", Tone("short loop", 0.05f, 44100));
  source.SetLoop(true);
  source.Play();
  float last = 0.0f;
  EXPECT_TRUE(FramesUntil([&] {
    const float now = source.GetTime();
    // A drop of more than 10 ms counts as a wrap: from 0.045 to 0.005, 0.015 is less than 0.045.
    // Smaller steps back are ignored, and the first call cannot report a wrap because `last` is
    // still 0.
    const bool wrapped = now + 0.01f < last;
    last = now;
    return wrapped;
  }));
  EXPECT_TRUE(source.IsPlaying());
}

// Walks the filter chain through changes while sound is running: settings, presets, components
// switched off and destroyed, the mixer taken away. The result is judged by the voices and the
// log, not by ear.
TEST_F(OpenAlAudioDeviceTest, FiltersEffectsAndTheMixerApplyCleanly) {
  AudioSource& source = MakeSource("channel", Tone("music", 1.0f, 44100));
  Node& node = source.GetNode();
  auto& lowPass = node.AddComponent<AudioLowPassFilter>();
  lowPass.SetCutoffFrequency(200.0f);
  auto& highPass = node.AddComponent<AudioHighPassFilter>();
  highPass.SetCutoffFrequency(10.0f);
  node.AddComponent<AudioDistortionFilter>().SetDistortionLevel(0.3f);
  auto& echo = node.AddComponent<AudioEchoFilter>();
  node.AddComponent<AudioChorusFilter>();
  auto& reverb = node.AddComponent<AudioReverbFilter>();
  reverb.SetReverbPreset(AudioReverbPreset::Concerthall);
  auto mixer = AudioMixer::CreateMaster();
  source.SetOutputMixer(mixer);
  source.SetPitch(1.5f);
  mixer->SetFloat("Master.Pitch", 1.0f / 1.5f);
  mixer->SetFloat("Master.Volume", -6.0f);
  source.SetLoop(true);
  source.Play();
  source.PlayOneShot(Tone("shot", 0.2f, 44100));
  Steps(2);
  // Asks for at least one, since how many effect sends are available depends on the OpenAL device.
  EXPECT_GE(device->GetEffectSendCount(), 1);

  reverb.SetReverbPreset(AudioReverbPreset::User);
  reverb.SetRoom(-1000.0f);
  echo.SetDelay(1500.0f);
  mixer->SetFloat("Master.Pitch", 2.0f);
  lowPass.SetEnabled(false);  // high-pass alone
  Steps(1);
  // Both filters are on again for a moment, until the high-pass is switched off and the low-pass
  // remains alone. The frames in between make the device apply the combinations.
  lowPass.SetEnabled(true);
  world->Destroy(echo);
  world->Destroy(reverb);
  highPass.SetEnabled(false);
  Steps(2);
  source.SetMute(true);
  source.SetOutputMixer(nullptr);
  device->SetListenerVolume(0.5f);
  Steps(1);

  EXPECT_TRUE(source.IsPlaying());
  // The 0.2 s shot may or may not have ended by now, depending on wall-clock time, so the voices
  // are compared with what the source reports, plus one for the looping clip.
  EXPECT_EQ(device->GetActiveVoiceCount(), static_cast<int>(source.GetOneShotCount()) + 1);
  EXPECT_EQ(Warnings(), "");
}

TEST_F(OpenAlAudioDeviceTest, ReplacingTheDeviceHandsPlayingSoundsToTheNextOne) {
  AudioSource& source = MakeSource("music", Tone("long", 3.0f, 44100));
  source.Play();
  source.SetTime(1.0f);
  world->Tick(0.0f);
  ASSERT_EQ(device->GetActiveVoiceCount(), 1);
  float heard = 0.0f;
  // Stores the position on every check, so `heard` ends as the last one read from OpenAL before
  // the swap.
  ASSERT_TRUE(FramesUntil([&] { return (heard = source.GetTime()) > 1.05f; }));

  world->SetAudio(CreateSilentAudioDevice());
  // The replaced device belonged to the world, so the pointer must not be used after the swap.
  device = nullptr;
  EXPECT_EQ(source.GetDevice(), world->GetAudio());
  EXPECT_TRUE(source.IsPlaying());
  const float handedOver = source.GetTime();
  EXPECT_GE(handedOver, heard) << "the next device starts from what OpenAL had played";
  // OpenAL may play a little further before the swap, so the handed-over position has a range.
  // From here on the silent device counts frames, and half a second can be checked closely again.
  EXPECT_LT(handedOver, 2.0f);
  Simulate(0.5f);
  EXPECT_NEAR(source.GetTime(), handedOver + 0.5f, 1e-3f);
}

TEST_F(OpenAlAudioDeviceTest, NoDeviceMeansTheSilentDeviceWithAWarning) {
  OpenAlOptions options;
  // Open gives back null when it fails, as SetUp relies on. CreateOpenAlAudioDevice instead falls
  // back to a device that works, so its caller has one to install either way.
  options.deviceName = "no such device";
  auto fallback = CreateOpenAlAudioDevice(world->GetLog(), options);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetName(), "silent");
  EXPECT_TRUE(log.Contains(Severity::Warning, "no sound device 'no such device' could be opened"));
}

TEST_F(OpenAlAudioDeviceTest, WhatItPlaysIsRecordedByTheWaveBackend) {
  AudioSource& source = MakeSource("sfx", Tone("beep", 0.2f, 44100, 0.5f));
  source.Play();
  // The source has to finish first, or the recording would be cut short when the device closes.
  ASSERT_TRUE(FramesUntil([&] { return !source.IsPlaying(); }));
  world->SetAudio(CreateSilentAudioDevice());  // closing the device finishes the file
  device = nullptr;

  auto recording = AudioClip::LoadFile(WaveFile(), world->GetLog());
  ASSERT_NE(recording, nullptr);
  // A lower bound, because the backend also writes the silence around the tone.
  EXPECT_GE(recording->GetLength(), 0.2f);
  int peak = 0;
  for (std::int16_t s : recording->GetData()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // An amplitude of 0.5 peaks near 16384, so 8000 leaves about half of it for losses in mixing and
  // still rules out silence.
  EXPECT_GT(peak, 8000) << "the tone is in the recording, not just silence";
}

}  // namespace
