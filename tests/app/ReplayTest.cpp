// Recorded runs play back frame for frame: a player's drags through the
// engine's input and the bot's runs alike, through the game as it ships;
// replays of other content, and cut or damaged files, are refused.
#include "app/run/GameRun.h"
#include "app/run/Replay.h"

#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/QB_Manager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/units/QB_GroupMovingController.h"
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, with no error raised. Binary mode keeps
// each byte as stored, which the comparisons of summaries, events and traces between two runs rely
// on.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces whatever the file held. The stream closes on return, so the bytes are out before a
// later fingerprint or a child process reads them.
void WriteAll(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// A replay with one event of every kind.
app::Replay SampleReplay() {
  app::Replay replay;
  // The largest 64-bit unsigned value: a reader that went through a signed integer or a double
  // would not give it back.
  replay.seed = 18446744073709551615ull;
  replay.windowed = true;
  replay.autoplay = false;
  replay.content = "0123456789abcdef";
  replay.frames = 40;
  replay.levels = 1;
  replay.clockStart = 1798761600;
  // Five hours west of UTC in seconds, so the minus sign has to survive the file as well.
  replay.utcOffset = -18000;
  using Kind = engine::InputEvent::Kind;
  // Leaves the event's own kind and its paused flag at their defaults; the pause event further
  // down is built by hand because it sets both.
  const auto input = [](int64_t frame, engine::InputEvent event) {
    app::ReplayEvent e;
    e.frame = frame;
    e.input = event;
    return e;
  };
  replay.events.push_back(input(1, {Kind::Resize, {}, engine::KeyCode::None, 1080, 1920}));
  // Shares frame 3 with the move after it: events on equal frames are valid and must keep their
  // order. The damage test also searches the formatted text for this 540.25.
  replay.events.push_back(input(3, {Kind::PointerDown, {540.25f, 0.1f}}));
  // Neither number has an exact short decimal form, so the text must carry enough digits for a
  // float to come back with the same bits.
  replay.events.push_back(input(3, {Kind::PointerMove, {1.0f / 3.0f, 1e-7f}}));
  replay.events.push_back(input(9, {Kind::PointerUp, {-2.5f, 1919.0f}}));
  replay.events.push_back(input(12, {Kind::KeyDown, {}, engine::KeyCode::Escape}));
  replay.events.push_back(input(13, {Kind::KeyUp, {}, engine::KeyCode::F12}));
  app::ReplayEvent pause;
  pause.frame = 20;
  pause.kind = app::ReplayEvent::Kind::Pause;
  pause.paused = true;
  replay.events.push_back(pause);
  return replay;
}

TEST(ReplayFileTest, EveryEventKindReadsBackExactly) {
  const app::Replay written = SampleReplay();
  const std::string text = app::FormatReplay(written);
  app::Replay read;
  std::string error;
  // Parsing must succeed before anything is compared; on failure the message shows both the
  // parser's reason and the whole text.
  ASSERT_TRUE(app::ParseReplay(text, read, error)) << error << "\n" << text;
  EXPECT_EQ(read.seed, written.seed);
  EXPECT_EQ(read.windowed, written.windowed);
  EXPECT_EQ(read.content, written.content);
  EXPECT_EQ(read.frames, written.frames);
  EXPECT_EQ(read.levels, written.levels);
  EXPECT_EQ(read.clockStart, written.clockStart);
  EXPECT_EQ(read.utcOffset, written.utcOffset);
  // Stops the test on a mismatch, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(read.events.size(), written.events.size());
  for (size_t i = 0; i < read.events.size(); ++i) {
    const app::ReplayEvent& a = read.events[i];
    const app::ReplayEvent& b = written.events[i];
    EXPECT_EQ(a.frame, b.frame) << i;
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.paused, b.paused) << i;
    EXPECT_EQ(a.input.kind, b.input.kind) << i;
    // Bit for bit: a replayed drag must land on the very same pixel.
    EXPECT_EQ(a.input.position.x, b.input.position.x) << i;
    EXPECT_EQ(a.input.position.y, b.input.position.y) << i;
    EXPECT_EQ(a.input.key, b.input.key) << i;
    EXPECT_EQ(a.input.width, b.input.width) << i;
    EXPECT_EQ(a.input.height, b.input.height) << i;
  }
  // Formatting what was read must give the same text again, so a replay can be loaded and saved
  // without changing a byte.
  EXPECT_EQ(app::FormatReplay(read), text);
}

TEST(ReplayFileTest, TheRecordedClockGivesTheSameLocalTimeAnywhere) {
  app::Replay replay;
  replay.clockStart = 86400 * 31;  // 1 February 1970, 00:00 UTC
  replay.utcOffset = -3600;        // recorded an hour west of Greenwich
  // The recorded local clock starts at 23:00 on the 31st. Adding 3725.9 seconds, which is 1 hour,
  // 2 minutes and 5.9 seconds, passes midnight and gives 00:02 on the 1st. The machine's own time
  // zone must play no part.
  const std::tm at = app::ReplayLocalTime(replay, 3725.9);
  EXPECT_EQ(at.tm_mday, 1);
  EXPECT_EQ(at.tm_hour, 0);
  EXPECT_EQ(at.tm_min, 2);
  EXPECT_EQ(app::ReplayLocalTime(replay, 0.0).tm_mday, 31) << "still 31 January where it was recorded";
}

TEST(ReplayFileTest, CutDamagedAndMalformedFilesAreRefusedWithTheReason) {
  const std::string good = app::FormatReplay(SampleReplay());
  std::string flipped = good;
  // Turns 540.25 into 640.25: still a well-formed number of the same length, so parsing the fields
  // alone would accept it. The find result is used directly as an index, so FormatReplay has to
  // print the coordinate in plain decimal.
  flipped[good.find("540.25")] = '6';
  app::Replay late = SampleReplay();
  // FormatReplay writes the bad frame into an otherwise complete file, so the refusal has to come
  // from checking the events and not from a damaged text.
  late.events.back().frame = 41;  // past the run's 40 frames
  app::Replay unordered = SampleReplay();
  // Swaps frames 3 and 12, so the list runs 1, 12, 3, 9, 3, 13, 20 and the third event steps back
  // from 12 to 3.
  std::swap(unordered.events[1].frame, unordered.events[4].frame);
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // A good file ends in a checksum digit and a newline, so size minus 2 is that last digit. The
  // checksum case swaps it for 1 if it was 0 and for 0 otherwise, which makes the change certain
  // whatever the digit was.
  const Case cases[] = {
      {"empty", "", "not a March Fire replay"},
      {"another file", "seed 1\n", "not a March Fire replay"},
      {"cut in the events", good.substr(0, good.size() / 2), "truncated"},
      {"cut in the end line", good.substr(0, good.size() - 5), "truncated"},
      {"a checksum digit changed", good.substr(0, good.size() - 2) + (good[good.size() - 2] == '0' ? "1\n" : "0\n"),
       "damaged"},
      {"a byte changed", flipped, "damaged"},
      {"an event past the end", app::FormatReplay(late), "past the run's 40 frames"},
      {"events out of order", app::FormatReplay(unordered), "comes after frame"},
  };
  for (const Case& c : cases) {
    app::Replay replay;
    std::string error;
    EXPECT_FALSE(app::ParseReplay(c.text, replay, error)) << c.what;
    // Looks for a part of the message, so its wording may grow around the reason, but each kind of
    // fault must keep its own phrase.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ReplayFileTest, TheContentFingerprintFollowsEveryByteAndName) {
  const testsupport::TempFolder temp("mf-replay-fingerprint");
  const fs::path root = temp.Create();
  fs::create_directories(root / "a" / "tables");
  WriteAll(root / "a" / "tables" / "levels.csv", "1,2,3\n");
  WriteAll(root / "a" / "units.csv", "x\n");
  // The copy has the same files under another root, so equal fingerprints show that the root's own
  // path does not count.
  fs::copy(root / "a", root / "b", fs::copy_options::recursive);
  EXPECT_EQ(app::ContentFingerprint(root / "a"), app::ContentFingerprint(root / "b"));
  EXPECT_EQ(app::ContentFingerprint(root / "a").size(), 16u);
  // One digit changes and the length stays at six bytes, so a fingerprint made from names and
  // sizes would miss it.
  WriteAll(root / "b" / "tables" / "levels.csv", "1,2,4\n");
  EXPECT_NE(app::ContentFingerprint(root / "a"), app::ContentFingerprint(root / "b"));
  // Copied from the untouched folder a, not from the edited b, so the file name is the only
  // difference left to detect.
  fs::copy(root / "a", root / "c", fs::copy_options::recursive);
  fs::rename(root / "c" / "units.csv", root / "c" / "unit.csv");
  EXPECT_NE(app::ContentFingerprint(root / "a"), app::ContentFingerprint(root / "c"));
}

// What a run of the shipped composition leaves to compare.
struct Outcome {
  // The summary and event texts are whole outputs compared byte for byte. The crowd, its sideways
  // position and the distance are a snapshot from one frame, and stay zero if that frame is not
  // reached or no manager exists then.
  std::string summary;
  std::string events;
  std::string state;
  int crowd = 0;
  float crowdX = 0.0f;
  float distance = 0.0f;
  float playedSeconds = 0.0f;  // foreground time the analytics counted: pauses show here
};

// The middle of a button a player can see, or nothing.
std::optional<glm::vec2> Showing(const engine::Button* button) {
  if (button == nullptr || !button->interactable || !button->GetNode().IsActiveInHierarchy()) return std::nullopt;
  const auto* rect = button->GetNode().GetComponent<engine::RectTransform>();
  if (rect == nullptr) return std::nullopt;
  const auto corners = rect->GetScreenCorners();
  // Corners 0 and 2 lie on a diagonal, so half their sum is the centre: (100, 200) and (300, 260)
  // give (200, 230).
  return 0.5f * (corners[0] + corners[2]);
}

// A player's session as a window delivers it: tap to play, drag the crowd
// left and right, and on the end screen tap continue, then claim, where
// they show.
void PlayerInput(engine::World& world, int64_t frame) {
  engine::Input& input = world.GetInput();
  // The size comes before any pointer event, because the positions below are written for a 1080 by
  // 1920 screen.
  if (frame == 1) input.SetScreenSize(1080, 1920);
  if (frame == 300 || frame == 320) {
    input.InjectPointerDown({540.0f, 960.0f});
  } else if (frame == 302 || frame == 322) {
    input.InjectPointerUp({540.0f, 960.0f});
  }
  // Drags: left for a second, then right for half a second, twice.
  for (const int64_t start : {500, 1100}) {
    if (frame == start) input.InjectPointerDown({540.0f, 500.0f});
    // At start + 60 the pointer has moved 60 times 5.5, or 330 pixels, from 540 to 210, which is
    // where the rightward part picks up.
    if (frame > start && frame <= start + 60) input.InjectPointerMove({540.0f - 5.5f * (frame - start), 500.0f});
    // Ends at 210 + 7.25 * 30 = 427.5, the point the release uses. The two parts make 60 + 30 = 90
    // moves per drag, a number the test below counts on.
    if (frame > start + 60 && frame <= start + 90) input.InjectPointerMove({210.0f + 7.25f * (frame - start - 60), 500.0f});
    if (frame == start + 91) input.InjectPointerUp({427.5f, 500.0f});
  }
  // The window loses focus for a second mid-level.
  if (frame == 700 || frame == 760) world.RaiseApplicationPause(frame == 700);
  // Kept between calls because a button is pressed on a multiple of 60 and released two frames
  // later, in a separate call that must use the same point.
  static glm::vec2 pressed;
  if (frame % 60 == 2) input.InjectPointerUp(pressed);
  if (frame % 60 != 0) return;
  auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world);
  if (gui == nullptr || !gui->IsShowed(DUroreduvi::GUI::GUI_UIEndGameHandler)) return;
  auto* screen = gui->GetGUI<game::UIEndGame>(DUroreduvi::GUI::GUI_UIEndGameHandler);
  if (screen == nullptr) return;
  // At most one button is pressed per check: the return after the first one showing leaves the
  // other for a check at least 60 frames later, after the release.
  for (const engine::Button* button : {screen->continueButton, screen->BtnOnClaimRewards}) {
    if (const std::optional<glm::vec2> at = Showing(button)) {
      pressed = *at;
      input.InjectPointerDown(pressed);
      return;
    }
  }
}

// Something else pressing at once, which a replay must not let through.
void StrayInput(engine::World& world, int64_t frame) {
  engine::Input& input = world.GetInput();
  // Press and release land far apart and at frames the recording does not use as a pattern, so any
  // that got through would disturb the recorded drags.
  if (frame % 97 == 0) input.InjectPointerDown({100.0f, 100.0f});
  if (frame % 97 == 5) input.InjectPointerUp({1000.0f, 1800.0f});
  if (frame == 700) input.SetScreenSize(640, 480);
  // The window showing the replay loses focus at other times.
  if (frame == 900 || frame == 1000) world.RaiseApplicationPause(frame == 900);
}

// Frame 1150 is 50 moves into the second drag, with the pointer at 540 - 5.5 * 50 = 265. Moving
// the drags in PlayerInput means moving this too.
constexpr int64_t kSnapshotFrame = 1150;

// Plays the game for a fixed number of frames and collects what it left. The tests pass either a
// recording to fill or a replay to play, with the other null; the input callback runs in both
// cases, which is how stray input is tried against a replay.
Outcome PlayShipped(const fs::path& folder, int64_t frames, app::Replay* record, const app::Replay* replay,
                    const std::function<void(engine::World&, int64_t)>& input) {
  // Declared before the game, which holds a pointer to it through the options, so it outlives the
  // game.
  std::ostringstream summary;
  app::ShippedGameOptions options;
  options.contentRoot = testsupport::ShippedContent();
  options.log.console = false;
  options.summaryOut = &summary;
  options.run.events = (folder / "events.jsonl").string();
  options.record = record;
  options.replay = replay;
  Outcome outcome;
  {
    app::ShippedGame game(options);
    engine::World& world = game.GetWorld();
    for (int64_t frame = 1; frame <= frames; ++frame) {
      // Input goes in before the step, so the frame about to run can see it.
      input(world, frame);
      world.Step();
      // Mid-level, in the second drag: where the crowd is on the road.
      if (frame != kSnapshotFrame) continue;
      // Taken after the step, so it shows the crowd as frame 1150 left it.
      game::QB_Manager* manager = game::QB_Manager::Instance(world);
      if (manager == nullptr) continue;
      outcome.crowd = manager->CountCurrentChars();
      if (const game::QB_GroupMovingController* mover = manager->GroupMovingController()) {
        outcome.distance = mover->TotalTravelDistance();
        if (mover->CenterOfFormation() != nullptr) outcome.crowdX = mover->CenterOfFormation()->GetLocalPosition().x;
      }
    }
    world.RaiseApplicationQuit();
    if (record != nullptr) {
      // The frame count goes into the file and ParseReplay refuses events beyond it, so it must be
      // filled in before the recording is saved. The caller sets only the content fingerprint.
      record->frames = world.GetTime().frameCount;
      record->levels = game.LevelsFinished();
    }
    outcome.state = game::QB_Manager::Instance(world)->CurrentState();
    // The default of -1 tells a missing total from a real one, and would fail the check that some
    // time was played.
    outcome.playedSeconds = world.GetStore().GetFloat("total_time", -1.0f);
  }
  // Read only once the block above has destroyed the game, so output it writes or flushes while
  // closing is included.
  outcome.summary = summary.str();
  outcome.events = ReadAll(folder / "events.jsonl");
  return outcome;
}

TEST(ReplayShippedGameTest, APlayersDragsReplayToTheSameGameAndNothingLiveGetsIn) {
  const testsupport::TempFolder temp("mf-replay-drags");
  const fs::path root = temp.Create();
  fs::create_directories(root / "recorded");
  fs::create_directories(root / "replayed");
  constexpr int64_t kFrames = 4600;

  app::Replay recording;
  // Set here because PlayShipped does not fill it in.
  recording.content = app::ContentFingerprint(testsupport::ShippedContent());
  const Outcome recorded = PlayShipped(root / "recorded", kFrames, &recording, nullptr, PlayerInput);
  // The taps and drags reached the game: the crowd ran, was steered off the
  // middle, and the level was played to the end and claimed.
  EXPECT_GT(recorded.distance, 20.0f);
  EXPECT_GT(std::abs(recorded.crowdX), 0.5f);
  EXPECT_NE(recorded.summary.find("\"level\":1,"), std::string::npos) << recorded.summary;
  EXPECT_EQ(recorded.state, "MainMenu");
  EXPECT_NE(recorded.events.find("game_start"), std::string::npos);
  size_t moves = 0;
  for (const app::ReplayEvent& event : recording.events) {
    moves += event.kind == app::ReplayEvent::Kind::Input && event.input.kind == engine::InputEvent::Kind::PointerMove;
  }
  // Two drags of 60 leftward and 30 rightward moves: 2 * 90 = 180, so no move was dropped, merged
  // or doubled.
  EXPECT_EQ(moves, 180u);
  size_t pauses = 0;
  for (const app::ReplayEvent& event : recording.events) pauses += event.kind == app::ReplayEvent::Kind::Pause;
  EXPECT_EQ(pauses, 2u) << "the focus loss and its return";
  EXPECT_GT(recorded.playedSeconds, 0.0f);

  // Through the file, as the command line does it.
  std::string error;
  ASSERT_TRUE(app::SaveReplay(root / "drags.replay", recording, error)) << error;
  app::Replay loaded;
  ASSERT_TRUE(app::LoadReplay(root / "drags.replay", loaded, error)) << error;
  // Nothing but the loaded file can supply the right drags here, since the live callback sends
  // only strays.
  const Outcome replayed = PlayShipped(root / "replayed", kFrames, nullptr, &loaded, StrayInput);
  EXPECT_EQ(replayed.summary, recorded.summary);
  EXPECT_EQ(replayed.events, recorded.events);
  EXPECT_EQ(replayed.state, recorded.state);
  EXPECT_EQ(replayed.crowd, recorded.crowd);
  // Exact equality on floats is meant: the replay must repeat the same arithmetic in the same
  // order, not merely come close.
  EXPECT_EQ(replayed.crowdX, recorded.crowdX);
  EXPECT_EQ(replayed.distance, recorded.distance);
  EXPECT_EQ(replayed.playedSeconds, recorded.playedSeconds);
}

// Folds stderr into the captured output, so refusal messages can be searched for. The arguments
// follow --quiet, so options such as --data-dir or --content stand ahead of the run or replay
// command.
std::string Binary(const std::string& arguments) { return std::string(MF_BINARY) + " --quiet " + arguments + " 2>&1"; }

TEST(ReplayBinaryTest, ABotRunReplaysToTheSameSummaryEventsAndTrace) {
  const testsupport::TempFolder temp("mf-replay-bot");
  const std::string dir = temp.Create().string();
  const testsupport::BinaryRun recorded =
      testsupport::RunCommandLine(Binary("--data-dir " + dir + "/data run --headless --autoplay --levels 2 --seed 5 --record " +
                                         dir + "/bot.replay --summary " + dir + "/s1 --events " + dir + "/e1 --trace " +
                                         dir + "/t1"));
  ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
  EXPECT_FALSE(fs::exists(dir + "/data/store.db")) << "a recorded run leaves the saved game alone";
  // Gives no seed, level count or autoplay option: those have to come from the replay file.
  const testsupport::BinaryRun replayed = testsupport::RunCommandLine(
      Binary("replay " + dir + "/bot.replay --headless --summary " + dir + "/s2 --events " + dir + "/e2 --trace " + dir + "/t2"));
  ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
  const std::string summary = ReadAll(dir + "/s1");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 2) << summary;
  EXPECT_EQ(ReadAll(dir + "/s2"), summary);
  EXPECT_EQ(ReadAll(dir + "/e2"), ReadAll(dir + "/e1"));
  EXPECT_EQ(ReadAll(dir + "/t2"), ReadAll(dir + "/t1"));
  // The trace follows the summary: one line per level, starting from the
  // crowd the level started with, the distance only growing, up to where the
  // summary says the run ended.
  std::istringstream summaries(summary);
  std::istringstream traces(ReadAll(dir + "/t1"));
  std::string summaryLine;
  std::string traceLine;
  int levels = 0;
  // Stops at the shorter of the two files, so the count of 2 after the loop is what catches a
  // missing line or a loop that never ran.
  while (std::getline(summaries, summaryLine) && std::getline(traces, traceLine)) {
    const nlohmann::json level = nlohmann::json::parse(summaryLine);
    const nlohmann::json trace = nlohmann::json::parse(traceLine);
    ++levels;
    EXPECT_EQ(trace["level"], level["level"]);
    EXPECT_EQ(trace["row"], level["row"]);
    EXPECT_EQ(trace["result"], level["result"]);
    const nlohmann::json& points = trace["trace"];
    // Also makes sure the first, last and previous points read below exist. Each point holds the
    // distance first and the crowd size second.
    ASSERT_GT(points.size(), 10u) << traceLine;
    EXPECT_EQ(points.front()[1], level["crowd_start"]);
    int most = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      EXPECT_GE(points[i][0].get<double>(), points[i - 1][0].get<double>()) << traceLine;
      most = std::max(most, points[i][1].get<int>());
    }
    // An upper bound and not an equality: the highest crowd among the trace's points may be below
    // the summary's maximum, but never above it.
    EXPECT_LE(most, level["crowd_max"].get<int>());
    EXPECT_NEAR(points.back()[0].get<double>(), level["distance"].get<double>(), 1.01);
  }
  EXPECT_EQ(levels, 2);
}

TEST(ReplayBinaryTest, OtherContentAndBrokenFilesAreRefusedBeforeAnythingPlays) {
  testsupport::LevelContent content(
      {testsupport::Row(1, "Normal", 30, {"Start", "", "Gate:0.5;Add-Blue-5;Add-Blue-5", "", "", "", "End"})});
  const testsupport::TempFolder temp("mf-replay-refused");
  const std::string dir = temp.Create().string();
  const std::string file = dir + "/one.replay";
  const testsupport::BinaryRun recorded = testsupport::RunCommandLine(
      Binary("--content " + content.Content() + " run --headless --autoplay --levels 1 --record " + file));
  ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
  app::Replay replay;
  std::string error;
  // Loaded here for its fingerprint, which the refusal message has to quote.
  ASSERT_TRUE(app::LoadReplay(file, replay, error)) << error;

  // The shipped content is not the content it was recorded with: both fingerprints are named.
  const testsupport::BinaryRun otherContent = testsupport::RunCommandLine(Binary("replay --headless " + file));
  EXPECT_EQ(otherContent.exitCode, 2) << otherContent.out;
  EXPECT_NE(otherContent.out.find("recorded with content fingerprint " + replay.content), std::string::npos)
      << otherContent.out;
  EXPECT_NE(otherContent.out.find(app::ContentFingerprint(testsupport::ShippedContent())), std::string::npos)
      << otherContent.out;

  const std::string text = ReadAll(file);
  WriteAll(dir + "/cut.replay", text.substr(0, text.size() - 30));
  // Given the content it was recorded with, so the cut is the only reason left to refuse it.
  const testsupport::BinaryRun cut =
      testsupport::RunCommandLine(Binary("--content " + content.Content() + " replay --headless " + dir + "/cut.replay"));
  EXPECT_EQ(cut.exitCode, 2) << cut.out;
  EXPECT_NE(cut.out.find("truncated"), std::string::npos) << cut.out;

  const testsupport::BinaryRun remote = testsupport::RunCommandLine(
      Binary("run --headless --record " + dir + "/r.replay --remote-config " + dir + "/none.json"));
  EXPECT_EQ(remote.exitCode, 2) << remote.out;

  // The same file on its own content plays.
  const testsupport::BinaryRun played =
      testsupport::RunCommandLine(Binary("--content " + content.Content() + " replay --headless " + file));
  EXPECT_EQ(played.exitCode, 0) << played.out;
}

TEST(ReplayBinaryTest, PlayRecordsTooAndItsReplayGivesTheSameSummary) {
  testsupport::LevelContent content(
      {testsupport::Row(1, "Normal", 30, {"Start", "", "Gate:0.5;Add-Blue-5;Mul-Blue-2", "", "Enemy:C01-3", "", "End"})});
  const testsupport::TempFolder temp("mf-replay-play");
  const std::string dir = temp.Create().string();
  // No display: play says so and plays its headless autoplay demo, recorded.
  const testsupport::BinaryRun recorded = testsupport::RunCommandLine(
      "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(MF_BINARY) + " --quiet --content " + content.Content() +
      " --data-dir " + dir + "/data play --record " + dir + "/play.replay 2>/dev/null");
  ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
  EXPECT_NE(recorded.out.find("\"level\":1,"), std::string::npos) << recorded.out;
  // The summary option with a dash sends the replay's summary to stdout, so it can be compared
  // with what play printed there.
  const testsupport::BinaryRun replayed = testsupport::RunCommandLine(std::string(MF_BINARY) + " --quiet --content " +
                                                                      content.Content() + " replay --headless " + dir +
                                                                      "/play.replay --summary - 2>/dev/null");
  ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
  EXPECT_EQ(replayed.out, recorded.out);
}

}  // namespace
