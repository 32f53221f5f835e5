#pragma once

#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "game/util/DownloadFileUtil.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// A World with a writable folder, its download utility and a loopback
// server. Frame() steps only once every answer the server is not holding
// has reached the World, so frame counts never depend on the network's speed.
class DownloadFixture : public ::testing::Test {
 protected:
  DownloadFixture()
      : folder("mf-download"),
        world(std::make_unique<engine::World>(Options(folder))),
        log(world->GetLog().AddCapture()),
        util(Corvane::Utils::DownloadFileUtil::GetOrCreate(*world)) {}

  // Writable folder and content root side by side in one temp folder.
  static engine::WorldOptions Options(const TempFolder& temp) {
    engine::WorldOptions options = QuietWorldOptions();
    options.writableFolder = temp.Create() / "data";
    options.contentRoot = temp.Path() / "content";
    std::filesystem::create_directories(options.writableFolder);
    std::filesystem::create_directories(options.contentRoot);
    return options;
  }

  void TearDown() override {
    world.reset();
    server.Stop();
  }

  void Frame() {
    ASSERT_TRUE(SettleRequests(util.Requests(), server));
    world->Step();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Whole frames covering `seconds` of game time.
  void Run(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  const std::filesystem::path& WritableFolder() const { return world->GetOptions().writableFolder; }
  std::filesystem::path Writable(const std::string& name) const { return WritableFolder() / name; }
  void WriteContent(const std::string& relative, const std::string& text) const {
    const auto file = world->GetOptions().contentRoot / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Writable(name), std::ios::binary) << bytes;
  }
  std::optional<std::string> ReadFile(const std::string& name) const {
    std::ifstream in(Writable(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 public:
  static std::string VersionBytes(int32_t version) {
    const auto raw = static_cast<uint32_t>(version);
    return std::string{static_cast<char>(raw & 0xff), static_cast<char>((raw >> 8) & 0xff),
                       static_cast<char>((raw >> 16) & 0xff), static_cast<char>((raw >> 24) & 0xff)};
  }

 protected:
  TempFolder folder;
  LoopbackHttpServer server;
  std::unique_ptr<engine::World> world;
  engine::LogCapture& log;
  Corvane::Utils::DownloadFileUtil& util;
};

}  // namespace testsupport
