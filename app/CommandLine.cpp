#include "app/CommandLine.h"

#include "app/demo/EngineDemo.h"
#include "engine/assets/Assets.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/World.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <fstream>
#include <iostream>

namespace app {

namespace {

struct CommonOptions {
  std::string contentDir;
  std::string dataDir;
  bool quiet = false;
};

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

  DemoOptions demo;
  CLI::App* demoCommand = cli.add_subcommand("demo", "Run the engine demo scene headless and print a summary");
  demoCommand->add_option("--frames", demo.frames, "Frames to simulate at the fixed step")->check(CLI::PositiveNumber);
  demoCommand->add_option("--marchers", demo.marchers, "Marchers the demo spawns")->check(CLI::NonNegativeNumber);
  demoCommand->add_option("--seed", demo.seed, "Random seed");
  demoCommand->add_option("--summary", demo.summary, "Where to write the JSON summary ('-' for stdout)");

  cli.add_subcommand("play", "Play the game (default)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }

  if (*demoCommand) return RunDemo(common, demo, executable);

  // The window, renderer and game scenes land next; until then playing runs the
  // engine demo headless so the command always shows something working.
  std::cerr << "March Fire: the windowed game is not built yet; running the headless engine demo.\n";
  return RunDemo(common, demo, executable);
}

}  // namespace app
