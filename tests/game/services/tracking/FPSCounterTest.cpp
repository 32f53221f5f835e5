/*
 * Drives the frame-rate counter with frames of chosen length, so the expected rates are known in
 * advance. The fixture brings the services up and describes a made-up device. Tests then start,
 * pause or stop the counter and read its public figures or the "gameplay_fps" event. Starting
 * comes first, because it resets the bounds that later samples move. The size formatter and the
 * device profile lookups are checked in plain tests that need no world.
 */
#include "game/services/tracking/FPSCounter.h"

#include "game/util/DeviceProfile.h"
#include "platform/benchmark/HardwareBenchmark.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

namespace {

using game::FPSCounter;

class FPSCounterTest : public telemetrytest::TelemetryFixture {
 protected:
  // Counter() dereferences services.fpsCounter, so the services are installed and stepped before
  // the device is handed over. The model and the 2048 MB come back in the event and in the debug
  // text.
  void SetUp() override {
    Install();
    Steps(5);
    platform::DeviceInfo device;
    device.model = "Test Machine";
    device.systemMemoryMB = 2048;
    Counter().SetDeviceInfo(device);
  }
  FPSCounter& Counter() { return *services.fpsCounter; }
  // Ticks the world directly, so count times seconds is the simulated time: Frames(30, 1/30) is
  // one second at 30 FPS.
  void Frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) world->Tick(seconds);
  }
};

TEST_F(FPSCounterTest, ALevelShorterThanASecondReportsTheUntouchedBounds) {
  Counter().StartCounting();
  Simulate(0.5f);
  Counter().StopCounting(true);
  const auto* event = Last("gameplay_fps");
  ASSERT_NE(event, nullptr);
  // The highest starts at -2^31 and the lowest at 2^31, so the first sample would replace both.
  // Half a second yields no sample and both starting values are sent.
  EXPECT_EQ(*Param(*event, "highest"), platform::AnalyticsValue(-2147483648.0));
  EXPECT_EQ(*Param(*event, "lowest"), platform::AnalyticsValue(2147483648.0));
  EXPECT_EQ(*Param(*event, "device_name"), platform::AnalyticsValue(std::string("Test Machine")));
  EXPECT_EQ(*Param(*event, "profile_range"), platform::AnalyticsValue(std::string("Unknow")));
  EXPECT_EQ(Keys(*event),
            (std::vector<std::string>{"highest", "lowest", "avg", "device_name", "profile_range", "accumulated_count"}));
}

TEST_F(FPSCounterTest, OneSecondSamplesMoveTheBoundsAndTheAverageFollowsEveryFrame) {
  Counter().StartCounting();
  Frames(60, 1.0f / 60.0f);  // the first second is not measured
  Frames(30, 1.0f / 30.0f);
  // 61 frames last about 1.017 s, so a full second passes even if the float sum of sixty 1/60
  // steps falls slightly short.
  Frames(61, 1.0f / 60.0f);
  EXPECT_NEAR(Counter().MinFPS, 30.0f, 1.0f);
  EXPECT_NEAR(Counter().MaxFPS, 60.0f, 1.0f);
  // Frames over time, not a mean of samples: 91 / (1 + 1.0167) is about 45.1. The first 60 frames
  // are left out of both.
  EXPECT_NEAR(Counter().AvgFPS, 91.0f / (30.0f / 30.0f + 61.0f / 60.0f), 1.0f);
  Counter().StopCounting(false);
  EXPECT_EQ(Last("gameplay_fps"), nullptr);
}

TEST_F(FPSCounterTest, PausedFramesAreNotCountedAndAStartBeginsAfresh) {
  Counter().StartCounting();
  Frames(60, 1.0f / 60.0f);
  Frames(61, 1.0f / 60.0f);
  const float average = Counter().AvgFPS;
  Counter().PauseCounting();
  // Ten seconds at 2 FPS. If they counted, the average would drop from about 60 to under 8.
  Frames(20, 0.5f);  // a very slow stretch while paused
  Counter().ResumeCounting();
  Frames(2, 1.0f / 60.0f);
  EXPECT_NEAR(Counter().AvgFPS, average, 0.5f);

  // Starting again without a stop must still reset the bounds.
  Counter().StartCounting();
  EXPECT_EQ(Counter().MinFPS, 2147483648.0f);
  EXPECT_EQ(Counter().MaxFPS, -2147483648.0f);
  EXPECT_EQ(Counter().state, FPSCounter::State::Started);
}

TEST_F(FPSCounterTest, TheDebugTextListsTheFigures) {
  Counter().MinFPS = 30.0f;
  Counter().MaxFPS = 60.0f;
  Counter().AvgFPS = 45.5f;
  Counter().LastSecondFPS = 50.0f;
  EXPECT_EQ(Counter().DebugText(),
            "Min: 30\nMax: 60\nAvg: 45.5\nCurrent: 50\nTotalMemory: 2048MB\nCurrent profile : Unknow");
}

TEST(FPSCounterSizeTest, SizesDivideBy1024WhileTheRoundedQuotientIsAtLeastOne) {
  struct Case {
    double bytes;
    const char* text;
  };
  // 512 / 1024 is 0.5, which rounds to 0, so it stays in bytes, while 513 / 1024 rounds to 1 and
  // moves up. PB is the last unit, so 1e21 keeps a large number with a thousands separator.
  const Case cases[] = {
      {0, "0.000Bytes"},        {512, "512.000Bytes"}, {513, "0.501KB"},          {1024, "1.000KB"},
      {1536, "1.500KB"},        {1048576, "1.000MB"},  {1e18, "888.178PB"},       {1e21, "888,178.420PB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FPSCounter::FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(DeviceProfileTest, ScoresMapToBandsWithEachBoundInTheBandBelow) {
  struct Case {
    float score;
    game::ProfileRange range;
  };
  const Case cases[] = {{0.0f, game::ProfileRange::VeryLow},   {120.0f, game::ProfileRange::VeryLow},
                        {120.5f, game::ProfileRange::Low},     {150.0f, game::ProfileRange::Low},
                        {150.5f, game::ProfileRange::Mid},     {170.0f, game::ProfileRange::Mid},
                        {171.0f, game::ProfileRange::High},    {250.0f, game::ProfileRange::High},
                        {250.5f, game::ProfileRange::VeryHigh}};
  for (const auto& c : cases) EXPECT_EQ(game::DeviceProfile::GetDeviceProfileByScore(c.score), c.range) << c.score;
}

TEST(DeviceProfileTest, ADesktopIsUnknowAndAPhoneAsksItsBenchmark) {
  EXPECT_EQ(game::DeviceProfile::GetDeviceProfile(), game::ProfileRange::Unknow);
  EXPECT_EQ(game::DeviceProfile::GetDeviceProfileForiOS(), game::ProfileRange::Unknow);
  platform::HardwareBenchmark benchmark;
  EXPECT_EQ(game::DeviceProfile::GetDeviceProfileForAndroid(benchmark), game::ProfileRange::Unknow);
  // 180 lies above 170 and not above 250, hence High. Before a score is set the answer is Unknow.
  benchmark.SetScore(180.0f);
  EXPECT_EQ(game::DeviceProfile::GetDeviceProfileForAndroid(benchmark), game::ProfileRange::High);
  EXPECT_STREQ(game::ProfileRangeName(game::ProfileRange::Unknow), "Unknow");
}

}  // namespace
