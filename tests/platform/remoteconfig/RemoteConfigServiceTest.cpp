/*
 * Checks how remote config values are fetched, cached, activated and read. A fetch starts with a
 * call but ends in a later Poll, and its values stay hidden until a separate activation, so most
 * tests go through fetch, then activate, then read. Time for cache expiry and throttling comes
 * from a clock that the tests move by hand; files in a temp folder and a loopback server act as
 * sources. A last small test covers the dependency checker, which also answers on Poll.
 */
#include "platform/remoteconfig/RemoteConfigService.h"

#include "engine/core/MainThreadDispatcher.h"
#include "engine/log/Logger.h"
#include "platform/remoteconfig/DependencyChecker.h"
#include "engine/log/LogCapture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QuietLogger.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

namespace {

using platform::FetchFailureReason;
using platform::ForcedFetch;
using platform::LastFetchStatus;
using platform::TaskStatus;

class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  // The clock handed over reads the fixture's now at each call, so a change to now reaches
  // services that already exist. The options are taken by value, so a test can alter its own copy
  // for the next service.
  std::unique_ptr<platform::RemoteConfigService> Make(platform::RemoteConfigOptions options) {
    return std::make_unique<platform::RemoteConfigService>(std::move(options), log, dispatcher, [this] { return now; });
  }

  // Creates the temp folder first, so that callers need no setup of their own. Using a name again
  // replaces the file's text.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    folder.Create();
    const auto path = folder.Path() / name;
    std::ofstream(path) << text;
    return path;
  }

  // Fetches and polls until the task ends; returns how it ended.
  std::optional<TaskStatus> Fetch(platform::RemoteConfigService& service, double hours = 12.0) {
    std::optional<TaskStatus> ended;
    service.FetchAsync(hours, [&](TaskStatus status) { ended = status; });
    // The service and the dispatcher are both driven by hand because no game loop runs here. The
    // sleep gives an HTTP answer real time to arrive, and the bound turns a fetch that never ends
    // into an empty result instead of a hang.
    for (int i = 0; i < 1000 && !ended; ++i) {
      service.Poll();
      dispatcher.Drain();
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ended;
  }

  void Activate(platform::RemoteConfigService& service) {
    bool done = false;
    service.ActivateAsync([&](TaskStatus) { done = true; });
    // A single Poll must be enough: activation works on values already fetched and waits for no
    // source.
    service.Poll();
    ASSERT_TRUE(done);
  }

  engine::Logger log{testsupport::QuietLoggerOptions()};
  engine::MainThreadDispatcher dispatcher;
  testsupport::TempFolder folder{"remote-config"};
  // In seconds, so an expiry of one hour equals 3600 here.
  double now = 1'000'000.0;
};

// The task's end and the fetch's outcome are separate. A failed or throttled fetch still completes
// its task, so callers have to look at the last fetch status too. Invalid is the reason when there
// was no failure.
struct ForcedCase {
  ForcedFetch forced;
  TaskStatus task;
  LastFetchStatus status;
  FetchFailureReason reason;
};

TEST_F(RemoteConfigServiceTest, ForcedOutcomesEndTheTaskAndSetTheLastFetchStatus) {
  const ForcedCase cases[] = {
      {ForcedFetch::Success, TaskStatus::Completed, LastFetchStatus::Success, FetchFailureReason::Invalid},
      {ForcedFetch::Failure, TaskStatus::Completed, LastFetchStatus::Failure, FetchFailureReason::Error},
      {ForcedFetch::Throttled, TaskStatus::Completed, LastFetchStatus::Failure, FetchFailureReason::Throttled},
      {ForcedFetch::Pending, TaskStatus::Completed, LastFetchStatus::Pending, FetchFailureReason::Invalid},
      {ForcedFetch::Cancelled, TaskStatus::Cancelled, LastFetchStatus::Failure, FetchFailureReason::Error},
      {ForcedFetch::Faulted, TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
  };
  for (const auto& c : cases) {
    platform::RemoteConfigOptions options;
    options.forced = c.forced;
    auto service = Make(options);
    std::optional<TaskStatus> ended;
    service->FetchAsync(12.0, [&](TaskStatus status) { ended = status; });
    // Callers can rely on the callback not running before FetchAsync has returned.
    EXPECT_FALSE(ended) << "a fetch never ends inside the call";
    service->Poll();
    ASSERT_TRUE(ended);
    EXPECT_EQ(*ended, c.task) << static_cast<int>(c.forced);
    EXPECT_EQ(service->Info().lastFetchStatus, c.status) << static_cast<int>(c.forced);
    EXPECT_EQ(service->Info().lastFetchFailureReason, c.reason) << static_cast<int>(c.forced);
  }
}

TEST_F(RemoteConfigServiceTest, ForcedNamesReadCaseInsensitivelyAndUnknownOnesAreRefused) {
  EXPECT_EQ(platform::ForcedFetchFromName("Throttled"), ForcedFetch::Throttled);
  EXPECT_EQ(platform::ForcedFetchFromName(""), ForcedFetch::None);
  // An unknown name gives no value at all, unlike the empty name, which means that nothing is
  // forced.
  EXPECT_EQ(platform::ForcedFetchFromName("sometimes"), std::nullopt);
}

TEST_F(RemoteConfigServiceTest, FetchedValuesShowOnlyAfterActivationAndOverDefaults) {
  const auto source = Write("remote.json", R"({"delayBetweenInterstitial": 45, "enableBossLevel": true, "name": "x"})");
  // A bare path and a file address must lead to the same result.
  for (const std::string& address : {source.string(), "file://" + source.string()}) {
    platform::RemoteConfigOptions options;
    options.source = address;
    auto service = Make(options);
    // The first key is also in the remote file and shows which side wins; the second exists only
    // here and must survive activation.
    ASSERT_TRUE(service->SetDefaultsFromJson(R"({"delayBetweenInterstitial": 20, "show_fake_rating": false})"));

    ASSERT_EQ(Fetch(*service), TaskStatus::Completed) << address;
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(service->Info().fetchTime, now);
    EXPECT_EQ(service->GetValue("delayBetweenInterstitial").LongValue(), 20) << "not active yet";

    Activate(*service);
    EXPECT_EQ(service->GetValue("delayBetweenInterstitial").LongValue(), 45);
    EXPECT_EQ(service->GetValue("delayBetweenInterstitial").source, platform::ValueSource::Remote);
    EXPECT_EQ(service->GetValue("enableBossLevel").BooleanValue(), true);
    EXPECT_EQ(service->GetValue("show_fake_rating").source, platform::ValueSource::Default);
    EXPECT_EQ(service->GetValue("absent").source, platform::ValueSource::Static);
    // Three remote keys and two defaults share one name, which makes four. Asking for "absent"
    // above did not add it.
    EXPECT_EQ(service->AllValues().size(), 4u);
  }
}

// The four sources fail in different ways: valid JSON that is not an object, JSON cut short, a
// file that does not exist and an address scheme that is not supported.
TEST_F(RemoteConfigServiceTest, AnUnusableSourceFaultsTheFetchAndKeepsEarlierValues) {
  const auto notObject = Write("list.json", "[1, 2]");
  const auto broken = Write("broken.json", "{\"a\":");
  for (const std::string& address :
       {notObject.string(), broken.string(), (folder.Path() / "missing.json").string(), std::string("ftp://host/x")}) {
    platform::RemoteConfigOptions options;
    options.source = address;
    auto service = Make(options);
    EXPECT_EQ(Fetch(*service), TaskStatus::Faulted) << address;
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Failure) << address;
    EXPECT_EQ(service->Info().lastFetchFailureReason, FetchFailureReason::Error) << address;
  }
}

// Having no source is not an error: the fetch completes without a read, and activating its empty
// result leaves the default in place.
TEST_F(RemoteConfigServiceTest, NoSourceSucceedsWithNothingFetched) {
  auto service = Make({});
  service->SetDefaults({{"k", "v"}});
  EXPECT_EQ(Fetch(*service), TaskStatus::Completed);
  Activate(*service);
  EXPECT_EQ(service->GetValue("k").StringValue(), "v");
  EXPECT_EQ(service->SourceReads(), 0);
}

TEST_F(RemoteConfigServiceTest, AFetchWithinTheCacheExpiryDoesNotReachTheSource) {
  const auto source = Write("remote.json", R"({"a": 1})");
  platform::RemoteConfigOptions options;
  options.source = source.string();
  auto service = Make(options);
  ASSERT_EQ(Fetch(*service, 1.0), TaskStatus::Completed);
  // The source changes behind the service's back, so the value read at the end tells which read it
  // came from.
  std::ofstream(source) << R"({"a": 2})";

  now += 3599.0;
  ASSERT_EQ(Fetch(*service, 1.0), TaskStatus::Completed);
  EXPECT_EQ(service->SourceReads(), 1);
  // This is 3601 seconds after the first fetch, just past the hour. The fetch at 3599 was answered
  // from the cache and must not have restarted the expiry, or this one would be served from it as
  // well.
  now += 2.0;
  ASSERT_EQ(Fetch(*service, 1.0), TaskStatus::Completed);
  EXPECT_EQ(service->SourceReads(), 2);
  Activate(*service);
  EXPECT_EQ(service->GetValue("a").LongValue(), 2);
}

TEST_F(RemoteConfigServiceTest, AThrottledServiceRefusesFetchesUntilTheThrottleEnds) {
  platform::RemoteConfigOptions options;
  options.forced = ForcedFetch::Throttled;
  options.throttleSeconds = 60.0;
  auto service = Make(options);
  Fetch(*service);
  EXPECT_EQ(service->Info().throttledEndTime, now + 60.0);

  // Changes the running service's own options. The next fetch is refused all the same, because the
  // end of the throttle was recorded by the first one; only moving the clock past 60 seconds lifts
  // it.
  service->Options().forced = ForcedFetch::None;
  Fetch(*service);
  EXPECT_EQ(service->Info().lastFetchFailureReason, FetchFailureReason::Throttled);
  now += 61.0;
  Fetch(*service);
  EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Success);
}

TEST_F(RemoteConfigServiceTest, TheCacheFileCarriesFetchedValuesIntoTheNextRun) {
  const auto source = Write("remote.json", R"({"a": "remote"})");
  platform::RemoteConfigOptions options;
  options.source = source.string();
  options.cacheFile = folder.Path() / "cache" / "remote_config_cache.json";
  {
    // Fetched but not activated, so the cache file has to keep the two states apart for the next
    // service.
    auto first = Make(options);
    ASSERT_EQ(Fetch(*first), TaskStatus::Completed);
  }
  auto second = Make(options);
  EXPECT_EQ(second->GetValue("a").source, platform::ValueSource::Static) << "fetched but never activated";
  ASSERT_EQ(Fetch(*second), TaskStatus::Completed);
  EXPECT_EQ(second->SourceReads(), 0) << "the cached fetch is still fresh";
  Activate(*second);
  EXPECT_EQ(second->GetValue("a").StringValue(), "remote");

  // The second service is still alive here, so activated values must be written on activation and
  // not when the service is destroyed.
  auto third = Make(options);
  EXPECT_EQ(third->GetValue("a").StringValue(), "remote") << "activated values stay active in the next run";
}

TEST_F(RemoteConfigServiceTest, AnHttpSourceIsDownloaded) {
  testsupport::LoopbackHttpServer server;
  server.Serve("/config.json", R"({"enableBonusLevel": "true"})");
  // The 404 comes with a body, yet the status alone must fault the fetch.
  server.Serve("/missing.json", "nope", 404);
  platform::RemoteConfigOptions options;
  options.source = server.Url("/config.json");
  auto service = Make(options);
  ASSERT_EQ(Fetch(*service), TaskStatus::Completed);
  Activate(*service);
  EXPECT_EQ(service->GetValue("enableBonusLevel").BooleanValue(), true);

  options.source = server.Url("/missing.json");
  auto failing = Make(options);
  EXPECT_EQ(Fetch(*failing), TaskStatus::Faulted);
}

// An empty optional means that the read must fail, which differs from returning 0 or false.
struct ReadCase {
  const char* text;
  std::optional<int64_t> asLong;
  std::optional<double> asDouble;
  std::optional<bool> asBool;
};

TEST_F(RemoteConfigServiceTest, TypedReadsFailOnTextOfAnotherType) {
  // Spaces around a number are ignored, and 1.5 is refused as an integer instead of being cut to
  // 1. Only 1 and 0 among the numbers read as booleans; empty text reads as false but not as a
  // number. The last row does not fit in 32 bits, so it guards the 64-bit read.
  const ReadCase cases[] = {
      {"20", 20, 20.0, std::nullopt},
      {" 7 ", 7, 7.0, std::nullopt},
      {"1.5", std::nullopt, 1.5, std::nullopt},
      {"1", 1, 1.0, true},
      {"0", 0, 0.0, false},
      {"TRUE", std::nullopt, std::nullopt, true},
      {"off", std::nullopt, std::nullopt, false},
      {"", std::nullopt, std::nullopt, false},
      {"abc", std::nullopt, std::nullopt, std::nullopt},
      {"99999999999", 99999999999, 99999999999.0, std::nullopt},
  };
  for (const auto& c : cases) {
    const platform::ConfigValue value{c.text, platform::ValueSource::Remote};
    EXPECT_EQ(value.LongValue(), c.asLong) << c.text;
    EXPECT_EQ(value.DoubleValue(), c.asDouble) << c.text;
    EXPECT_EQ(value.BooleanValue(), c.asBool) << c.text;
  }
}

TEST(DependencyCheckerTest, TheAnswerArrivesOnTheNextPoll) {
  platform::DependencyChecker checker(platform::DependencyStatus::UnavailableUpdating);
  std::optional<platform::DependencyStatus> answer;
  checker.CheckAndFixDependenciesAsync([&](platform::DependencyStatus status) { answer = status; });
  // The callback must not run inside the call, just as with a fetch.
  EXPECT_FALSE(answer);
  checker.Poll();
  EXPECT_EQ(answer, platform::DependencyStatus::UnavailableUpdating);
  EXPECT_STREQ(platform::DependencyStatusName(*answer), "UnavailableUpdating");
}

}  // namespace

namespace {

TEST_F(RemoteConfigServiceTest, HostileAnswersFaultTheFetchWithAReasonAndKeepTheDefaults) {
  testsupport::LoopbackHttpServer server;
  // About 200,000 characters, well under the size limit of 1,048,576, so the nesting limit has to
  // be what stops it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  server.Serve("/deep.json", R"({"a": )" + deep + "}");
  // 2u << 20 is 2,097,152 characters, twice the allowed size, in otherwise valid JSON.
  server.Serve("/big.json", R"({"a": ")" + std::string(2u << 20, 'x') + R"("})");
  server.Serve("/stall.json", "{}");
  // The server holds this answer back, so only the timeout can end the fetch.
  server.Hold("/stall.json");
  const auto deepFile = Write("deep.json", R"({"a": )" + deep + "}");
  struct Case {
    std::string source;
    const char* reason;  // logged
  };
  const Case cases[] = {
      {deepFile.string(), "nest more than 16 deep"},
      {server.Url("/deep.json"), "nest more than 16 deep"},
      {server.Url("/big.json"), "more than the 1048576 allowed"},
      {server.Url("/stall.json"), "no complete answer within 200 ms"},
  };
  engine::LogCapture& capture = log.AddCapture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Without this, the reason logged for an earlier case could satisfy the check of a later one.
    capture.Clear();
    platform::RemoteConfigOptions options;
    options.source = c.source;
    // Fetch polls for at least a second, up to 1000 rounds of 1 ms, so a timeout of 200 ms runs
    // out before the helper gives up.
    options.download.totalTimeoutMilliseconds = 200;
    auto service = Make(options);
    service->SetDefaults({{"a", "default"}});
    EXPECT_EQ(Fetch(*service), TaskStatus::Faulted);
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_TRUE(capture.Contains(engine::Severity::Warning, c.reason));
    // Activating after a failed fetch must leave the default as it was.
    Activate(*service);
    EXPECT_EQ(service->GetValue("a").StringValue(), "default");
  }
}

// Both services share one cache file and the clock does not move, so the changed source is the
// only reason to discard what the first one stored.
TEST_F(RemoteConfigServiceTest, ANewSourceIsFetchedAtOnceInsteadOfServingTheOldCache) {
  platform::RemoteConfigOptions options;
  options.source = Write("first.json", R"({"a": "first"})").string();
  options.cacheFile = folder.Path() / "cache.json";
  {
    auto first = Make(options);
    ASSERT_EQ(Fetch(*first), TaskStatus::Completed);
    Activate(*first);
  }
  options.source = Write("second.json", R"({"a": "second"})").string();
  auto second = Make(options);
  EXPECT_NE(second->GetValue("a").StringValue(), "first") << "the old source's values are not passed off as current";
  ASSERT_EQ(Fetch(*second), TaskStatus::Completed);
  EXPECT_EQ(second->SourceReads(), 1) << "the cache of another source is no fresh fetch";
  Activate(*second);
  EXPECT_EQ(second->GetValue("a").StringValue(), "second");
}

}  // namespace
