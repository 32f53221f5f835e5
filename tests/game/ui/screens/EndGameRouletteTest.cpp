/*
 * Checks a needle that swings between two border angles and turns its angle into a reward
 * multiplier. Make builds the roulette under an inactive holder and applies the settings;
 * activating the holder starts the swing, and StopRolling ends it and reports the multiplier. Some
 * tests set the rotation by hand, others step frames and compare angles, callbacks or the rest
 * state. The last two read settings from text and from the shipped file.
 */
#include "game/ui/screens/EndGameRoulette.h"

#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using game::EndGameRoulette;
using game::RouletteSettings;

class EndGameRouletteTest : public testsupport::WorldFixture {
 protected:
  // A roulette on a canvas, built hidden so each test decides when it starts swinging.
  EndGameRoulette& Make(const RouletteSettings& settings = {}) {
    world->GetInput().SetScreenSize(1080, 1920);
    engine::Node& root = engine::CreateUiNode(*world, "Canvas");
    root.AddComponent<engine::Canvas>();
    holder = &engine::CreateUiNode(*world, "Holder", &root);
    // The holder must be inactive before Build. Otherwise the swing would begin before Apply has
    // set its values and before a test has attached its callbacks.
    holder->SetActive(false);
    EndGameRoulette& roulette = EndGameRoulette::Build(*world, *holder, "roulette", {0.0f, 0.0f});
    roulette.Apply(settings);
    return roulette;
  }

  engine::Node* holder = nullptr;
};

// A needle angle in degrees, which may lie outside one turn, and the multiplier it must read as.
struct AngleCase {
  float rotation;
  float multiplier;
};

TEST_F(EndGameRouletteTest, ReadsTheFirstThresholdTheNeedleIsAboveWithTheWrapPastTheLeftBorder) {
  // Left border 60: anything normalised above it reads as a negative angle.
  EndGameRoulette& roulette = Make();
  // The comparison is strict, so 12 still reads 5 and 12.1 reads 3. Angles are normalised first:
  // 420 becomes 60 and reads 2, 300 becomes -60 and reads 2, while 61 becomes -299, lies under the
  // lowest zone and reads 1.
  const std::vector<AngleCase> cases = {
      {0.0f, 5.0f},   {11.9f, 5.0f},  {12.0f, 5.0f},  {12.1f, 3.0f},  {20.0f, 3.0f},  {50.0f, 2.0f},
      {60.0f, 2.0f},  {-20.0f, 3.0f}, {-50.0f, 2.0f}, {300.0f, 2.0f}, {359.0f, 5.0f}, {61.0f, 1.0f},
      {180.0f, 1.0f}, {-100.0f, 1.0f}, {420.0f, 2.0f},
  };
  for (const AngleCase& c : cases) {
    // The holder is still inactive, so no swing overwrites the angle set here.
    roulette.arrow->rotation = c.rotation;
    EXPECT_FLOAT_EQ(roulette.GetCurrentBonusMultiplier(), c.multiplier) << "needle at " << c.rotation;
  }
}

TEST_F(EndGameRouletteTest, TheFirstMatchInListOrderWinsAndNoMatchReadsOne) {
  RouletteSettings settings;
  // The thresholds rise here, so the second can't be reached: 40 is above both, but 10 comes first
  // and gives 1.5. At exactly 10 the needle is above neither and reads 1.
  settings.bonusAngles = {10.0f, 30.0f};
  settings.bonusMultipliers = {1.5f, 4.0f};
  EndGameRoulette& roulette = Make(settings);
  const std::vector<AngleCase> cases = {{40.0f, 1.5f}, {20.0f, 1.5f}, {10.0f, 1.0f}, {-30.0f, 1.0f}};
  for (const AngleCase& c : cases) {
    roulette.arrow->rotation = c.rotation;
    EXPECT_FLOAT_EQ(roulette.GetCurrentBonusMultiplier(), c.multiplier) << "needle at " << c.rotation;
  }
}

// A speed, the frames stepped since activation, and the angle the needle must then have.
struct SwingCase {
  float speed;
  int frames;
  float rotation;
};

TEST_F(EndGameRouletteTest, SwingsLinearlyLeftZeroRightZeroInHalfASecondOverTheSpeedPerLeg) {
  // At speed 1 a leg of 60 degrees takes 0.5 s, or 30 frames, which is 2 degrees a frame. Frame 45
  // is halfway back at 30, frame 90 is at -60, and frame 135 is 15 frames into the second round.
  // At speed 2 a leg takes 15 frames, so frame 45 ends the third leg at -60.
  const std::vector<SwingCase> cases = {
      {1.0f, 15, 30.0f}, {1.0f, 30, 60.0f},  {1.0f, 45, 30.0f},  {1.0f, 60, 0.0f},  {1.0f, 75, -30.0f},
      {1.0f, 90, -60.0f}, {1.0f, 120, 0.0f}, {1.0f, 135, 30.0f}, {2.0f, 15, 60.0f}, {2.0f, 45, -60.0f},
  };
  for (const SwingCase& c : cases) {
    RouletteSettings settings;
    settings.rollingSpeed = c.speed;
    EndGameRoulette& roulette = Make(settings);
    holder->SetActive(true);
    Steps(c.frames);
    EXPECT_NEAR(roulette.arrow->rotation, c.rotation, 0.05f) << "speed " << c.speed << ", frame " << c.frames;
    // Make builds a new canvas for each case, so the old root goes first and just one roulette
    // swings at a time.
    world->Destroy(roulette.GetNode().GetRoot());
    Steps(1);
  }
}

TEST_F(EndGameRouletteTest, AHundredSwingsThenTheNeedleRestsAtZero) {
  RouletteSettings settings;
  settings.rollingSpeed = 4.0f;  // 0.5 s a swing
  EndGameRoulette& roulette = Make(settings);
  holder->SetActive(true);
  // A hundred swings of 0.5 s take 50 s: at 49 s the needle is still moving, and at 50.5 s it must
  // be at rest.
  Simulate(49.0f);
  EXPECT_TRUE(roulette.IsRolling());
  Simulate(1.5f);
  EXPECT_FALSE(roulette.IsRolling());
  EXPECT_FLOAT_EQ(roulette.arrow->rotation, 0.0f);
}

TEST_F(EndGameRouletteTest, ReportsTheMultiplierOnActivationAndThenOnlyWhenItChanges) {
  EndGameRoulette& roulette = Make();
  std::vector<float> seen;
  // Attached before the activation, because the first report is made during it, before a frame has
  // run.
  roulette.onRouletteMultiplierChanged = [&seen](float m) { seen.push_back(m); };
  holder->SetActive(true);
  ASSERT_EQ(seen, std::vector<float>{5.0f});
  // One second: 0 -> 60 -> 0 passes 12 and 36 on the way out and back.
  Simulate(1.0f);
  EXPECT_EQ(seen, (std::vector<float>{5.0f, 3.0f, 2.0f, 3.0f, 5.0f}));
}

TEST_F(EndGameRouletteTest, StopKillsTheSwingWhereItStandsAndReportsTheMultiplierThere) {
  EndGameRoulette& roulette = Make();
  std::vector<float> stopped;
  roulette.onStopRolling = [&stopped](float m) { stopped.push_back(m); };
  holder->SetActive(true);
  Steps(27);  // 54 degrees: the x2 zone
  const float where = roulette.arrow->rotation;
  roulette.StopRolling();
  EXPECT_EQ(stopped, std::vector<float>{2.0f});
  EXPECT_FALSE(roulette.IsRolling());
  // A swing that was still alive would be at -54 after these 60 frames, so the equality below
  // can't hold by chance.
  Simulate(1.0f);
  EXPECT_FLOAT_EQ(roulette.arrow->rotation, where);
}

TEST_F(EndGameRouletteTest, EveryActivationStartsAFreshSwingFromRest) {
  EndGameRoulette& roulette = Make();
  holder->SetActive(true);
  // This leaves the needle at 40 degrees. After the reset and the new activation, 15 frames must
  // give 30, counted from 0; going on from 40 would give 50.
  Steps(20);
  roulette.StopRolling();
  holder->SetActive(false);
  roulette._Reset();
  holder->SetActive(true);
  EXPECT_TRUE(roulette.IsRolling());
  Steps(15);
  EXPECT_NEAR(roulette.arrow->rotation, 30.0f, 0.05f);
}

TEST_F(EndGameRouletteTest, SettingsFileValuesAndMalformedEntriesKeepingTheBuiltInOnes) {
  const RouletteSettings defaults;
  // Every value differs from the built-in one and is well formed, so all are taken over and
  // nothing is logged.
  const RouletteSettings authored = RouletteSettings::FromText(
      R"({"leftBorderAngle": 50, "rightBorderAngle": -40, "bonusAngles": [20, -10],
          "bonusMultipliers": [1.5, 3], "rollingSpeed": 0.5})",
      world->GetLog());
  EXPECT_FLOAT_EQ(authored.leftBorderAngle, 50.0f);
  EXPECT_FLOAT_EQ(authored.rightBorderAngle, -40.0f);
  EXPECT_EQ(authored.bonusAngles, (std::vector<float>{20.0f, -10.0f}));
  EXPECT_EQ(authored.bonusMultipliers, (std::vector<float>{1.5f, 3.0f}));
  EXPECT_FLOAT_EQ(authored.rollingSpeed, 0.5f);
  EXPECT_EQ(log.Count("Roulette:"), 0u);

  // Each bad entry falls back by itself. The two lists go together, because three angles don't
  // match two multipliers; a speed of 0 and a text as border are the other two complaints, which
  // makes three. The absent right border adds none.
  const RouletteSettings broken = RouletteSettings::FromText(
      R"({"bonusAngles": [20, -10, 5], "bonusMultipliers": [2, 3], "rollingSpeed": 0, "leftBorderAngle": "x"})",
      world->GetLog());
  EXPECT_EQ(broken.bonusAngles, defaults.bonusAngles);
  EXPECT_EQ(broken.bonusMultipliers, defaults.bonusMultipliers);
  EXPECT_FLOAT_EQ(broken.rollingSpeed, defaults.rollingSpeed);
  EXPECT_FLOAT_EQ(broken.leftBorderAngle, defaults.leftBorderAngle);
  EXPECT_EQ(log.Count("Roulette:"), 3u);

  // The array is never closed, so the text can't be parsed at all, and the built-in values must
  // come back.
  const RouletteSettings notJson = RouletteSettings::FromText("[1, 2", world->GetLog());
  EXPECT_EQ(notJson.bonusMultipliers, defaults.bonusMultipliers);
}

TEST_F(EndGameRouletteTest, TheShippedSwingIsTheBuiltInOne) {
  // A world of its own reads the shipped content; MF_CONTENT_DIR, if set, replaces the content
  // root of the options.
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  if (const char* dir = std::getenv("MF_CONTENT_DIR")) options.contentRoot = dir;
  engine::World shipped(options);
  engine::LogCapture& shippedLog = shipped.GetLog().AddCapture();
  // Equal values prove nothing if the file is absent and built-in ones are used, so its presence
  // is required first.
  ASSERT_TRUE(shipped.GetAssets().Exists(RouletteSettings::kPath));
  const RouletteSettings read = RouletteSettings::Load(shipped);
  const RouletteSettings defaults;
  EXPECT_FLOAT_EQ(read.leftBorderAngle, defaults.leftBorderAngle);
  EXPECT_FLOAT_EQ(read.rightBorderAngle, defaults.rightBorderAngle);
  EXPECT_EQ(read.bonusAngles, defaults.bonusAngles);
  EXPECT_EQ(read.bonusMultipliers, defaults.bonusMultipliers);
  EXPECT_FLOAT_EQ(read.rollingSpeed, defaults.rollingSpeed);
  // No complaint means that no value is equal just because it was refused and replaced.
  EXPECT_EQ(shippedLog.Count("Roulette:"), 0u);
}

}  // namespace
