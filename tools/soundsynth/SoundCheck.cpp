// mf-soundcheck CONTENT_DIR OUT.wav
//
// Plays, in real time, the sounds a level makes (menu music and clicks, the
// run with per-gun shots, volleys at several crowd sizes, crowd up and down,
// explosions, applause at the finish, the end of the level) through the
// game's sound catalogue on OpenAL Soft's wave-file backend, which records
// the mix into OUT.wav. Then prints the loudness of every shipped clip, of
// each part of the run and of the whole mix. Exits 1 when the mix is silent
// or clips. MF_SOUNDCHECK_TRACE=1 prints the playing channels twice a second.
#include "engine/audio/AudioSource.h"
#include "engine/audio/openal/OpenAlAudioDevice.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"
#include "tools/soundsynth/SoundSynth.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An action runs on the first frame at or after `at`, in seconds from the start of the frame loop.
// The loop looks only at the next entry, so a list of cues must be sorted by time.
struct Cue {
  double at;
  const char* what;
  std::function<void(game::SoundManager&)> action;
};

// A stretch of the recording to measure, in seconds. The bounds are turned straight into positions
// in the recorded file.
struct Segment {
  const char* name;
  double from;
  double to;
};

// A crowd's guns, firing on their own countdowns like the real ones.
struct Guns {
  int count = 0;
  // Due time of each gun's next shot, on the same clock as the cues. Entries are added when the
  // crowd grows and kept when it shrinks, where the loop just stops visiting them.
  std::vector<double> next;
  double interval = 0.35;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR OUT.wav\n", argv[0]);
    return 2;
  }
  // An absolute path has a parent folder even when OUT.wav is a bare file name, and the config
  // file then names the output independently of the working directory.
  const std::filesystem::path content = std::filesystem::absolute(argv[1]);
  const std::filesystem::path output = std::filesystem::absolute(argv[2]);
  std::filesystem::create_directories(output.parent_path());
  const std::filesystem::path config = output.parent_path() / (output.stem().string() + ".alsoft.conf");
  // The temporary stream closes at the end of this statement, so the config is on disk before
  // OpenAL Soft looks for it. The environment variables below must likewise be set before the
  // device is created.
  std::ofstream(config) << "[wave]\nfile = " << output.string() << "\n";
  ::setenv("ALSOFT_DRIVERS", "wave", 1);
  ::setenv("ALSOFT_CONF", config.c_str(), 1);

  double crowd = 0;
  bool playing = false;
  Guns guns;
  const std::vector<Cue> cues = {
      {0.0, "main menu: music", [](game::SoundManager& s) { s.StopRunningSound(); s.PlayBGSound(); }},
      {1.2, "click", [](game::SoundManager& s) { s.PlayBtnClickSFX(); }},
      {2.0, "tap to play: running, crowd of 8",
       [&](game::SoundManager& s) { s.PlayBtnClickSFX(); s.PlayRunningSound(); playing = true; crowd = 8; }},
      {3.5, "gate +10: crowd 18", [&](game::SoundManager& s) { s.PlaySoundCrowdUp(); crowd = 18; }},
      {5.0, "gate +15: crowd 33", [&](game::SoundManager& s) { s.PlaySoundCrowdUp(); crowd = 33; }},
      {6.5, "gate x1.5: crowd 50", [&](game::SoundManager& s) { s.PlaySoundCrowdUp(); crowd = 50; }},
      {8.0, "wrong gate: crowd 20", [&](game::SoundManager& s) { s.PlaySoundCrowdDown(); crowd = 20; }},
      {8.8, "bomb", [](game::SoundManager& s) { s.PlaySoundBoom(); }},
      {9.2, "wrong gate: crowd 12", [&](game::SoundManager& s) { s.PlaySoundCrowdDown(); crowd = 12; }},
      {10.2, "bomb", [](game::SoundManager& s) { s.PlaySoundBoom(); }},
      {11.0, "finish: end fight",
       [&](game::SoundManager& s) { playing = false; s.PlayRunningSound(); s.PlayAppClauseSound(); }},
      {12.5, "level ends",
       [](game::SoundManager& s) { s.StopRunningSound(); s.StopBGSound(); s.PlayLongShootSound(0); }},
      {13.0, "click", [](game::SoundManager& s) { s.PlayBtnClickSFX(); }},
  };
  const double total = 13.6;
  // The windows step round sounds they do not mean to measure. The gate at 3.5 s plays a sting of
  // 0.5 s, so "1 volley" begins at 4.1 s, when the sting is over.
  const std::vector<Segment> segments = {
      {"menu music", 0.0, 1.1},          {"run, 8 guns", 2.1, 3.5},       {"1 volley", 4.1, 5.0},
      {"2 volleys", 5.6, 6.5},           {"3 volleys", 7.1, 8.0},         {"crowd down sting", 8.0, 8.6},
      {"bomb + 1 volley", 8.8, 9.2},     {"12 guns", 9.6, 10.2},          {"bomb + 12 guns", 10.2, 11.0},
      {"end fight applause", 11.0, 12.5}, {"after the level", 12.6, total},
  };

  {
    engine::WorldOptions options;
    options.contentRoot = content;
    options.virtualRealTime = false;
    engine::World world(options);
    world.SetAudio(engine::CreateOpenAlAudioDevice(world.GetLog()));
    if (world.GetAudio() == nullptr || world.GetAudio()->GetName() != "OpenAL Soft") {
      std::fprintf(stderr, "mf-soundcheck: OpenAL Soft did not open its wave backend\n");
      return 1;
    }
    auto& sound = world.CreateNode("SoundManager").AddComponent<game::SoundManager>();
    // This tick comes before the clock is read, so its work does not eat into the timeline.
    world.Tick(0.0f);  // Start: channels and clips

    const auto step = std::chrono::microseconds(16667);
    const auto begin = std::chrono::steady_clock::now();
    auto last = begin;
    std::size_t nextCue = 0;
    for (int frame = 1;; ++frame) {
      // Sleeping until a multiple of the step from `begin` keeps delays from adding up: after a
      // late frame the next wait is just shorter.
      std::this_thread::sleep_until(begin + frame * step);
      const auto now = std::chrono::steady_clock::now();
      const double t = std::chrono::duration<double>(now - begin).count();
      if (t >= total) break;
      // A loop and not a single test, so a late frame still runs all the cues that came due, in
      // order.
      while (nextCue < cues.size() && cues[nextCue].at <= t) {
        std::printf("%6.2f s  %s\n", t, cues[nextCue].what);
        cues[nextCue].action(sound);
        ++nextCue;
      }
      if (playing) {
        // The game manager's per-frame choice, and the guns of a small crowd.
        sound.FollowCrowdSize(static_cast<int>(crowd));
        guns.count = static_cast<int>(crowd);
        // Newcomers spread their first shots over one interval, so they don't fire as one. From an
        // empty list at crowd 8, gun 1 is due 0.35 * 1 / 8 = 0.044 s from now and gun 7 after
        // 0.306 s.
        while (static_cast<int>(guns.next.size()) < guns.count) {
          guns.next.push_back(t + guns.interval * static_cast<double>(guns.next.size()) / guns.count);
        }
        for (int g = 0; g < guns.count; ++g) {
          auto& due = guns.next[static_cast<std::size_t>(g)];
          if (due > t) continue;
          // Counting from t, not from the old due time, means a late frame drops the lost time
          // instead of firing a burst.
          due = t + guns.interval;
          // The countdowns run on while the flag is off, so the guns stay spread out even when
          // their shots are not played singly.
          if (sound.enableIndependenceShootingSFX) {
            // Guns 0, 3, 6 and so on are rifles: three of the first eight.
            if (g % 3 == 0) {
              sound.PlaySoundRifle();
            } else {
              sound.PlaySoundPistol();
            }
          }
        }
      }
      if (std::getenv("MF_SOUNDCHECK_TRACE") != nullptr && frame % 30 == 0) {
        std::printf("%6.2f s  playing:", t);
        for (const auto& [number, source] : sound.soundChannels) {
          if (source->IsPlaying()) std::printf(" %d", number);
        }
        std::printf("  voices %d\n", static_cast<engine::OpenAlAudioDevice*>(world.GetAudio())->GetActiveVoiceCount());
      }
      world.Tick(std::chrono::duration<float>(now - last).count());
      last = now;
    }
  }  // the device closes and the wave file is finished

  int status = 0;
  std::printf("\nclip loudness (file, and at the catalogue's volume)\n");
  for (const std::string& id : game::SoundManager::ClipIds()) {
    std::string error;
    const auto loudness = soundsynth::MeasureFile(content / game::SoundManager::ShippedClipPath(id), error);
    if (!loudness) {
      std::printf("  %-18s %s\n", id.c_str(), error.c_str());
      status = 1;
      continue;
    }
    // Decibels to add for the catalogue's volume: -20 is a factor of 0.1 and -3.1 about 0.7. A
    // music file peaking at -1.0 is thus listed as played at -21.0.
    const double volume = id == game::SoundManager::BG_SOUND_CLIP ? -20.0
                          : id.rfind("LONG_SHOOT", 0) == 0       ? -3.1
                                                                 : 0.0;
    std::printf("  %-18s %5.2f s  peak %6.1f  rms %6.1f dBFS   played: peak %6.1f  rms %6.1f\n", id.c_str(),
                static_cast<double>(loudness->frames) / loudness->sampleRate, loudness->peakDbfs, loudness->rmsDbfs,
                loudness->peakDbfs + volume, loudness->rmsDbfs + volume);
  }

  std::string error;
  int channels = 0;
  int rate = 0;
  const auto mix = soundsynth::ReadSamples(output, channels, rate, error);
  if (!mix || channels < 1) {
    std::fprintf(stderr, "mf-soundcheck: %s\n", error.c_str());
    return 1;
  }
  std::printf("\nrecorded mix %s: %d channels, %d Hz\n", output.c_str(), channels, rate);
  for (const Segment& segment : segments) {
    // Rounding down to a whole frame before multiplying by the channels keeps the cut on a frame
    // boundary: 11.0 s at 44100 Hz in stereo is frame 485100, sample 970200.
    const auto from = static_cast<std::size_t>(segment.from * rate) * static_cast<std::size_t>(channels);
    // A recording shorter than planned shortens the last windows, and those wholly past its end
    // are skipped.
    const auto to = std::min(mix->size(), static_cast<std::size_t>(segment.to * rate) * static_cast<std::size_t>(channels));
    if (from >= to) continue;
    const auto part = soundsynth::Measure(std::vector<float>(mix->begin() + static_cast<long>(from),
                                                             mix->begin() + static_cast<long>(to)),
                                          channels, rate);
    std::printf("  %-20s %5.1f-%5.1f s  peak %6.1f  rms %6.1f dBFS\n", segment.name, segment.from, segment.to,
                part.peakDbfs, part.rmsDbfs);
  }
  const auto whole = soundsynth::Measure(*mix, channels, rate);
  std::printf("  %-20s %5.1f s        peak %6.1f  rms %6.1f dBFS  clipped samples %lld\n", "whole mix",
              static_cast<double>(whole.frames) / rate, whole.peakDbfs, whole.rmsDbfs,
              static_cast<long long>(whole.clippedSamples));
  if (whole.peakDbfs < -60.0) {
    std::fprintf(stderr, "mf-soundcheck: the mix is silent\n");
    status = 1;
  }
  // A 16-bit file tops out at 32767 / 32768, just under 0 dBFS, so the peak alone could miss a
  // clipped positive wave; the count catches it.
  if (whole.peakDbfs >= 0.0 || whole.clippedSamples > 0) {
    std::fprintf(stderr, "mf-soundcheck: the mix clips\n");
    status = 1;
  }
  return status;
}
