#include "app/CommandLine.h"

#include "app/demo/DemoScene.h"
#include "app/demo/EngineDemo.h"
#include "app/preview/PrefabPreview.h"
#include "app/preview/ScreenPreview.h"
#include "app/run/GameRun.h"
#include "app/run/Replay.h"
#include "app/tools/CheckTablesCommand.h"
#include "engine/audio/openal/OpenAlAudioDevice.h"
#include "engine/assets/Assets.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/QuitSignals.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/PngFile.h"
#include "engine/window/Window.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <functional>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

struct CommonOptions {
  std::string contentDir;
  std::string dataDir;
  bool quiet = false;
  bool verbose = false;
  bool fresh = false;
  std::string logFile;
  std::string screenshot;  // PNG to write instead of playing
  int64_t frames = 0;      // 0: play until the window closes; screenshots default to kScreenshotFrames
};

// Screenshots are the same size everywhere: portrait, half of 1080 x 1920.
constexpr int kScreenshotWidth = 540;
constexpr int kScreenshotHeight = 960;
// Running a number of frames before the capture gives components time to move and particles time
// to spawn.
constexpr int64_t kScreenshotFrames = 30;

// CLI11 writes a field when its option appears, so these initialisers are the real defaults: a
// bare `demo` runs 600 frames with 200 marchers and seed 1, and prints its summary to stdout.
struct DemoOptions {
  int64_t frames = 600;
  int marchers = 200;
  uint64_t seed = 1;
  std::string summary = "-";
};

// The log as the tools use it: information on the console unless quiet.
engine::LoggerOptions ToolLogOptions(const CommonOptions& common) {
  engine::LoggerOptions log;
  log.console = !common.quiet;
  log.filePath = common.logFile;
  log.minimum = common.verbose || !common.logFile.empty() ? engine::Severity::Debug : engine::Severity::Info;
  log.consoleMinimum = common.verbose ? engine::Severity::Debug : engine::Severity::Info;
  return log;
}

// The log of a played game: a player's terminal shows only warnings and
// errors (the summary and progress lines are the output); --verbose shows
// everything, --log FILE keeps everything in a file.
engine::LoggerOptions GameLogOptions(const CommonOptions& common) {
  engine::LoggerOptions log = ToolLogOptions(common);
  if (!common.verbose) log.consoleMinimum = engine::Severity::Warning;
  return log;
}

// A content folder is one whose level table can be read.
bool IsContentFolder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path table = folder / "tables" / "levels.csv";
  if (!std::filesystem::is_regular_file(table, error)) return false;
  std::ifstream probe(table);
  return static_cast<bool>(probe);
}

// Where the game's content is: --content, else beside the binary, else the
// installed share folder, else (a build tree anywhere) the source tree's.
// Nothing found stops the game with the places it looked in.
std::optional<std::filesystem::path> FindContent(const CommonOptions& common, const std::filesystem::path& executable) {
  if (!common.contentDir.empty()) {
    const std::filesystem::path chosen(common.contentDir);
    if (IsContentFolder(chosen)) return chosen;
    std::cerr << "March Fire: " << chosen.string()
              << " is not a readable content folder (no tables/levels.csv there). Pass --content DIR with the "
                 "game's content folder.\n";
    return std::nullopt;
  }
  std::vector<std::filesystem::path> candidates = {
      engine::Assets::DefaultContentRoot(executable),
      executable.parent_path().parent_path() / "share" / "march-fire" / "content",
  };
#ifdef MF_SOURCE_CONTENT_DIR
  candidates.emplace_back(MF_SOURCE_CONTENT_DIR);
#endif
  for (const std::filesystem::path& candidate : candidates) {
    if (IsContentFolder(candidate)) return candidate;
  }
  std::cerr << "March Fire: cannot find the game's content; looked in";
  for (const std::filesystem::path& candidate : candidates) std::cerr << ' ' << candidate.string();
  std::cerr << ". Pass --content DIR with the game's content folder.\n";
  return std::nullopt;
}

engine::WorldOptions MakeWorldOptions(const CommonOptions& common, const std::filesystem::path& content,
                                      uint64_t seed) {
  engine::WorldOptions options;
  options.seed = seed;
  options.contentRoot = content;
  options.writableFolder = common.dataDir.empty() ? engine::Assets::DefaultWritableFolder()
                                                  : std::filesystem::path(common.dataDir);
  options.log = ToolLogOptions(common);
  return options;
}

// --fresh: the saved game is set aside (renamed, never deleted) and the game
// starts from a new record. False (with the reason printed) when it cannot.
bool SetSaveAside(const std::filesystem::path& dataFolder, const std::string& storeFile) {
  std::error_code error;
  const std::filesystem::path store = dataFolder / storeFile;
  if (!std::filesystem::exists(store, error)) {
    std::cerr << "March Fire: --fresh: no saved game in " << dataFolder.string() << "; starting a new one\n";
    return true;
  }
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = dataFolder / (storeFile + ".before-fresh-" + std::to_string(n));
    if (!std::filesystem::exists(aside, error)) break;
  }
  std::filesystem::rename(store, aside, error);
  if (error) {
    std::cerr << "March Fire: --fresh: cannot set " << store.string() << " aside (" << error.message() << ")\n";
    return false;
  }
  // The journal files belong to the database they were written for.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path journal = dataFolder / (storeFile + suffix);
    if (std::filesystem::exists(journal, error)) std::filesystem::rename(journal, aside.string() + suffix, error);
  }
  std::cerr << "March Fire: --fresh: the previous saved game is kept as " << aside.string() << '\n';
  return true;
}

// A seed is a whole number that fits 64 bits; anything else is refused
// rather than silently wrapped or saturated.
std::optional<uint64_t> ParseSeed(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end) return std::nullopt;
  return value;
}

int RunDemo(const CommonOptions& common, const DemoOptions& demo, const std::filesystem::path& executable) {
  const std::filesystem::path content = common.contentDir.empty() ? engine::Assets::DefaultContentRoot(executable)
                                                                  : std::filesystem::path(common.contentDir);
  engine::World world(MakeWorldOptions(common, content, demo.seed));
  world.GetLog().Info("Content folder: {}, data folder: {}",
      world.GetAssets().ContentRoot().string(), world.GetAssets().WritableFolder().string());
  BuildEngineDemo(world, demo.marchers);
  world.GetLog().Info("Engine demo: {} frames, {} marchers, seed {}",
      demo.frames, demo.marchers, demo.seed);
  const auto started = std::chrono::steady_clock::now();
  engine::FrameDriver::RunHeadless(world, demo.frames);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const EngineDemoResult result = ReadEngineDemo(world);
  world.GetLog().Info("Engine demo done: {:.6f} s simulated in {:.6f} s of wall time",
      result.simulatedSeconds, wall);

  const std::string line = result.ToJson();
  if (demo.summary == "-") {
    std::cout << line << '\n';
  } else if (!demo.summary.empty()) {
    std::ofstream out(demo.summary, std::ios::trunc);
    if (!out) {
      std::cerr << "Cannot write the summary to " << demo.summary << '\n';
      return 1;
    }
    out << line << '\n';
  }
  return 0;
}

// Builds the scene a screenshot shows; false (with the reason) when it cannot.
using SceneBuilder = std::function<bool(engine::World&, std::string& error)>;

// Renders a scene offscreen at the fixed step and writes the last frame.
// Opens the hidden window a screenshot draws in; null (with the reason
// printed) when there is no display.
std::unique_ptr<engine::Window> OpenScreenshotWindow() {
  std::string error;
  // The window is not shown but is still needed, because the GL renderer is created against it.
  // The caller has to keep it alive for longer than that renderer.
  engine::WindowOptions windowOptions;
  windowOptions.size = {kScreenshotWidth, kScreenshotHeight};
  windowOptions.hidden = true;
  windowOptions.resizable = false;
  std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, error);
  if (!window) std::cerr << "Cannot take a screenshot: " << error << ". Run it with a display, or under xvfb-run.\n";
  return window;
}

// Gives the World the offscreen renderer of the screenshot size; null (with
// the reason printed) when GL cannot start.
engine::GlRenderer* AttachScreenshotRenderer(engine::World& world, engine::Window& window) {
  std::string error;
  // Set before a scene is built on this World, so that screen layout and pointer maths work with
  // 540 x 960, the same size as the image.
  world.GetInput().SetScreenSize(kScreenshotWidth, kScreenshotHeight);
  engine::GlRendererOptions renderOptions;
  renderOptions.offscreenSize = {kScreenshotWidth, kScreenshotHeight};
  std::unique_ptr<engine::GlRenderer> created = engine::GlRenderer::Create(world, &window, renderOptions, error);
  if (!created) {
    std::cerr << "Cannot take a screenshot: " << error << '\n';
    return nullptr;
  }
  // The raw pointer is taken before the move, since `created` is null afterwards. The World owns
  // the renderer from then on, so the returned pointer is good until the World drops it.
  engine::GlRenderer* renderer = created.get();
  world.SetRenderer(std::move(created));
  return renderer;
}

int RunScreenshot(const CommonOptions& common, const std::filesystem::path& content, const SceneBuilder& build) {
  std::string error;
  std::unique_ptr<engine::Window> window = OpenScreenshotWindow();
  if (!window) return 1;
  engine::WorldOptions worldOptions = MakeWorldOptions(common, content, 1);
  // A picture stages the player record (level, coins, weapons) to show a
  // screen; none of that may reach the player's saved game.
  worldOptions.writableFolder.clear();
  engine::World world(worldOptions);
  engine::GlRenderer* attached = AttachScreenshotRenderer(world, *window);
  if (attached == nullptr) return 1;
  engine::GlRenderer& renderer = *attached;
  if (!build(world, error)) {
    std::cerr << "Cannot take a screenshot: " << error << '\n';
    world.SetRenderer(nullptr);
    return 2;
  }

  const int64_t frames = common.frames > 0 ? common.frames : kScreenshotFrames;
  engine::FrameDriver::RunHeadless(world, frames);
  engine::Texture image;
  if (!renderer.ReadPixels(image) || !engine::WritePng(common.screenshot, image, error)) {
    std::cerr << "Cannot write the screenshot " << common.screenshot << ": "
              << (error.empty() ? std::string("nothing was drawn") : error) << '\n';
    return 1;
  }
  std::cout << "Screenshot " << common.screenshot << ": " << image.width << "x" << image.height << ", " << frames
            << " frames, " << renderer.LastDrawCalls() << " draw calls\n";
  return 0;
}

// Where the summary lines go: stdout for "-", a file, or nowhere.
class SummarySink {
 public:
  explicit SummarySink(const std::string& target) : target(target) {
    if (target == "-") {
      out = &std::cout;
    } else if (!target.empty()) {
      file.open(target, std::ios::trunc);
      if (file) {
        out = &file;
      } else {
        failed = true;
      }
    }
  }
  std::ostream* Stream() const { return out; }
  bool Failed() const { return failed; }
  // After the run: every line reached its file (a full disk shows here).
  bool WroteAll() {
    if (out == nullptr) return true;
    out->flush();
    return static_cast<bool>(*out);
  }
  const std::string& Target() const { return target; }

 private:
  std::string target;
  std::ofstream file;
  std::ostream* out = nullptr;
  bool failed = false;
};

// Each requested output is writable before the game starts, so a typo in a
// path fails at once instead of after a long run.
bool CheckOutputs(const RunOptions& run, const SummarySink& summary, const SummarySink& trace) {
  if (summary.Failed()) {
    std::cerr << "Cannot write the summary to " << run.summary << '\n';
    return false;
  }
  if (trace.Failed()) {
    std::cerr << "Cannot write the trace to " << run.trace << '\n';
    return false;
  }
  const std::pair<const std::string*, const char*> files[] = {{&run.events, "the events"}, {&run.record, "the replay"}};
  for (const auto& [file, what] : files) {
    if (file->empty()) continue;
    std::ofstream probe(*file, std::ios::app);
    if (!probe) {
      std::cerr << "Cannot write " << what << " to " << *file << '\n';
      return false;
    }
  }
  return true;
}

// What a run writes besides the game: the summary, the trace and, recorded,
// the replay (kept while the game runs, written when it ends).
struct RunOutputs {
  explicit RunOutputs(const RunOptions& run) : summary(run.summary), trace(run.trace) {}
  SummarySink summary;
  SummarySink trace;
  std::optional<Replay> recording;

  // Every stream reached its file; the replay is written. False with the reasons printed.
  bool Finish(const RunOptions& run, ShippedGame& game) {
    bool ok = true;
    for (SummarySink* sink : {&summary, &trace}) {
      if (sink->WroteAll()) continue;
      std::cerr << "Cannot write " << (sink == &summary ? "the summary" : "the trace") << " to " << sink->Target() << '\n';
      ok = false;
    }
    if (recording) {
      recording->frames = game.GetWorld().GetTime().frameCount;
      recording->levels = game.LevelsFinished();
      std::string error;
      if (!SaveReplay(run.record, *recording, error)) {
        std::cerr << "Cannot write the replay: " << error << '\n';
        ok = false;
      }
    }
    return ok;
  }
};

// The composition's options for a run of the game from the command line.
// A recorded run and a replay start from a new player record in memory and
// leave the saved game alone: the replay must start where the recording did.
ShippedGameOptions MakeGameOptions(const CommonOptions& common, const RunOptions& run, uint64_t seed,
                                   const std::filesystem::path& content, bool windowed, RunOutputs& outputs,
                                   const Replay* playback) {
  if (!run.record.empty()) {
    outputs.recording.emplace();
    outputs.recording->seed = seed;
    outputs.recording->windowed = windowed;
    outputs.recording->autoplay = run.autoplay;
    outputs.recording->content = ContentFingerprint(content);
    StartReplayClock(*outputs.recording);
  }
  ShippedGameOptions options;
  options.contentRoot = content;
  options.dataFolder = common.dataDir.empty() ? engine::Assets::DefaultWritableFolder()
                                              : std::filesystem::path(common.dataDir);
  options.seed = seed;
  options.windowed = windowed;
  options.run = run;
  options.summaryOut = outputs.summary.Stream();
  options.traceOut = outputs.trace.Stream();
  options.record = outputs.recording ? &*outputs.recording : nullptr;
  options.replay = playback;
  if (options.record != nullptr || options.replay != nullptr) options.dataFolder.clear();
  options.progressOut = common.quiet ? nullptr : &std::cerr;
  options.log = GameLogOptions(common);
  options.notice = [](const std::string& text) { std::cerr << "March Fire: " << text << '\n'; };
  return options;
}

// A headless run ends on its level count, its frame limit or a quit signal.
bool HeadlessRunGoesOn(const ShippedGame& game, const RunOptions& run) {
  if (engine::QuitSignals::Requested()) return false;
  return run.levels <= 0 || game.LevelsFinished() < run.levels;
}

// A replay that finished another number of levels than its recording did
// not play the same game (a different binary, say): that is a failure.
int ReplayWentAstray(const Replay& replay, const ShippedGame& game) {
  std::cerr << "March Fire: the replay went another way than its recording: " << game.LevelsFinished()
            << " levels finished in " << replay.frames << " frames, the recording finished " << replay.levels << '\n';
  return 4;
}

// The game headless at the fixed step, as fast as the machine allows; with
// --screenshot it also draws offscreen and writes the last frame.
// With `playback` it plays a recorded run's frames instead.
int RunGameHeadless(const CommonOptions& common, const RunOptions& run, uint64_t seed,
                    const std::filesystem::path& content, const Replay* playback = nullptr) {
  RunOutputs outputs(run);
  if (!CheckOutputs(run, outputs.summary, outputs.trace)) return 1;
  std::unique_ptr<engine::Window> window;
  if (!run.screenshot.empty()) {
    window = OpenScreenshotWindow();
    if (!window) return 1;
  }
  engine::QuitSignals::Install();
  const bool windowed = playback != nullptr && playback->windowed;
  ShippedGame game(MakeGameOptions(common, run, seed, content, windowed, outputs, playback));
  engine::World& world = game.GetWorld();
  engine::GlRenderer* renderer = nullptr;
  if (window) {
    renderer = AttachScreenshotRenderer(world, *window);
    if (renderer == nullptr) return 1;
  } else {
    // The reference layout's size, so screens lay out as on a phone.
    world.GetInput().SetScreenSize(1080, 1920);
  }
  const int64_t limit = playback != nullptr ? playback->frames : run.maxFrames > 0 ? run.maxFrames : DefaultFrameLimit(run);
  const auto started = std::chrono::steady_clock::now();
  const int64_t frames = engine::FrameDriver::RunHeadless(world, limit, [&] {
    return playback != nullptr ? !engine::QuitSignals::Requested() : HeadlessRunGoesOn(game, run);
  });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The end of a headless run is the application quitting: every save point runs.
  world.RaiseApplicationQuit();
  int code = 0;
  if (renderer != nullptr) {
    engine::Texture image;
    std::string error;
    if (!renderer->ReadPixels(image) || !engine::WritePng(run.screenshot, image, error)) {
      std::cerr << "Cannot write the screenshot " << run.screenshot << ": "
                << (error.empty() ? std::string("nothing was drawn") : error) << '\n';
      code = 1;
    } else {
      std::cout << "Screenshot " << run.screenshot << ": " << image.width << "x" << image.height << ", " << frames
                << " frames\n";
    }
    world.SetRenderer(nullptr);
  }
  const double simulated = world.GetTime().unscaledTime;
  const std::string finished = fmt::format("{} finished: {} levels in {} frames, {:.1f} s simulated in {:.2f} s ({:.1f}x real time)",
                                           playback != nullptr ? "Replay" : "Run", game.LevelsFinished(), frames,
                                           simulated, wall, wall > 0.0 ? simulated / wall : 0.0);
  world.GetLog().Info(finished);
  // The player's terminal shows it too, unless the log already did.
  if (!common.quiet && !common.verbose) std::cerr << finished << '\n';
  if (!outputs.Finish(run, game)) code = 1;
  if (engine::QuitSignals::Requested()) {
    std::cerr << "March Fire: stopped by signal " << engine::QuitSignals::Signal() << " after "
              << game.LevelsFinished() << " levels; progress saved\n";
    return 128 + engine::QuitSignals::Signal();
  }
  if (playback != nullptr && game.LevelsFinished() != playback->levels) return ReplayWentAstray(*playback, game);
  if (playback == nullptr && run.maxFrames <= 0 && run.levels > 0 && game.LevelsFinished() < run.levels && frames >= limit) {
    std::cerr << "The run stopped at its frame limit after " << game.LevelsFinished() << " of " << run.levels
              << " levels\n";
    return 3;
  }
  return code;
}

// The game in a window until it is closed (Escape, the close button or a
// quit signal).
// With `playback` it shows a recorded run's frames, and the window's own input
// does not reach the game.
int RunGameWindowed(const CommonOptions& common, const RunOptions& run, uint64_t seed,
                    const std::filesystem::path& content, engine::Window& window, const Replay* playback = nullptr) {
  RunOutputs outputs(run);
  if (!CheckOutputs(run, outputs.summary, outputs.trace)) return 1;
  engine::QuitSignals::Install();
  const bool windowed = playback == nullptr || playback->windowed;
  ShippedGame game(MakeGameOptions(common, run, seed, content, windowed, outputs, playback));
  engine::World& world = game.GetWorld();
  const glm::ivec2 drawable = window.DrawableSize();
  world.GetInput().SetScreenSize(drawable.x, drawable.y);
  std::string error;
  std::unique_ptr<engine::GlRenderer> renderer = engine::GlRenderer::Create(world, &window, {}, error);
  if (!renderer) {
    std::cerr << "March Fire: cannot draw (" << error << ")\n";
    return 1;
  }
  world.SetRenderer(std::move(renderer));
  // Sound card when there is one; the silent device (with a warning) when not.
  world.SetAudio(engine::CreateOpenAlAudioDevice(world.GetLog()));
  world.GetLog().Info("March Fire: tap to play, drag to steer, Escape to quit");

  engine::WindowedLoopHooks hooks = window.LoopHooks(world);
  const std::function<bool()> pump = hooks.pumpEvents;
  const int64_t frameLimit = run.maxFrames > 0 ? run.maxFrames : common.frames;
  constexpr int kCatchUpSteps = 5;
  bool viewerClosed = false;
  hooks.pumpEvents = [&] {
    if (world.GetInput().GetKeyDown(engine::KeyCode::Escape)) window.RequestClose();
    if (engine::QuitSignals::Requested()) window.RequestClose();
    if (playback != nullptr) {
      // The last few frames run one by one below, so no catch-up runs past the recording.
      if (world.GetTime().frameCount + kCatchUpSteps > playback->frames) return false;
      viewerClosed = !pump();
      return !viewerClosed;
    }
    if (frameLimit > 0 && world.GetTime().frameCount >= frameLimit) return false;
    if (run.levels > 0 && run.autoplay && game.LevelsFinished() >= run.levels) return false;
    return pump();
  };
  int64_t frames = engine::FrameDriver::RunWindowed(world, hooks, kCatchUpSteps);
  for (; playback != nullptr && !viewerClosed && world.GetTime().frameCount < playback->frames; ++frames) world.Step();
  world.RaiseApplicationQuit();
  world.GetLog().Info("Window closed after {} frames, {} levels finished",
      frames, game.LevelsFinished());
  // The renderer's GL objects go while the context still exists.
  world.SetRenderer(nullptr);
  if (!outputs.Finish(run, game)) return 1;
  if (playback != nullptr && world.GetTime().frameCount >= playback->frames && game.LevelsFinished() != playback->levels) {
    return ReplayWentAstray(*playback, game);
  }
  return 0;
}

// A replay is read whole and checked against the content before anything plays.
int RunReplay(const CommonOptions& common, RunOptions run, const std::string& file, const std::filesystem::path& content) {
  Replay replay;
  std::string error;
  if (!LoadReplay(file, replay, error)) {
    std::cerr << "March Fire: cannot replay " << error << '\n';
    return 2;
  }
  const std::string fingerprint = ContentFingerprint(content);
  if (fingerprint != replay.content) {
    std::cerr << "March Fire: " << file << " was recorded with content fingerprint " << replay.content
              << ", but the content in " << content.string() << " has fingerprint " << fingerprint
              << "; a replay plays only on the content it was recorded with\n";
    return 2;
  }
  run.autoplay = replay.autoplay;
  if (run.headless) return RunGameHeadless(common, run, replay.seed, content, &replay);
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  if (!window) {
    std::cerr << "March Fire: " << error << "; use replay --headless without a display\n";
    return 1;
  }
  return RunGameWindowed(common, run, replay.seed, content, *window, &replay);
}

// The game in a window from the saved record. Without a display (or without
// GL) it says so and plays a short headless autoplay demo instead.
int RunPlay(const CommonOptions& common, RunOptions run, uint64_t seed, const std::filesystem::path& content) {
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  if (window) {
    const int code = RunGameWindowed(common, run, seed, content, *window);
    if (code == 0) return 0;
    window.reset();
  } else {
    std::cerr << "March Fire: " << error << "; playing a headless autoplay demo instead.\n";
  }
  run.headless = true;
  run.autoplay = true;
  run.levels = 3;  // the demo plays a few levels; play itself takes no --levels
  if (run.maxFrames <= 0 && common.frames > 0) run.maxFrames = common.frames;
  if (run.summary.empty()) run.summary = "-";
  return RunGameHeadless(common, run, seed, content);
}

// The real binary, so the content beside it is found when the game is started
// through PATH or a symlink; argv[0] only when the kernel cannot tell.
std::filesystem::path ExecutablePath(const char* argv0) {
  // The error_code overloads report a failure instead of throwing, so a system without /proc drops
  // through to the argv[0] fallback.
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self;
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "march-fire", error);
}

// Every option and sub-command of the command line; parsing fills it in place
// (the options point at its fields, so it stays where it was defined).
struct CommandLineValues {
  CommonOptions common;
  DemoOptions demo;
  RunOptions run;
  std::string seedText = "1";
  std::string botSpendText = "thrifty";
  std::string botSkillText = "player";
  RunOptions replayRun;
  std::string replayFile;
  std::vector<std::string> previewPrefabs;
  int previewLevelRow = 0;
  std::string previewScreen;
  CLI::Option* globalFrames = nullptr;
  CLI::Option* demoFrames = nullptr;
  CLI::App* demoCommand = nullptr;
  CLI::App* playCommand = nullptr;
  CLI::App* runCommand = nullptr;
  CLI::App* replayCommand = nullptr;
  CLI::App* previewCommand = nullptr;
  CLI::App* checkTablesCommand = nullptr;
};

void DefineCommandLine(CLI::App& cli, CommandLineValues& line) {
  cli.require_subcommand(0, 1);
  cli.fallthrough();  // global options may follow the sub-command too

  CommonOptions& common = line.common;
  cli.add_option("--content", common.contentDir, "Content folder (default: beside the binary)");
  cli.add_option("--data-dir", common.dataDir, "Writable folder for saves and caches (default: XDG data folder)");
  cli.add_flag("--quiet", common.quiet, "No log output or progress lines on the console");
  cli.add_flag("--verbose", common.verbose, "Every log line on the console, debug lines included");
  cli.add_option("--log", common.logFile, "Keep every log line, debug lines included, in this file");
  cli.add_flag("--fresh", common.fresh,
               "Start a new game: the saved game in the data folder is kept aside as store.db.before-fresh-N");
  cli.add_option("--screenshot", common.screenshot, "Render the demo scene and write the last frame to this PNG");
  line.globalFrames =
      cli.add_option("--frames", common.frames, "Frames to run (screenshot: before the capture, default 30; play: until closed)")
          ->check(CLI::PositiveNumber);

  DemoOptions& demo = line.demo;
  line.demoCommand = cli.add_subcommand("demo", "Run the engine demo scene headless and print a summary");
  line.demoFrames = line.demoCommand->add_option("--frames", demo.frames, "Frames to simulate at the fixed step")
                        ->check(CLI::PositiveNumber);
  line.demoCommand->add_option("--marchers", demo.marchers, "Marchers the demo spawns")->check(CLI::NonNegativeNumber);
  line.demoCommand->add_option("--seed", demo.seed, "Random seed");
  line.demoCommand->add_option("--summary", demo.summary, "Where to write the JSON summary ('-' for stdout)");

  RunOptions& run = line.run;
  CLI::App* playCommand = line.playCommand = cli.add_subcommand("play", "Play the game in a window (default)");
  playCommand->add_option("--seed", line.seedText, "Random seed: a whole number from 0 to 18446744073709551615");
  playCommand->add_option("--record", run.record,
                          "Record the game (seed, content fingerprint, every input event) to this replay file; a "
                          "recorded game starts new in memory and leaves the saved game alone");
  CLI::App* runCommand = line.runCommand =
      cli.add_subcommand("run", "Play the game: in a window, or headless at the fixed step");
  runCommand->add_flag("--headless", run.headless, "No window: fixed steps as fast as the machine allows");
  runCommand->add_flag("--autoplay", run.autoplay, "The bot plays, through injected input");
  runCommand->add_option("--levels", run.levels, "Stop after this many finished levels (0: no limit)")
      ->check(CLI::Range(0, 1000000000));
  runCommand->add_option("--seed", line.seedText, "Random seed: a whole number from 0 to 18446744073709551615");
  runCommand
      ->add_option("--bot-spend", line.botSpendText,
                   "What the autoplay bot spends: thrifty (upgrades, video claims, better weapons) or none")
      ->check(CLI::IsMember({"thrifty", "none"}));
  runCommand
      ->add_option("--bot-skill", line.botSkillText,
                   "How the autoplay bot steers: player (reads gates late, mixes halves up now and then, aims and "
                   "dodges a little off, all drawn from the seed) or exact (every gate and hazard read perfectly)")
      ->check(CLI::IsMember({"player", "exact"}));
  runCommand->add_option("--summary", run.summary, "JSON line per finished level to this file ('-' for stdout)");
  runCommand->add_option("--max-frames", run.maxFrames, "Stop after this many frames")->check(CLI::PositiveNumber);
  runCommand->add_option("--remote-config", run.remoteConfig, "Remote-config values: a JSON file or URL");
  runCommand->add_option("--events", run.events, "Write every analytics event as a JSON line to this file");
  runCommand->add_option("--record", run.record,
                         "Record the run (seed, content fingerprint, every input event) to this replay file; a "
                         "recorded run starts a new game in memory and leaves the saved game alone");
  runCommand->add_option("--trace", run.trace, "Crowd size over the distance run, one JSON line per level, to this file");

  RunOptions& replayRun = line.replayRun;
  replayRun.summary = "";
  CLI::App* replayCommand = line.replayCommand =
      cli.add_subcommand("replay", "Play a recorded run again, frame for frame (in a window, or headless)");
  replayCommand->add_option("file", line.replayFile, "The replay file `run --record` wrote")->required();
  replayCommand->add_flag("--headless", replayRun.headless, "No window: the recorded frames as fast as the machine allows");
  replayCommand->add_option("--summary", replayRun.summary, "JSON line per finished level to this file ('-' for stdout)");
  replayCommand->add_option("--events", replayRun.events, "Write every analytics event as a JSON line to this file");
  replayCommand->add_option("--trace", replayRun.trace, "Crowd size over the distance run, one JSON line per level");

  line.previewCommand =
      cli.add_subcommand("preview", "Screenshot the game's prefabs side by side (with --screenshot FILE)");
  line.previewCommand->add_option("prefabs", line.previewPrefabs, "Names of the prefabs to show");
  line.previewCommand->add_option("--level-row", line.previewLevelRow,
                                  "Show this level table row from the game camera instead");
  line.previewCommand->add_option(
      "--screen", line.previewScreen,
      "Show this screen as the player meets it: " + fmt::format("{}", fmt::join(PreviewScreenNames(), ", ")));
  line.checkTablesCommand =
      cli.add_subcommand("check-tables", "Check every shipped table and report each problem with file, line and cell");
}

// `replay FILE`: a recorded run again, headless or in a window.
int RunReplayCommand(CommandLineValues& line, const std::filesystem::path& content) {
  RunOptions& replayRun = line.replayRun;
  replayRun.screenshot = line.common.screenshot;
  if (!replayRun.screenshot.empty() && !replayRun.headless) {
    std::cerr << "--screenshot with replay needs --headless\n";
    return 2;
  }
  return RunReplay(line.common, replayRun, line.replayFile, content);
}

// `run`: headless, or in a window when a display is there.
int RunGameCommand(CommandLineValues& line, uint64_t seed, const std::filesystem::path& content) {
  RunOptions& run = line.run;
  run.botSpending = ParseBotSpending(line.botSpendText).value_or(BotSpending::Thrifty);
  run.botSkill = ParseBotSkill(line.botSkillText).value_or(BotSkill::Player);
  if (!run.record.empty() && !run.remoteConfig.empty()) {
    std::cerr << "--record plays the shipped remote-config defaults; it does not combine with --remote-config\n";
    return 2;
  }
  run.screenshot = line.common.screenshot;
  if (!run.screenshot.empty() && !run.headless) {
    std::cerr << "--screenshot with run needs --headless\n";
    return 2;
  }
  if (run.headless) return RunGameHeadless(line.common, run, seed, content);
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  if (!window) {
    std::cerr << "March Fire: " << error << "; use run --headless without a display\n";
    return 1;
  }
  return RunGameWindowed(line.common, run, seed, content, *window);
}

// `--screenshot FILE` without `run` or `replay`: a preview, or else the demo scene.
int RunScreenshotCommand(const CommandLineValues& line, const std::optional<std::filesystem::path>& content,
                         const std::filesystem::path& executable) {
  if (*line.demoCommand) {
    std::cerr << "--screenshot draws the demo scene; it does not combine with the demo command\n";
    return 2;
  }
  if (*line.previewCommand) {
    // The screens' services hold the ads stand-ins, which must outlive the World.
    GameServices screenServices;
    return RunScreenshot(line.common, *content, [&](engine::World& world, std::string& error) {
      if (!line.previewScreen.empty()) return BuildScreenPreview(world, line.previewScreen, screenServices, error);
      if (line.previewLevelRow != 0) return BuildLevelPreview(world, line.previewLevelRow, error);
      return BuildPrefabPreview(world, line.previewPrefabs, error);
    });
  }
  return RunScreenshot(line.common, engine::Assets::DefaultContentRoot(executable), [](engine::World& world, std::string&) {
    BuildDemoScene(world);
    return true;
  });
}

// Runs what the parsed command line asks for.
int RunCommand(CommandLineValues& line, const std::filesystem::path& executable) {
  CommonOptions& common = line.common;
  // `--frames 10 demo` means the same as `demo --frames 10`.
  if (line.globalFrames->count() > 0 && line.demoFrames->count() == 0) line.demo.frames = common.frames;
  const std::optional<uint64_t> runSeed = ParseSeed(line.seedText);
  if (!runSeed) {
    std::cerr << "--seed: " << line.seedText << " is not a whole number from 0 to 18446744073709551615\n";
    return 2;
  }
  const bool playsTheGame = *line.runCommand || *line.replayCommand ||
                            (!*line.demoCommand && !*line.previewCommand && !*line.checkTablesCommand &&
                             common.screenshot.empty());
  std::optional<std::filesystem::path> content;
  if (playsTheGame || *line.previewCommand) {
    content = FindContent(common, executable);
    if (!content) return 2;
  }
  if (playsTheGame && common.fresh) {
    const std::filesystem::path data = common.dataDir.empty() ? engine::Assets::DefaultWritableFolder()
                                                              : std::filesystem::path(common.dataDir);
    if (!SetSaveAside(data, engine::WorldOptions{}.storeFileName)) return 1;
  }

  if (*line.replayCommand) return RunReplayCommand(line, *content);
  if (*line.runCommand) return RunGameCommand(line, *runSeed, *content);
  if (!common.screenshot.empty()) return RunScreenshotCommand(line, content, executable);
  if (*line.previewCommand) {
    std::cerr << "preview needs --screenshot FILE\n";
    return 2;
  }
  if (*line.demoCommand) return RunDemo(common, line.demo, executable);
  if (*line.checkTablesCommand) {
    const std::filesystem::path tables = common.contentDir.empty() ? engine::Assets::DefaultContentRoot(executable)
                                                                   : std::filesystem::path(common.contentDir);
    return RunCheckTables(tables, std::cout);
  }
  // Playing is also what happens without a command.
  return RunPlay(common, line.run, *runSeed, *content);
}

}  // namespace

int RunApp(int argc, char** argv) {
  const std::filesystem::path executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  CLI::App cli{"March Fire: lead a crowd of soldiers down the road."};
  CommandLineValues line;
  DefineCommandLine(cli, line);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }
  return RunCommand(line, executable);
}

}  // namespace app
