/*
 * Runs engine::Assets against a real temporary folder tree: reading text and checking existence
 * under a content root, creating the writable folder, and choosing both default folders. The
 * fixture tests that read or look up files lay them out with WriteFile, point an Assets at
 * root/content and root/data, and then check the returned value, with the captured log beside it
 * where messages matter. The last two tests do without the fixture and depend on environment
 * variables. One of them changes XDG_DATA_HOME and HOME, which belong to the whole process, so
 * ScopedEnv puts them back after each row.
 */
#include "engine/assets/Assets.h"
#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include "support/QuietLogger.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope, then puts it back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may no longer be valid after setenv or unsetenv.
    if (const char* old = std::getenv(name)) {
      previous = old;
    }
    // Null asks for the variable to be unset; any other pointer sets it to that text.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable did not exist before, so it is removed again rather
    // than left set.
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A copy would restore the variable a second time, at whatever later point it was destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept and the destructor uses it again, so the name must outlive the
  // object; string literals do.
  const char* name;
  std::optional<std::string> previous;
};

// Parent folders come first because ofstream does not create them. Binary mode keeps "\r\n" and
// byte order marks as given, and the temporary stream closes at the end of its statement, so the
// file is complete on return.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

LoggerOptions Quiet() { return testsupport::QuietLoggerOptions(); }

// Members initialise in the order they are declared: root needs folder, and capture needs log, so
// keep each pair in this order.
class AssetsTest : public testing::Test {
 protected:
  testsupport::TempFolder folder{"mf-assets"};
  fs::path root = folder.Create();
  Logger log{Quiet()};
  LogCapture& capture = log.AddCapture();
};

TEST_F(AssetsTest, ReadsTextRelativeToTheContentRoot) {
  const std::string table = "Level,Gates\r\n1,3\r\n";
  WriteFile(root / "content" / "tables" / "levels.csv", table);
  WriteFile(root / "content" / "bom.json", "\xEF\xBB\xBF{\"a\": 1}");
  WriteFile(root / "content" / "empty.txt", "");
  Assets assets(root / "content", root / "data", log);

  EXPECT_EQ(assets.ContentRoot(), root / "content");
  EXPECT_EQ(assets.ReadText("tables/levels.csv"), table);
  // A ".." is fine as long as the path stays inside the root; this one works out to
  // tables/levels.csv.
  EXPECT_EQ(assets.ReadText("./tables/../tables/levels.csv"), table);
  // The three byte order mark bytes at the start of the file are expected to be gone from the
  // text.
  EXPECT_EQ(assets.ReadText("bom.json"), "{\"a\": 1}");
  // An empty file yields an empty string, which is a different result from the nullopt of a
  // missing one.
  EXPECT_EQ(assets.ReadText("empty.txt"), "");
  EXPECT_FALSE(capture.Contains(""));
}

TEST_F(AssetsTest, MissingOrOutsidePathsWarnAndGiveNothing) {
  // This file really exists, so a refusal below comes from where it lies and not from a failed
  // open.
  WriteFile(root / "secret.txt", "outside");
  WriteFile(root / "content" / "folder" / "inner.txt", "x");
  Assets assets(root / "content", root / "data", log);
  // Covers a missing file, a folder, and three ways out of the root. "folder/../../secret.txt"
  // passes through a real folder first but still works out to ../secret.txt.
  const std::vector<std::string> paths = {
      "nope.txt", "folder", "../secret.txt", "folder/../../secret.txt", (root / "secret.txt").string(), ""};
  for (const std::string& path : paths) {
    // Clearing per path makes the count below belong to this path alone: one message, no more.
    capture.Clear();
    EXPECT_EQ(assets.ReadText(path), std::nullopt) << path;
    EXPECT_EQ(capture.Count(""), 1u) << path;
    EXPECT_TRUE(capture.Contains(Severity::Warning, path.empty() ? "''" : path)) << path;
  }
}

TEST_F(AssetsTest, ExistsSeesFilesAndFoldersInsideTheRootOnly) {
  WriteFile(root / "secret.txt", "outside");
  WriteFile(root / "content" / "fonts" / "main.ttf", "font");
  Assets assets(root / "content", root / "data", log);
  EXPECT_TRUE(assets.Exists("fonts/main.ttf"));
  // Folders count as existing here, although ReadText gives nothing for them.
  EXPECT_TRUE(assets.Exists("fonts"));
  EXPECT_FALSE(assets.Exists("fonts/other.ttf"));
  EXPECT_FALSE(assets.Exists("../secret.txt"));
  EXPECT_FALSE(assets.Exists((root / "secret.txt").string()));
}

TEST_F(AssetsTest, WritableFolderIsCreatedOnDemand) {
  Assets assets(root / "content", root / "deep" / "data", log);
  EXPECT_EQ(assets.WritableFolder(), root / "deep" / "data");
  // Constructing an Assets and asking for the folder must leave the disk untouched; only
  // EnsureWritableFolder creates it, missing parents included.
  EXPECT_FALSE(fs::exists(assets.WritableFolder()));
  EXPECT_TRUE(assets.EnsureWritableFolder());
  EXPECT_TRUE(fs::is_directory(assets.WritableFolder()));
  EXPECT_TRUE(assets.EnsureWritableFolder());  // already there is fine

  // A regular file stands where a parent folder is needed, so creation fails whatever rights the
  // test runs with.
  WriteFile(root / "blocked", "a file where the folder should go");
  Assets blocked(root / "content", root / "blocked" / "data", log);
  EXPECT_FALSE(blocked.EnsureWritableFolder());
  EXPECT_TRUE(capture.Contains(Severity::Error, (root / "blocked" / "data").string()));
}

TEST_F(AssetsTest, DefaultContentRootPrefersTheFolderBesideTheBinary) {
  struct Case {
    const char* name;
    std::vector<fs::path> folders;  // created under root
    std::vector<fs::path> files;    // created under root
    fs::path executable;
    fs::path expected;
  };
  const fs::path marker = Assets::kContentMarker;
  // A content folder beside the binary wins even without a marker. Otherwise up to three levels
  // above are searched, nearest first, and only marked folders count. From repo/build/debug/app
  // the third level up is repo, so repo/content is found; from repo/a/build/debug/app it is
  // repo/a, and the marked folder one level higher is out of reach.
  const std::vector<Case> cases = {
      {"beside the binary wins",
       {"repo/content", "repo/build/app/content"},
       {"repo/content" / marker},
       "repo/build/app/march-fire",
       "repo/build/app/content"},
      {"marked folder one level up",
       {},
       {"repo/build/content" / marker},
       "repo/build/app/march-fire",
       "repo/build/content"},
      {"marked folder three levels up",
       {},
       {"repo/content" / marker},
       "repo/build/debug/app/march-fire",
       "repo/content"},
      {"four levels up is too far",
       {},
       {"repo/content" / marker},
       "repo/a/build/debug/app/march-fire",
       "repo/a/build/debug/app/content"},
      {"unmarked folder is ignored",
       {"repo/content"},
       {},
       "repo/build/app/march-fire",
       "repo/build/app/content"},
      {"nearest marked folder wins",
       {},
       {"repo/content" / marker, "repo/build/content" / marker},
       "repo/build/app/march-fire",
       "repo/build/content"},
      {"nothing found falls back beside the binary", {}, {}, "bin/march-fire", "bin/content"},
  };
  for (const Case& c : cases) {
    // Starting from an empty root keeps a marked folder of an earlier row from being found in this
    // one.
    fs::remove_all(root);
    fs::create_directories(root);
    for (const fs::path& folder : c.folders) fs::create_directories(root / folder);
    // WriteFile also creates the folder around the marker, so rows with a marker need not list
    // that folder.
    for (const fs::path& file : c.files) WriteFile(root / file, "# marker\n");
    EXPECT_EQ(Assets::DefaultContentRoot(root / c.executable), root / c.expected) << c.name;
  }
}

TEST(AssetsContentTest, RepositoryContentFolderCarriesTheMarker) {
  const char* content = std::getenv("MF_CONTENT_DIR");
  if (content == nullptr) {
    GTEST_SKIP() << "MF_CONTENT_DIR is not set";
  }
  // Without the marker the search above the binary would pass over this folder, as the "unmarked
  // folder is ignored" row shows.
  EXPECT_TRUE(fs::is_regular_file(fs::path(content) / Assets::kContentMarker));
}

TEST(AssetsEnvTest, DefaultWritableFolderFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // Null leaves the variable unset for that row. A relative XDG_DATA_HOME is passed over in favour
  // of HOME, and with neither usable the folder lands in the working directory.
  const std::vector<Case> cases = {
      {"/xdg/data", "/home/player", "/xdg/data/march-fire"},
      {nullptr, "/home/player", "/home/player/.local/share/march-fire"},
      {"", "/home/player", "/home/player/.local/share/march-fire"},
      {"relative/data", "/home/player", "/home/player/.local/share/march-fire"},
      {nullptr, nullptr, "./march-fire-data"},
      {"", "", "./march-fire-data"},
  };
  for (const Case& c : cases) {
    // Both guards end with the loop body, so the next row starts from the real environment again.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Assets::DefaultWritableFolder(), c.expected)
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace engine
