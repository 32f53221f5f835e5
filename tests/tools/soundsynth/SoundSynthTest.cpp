/*
 * Checks the sound generator from synthesis to file and back: generated files against the shipped
 * ones, levels and sizes of the clips, a WAV round trip, and the loudness formulas on signals
 * whose answers are known. The byte comparison works because synthesis repeats exactly, so a
 * change to the generator's sound has to come with regenerated files. That test needs
 * MF_CONTENT_DIR and is skipped without it; the others need no content folder.
 */
#include "tools/soundsynth/SoundSynth.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, which the caller uses to detect a clip that
// is not shipped.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::filesystem::path ShippedSounds() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) / "sounds" : std::filesystem::path();
}

TEST(SoundSynthTest, RegeneratingGivesTheShippedFilesByteForByte) {
  const auto shipped = ShippedSounds();
  if (shipped.empty()) GTEST_SKIP() << "MF_CONTENT_DIR is not set";
  testsupport::TempFolder folder("soundsynth");
  std::string error;
  ASSERT_TRUE(soundsynth::WriteAll(folder.Path(), error)) << error;

  std::set<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    const std::string name = entry.path().filename().string();
    made.insert(name);
    const std::string fresh = ReadBytes(entry.path());
    const std::string kept = ReadBytes(shipped / name);
    ASSERT_FALSE(kept.empty()) << name << " is not shipped under content/sounds";
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints the message and not two
    // files of binary data.
    EXPECT_TRUE(fresh == kept) << name << " differs from the shipped file; run mf-soundsynth content/sounds";
  }
  std::set<std::string> onDisk;
  for (const auto& entry : std::filesystem::directory_iterator(shipped)) onDisk.insert(entry.path().filename().string());
  // The loop above finds clips that were made but not shipped; comparing the sets also finds
  // shipped files that are no longer made.
  EXPECT_EQ(made, onDisk);
}

TEST(SoundSynthTest, EveryClipIsHeardWithoutClippingAndTheSetStaysSmall) {
  std::size_t bytes = 0;
  for (const auto& clip : soundsynth::SynthesiseAll()) {
    std::vector<float> samples;
    for (auto s : clip.samples) samples.push_back(static_cast<float>(s) / 32768.0f);
    const auto loudness = soundsynth::Measure(samples, 1, clip.sampleRate);
    // The quietest target peak in the generator is -12.5 dB and the loudest -1.0 dB, so both
    // limits leave some room.
    EXPECT_GT(loudness.peakDbfs, -15.0) << clip.id;
    EXPECT_LT(loudness.peakDbfs, -0.5) << clip.id;
    EXPECT_GT(loudness.rmsDbfs, -40.0) << clip.id;
    EXPECT_EQ(loudness.clippedSamples, 0) << clip.id;
    EXPECT_LT(static_cast<double>(loudness.frames) / clip.sampleRate, 4.0) << clip.id;
    bytes += soundsynth::EncodeWav(clip).size();
  }
  EXPECT_LT(bytes, 500u * 1024u);
}

TEST(SoundSynthTest, EncodedWavReadsBackAsTheSameSamples) {
  soundsynth::Clip clip;
  clip.id = "probe";
  clip.samples = {0, 1000, -1000, 32767, -32768, 7};
  testsupport::TempFolder folder("soundsynth-wav");
  const auto path = folder.Create() / "probe.wav";
  const std::string bytes = soundsynth::EncodeWav(clip);
  // The temporary stream closes at the end of this statement, so the file is complete before
  // ReadSamples opens it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  int channels = 0;
  int rate = 0;
  std::string error;
  const auto samples = soundsynth::ReadSamples(path, channels, rate, error);
  ASSERT_TRUE(samples) << error;
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(rate, soundsynth::kSampleRate);
  ASSERT_EQ(samples->size(), clip.samples.size());
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    EXPECT_FLOAT_EQ((*samples)[i] * 32768.0f, static_cast<float>(clip.samples[i])) << i;
  }
}

TEST(SoundSynthTest, MeasureGivesPeakAndRmsInDecibelsOfFullScale) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    double peak;
    double rms;
    std::int64_t clipped;
  };
  std::vector<float> halfSine;
  // Ten whole cycles of 100 samples each: the crest at i = 25 gives 20*log10(0.5) = -6.02, and the
  // RMS of 0.5/sqrt(2) = 0.354 gives -9.03.
  for (int i = 0; i < 1000; ++i) halfSine.push_back(0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 100.0)));
  // Silence has no finite level in decibels, so -200 is the floor that Measure leaves in place.
  const std::vector<Case> cases = {
      {"full-scale square", {1.0f, -1.0f, 1.0f, -1.0f}, 0.0, 0.0, 4},
      {"half sine", halfSine, -6.02, -9.03, 0},
      {"quarter constant", {0.25f, 0.25f, -0.25f, -0.25f}, -12.04, -12.04, 0},
      {"silence", {0.0f, 0.0f}, -200.0, -200.0, 0},
  };
  for (const Case& c : cases) {
    const auto loudness = soundsynth::Measure(c.samples, 1, 1000);
    EXPECT_NEAR(loudness.peakDbfs, c.peak, 0.01) << c.name;
    EXPECT_NEAR(loudness.rmsDbfs, c.rms, 0.01) << c.name;
    EXPECT_EQ(loudness.clippedSamples, c.clipped) << c.name;
  }
}

}  // namespace
