/*
 * Parses the command line, picks one mode and runs it, and returns the process exit code. RunApp
 * fills plain option structs and hands them to the runner for the demo, a screenshot, the headless
 * game, the windowed game or the table check; playing is the fallback. The runners that simulate
 * follow one pattern: make the world options, create the World, attach a renderer where pixels are
 * needed, install a scene or the game, then let FrameDriver run the frames. Windows, services and
 * summary streams are created before the World that uses them, so the World is torn down first.
 */
#include "app/CommandLine.h"

#include "app/demo/DemoScene.h"
#include "app/demo/EngineDemo.h"
#include "app/preview/PrefabPreview.h"
#include "app/preview/ScreenPreview.h"
#include "app/run/GameRun.h"
#include "app/tools/CheckTablesCommand.h"
#include "engine/audio/openal/OpenAlAudioDevice.h"
#include "engine/assets/Assets.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/PngFile.h"
#include "engine/window/Window.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace app {

namespace {

// Values of the global options, shared by the sub-commands. An empty string or a 0 means the
// option was not given and the runner applies its own default, so these initial values double as
// the "unset" markers.
struct CommonOptions {
  std::string contentDir;
  std::string dataDir;
  bool quiet = false;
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

// An empty folder option selects the engine's default; the content default is worked out from the
// executable's path, not from the working directory. Callers may adjust the returned copy before
// building a World: screenshots clear the writable folder and windowed play changes the clock
// setting.
engine::WorldOptions MakeWorldOptions(const CommonOptions& common, const std::filesystem::path& executable,
                                      uint64_t seed) {
  engine::WorldOptions options;
  options.seed = seed;
  options.contentRoot = common.contentDir.empty() ? engine::Assets::DefaultContentRoot(executable)
                                                  : std::filesystem::path(common.contentDir);
  options.writableFolder = common.dataDir.empty() ? engine::Assets::DefaultWritableFolder()
                                                  : std::filesystem::path(common.dataDir);
  options.log.console = !common.quiet;
  return options;
}

// Simulates the demo without a renderer and reports it as one JSON line. Returns 0, or 1 when the
// summary file cannot be opened; an empty --summary skips the output and still returns 0.
int RunDemo(const CommonOptions& common, const DemoOptions& demo, const std::filesystem::path& executable) {
  engine::World world(MakeWorldOptions(common, executable, demo.seed));
  world.GetLog().Info("Content folder: " + world.GetAssets().ContentRoot().string() +
                      ", data folder: " + world.GetAssets().WritableFolder().string());
  BuildEngineDemo(world, demo.marchers);
  world.GetLog().Info("Engine demo: " + std::to_string(demo.frames) + " frames, " +
                      std::to_string(demo.marchers) + " marchers, seed " + std::to_string(demo.seed));
  // steady_clock is monotonic, so a change of the system clock during the run cannot distort the
  // result. The interval covers the frames alone, not the building of the scene.
  const auto started = std::chrono::steady_clock::now();
  engine::FrameDriver::RunHeadless(world, demo.frames);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const EngineDemoResult result = ReadEngineDemo(world);
  world.GetLog().Info("Engine demo done: " + std::to_string(result.simulatedSeconds) + " s simulated in " +
                      std::to_string(wall) + " s of wall time");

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

// Takes one screenshot, from window to PNG. Returns 1 when the window, GL or the output fails, and
// 2 when `build` cannot make the requested scene. The window is declared before the World, so the
// World and its renderer are destroyed while the window still exists.
int RunScreenshot(const CommonOptions& common, const std::filesystem::path& executable, const SceneBuilder& build) {
  std::string error;
  std::unique_ptr<engine::Window> window = OpenScreenshotWindow();
  if (!window) return 1;
  // The fixed seed of 1 makes repeated screenshots start from the same random sequence.
  engine::WorldOptions worldOptions = MakeWorldOptions(common, executable, 1);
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

  // The parser rejects 0 and negative values, so 0 here means --frames was absent: no option gives
  // 30 frames, --frames 90 gives 90.
  const int64_t frames = common.frames > 0 ? common.frames : kScreenshotFrames;
  engine::FrameDriver::RunHeadless(world, frames);
  engine::Texture image;
  // The test short-circuits: when ReadPixels fails, WritePng is not called and `error` is still
  // empty, which is how the message tells a missing picture from a failed write.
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
  // Opening a file truncates it. When that fails the stream stays null, just as it does for an
  // empty target, and Failed() is what tells the two cases apart.
  explicit SummarySink(const std::string& target) {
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
  // Points at std::cout or at this object's own file, so the sink has to outlive whoever holds the
  // pointer. Null means no summary is to be written.
  std::ostream* Stream() const { return out; }
  bool Failed() const { return failed; }

 private:
  std::ofstream file;
  std::ostream* out = nullptr;
  bool failed = false;
};

// The game headless at the fixed step, as fast as the machine allows; with
// --screenshot it also draws offscreen and writes the last frame.
int RunGameHeadless(const CommonOptions& common, const RunOptions& run, uint64_t seed,
                    const std::filesystem::path& executable) {
  // Opened before anything else, so a bad path ends the run before a level is played.
  SummarySink summary(run.summary);
  if (summary.Failed()) {
    std::cerr << "Cannot write the summary to " << run.summary << '\n';
    return 1;
  }
  std::unique_ptr<engine::Window> window;
  GameServices services;  // outlives the World
  engine::World world(MakeWorldOptions(common, executable, seed));
  // Stays null when no screenshot was asked for; the capture step after the run tests exactly
  // this.
  engine::GlRenderer* renderer = nullptr;
  if (!run.screenshot.empty()) {
    window = OpenScreenshotWindow();
    if (!window) return 1;
    renderer = AttachScreenshotRenderer(world, *window);
    if (renderer == nullptr) return 1;
  } else {
    // The reference layout's size, so screens lay out as on a phone.
    world.GetInput().SetScreenSize(1080, 1920);
  }
  // The installed game reports its finished levels through this variable and the stop condition
  // below reads it, so it has to live until the run ends.
  int finished = 0;
  InstallGameBehindLoadingScreen(world, run, /*windowed=*/false, services, summary.Stream(), finished);
  // Keeps a headless run finite. An explicit --max-frames wins; otherwise DefaultFrameLimit
  // chooses a limit from the run options.
  const int64_t limit = run.maxFrames > 0 ? run.maxFrames : DefaultFrameLimit(run);
  const auto started = std::chrono::steady_clock::now();
  // The callback returns true to go on. With --levels 3 it holds at 0, 1 and 2 finished levels and
  // stops the run at 3; with 0 levels it holds throughout and the frame limit ends the run.
  const int64_t frames = engine::FrameDriver::RunHeadless(
      world, limit, [&] { return run.levels <= 0 || finished < run.levels; });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  int code = 0;
  if (renderer != nullptr) {
    engine::Texture image;
    std::string error;
    if (!renderer->ReadPixels(image) || !engine::WritePng(run.screenshot, image, error)) {
      std::cerr << "Cannot write the screenshot " << run.screenshot << ": "
                << (error.empty() ? std::string("nothing was drawn") : error) << '\n';
      // The failure is remembered rather than returned, so the renderer is still released and the
      // run is still logged.
      code = 1;
    } else {
      std::cout << "Screenshot " << run.screenshot << ": " << image.width << "x" << image.height << ", " << frames
                << " frames\n";
    }
    // `renderer` dangles from here on, as the World owned the object; nothing below may use it.
    world.SetRenderer(nullptr);
  }
  const double simulated = world.GetTime().unscaledTime;
  world.GetLog().Info(fmt::format("Run finished: {} levels in {} frames, {:.1f} s simulated in {:.2f} s ({:.1f}x real time)",
                                  finished, frames, simulated, wall, wall > 0.0 ? simulated / wall : 0.0));
  // Exit code 3 marks a run that used up the built-in limit before its levels were done. With
  // --max-frames an early stop is what the user asked for, so `code` stands. For example, `run
  // --headless --levels 5` that reaches the limit with 2 levels finished returns 3.
  if (run.maxFrames <= 0 && run.levels > 0 && finished < run.levels && frames >= limit) {
    std::cerr << "The run stopped at its frame limit after " << finished << " of " << run.levels << " levels\n";
    return 3;
  }
  return code;
}

// The game in a window until it is closed (Escape quits).
int RunGameWindowed(const CommonOptions& common, const RunOptions& run, uint64_t seed,
                    const std::filesystem::path& executable, engine::Window& window) {
  SummarySink summary(run.summary);
  engine::WorldOptions options = MakeWorldOptions(common, executable, seed);
  options.virtualRealTime = false;
  GameServices services;  // outlives the World
  engine::World world(options);
  const glm::ivec2 drawable = window.DrawableSize();
  world.GetInput().SetScreenSize(drawable.x, drawable.y);
  std::string error;
  std::unique_ptr<engine::GlRenderer> renderer = engine::GlRenderer::Create(world, &window, {}, error);
  // RunPlay reads this non-zero result as its cue to fall back to the headless demo.
  if (!renderer) {
    std::cerr << "March Fire: cannot draw (" << error << ")\n";
    return 1;
  }
  world.SetRenderer(std::move(renderer));
  // Sound card when there is one; the silent device (with a warning) when not.
  world.SetAudio(engine::CreateOpenAlAudioDevice(world.GetLog()));
  int finished = 0;
  // Under autoplay the windowed argument is false although a window is open, so a bot run gets the
  // same flag as a headless one.
  InstallGameBehindLoadingScreen(world, run, /*windowed=*/!run.autoplay, services, summary.Stream(), finished);
  world.GetLog().Info("March Fire: tap to play, drag to steer, Escape to quit");

  engine::WindowedLoopHooks hooks = window.LoopHooks(world.GetInput());
  // Copied out because the hook is replaced below by a lambda that calls it; calling
  // hooks.pumpEvents from inside that lambda would recurse without end.
  const std::function<bool()> pump = hooks.pumpEvents;
  // --max-frames wins over the global --frames; 0 in both means no frame limit.
  const int64_t frameLimit = run.maxFrames > 0 ? run.maxFrames : common.frames;
  // Puts the game's own stop conditions in front of the window's event pump; false ends the loop.
  // The checks run before new events are read, so they see the input and counters as the previous
  // pass left them. Locals are captured by reference, which holds because RunWindowed returns
  // before they go out of scope.
  hooks.pumpEvents = [&] {
    if (world.GetInput().GetKeyDown(engine::KeyCode::Escape)) window.RequestClose();
    if (frameLimit > 0 && world.GetTime().frameCount >= frameLimit) return false;
    // --levels ends a windowed run when the bot plays; a person can go on past that count.
    if (run.levels > 0 && run.autoplay && finished >= run.levels) return false;
    return pump();
  };
  const int64_t frames = engine::FrameDriver::RunWindowed(world, hooks);
  world.GetLog().Info("Window closed after " + std::to_string(frames) + " frames, " + std::to_string(finished) +
                      " levels finished");
  // The renderer's GL objects go while the context still exists.
  world.SetRenderer(nullptr);
  return 0;
}

// The game in a window from the saved record. Without a display (or without
// GL) it says so and plays a short headless autoplay demo instead.
int RunPlay(const CommonOptions& common, RunOptions run, uint64_t seed, const std::filesystem::path& executable) {
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  if (window) {
    const int code = RunGameWindowed(common, run, seed, executable, *window);
    // Zero means the game ran in the window and the program is done. Otherwise the window is
    // closed and the headless fallback takes over.
    if (code == 0) return 0;
    window.reset();
  } else {
    std::cerr << "March Fire: " << error << "; playing a headless autoplay demo instead.\n";
  }
  // `run` was passed by value, so these overrides stay in this function. Nobody can steer without
  // a window, hence the bot. With --frames 500 the run ends at 500 frames or 3 levels, whichever
  // comes first.
  run.headless = true;
  run.autoplay = true;
  run.levels = 3;  // the demo plays a few levels; play itself takes no --levels
  if (run.maxFrames <= 0 && common.frames > 0) run.maxFrames = common.frames;
  if (run.summary.empty()) run.summary = "-";
  return RunGameHeadless(common, run, seed, executable);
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

}  // namespace

// Declares the options, parses them, then dispatches. The order of the tests matters: run comes
// first because it gives --screenshot its own meaning, then screenshots of a scene, then the
// commands that draw nothing, and playing last. Exit code 2 marks options that do not go together.
int RunApp(int argc, char** argv) {
  const std::filesystem::path executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  CLI::App cli{"March Fire: lead a crowd of soldiers down the road."};
  cli.require_subcommand(0, 1);
  cli.fallthrough();  // global options may follow the sub-command too

  CommonOptions common;
  cli.add_option("--content", common.contentDir, "Content folder (default: beside the binary)");
  cli.add_option("--data-dir", common.dataDir, "Writable folder for saves and caches (default: XDG data folder)");
  cli.add_flag("--quiet", common.quiet, "No log output on the console");
  cli.add_option("--screenshot", common.screenshot, "Render the demo scene and write the last frame to this PNG");
  // The handle is kept because demo has a --frames of its own. After parsing, count() shows which
  // of the two was typed; the stored values cannot, since demo.frames starts at 600.
  CLI::Option* globalFrames =
      cli.add_option("--frames", common.frames, "Frames to run (screenshot: before the capture, default 30; play: until closed)")
          ->check(CLI::PositiveNumber);

  DemoOptions demo;
  CLI::App* demoCommand = cli.add_subcommand("demo", "Run the engine demo scene headless and print a summary");
  CLI::Option* demoFrames =
      demoCommand->add_option("--frames", demo.frames, "Frames to simulate at the fixed step")->check(CLI::PositiveNumber);
  demoCommand->add_option("--marchers", demo.marchers, "Marchers the demo spawns")->check(CLI::NonNegativeNumber);
  demoCommand->add_option("--seed", demo.seed, "Random seed");
  demoCommand->add_option("--summary", demo.summary, "Where to write the JSON summary ('-' for stdout)");

  CLI::App* playCommand = cli.add_subcommand("play", "Play the game in a window (default)");

  RunOptions run;
  // Shared by play and run. At most one sub-command is accepted, so their two --seed options do
  // not compete.
  uint64_t runSeed = 1;
  playCommand->add_option("--seed", runSeed, "Random seed");
  CLI::App* runCommand = cli.add_subcommand("run", "Play the game: in a window, or headless at the fixed step");
  runCommand->add_flag("--headless", run.headless, "No window: fixed steps as fast as the machine allows");
  runCommand->add_flag("--autoplay", run.autoplay, "The bot plays, through injected input");
  runCommand->add_option("--levels", run.levels, "Stop after this many finished levels (0: no limit)")
      ->check(CLI::NonNegativeNumber);
  runCommand->add_option("--seed", runSeed, "Random seed");
  runCommand->add_option("--summary", run.summary, "JSON line per finished level to this file ('-' for stdout)");
  runCommand->add_option("--max-frames", run.maxFrames, "Stop after this many frames")->check(CLI::PositiveNumber);
  runCommand->add_option("--remote-config", run.remoteConfig, "Remote-config values: a JSON file or URL");
  runCommand->add_option("--events", run.events, "Write every analytics event as a JSON line to this file");
  std::vector<std::string> previewPrefabs;
  CLI::App* previewCommand =
      cli.add_subcommand("preview", "Screenshot the game's prefabs side by side (with --screenshot FILE)");
  previewCommand->add_option("prefabs", previewPrefabs, "Names of the prefabs to show");
  int previewLevelRow = 0;
  previewCommand->add_option("--level-row", previewLevelRow, "Show this level table row from the game camera instead");
  std::string previewScreen;
  previewCommand->add_option("--screen", previewScreen,
                             "Show this screen as the player meets it: " + fmt::format("{}", fmt::join(PreviewScreenNames(), ", ")));
  CLI::App* checkTablesCommand =
      cli.add_subcommand("check-tables", "Check every shipped table and report each problem with file, line and cell");

  // CLI11 throws for --help as well, so this path is not just for errors: cli.exit prints the
  // fitting text and returns the code, which is 0 for help.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }

  // `--frames 10 demo` means the same as `demo --frames 10`.
  if (globalFrames->count() > 0 && demoFrames->count() == 0) demo.frames = common.frames;

  if (*runCommand) {
    // --screenshot is a global option, so it has to be copied over after parsing; RunGameHeadless
    // looks at run.screenshot.
    run.screenshot = common.screenshot;
    if (!run.screenshot.empty() && !run.headless) {
      std::cerr << "--screenshot with run needs --headless\n";
      return 2;
    }
    if (run.headless) return RunGameHeadless(common, run, runSeed, executable);
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
    if (!window) {
      std::cerr << "March Fire: " << error << "; use run --headless without a display\n";
      return 1;
    }
    return RunGameWindowed(common, run, runSeed, executable, *window);
  }
  if (!common.screenshot.empty()) {
    if (*demoCommand) {
      std::cerr << "--screenshot draws the demo scene; it does not combine with the demo command\n";
      return 2;
    }
    if (*previewCommand) {
      // The screens' services hold the ads stand-ins, which must outlive the World.
      GameServices screenServices;
      // The builder is called inside RunScreenshot, so the captured locals are still alive. When
      // several preview options are given, --screen wins over --level-row, which wins over prefab
      // names; a row of 0 counts as not given.
      return RunScreenshot(common, executable, [&](engine::World& world, std::string& error) {
        if (!previewScreen.empty()) return BuildScreenPreview(world, previewScreen, screenServices, error);
        if (previewLevelRow != 0) return BuildLevelPreview(world, previewLevelRow, error);
        return BuildPrefabPreview(world, previewPrefabs, error);
      });
    }
    return RunScreenshot(common, executable, [](engine::World& world, std::string&) {
      BuildDemoScene(world);
      return true;
    });
  }
  if (*previewCommand) {
    std::cerr << "preview needs --screenshot FILE\n";
    return 2;
  }
  if (*demoCommand) return RunDemo(common, demo, executable);
  if (*checkTablesCommand) {
    // The check needs no World, so the content folder is resolved here by the same rule as in
    // MakeWorldOptions; keep the two in step.
    const std::filesystem::path content = common.contentDir.empty() ? engine::Assets::DefaultContentRoot(executable)
                                                                    : std::filesystem::path(common.contentDir);
    return RunCheckTables(content, std::cout);
  }
  (void)playCommand;  // playing is also what happens without a command
  return RunPlay(common, run, runSeed, executable);
}

}  // namespace app
