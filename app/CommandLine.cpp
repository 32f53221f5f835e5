#include "app/CommandLine.h"

#include "app/demo/DemoScene.h"
#include "app/demo/EngineDemo.h"
#include "app/preview/PrefabPreview.h"
#include "app/tools/CheckTablesCommand.h"
#include "engine/audio/openal/OpenAlAudioDevice.h"
#include "engine/assets/Assets.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/World.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/PngFile.h"
#include "engine/window/Window.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace app {

namespace {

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
constexpr int64_t kScreenshotFrames = 30;

struct DemoOptions {
  int64_t frames = 600;
  int marchers = 200;
  uint64_t seed = 1;
  std::string summary = "-";
};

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

int RunDemo(const CommonOptions& common, const DemoOptions& demo, const std::filesystem::path& executable) {
  engine::World world(MakeWorldOptions(common, executable, demo.seed));
  world.GetLog().Info("Content folder: " + world.GetAssets().ContentRoot().string() +
                      ", data folder: " + world.GetAssets().WritableFolder().string());
  BuildEngineDemo(world, demo.marchers);
  world.GetLog().Info("Engine demo: " + std::to_string(demo.frames) + " frames, " +
                      std::to_string(demo.marchers) + " marchers, seed " + std::to_string(demo.seed));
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
int RunScreenshot(const CommonOptions& common, const std::filesystem::path& executable, const SceneBuilder& build) {
  std::string error;
  engine::WindowOptions windowOptions;
  windowOptions.size = {kScreenshotWidth, kScreenshotHeight};
  windowOptions.hidden = true;
  windowOptions.resizable = false;
  std::unique_ptr<engine::Window> window = engine::Window::Open(windowOptions, error);
  if (!window) {
    std::cerr << "Cannot take a screenshot: " << error << ". Run it with a display, or under xvfb-run.\n";
    return 1;
  }
  engine::World world(MakeWorldOptions(common, executable, 1));
  world.GetInput().SetScreenSize(kScreenshotWidth, kScreenshotHeight);
  engine::GlRendererOptions renderOptions;
  renderOptions.offscreenSize = {kScreenshotWidth, kScreenshotHeight};
  std::unique_ptr<engine::GlRenderer> created = engine::GlRenderer::Create(world, window.get(), renderOptions, error);
  if (!created) {
    std::cerr << "Cannot take a screenshot: " << error << '\n';
    return 1;
  }
  engine::GlRenderer& renderer = *created;
  world.SetRenderer(std::move(created));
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

// The demo scene in a window until it is closed (or Escape, or --frames).
// Without a display it says so and runs the headless demo instead.
int RunPlay(const CommonOptions& common, const DemoOptions& demo, const std::filesystem::path& executable) {
  std::string error;
  std::unique_ptr<engine::Window> window = engine::Window::Open({}, error);
  if (!window) {
    std::cerr << "March Fire: " << error << "; running the headless engine demo instead.\n";
    return RunDemo(common, demo, executable);
  }
  engine::WorldOptions options = MakeWorldOptions(common, executable, demo.seed);
  options.virtualRealTime = false;
  engine::World world(options);
  const glm::ivec2 drawable = window->DrawableSize();
  world.GetInput().SetScreenSize(drawable.x, drawable.y);
  std::unique_ptr<engine::GlRenderer> renderer = engine::GlRenderer::Create(world, window.get(), {}, error);
  if (!renderer) {
    std::cerr << "March Fire: cannot draw (" << error << "); running the headless engine demo instead.\n";
    window.reset();
    return RunDemo(common, demo, executable);
  }
  world.SetRenderer(std::move(renderer));
  // Sound card when there is one; the silent device (with a warning) when not.
  world.SetAudio(engine::CreateOpenAlAudioDevice(world.GetLog()));
  BuildDemoScene(world);
  world.GetLog().Info("Playing the demo scene in a window; drag to steer, Space for confetti, Escape to quit");

  engine::WindowedLoopHooks hooks = window->LoopHooks(world.GetInput());
  const std::function<bool()> pump = hooks.pumpEvents;
  const int64_t frameLimit = common.frames;
  hooks.pumpEvents = [&] {
    if (world.GetInput().GetKeyDown(engine::KeyCode::Escape)) window->RequestClose();
    if (frameLimit > 0 && world.GetTime().frameCount >= frameLimit) return false;
    return pump();
  };
  const int64_t frames = engine::FrameDriver::RunWindowed(world, hooks);
  world.GetLog().Info("Window closed after " + std::to_string(frames) + " frames");
  // The renderer's GL objects go while the context still exists.
  world.SetRenderer(nullptr);
  return 0;
}

// The real binary, so the content beside it is found when the game is started
// through PATH or a symlink; argv[0] only when the kernel cannot tell.
std::filesystem::path ExecutablePath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self;
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "march-fire", error);
}

}  // namespace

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
  std::vector<std::string> previewPrefabs;
  CLI::App* previewCommand =
      cli.add_subcommand("preview", "Screenshot the game's prefabs side by side (with --screenshot FILE)");
  previewCommand->add_option("prefabs", previewPrefabs, "Names of the prefabs to show")->required();
  CLI::App* checkTablesCommand =
      cli.add_subcommand("check-tables", "Check every shipped table and report each problem with file, line and cell");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }

  // `--frames 10 demo` means the same as `demo --frames 10`.
  if (globalFrames->count() > 0 && demoFrames->count() == 0) demo.frames = common.frames;

  if (!common.screenshot.empty()) {
    if (*demoCommand) {
      std::cerr << "--screenshot draws the demo scene; it does not combine with the demo command\n";
      return 2;
    }
    if (*previewCommand) {
      return RunScreenshot(common, executable, [&](engine::World& world, std::string& error) {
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
    const std::filesystem::path content = common.contentDir.empty() ? engine::Assets::DefaultContentRoot(executable)
                                                                    : std::filesystem::path(common.contentDir);
    return RunCheckTables(content, std::cout);
  }
  (void)playCommand;  // playing is also what happens without a command
  return RunPlay(common, demo, executable);
}

}  // namespace app
