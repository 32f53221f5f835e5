/*
 * Tests downloads against a local HTTP server: retries, time-outs, result and progress callbacks,
 * and the versioned cache. A test sets the server's answer for a path, starts a download, moves
 * time on by frames or seconds, and compares the server's hit count with the recorded results and
 * the files on disk. A cache entry is two files, the data under its name and a four-byte version
 * under the same name with ver added. The result is reported first and the cache is written 0.5 s
 * after the answer, so tests that look for written files run past that delay.
 */
#include "game/util/DownloadFileUtil.h"

#include "game/util/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Corvane::Utils::DownloadFileType;
using Corvane::Utils::DownloadFileUtil;

// What one download's result action saw.
struct Results {
  int calls = 0;
  // Holds what the latest call saw: a null request is how a failed download or one without an
  // address is reported.
  bool gotNone = false;
  std::string text;
  DownloadFileUtil::ResultAction Action() {
    // The action keeps a pointer to this object, so the object has to stay where it is until its
    // download can no longer report.
    return [this](engine::WebRequest* request) {
      ++calls;
      gotNone = request == nullptr;
      if (request) text = request->Text();
    };
  }
};

class DownloadFileUtilTest : public testsupport::DownloadFixture {
 protected:
  // A download that bypasses the cache. The defaults allow 5 s per attempt and three retries, and
  // send the first request without a wait.
  void Plain(const std::string& path, Results& results, float timeOut = 5.0f, bool keep = true, int retries = 3,
             float wait = 0.0f) {
    util.OnDownloadFile(DownloadFileType::DownloadText, server.Url(path), results.Action(), {}, timeOut, keep,
                        retries, wait);
  }
  // A download that goes through the cache, with the time-out, retries and wait fixed at the
  // defaults of Plain.
  void Cached(const std::string& path, int version, const std::string& cacheName, Results& results) {
    util.OnDownloadFileCheckCacheVersion(DownloadFileType::DownloadText, server.Url(path), version, cacheName,
                                         results.Action(), {}, 5.0f, true, 3, 0.0f);
  }
};

TEST_F(DownloadFileUtilTest, ASuccessfulDownloadIsReportedOnceAndKeptInMemory) {
  server.Serve("/t.csv", "rows");
  Results results;
  Plain("/t.csv", results);
  // Logged before any frame has run, so the routine begins inside the call itself.
  EXPECT_TRUE(log.Contains("OnDownloadFileRoutine url: " + server.Url("/t.csv")));
  Frames(3);
  EXPECT_EQ(results.calls, 1);
  EXPECT_EQ(results.text, "rows");
  // The finished request is kept under its full address, not under the path alone.
  ASSERT_EQ(util.GetResourceLoader().GetLoader().count(server.Url("/t.csv")), 1u);
  EXPECT_EQ(util.GetResourceLoader().GetLoader().at(server.Url("/t.csv"))->Text(), "rows");
  // Two idle seconds show that a success triggers neither a second report nor another request.
  Run(2.0f);
  EXPECT_EQ(results.calls, 1);
  EXPECT_EQ(server.Hits("/t.csv"), 1);
}

TEST_F(DownloadFileUtilTest, WithoutKeepInMemoryNothingIsKept) {
  server.Serve("/t.csv", "rows");
  Results results;
  Plain("/t.csv", results, 5.0f, false);
  Frames(3);
  EXPECT_EQ(results.calls, 1);
  EXPECT_TRUE(util.GetResourceLoader().GetLoader().empty());
}

struct RetryCase {
  const char* name;
  int status;  // 0: connection dropped
  int maxRetries;
};

class DownloadRetryTest : public DownloadFileUtilTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(DownloadRetryTest, FailuresAreRetriedThenReportedOnceAsNone) {
  const RetryCase& c = GetParam();
  if (c.status == 0) {
    server.Drop("/t.csv");
  } else {
    server.Serve("/t.csv", "error page", c.status);
  }
  Results results;
  Plain("/t.csv", results, 5.0f, true, c.maxRetries);
  Run(3.0f);
  // The first attempt does not count as a retry: three retries make four requests, and none still
  // makes one.
  EXPECT_EQ(server.Hits("/t.csv"), 1 + c.maxRetries);
  EXPECT_EQ(results.calls, 1);
  EXPECT_TRUE(results.gotNone);
  EXPECT_TRUE(util.GetResourceLoader().GetLoader().empty()) << "failed requests are not kept";
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadRetryTest,
                         ::testing::Values(RetryCase{"ServerErrorThreeRetries", 500, 3},
                                           RetryCase{"NotFoundOneRetry", 404, 1},
                                           RetryCase{"NoNetworkThreeRetries", 0, 3},
                                           RetryCase{"NoRetries", 500, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadFileUtilTest, NothingListeningAtAllGivesFourAttemptsThenNone) {
  const std::string url = server.Url("/t.csv");
  server.Stop();
  Results results;
  util.OnDownloadFile(DownloadFileType::DownloadText, url, results.Action(), {}, 5.0f, true, 3, 0.0f);
  for (int i = 0; i < 60; ++i) {
    // Waits until the refused connection has been noticed before each frame, so the test does not
    // depend on how quickly the system refuses it.
    ASSERT_TRUE(util.Requests().WaitUntilInFlightAtMost(0, std::chrono::seconds(10)));
    world->Step();
  }
  EXPECT_EQ(results.calls, 1);
  EXPECT_TRUE(results.gotNone);
  // With the server stopped there are no hits to count, so the log line written for each attempt
  // is counted: one first try and three retries.
  EXPECT_EQ(log.Count("OnDownloadFileRoutine url: "), 4u);
}

TEST_F(DownloadFileUtilTest, ASlowAnswerTimesOutIntoARetryAndOnlyTheRetryIsReported) {
  server.Serve("/t.csv", "fresh");
  server.Hold("/t.csv", 1);  // only the first attempt hangs
  Results results;
  Cached("/t.csv", 7, "table", results);
  // Just short of the 5 s limit, so the held request is still the only one and nothing has been
  // reported.
  Run(4.9f);
  EXPECT_EQ(server.Hits("/t.csv"), 1);
  EXPECT_EQ(results.calls, 0);

  Run(0.2f);
  EXPECT_EQ(server.Hits("/t.csv"), 2) << "the retry starts once 5 s have passed";
  Frames(2);
  EXPECT_EQ(results.calls, 1);
  EXPECT_EQ(results.text, "fresh");
  // Longer than the 0.5 s write delay, so a cache write by the retry would have shown up by now.
  Run(1.0f);
  EXPECT_FALSE(ReadFile("table").has_value()) << "a retry never writes the cache";

  // The first request was never cancelled: when it finally answers, it fills
  // the cache, but nobody hears about it.
  server.Release("/t.csv");
  Frames(1);
  Run(0.4f);
  EXPECT_FALSE(ReadFile("table").has_value()) << "the cache is written 0.5 s after the answer";
  Run(0.2f);
  EXPECT_EQ(ReadFile("table"), "fresh");
  // The late answer is stored with the version that was asked for, 7.
  EXPECT_EQ(ReadFile("tablever"), VersionBytes(7));
  EXPECT_EQ(results.calls, 1);
}

TEST_F(DownloadFileUtilTest, EveryAttemptTimingOutGivesNoneAfterTheLastOne) {
  server.Serve("/t.csv", "late");
  server.Hold("/t.csv");
  Results results;
  Plain("/t.csv", results, 1.0f, true, 2);
  // With a limit of 1 s and two retries the requests go out at about 0, 1 and 2 s, and the last
  // one runs out at 3 s. At 2.9 s all three have been sent and none has been given up for good.
  Run(2.9f);
  EXPECT_EQ(server.Hits("/t.csv"), 3);
  EXPECT_EQ(results.calls, 0);
  Run(0.2f);
  EXPECT_EQ(results.calls, 1);
  EXPECT_TRUE(results.gotNone);
  server.Release("/t.csv");
  Run(1.0f);
  EXPECT_EQ(results.calls, 1) << "late answers are not reported";
}

TEST_F(DownloadFileUtilTest, ANegativeTimeOutMeansOneSecond) {
  server.Serve("/t.csv", "late");
  server.Hold("/t.csv");
  Results results;
  Plain("/t.csv", results, -3.0f, true, 1);
  // The retry comes between 0.9 s and 1.1 s, which places the limit used for -3 at one second.
  Run(0.9f);
  EXPECT_EQ(server.Hits("/t.csv"), 1);
  Run(0.2f);
  EXPECT_EQ(server.Hits("/t.csv"), 2);
  server.Release("/t.csv");
}

TEST_F(DownloadFileUtilTest, TheWaitDelaysTheFirstRequest) {
  server.Serve("/t.csv", "rows");
  Results results;
  // The last argument is the wait: nothing is sent at 0.9 s, and the request has gone out by 1.1
  // s.
  Plain("/t.csv", results, 5.0f, true, 3, 1.0f);
  Run(0.9f);
  EXPECT_EQ(server.Hits("/t.csv"), 0);
  Run(0.2f);
  Frames(2);
  EXPECT_EQ(server.Hits("/t.csv"), 1);
  EXPECT_EQ(results.calls, 1);
}

TEST_F(DownloadFileUtilTest, ProgressIsReportedEveryFrameWhileWaiting) {
  server.Serve("/t.csv", "rows");
  server.Hold("/t.csv");
  std::vector<float> progress;
  // Passes no result action, so a finished download must also cope with having nobody to report
  // to.
  util.OnDownloadFile(DownloadFileType::DownloadBinary, server.Url("/t.csv"), nullptr,
                      [&](float value) { progress.push_back(value); }, 5.0f, true, 0, 0.0f);
  Frames(10);
  EXPECT_GE(progress.size(), 10u);
  for (float value : progress) EXPECT_TRUE(value >= 0.0f && value <= 1.0f);
  server.Release("/t.csv");
  Frames(2);
  // Counted after the answer has been handled; five more frames must not add to it.
  const size_t seen = progress.size();
  Frames(5);
  EXPECT_EQ(progress.size(), seen) << "no progress after the request is done";
}

TEST_F(DownloadFileUtilTest, AnEmptyAddressReportsNoneAtOnce) {
  Results results;
  util.OnDownloadFile(DownloadFileType::DownloadText, "", results.Action(), {}, 5.0f, true, 3, 0.0f);
  // No frame has run, so the report comes from inside the call. The cached variant below has to do
  // the same.
  EXPECT_EQ(results.calls, 1);
  EXPECT_TRUE(results.gotNone);
  util.OnDownloadFileCheckCacheVersion(DownloadFileType::DownloadText, "", 3, "x", results.Action(), {}, 5.0f, true,
                                       3, 0.0f);
  EXPECT_EQ(results.calls, 2);
}

struct CacheCase {
  std::string name;
  std::optional<std::string> cachedBytes;   // none: no cache file
  std::optional<std::string> versionBytes;  // none: no version file
  int currentVersion;
  // True when the server is expected to be asked, so a case served from the cache has false here.
  bool expectHit;
  std::string expectResult;
  std::string expectLog;
};

// Makes the four version bytes available to the parameter list below, which stands outside the
// fixture.
std::string Le(int32_t value) { return testsupport::DownloadFixture::VersionBytes(value); }

class DownloadCacheTest : public DownloadFileUtilTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(DownloadCacheTest, TheCacheIsUsedWhenItIsAtLeastTheCurrentVersion) {
  const CacheCase& c = GetParam();
  server.Serve("/levels.csv", "remote rows");
  if (c.cachedBytes) WriteFile("levels", *c.cachedBytes);
  if (c.versionBytes) WriteFile("levelsver", *c.versionBytes);

  Results results;
  Cached("/levels.csv", c.currentVersion, "levels", results);
  Frames(3);
  EXPECT_EQ(results.calls, 1);
  EXPECT_EQ(results.text, c.expectResult);
  // The hit count tells the two sources apart independently of the text: a cached result must
  // cause no request at all.
  EXPECT_EQ(server.Hits("/levels.csv"), c.expectHit ? 1 : 0);
  EXPECT_TRUE(log.Contains(c.expectLog)) << c.expectLog;

  // Runs past the 0.5 s write delay.
  Run(0.6f);
  EXPECT_EQ(ReadFile("levels"), c.expectResult);
  // This holds for cache hits as well, so a newer cache is marked down: version 6 read with a
  // current version of 5 leaves 5 in the file.
  EXPECT_EQ(ReadFile("levelsver"), Le(c.currentVersion)) << "both cache files are rewritten";
}

// The cache serves when its version is not below the current one: 5 and 6 do for 5, 4 does not. A
// missing version file forces a download even for version 0, while one of the wrong length counts
// as version 0, so it serves version 0 and fails for 1. Its bytes are given with an explicit
// length because the second is a zero, which would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadCacheTest,
    ::testing::Values(
        CacheCase{"SameVersionReadsTheCache", "cached rows", Le(5), 5, false, "cached rows",
                  "OnDownloadFileCheckCacheVersion cacheVerNum: 5 vs curVerNum: 5"},
        CacheCase{"NewerCacheReadsTheCache", "cached rows", Le(6), 5, false, "cached rows",
                  "OnDownloadFileCheckCacheVersion cached file exist"},
        CacheCase{"OlderCacheDownloads", "cached rows", Le(4), 5, true, "remote rows",
                  "OnDownloadFileCheckCacheVersion cacheVerNum: 4 vs curVerNum: 5"},
        CacheCase{"NoCacheDownloads", std::nullopt, std::nullopt, 5, true, "remote rows",
                  "OnDownloadFileCheckCacheVersion check cached file"},
        CacheCase{"NoVersionFileDownloads", "cached rows", std::nullopt, 0, true, "remote rows",
                  "OnDownloadFileCheckCacheVersion check cached file"},
        CacheCase{"EmptyCacheIsDeletedAndDownloaded", "", Le(5), 5, true, "remote rows",
                  "cached is not valid: levels and url is: "},
        CacheCase{"UnreadableVersionCountsAsZero", "cached rows", std::string("\x05\0", 2), 1, true, "remote rows",
                  "OnDownloadFileCheckCacheVersion :version file holds 2 bytes, expected 4"},
        CacheCase{"UnreadableVersionStillServesVersionZero", "cached rows", std::string("\x05\0", 2), 0, false,
                  "cached rows", "OnDownloadFileCheckCacheVersion cacheVerNum: 0 vs curVerNum: 0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DownloadFileUtilTest, AnEmptyCachedFileLogsItsDeletion) {
  server.Serve("/levels.csv", "remote rows");
  WriteFile("levels", "");
  WriteFile("levelsver", Le(5));
  Results results;
  Cached("/levels.csv", 5, "levels", results);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Delete file: file://" + Writable("levels").string()));
  // Checked before the first frame, so the empty file is removed inside the call and not when the
  // new data arrives.
  EXPECT_FALSE(ReadFile("levels").has_value()) << "deleted before the download";
  Frames(3);
  EXPECT_EQ(results.text, "remote rows");
}

TEST_F(DownloadFileUtilTest, AnErrorAnswerNeverReachesTheCache) {
  server.Serve("/levels.csv", "<html>not found</html>", 404);
  Results results;
  Cached("/levels.csv", 5, "levels", results);
  // Leaves time for all attempts and the write delay, so an error page on its way to the cache
  // would be on disk by now.
  Run(2.0f);
  EXPECT_TRUE(results.gotNone);
  EXPECT_FALSE(ReadFile("levels").has_value());
  EXPECT_FALSE(ReadFile("levelsver").has_value());
}

TEST_F(DownloadFileUtilTest, ANegativeVersionOrNoCacheNameSkipsTheCache) {
  server.Serve("/levels.csv", "remote rows");
  WriteFile("levels", "cached rows");
  // Version 9 is above -1, so the first request would return the cached rows if the cache were
  // consulted.
  WriteFile("levelsver", Le(9));
  Results negative;
  Cached("/levels.csv", -1, "levels", negative);
  Results unnamed;
  Cached("/levels.csv", 3, "", unnamed);
  Frames(3);
  // Runs past the write delay, so the unchanged file below shows that no write was pending.
  Run(0.6f);
  EXPECT_EQ(negative.text, "remote rows");
  EXPECT_EQ(unnamed.text, "remote rows");
  EXPECT_EQ(ReadFile("levels"), "cached rows") << "neither download writes the cache";
  EXPECT_FALSE(log.Contains("OnDownloadFileCheckCacheVersion check cached file"));
}

TEST_F(DownloadFileUtilTest, CacheNamesCannotLeaveTheWritableFolder) {
  server.Serve("/t.csv", "rows");
  const auto outside = WritableFolder().parent_path();
  // Slashes and the zero byte turn into underscores, so ../escape-mf is stored as .._escape-mf
  // inside the folder. The third name needs its explicit length to keep the zero byte and the b
  // after it.
  const std::vector<std::string> names{"../escape-mf", "/tmp/escape-mf", std::string("a\0b", 3), "sub/dir"};
  // Sized up front because each action points at its element; a vector that grew in the loop would
  // move them.
  std::vector<Results> results(names.size());
  for (size_t i = 0; i < names.size(); ++i) Cached("/t.csv", 2, names[i], results[i]);
  Frames(3);
  Run(0.6f);
  EXPECT_FALSE(std::filesystem::exists(outside / "escape-mf"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escape-mf"));
  EXPECT_EQ(ReadFile(".._escape-mf"), "rows");
  EXPECT_EQ(ReadFile("_tmp_escape-mf"), "rows");
  EXPECT_EQ(ReadFile("a_b"), "rows");
  EXPECT_EQ(ReadFile("sub_dir"), "rows");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(WritableFolder())) {
    EXPECT_TRUE(entry.is_regular_file()) << "no folders are made: " << entry.path();
  }
}

TEST_F(DownloadFileUtilTest, UnusableCacheNamesDownloadWithoutACache) {
  server.Serve("/t.csv", "rows");
  // These two names hold no separator to replace and mean folders themselves, so they are refused
  // as cache names while the download goes ahead.
  for (const char* name : {".", ".."}) {
    Results results;
    Cached("/t.csv", 2, name, results);
    Frames(3);
    EXPECT_EQ(results.text, "rows") << name;
  }
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "cache name refused"));
  Run(0.6f);
  // Neither a data file nor a version file may appear, even after the write delay.
  EXPECT_TRUE(std::filesystem::is_empty(WritableFolder()));
}

TEST(DownloadFileUtilNoFolderTest, WithoutAWritableFolderDownloadsStillWork) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/t.csv", "rows");
  // Built without the fixture, so this world has no writable folder. Asking for a cache must then
  // still deliver the text.
  engine::World world(testsupport::QuietWorldOptions());
  auto& util = DownloadFileUtil::GetOrCreate(world);
  Results results;
  util.OnDownloadFileCheckCacheVersion(DownloadFileType::DownloadText, server.Url("/t.csv"), 1, "t",
                                       results.Action(), {}, 5.0f, true, 3, 0.0f);
  for (int i = 0; i < 60; ++i) {
    // Lets the requests settle before each frame, so the outcome does not depend on network speed.
    ASSERT_TRUE(testsupport::SettleRequests(util.Requests(), server));
    world.Step();
  }
  EXPECT_EQ(results.text, "rows");
}

TEST(DownloadFileUtilSingletonTest, GetOrCreateMakesOnePerWorld) {
  engine::World first(testsupport::QuietWorldOptions());
  engine::World second(testsupport::QuietWorldOptions());
  auto& a = DownloadFileUtil::GetOrCreate(first);
  EXPECT_EQ(&DownloadFileUtil::GetOrCreate(first), &a);
  // The instance belongs to its world and is not shared across the process, so two worlds alive
  // together do not mix their downloads.
  EXPECT_NE(&DownloadFileUtil::GetOrCreate(second), &a);
}

}  // namespace
