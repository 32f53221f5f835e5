/*
 * Checks saving, loading, listing and deleting files under a writable folder, and the reduction of
 * a given name to one plain file name. The fixture builds a temp folder, a quiet logger with a
 * capture, and the assets object that tells FileUtilities where the writable folder is. Relative
 * paths are resolved inside that folder and refused when they would leave it, while a flag marks a
 * path as absolute. Several tests look at the disk through std::filesystem, so the result does not
 * rest on FileUtilities' own answers.
 */
#include "game/util/FileUtilities.h"

#include "engine/assets/Assets.h"
#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"
#include "support/QuietLogger.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Corvane::Utils::FileUtilities;
namespace fs = std::filesystem;

class FileUtilitiesTest : public ::testing::Test {
 protected:
  FileUtilitiesTest()
      : logger(testsupport::QuietLoggerOptions()),
        capture(logger.AddCapture()),
        assets("content", folder.Create(), logger),
        files(assets, logger) {}

  // Members are built in declaration order: the folder must exist before assets takes its path,
  // and the logger before the capture, assets and files that use it. Destruction runs the other
  // way, so the folder goes last.
  testsupport::TempFolder folder{"mf-files"};
  engine::Logger logger;
  engine::LogCapture& capture;
  engine::Assets assets;
  FileUtilities files;
};

TEST_F(FileUtilitiesTest, SavedFilesReadBackAndLandInTheWritableFolder) {
  // The explicit length keeps the NUL and the b after it; a plain literal would end at the NUL and
  // the test would miss truncated content. The cache folder does not exist yet, so saving has to
  // make it.
  const auto path = files.SaveFile(std::string("a\0b", 3), "cache/blob");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path), folder.Path() / "cache/blob");
  EXPECT_EQ(files.LoadFile("cache/blob"), std::string("a\0b", 3));
  EXPECT_TRUE(files.IsFileExist("cache/blob"));
  EXPECT_EQ(files.GetWritablePath("x.txt"), (folder.Path() / "x.txt").string());
  EXPECT_EQ(files.GetWritableFolder(), folder.Path().string());

  ASSERT_TRUE(files.SaveTextFile({"one", "two", ""}, "lines.txt"));
  EXPECT_EQ(files.LoadTextFile("lines.txt"), (std::vector<std::string>{"one", "two", ""}));
}

TEST_F(FileUtilitiesTest, SavingReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  // The second text is shorter on purpose: writing over the old bytes without cutting the file
  // would leave the first text's tail.
  files.SaveFile("a much longer first text", "f");
  files.SaveFile("short", "f");
  EXPECT_EQ(files.LoadFile("f"), "short");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"f"});
}

TEST_F(FileUtilitiesTest, MissingFilesGiveNone) {
  EXPECT_FALSE(files.LoadFile("absent").has_value());
  EXPECT_FALSE(files.LoadTextFile("absent").has_value());
  EXPECT_FALSE(files.GetFiles("absent-folder").has_value());
  EXPECT_FALSE(files.DeleteFile("absent"));
  EXPECT_FALSE(files.IsFileExist(""));
}

// The query has a side effect: it answers false for the file but still creates the missing parent
// folders.
TEST_F(FileUtilitiesTest, IsFileExistMakesTheFilesFolder) {
  EXPECT_FALSE(files.IsFileExist("deep/er/file"));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "deep/er"));
}

TEST_F(FileUtilitiesTest, PathsThatWouldLeaveTheWritableFolderAreRefused) {
  // "a/../../outside" starts inside the folder yet reduces to "../outside", so checking only the
  // beginning of a path would not catch it.
  for (const std::string& path : std::vector<std::string>{"../outside", "a/../../outside", "/etc/passwd", "",
                                                          std::string("a\0b", 3)}) {
    // Clearing per path makes the warning checked below belong to this path and not to an earlier
    // one. The empty path is refused too, but no warning is required for it.
    capture.Clear();
    EXPECT_EQ(files.GetWritablePath(path), "") << path;
    EXPECT_FALSE(files.SaveFile("x", path).has_value()) << path;
    EXPECT_FALSE(files.LoadFile(path).has_value()) << path;
    EXPECT_FALSE(files.DeleteFile(path)) << path;
    EXPECT_FALSE(files.CreateDirectory(path, true)) << path;
    if (!path.empty()) {
      EXPECT_TRUE(capture.Contains(engine::Severity::Warning, "refused")) << path;
    }
  }
  EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "outside"));
}

TEST_F(FileUtilitiesTest, AbsolutePathsAreTakenAsGivenWhenMarked) {
  const fs::path file = folder.Path() / "abs.bin";
  ASSERT_TRUE(files.SaveFile("x", file.string(), true));
  EXPECT_EQ(files.LoadFile(file.string(), true), "x");
  EXPECT_TRUE(files.DeleteFile(file.string(), true));
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileUtilitiesTest, GetFilesListsTheFilesOfOneFolder) {
  files.SaveFile("1", "d/a");
  files.SaveFile("2", "d/b");
  files.CreateDirectory("d/sub", false);
  auto listed = files.GetFiles("d");
  ASSERT_TRUE(listed.has_value());
  // Directory iteration has no fixed order, so the list is sorted before comparing. The subfolder
  // d/sub must not appear in it.
  std::sort(listed->begin(), listed->end());
  EXPECT_EQ(*listed, (std::vector<std::string>{(folder.Path() / "d/a").string(), (folder.Path() / "d/b").string()}));
}

TEST_F(FileUtilitiesTest, CreateDirectoryWithReplaceEmptiesAnExistingFolder) {
  files.SaveFile("1", "d/a");
  EXPECT_TRUE(files.CreateDirectory("d", false));
  EXPECT_TRUE(files.IsFileExist("d/a"));
  EXPECT_TRUE(files.CreateDirectory("d", true));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "d"));
  EXPECT_FALSE(fs::exists(folder.Path() / "d/a"));
}

TEST_F(FileUtilitiesTest, SaveFileOtherThreadWritesTheFile) {
  const fs::path file = folder.Path() / "bg.bin";
  auto done = files.SaveFileOtherThread("background", file);
  // get() waits for the background write to finish, so the load below cannot run ahead of it.
  EXPECT_TRUE(done.get());
  EXPECT_EQ(files.LoadFile(file.string(), true), "background");
}

TEST(FileUtilitiesNoFolderTest, WithoutAWritableFolderRelativePathsFail) {
  engine::Logger logger(testsupport::QuietLoggerOptions());
  // The empty path stands for having no writable folder, so even a harmless relative name has
  // nowhere to resolve to.
  engine::Assets assets("content", {}, logger);
  FileUtilities files(assets, logger);
  EXPECT_EQ(files.GetWritablePath("x"), "");
  EXPECT_FALSE(files.SaveFile("x", "x").has_value());
}

// The name becomes the test's suffix, so it must be unique and made of characters GoogleTest
// accepts. An empty safe value means the given name is rejected.
struct NameCase {
  const char* name;
  std::string given;
  std::optional<std::string> safe;
};

class SafeCacheNameTest : public ::testing::TestWithParam<NameCase> {};

// Separators, NUL and spaces each turn into one underscore while dots stay, so "../levels" becomes
// ".._levels", a single component that no longer climbs. A bare "." or ".." is rejected, and 201
// characters are rejected instead of being cut to the allowed 200.
TEST_P(SafeCacheNameTest, ReducesANameToOnePlainFileName) {
  EXPECT_EQ(FileUtilities::SafeCacheName(GetParam().given), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeCacheNameTest,
    ::testing::Values(NameCase{"Plain", "levels", "levels"}, NameCase{"Extension", "levels.csv", "levels.csv"},
                      NameCase{"Climb", "../levels", ".._levels"}, NameCase{"Absolute", "/etc/passwd", "_etc_passwd"},
                      NameCase{"Backslash", "a\\b", "a_b"}, NameCase{"Nul", std::string("a\0b", 3), "a_b"},
                      NameCase{"Spaces", "my table", "my_table"}, NameCase{"Empty", "", std::nullopt},
                      NameCase{"Dot", ".", std::nullopt}, NameCase{"DotDot", "..", std::nullopt},
                      NameCase{"TooLong", std::string(201, 'a'), std::nullopt},
                      NameCase{"LongestAllowed", std::string(200, 'a'), std::string(200, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
