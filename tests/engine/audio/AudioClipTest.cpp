/*
 * Checks how AudioClip turns raw samples, bytes in memory, files and content paths into 16-bit
 * clips, and what it refuses. The WAV tests build a small sound with Wav16 or WavFloat, pass it to
 * a loader directly or through a temporary folder, and compare the decoded samples or their count
 * with what went in. Refused input gives a null clip, and the loaders are also expected to leave a
 * warning in the fixture's log capture. The Ogg test encodes its own input with libsndfile and
 * compares loosely, because Vorbis does not keep samples exactly.
 */
#include "AudioTestSupport.h"

#include "support/QuietLogger.h"
#include "support/TempFolder.h"

#include "engine/assets/Assets.h"
#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

namespace {

using audiotest::Wav16;
using audiotest::WavFloat;
using engine::AudioClip;

class AudioClipTest : public ::testing::Test {
 protected:
  // Creates missing parent folders, so a test may write under folder.Path() without calling Create
  // first. Binary mode and a std::string keep the zero bytes a WAV contains.
  void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Must stay above log, which refers to a capture obtained from this logger.
  engine::Logger logger{testsupport::QuietLoggerOptions()};
  engine::LogCapture& log = logger.AddCapture();
  testsupport::TempFolder folder{"mf-audio-clip"};
};

// `values` counts single numbers over all channels and `frames` counts one per channel, so frames
// = values / channels and length = frames / frequency. For the stereo row, 88200 / 2 = 44100
// frames, and 44100 / 44100 Hz = 1 second.
struct ShapeCase {
  int frequency;
  int channels;
  size_t values;
  int frames;
  float length;
};

TEST_F(AudioClipTest, ClipsReportTheirFrequencyChannelsSamplesAndLength) {
  const ShapeCase cases[] = {
      {1000, 1, 500, 500, 0.5f},
      {44100, 2, 88200, 44100, 1.0f},
      {22050, 1, 11025, 11025, 0.5f},
      {48000, 6, 6 * 4800, 4800, 0.1f},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.channels << " channels");
    // The sample value 7 is filler; only the number of values affects what is checked.
    auto clip = AudioClip::FromSamples("tone", c.frequency, c.channels, std::vector<std::int16_t>(c.values, 7));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), "tone");
    EXPECT_EQ(clip->GetFrequency(), c.frequency);
    EXPECT_EQ(clip->GetChannels(), c.channels);
    // GetSamples counts frames, not single values: the six-channel row holds 28800 values but
    // reports 4800.
    EXPECT_EQ(clip->GetSamples(), c.frames);
    EXPECT_FLOAT_EQ(clip->GetLength(), c.length);
  }
}

TEST_F(AudioClipTest, SamplesThatDoNotMakeAClipAreRefused) {
  EXPECT_EQ(AudioClip::FromSamples("empty", 1000, 1, {}), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("no rate", 0, 1, {1, 2}), nullptr);
  EXPECT_EQ(AudioClip::FromSamples("no channels", 1000, 0, {1, 2}), nullptr);
  // Three values over two channels would leave the second frame without its right-hand sample.
  EXPECT_EQ(AudioClip::FromSamples("half a frame", 1000, 2, {1, 2, 3}), nullptr);
}

TEST_F(AudioClipTest, AWavFileDecodesToItsSamples) {
  // Both ends of the 16-bit range are included, so scaling or clipping on the way through would
  // show.
  const std::vector<std::int16_t> samples = {0, 1000, -1000, 32767, -32768, 5, 6, 7};  // four stereo frames
  const auto path = folder.Path() / "click.wav";
  Write(path, Wav16(8000, 2, samples));

  auto clip = AudioClip::LoadFile(path, logger);
  ASSERT_NE(clip, nullptr);
  // The clip is named after the file without its extension.
  EXPECT_EQ(clip->GetName(), "click");
  EXPECT_EQ(clip->GetFrequency(), 8000);
  EXPECT_EQ(clip->GetChannels(), 2);
  EXPECT_EQ(clip->GetSamples(), 4);
  EXPECT_FLOAT_EQ(clip->GetLength(), 4.0f / 8000.0f);
  // GetData holds the channels interleaved, so all eight values come back, not four.
  EXPECT_EQ(clip->GetData(), samples);
}

TEST_F(AudioClipTest, BytesInMemoryDecodeLikeTheFile) {
  const std::vector<std::int16_t> samples = {10, -20, 30, -40, 50};
  const std::string bytes = Wav16(11025, 1, samples);
  auto clip = AudioClip::LoadBytes("downloaded", bytes, logger);
  ASSERT_NE(clip, nullptr);
  // With no file to name it after, the clip takes the name passed in.
  EXPECT_EQ(clip->GetName(), "downloaded");
  EXPECT_EQ(clip->GetFrequency(), 11025);
  EXPECT_EQ(clip->GetData(), samples);
}

TEST_F(AudioClipTest, FloatSamplesBecomeSixteenBitsClippedAtFullScale) {
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f};
  auto clip = AudioClip::LoadBytes("float", WavFloat(8000, 1, samples), logger);
  ASSERT_NE(clip, nullptr);
  // Full scale is 32768, so 0.5 becomes 16384. 1.0 would become 32768, one more than 16 bits can
  // hold, and is clipped to 32767 just like 2.0, while -1.0 fits exactly as -32768.
  EXPECT_EQ(clip->GetData(), (std::vector<std::int16_t>{0, 16384, -16384, 32767, -32768, 32767}));
}

TEST_F(AudioClipTest, ContentClipsLoadFromUnderTheContentRootOnly) {
  folder.Create();
  Write(folder.Path() / "content" / "sounds" / "coin.wav", Wav16(8000, 1, {1, 2, 3}));
  // Holds the same valid sound as coin.wav, so only its place outside the content folder can
  // explain the refusal.
  Write(folder.Path() / "outside.wav", Wav16(8000, 1, {1, 2, 3}));
  engine::Assets assets(folder.Path() / "content", folder.Path() / "data", logger);

  auto clip = AudioClip::LoadContent(assets, "sounds/coin.wav", logger);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetName(), "coin");
  EXPECT_EQ(clip->GetSamples(), 3);

  EXPECT_EQ(AudioClip::LoadContent(assets, "../outside.wav", logger), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "not inside the content folder"));
}

TEST_F(AudioClipTest, MissingEmptyAndDamagedDataGiveNoClipAndAWarning) {
  // A plain PCM WAV needs 44 bytes of headers before its first sample, so 30 bytes end inside
  // them.
  const std::string truncated = Wav16(8000, 1, {1, 2, 3, 4}).substr(0, 30);
  // One 16-bit mono sample takes two bytes, so dropping the last two leaves the headers without a
  // single frame.
  std::string noFrames = Wav16(8000, 1, {1});
  noFrames.resize(noFrames.size() - 2);  // a header promising data that is not there
  // Each load is stored as a function so that it runs inside the loop, after the log has been
  // cleared, and its warning can be told from those of earlier rows.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<AudioClip>()> load;
  } cases[] = {
      {"missing file", [&] { return AudioClip::LoadFile(folder.Path() / "nope.wav", logger); }},
      {"no bytes", [&] { return AudioClip::LoadBytes("empty", std::string_view(), logger); }},
      {"not a sound", [&] { return AudioClip::LoadBytes("text", std::string_view("hello, world"), logger); }},
      {"cut short", [&] { return AudioClip::LoadBytes("cut", truncated, logger); }},
      {"no frames", [&] { return AudioClip::LoadBytes("silent", noFrames, logger); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_EQ(c.load(), nullptr);
    EXPECT_TRUE(log.Contains(engine::Severity::Warning, "Audio clip"));
  }
}

TEST_F(AudioClipTest, OggVorbisDecodesWhenLibsndfileHasVorbis) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  // Vorbis is an optional part of libsndfile, so a build without it skips the test instead of
  // failing it.
  if (sf_format_check(&info) == 0) GTEST_SKIP() << "this libsndfile has no Vorbis";

  // Half a second of a loud 440 Hz tone, encoded here so no binary sits in the repository.
  const auto path = folder.Create() / "boom.ogg";
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // 11025 samples at 22050 Hz last half a second.
  std::vector<float> tone(11025);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.8f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * i / 22050.0f);
  ASSERT_EQ(sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size())), static_cast<sf_count_t>(tone.size()));
  // Closing writes out what the encoder still holds, so it has to happen before the file is
  // loaded.
  sf_close(file);

  auto clip = AudioClip::LoadFile(path, logger);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetName(), "boom");
  EXPECT_EQ(clip->GetFrequency(), 22050);
  EXPECT_EQ(clip->GetChannels(), 1);
  // Allows about 220 samples of difference at 22050 Hz.
  EXPECT_NEAR(clip->GetLength(), 0.5f, 0.01f);
  int peak = 0;
  // Widened to int because -32768 has no positive counterpart in 16 bits.
  for (std::int16_t s : clip->GetData()) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // An amplitude of 0.8 is about 26200 in 16 bits, so 20000 leaves room for coding loss but not
  // for a silent or badly scaled result.
  EXPECT_GT(peak, 20000) << "the tone survives the encoding";
}

}  // namespace
