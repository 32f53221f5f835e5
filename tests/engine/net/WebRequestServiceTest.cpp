/*
 * Runs WebRequestService against a local HTTP server and temporary files, checking results,
 * errors, bodies and limits. A transfer proceeds apart from the frame, but its completion waits in
 * the World's dispatcher until Step drains it; Frame joins both halves by letting answers settle
 * first and stepping afterwards. Held paths keep a transfer open for as long as a test needs. The
 * bounded download tests build their own World and service because they need other options than
 * the fixture's.
 */
#include "engine/net/WebRequestService.h"

#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

using engine::WebRequest;
using engine::WebRequestResult;
using engine::WebRequestService;

class WebRequestServiceTest : public testsupport::WorldFixture {
 protected:
  WebRequestServiceTest()
      : service(std::make_unique<WebRequestService>(world->GetDispatcher(), world->GetLog())) {}

  void TearDown() override {
    // The service was built on the world's dispatcher and log, so it has to go before the base
    // fixture tears down. Resetting it first also ends open transfers before the server stops.
    service.reset();
    server.Stop();
    WorldFixture::TearDown();
  }

  // One frame, after every answer the server is not holding has arrived.
  void Frame() {
    // A fatal assertion returns only from this helper, so the calling test continues and needs its
    // own check of IsDone.
    ASSERT_TRUE(testsupport::SettleRequests(*service, server));
    world->Step();
  }

  testsupport::LoopbackHttpServer server;
  // Held by pointer so that a test can destroy the service while a transfer is still open.
  std::unique_ptr<WebRequestService> service;
};

TEST_F(WebRequestServiceTest, GetDeliversTheBodyOnTheMainThreadAtTheNextFrame) {
  server.Serve("/levels.csv", "a,b\n1,2\n");
  int calls = 0;
  std::string seen;
  auto request = service->Get(server.Url("/levels.csv"), [&](WebRequest& done) {
    ++calls;
    seen = done.Text();
  });
  // The answer has fully arrived here, so the checks before Step show that arrival alone completes
  // nothing.
  ASSERT_TRUE(testsupport::SettleRequests(*service, server));
  EXPECT_FALSE(request->IsDone()) << "completion waits for the frame's dispatcher drain";
  EXPECT_EQ(calls, 0);

  world->Step();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "a,b\n1,2\n");
  EXPECT_EQ(request->Result(), WebRequestResult::Success);
  EXPECT_FALSE(request->HasError());
  EXPECT_EQ(request->ResponseCode(), 200);
  EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(server.Hits("/levels.csv"), 1);
}

TEST_F(WebRequestServiceTest, BinaryBodiesArriveByteForByte) {
  // The length is given because the data begins with a zero byte; without it the string would end
  // there and be empty.
  const std::string bytes("\x00\x01\xff\r\n\x00z", 7);
  server.Serve("/blob", bytes);
  auto request = service->Get(server.Url("/blob"));
  Frame();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Data(), bytes);
}

struct FailureCase {
  const char* name;
  int status;        // 0: the connection is dropped
  WebRequestResult result;
  // The expected response code, 0 when the connection ends before any status arrives.
  long code;
};

class WebRequestFailureTest : public WebRequestServiceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebRequestFailureTest, ReportsTheFailureWithItsKind) {
  const FailureCase& c = GetParam();
  if (c.status == 0) {
    server.Drop("/x");
  } else {
    server.Serve("/x", "server says no", c.status);
  }
  auto request = service->Get(server.Url("/x"));
  Frame();
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->HasError());
  EXPECT_EQ(request->Result(), c.result);
  EXPECT_EQ(request->ResponseCode(), c.code);
  EXPECT_FALSE(request->Error().empty());
}

// The generator puts each name into the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, WebRequestFailureTest,
                         ::testing::Values(FailureCase{"NotFound", 404, WebRequestResult::ProtocolError, 404},
                                           FailureCase{"ServerError", 500, WebRequestResult::ProtocolError, 500},
                                           FailureCase{"Dropped", 0, WebRequestResult::ConnectionError, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestServiceTest, AnErrorStatusKeepsItsBody) {
  server.Serve("/missing", "the page", 404);
  auto request = service->Get(server.Url("/missing"));
  Frame();
  EXPECT_EQ(request->Text(), "the page");
}

TEST_F(WebRequestServiceTest, NothingListeningIsAConnectionError) {
  // The address is taken while the server still runs; only then is the server stopped.
  const std::string url = server.Url("/gone");
  server.Stop();
  auto request = service->Get(url);
  Frame();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestServiceTest, AHeldAnswerKeepsTheRequestOpenAcrossFramesUntilReleased) {
  server.Serve("/slow", "finally");
  server.Hold("/slow");
  auto request = service->Get(server.Url("/slow"));
  // Makes sure the request has reached the server, so the 30 frames pass while its answer is held
  // and not before it was sent.
  ASSERT_TRUE(server.WaitForHits("/slow", 1));
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(request->IsDone());
  EXPECT_FLOAT_EQ(request->Progress(), 0.0f);

  server.Release("/slow");
  Frame();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Text(), "finally");
}

TEST_F(WebRequestServiceTest, ManyRequestsRunSideBySide) {
  server.Serve("/fast", "f");
  server.Serve("/slow", "s");
  server.Hold("/slow");
  auto slow = service->Get(server.Url("/slow"));
  // With the slow request known to be at the server, the fast one is certain to overlap it.
  ASSERT_TRUE(server.WaitForHits("/slow", 1));
  auto fast = service->Get(server.Url("/fast"));
  Frame();
  EXPECT_TRUE(fast->IsDone()) << "a held answer must not block other transfers";
  EXPECT_FALSE(slow->IsDone());
  server.Release("/slow");
  Frame();
  EXPECT_TRUE(slow->IsDone());
}

TEST_F(WebRequestServiceTest, DestroyingTheServiceAbortsOpenTransfersWithoutCompletingThem) {
  server.Serve("/slow", "never");
  server.Hold("/slow");
  bool called = false;
  auto request = service->Get(server.Url("/slow"), [&](WebRequest&) { called = true; });
  ASSERT_TRUE(server.WaitForHits("/slow", 1));
  service.reset();
  // Gives a completion left in the dispatcher the chance to run, which would set `called` and fail
  // the test.
  world->Step();
  EXPECT_FALSE(request->IsDone());
  EXPECT_FALSE(called);
}

TEST_F(WebRequestServiceTest, FileAddressesAreReadFromDisk) {
  testsupport::TempFolder folder("mf-net");
  const auto file = folder.Create() / "cached";
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // request is made.
  std::ofstream(file, std::ios::binary) << "from disk";
  auto request = service->Get("file://" + file.string());
  // Files keep the same contract as HTTP: Get never hands back a finished request, and completion
  // comes with the next Step.
  EXPECT_FALSE(request->IsDone());
  world->Step();
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Result(), WebRequestResult::Success);
  EXPECT_EQ(request->Text(), "from disk");

  auto missing = service->Get("file://" + (folder.Path() / "absent").string());
  world->Step();
  ASSERT_TRUE(missing->IsDone());
  EXPECT_EQ(missing->Result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestServiceTest, OtherSchemesAreRefused) {
  for (const char* url : {"ftp://127.0.0.1/x", "gopher://example/x", "no-scheme-at-all", "javascript:alert(1)"}) {
    // Cleared on each pass, so the warning must come from this address and not from an earlier
    // one.
    log.Clear();
    auto request = service->Get(url);
    world->Step();
    ASSERT_TRUE(request->IsDone()) << url;
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError) << url;
    EXPECT_TRUE(log.Contains(engine::Severity::Warning, "only http, https and file")) << url;
  }
  EXPECT_EQ(service->InFlight(), 0u);
}

TEST(FilePathFromUrlTest, TakesThePathAfterTheScheme) {
  EXPECT_EQ(engine::FilePathFromUrl("file:///tmp/a b/c"), "/tmp/a b/c");
  EXPECT_EQ(engine::FilePathFromUrl("FILE:///tmp/x"), "/tmp/x");
  EXPECT_EQ(engine::FilePathFromUrl("file://localhost/tmp/x"), "/tmp/x");
  // What follows the two slashes is a host, and only an empty one or localhost yields a path;
  // anything else gives an empty string.
  EXPECT_EQ(engine::FilePathFromUrl("file://relative/x"), "");
  EXPECT_EQ(engine::FilePathFromUrl("http://host/x"), "");
}

}  // namespace

namespace engine {
namespace {

// Every download is bounded: each of these ends in a failed request, within
// the limits set here, instead of a request pending forever or a process that
// grows without end.
TEST(BoundedDownloadTest, StallsOverlongAndEndlessAnswersEndInAReportedFailure) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and receive the
    // server as an argument.
    void (*serve)(testsupport::LoopbackHttpServer& server);
    const char* error;  // in the request's error
  };
  const Case cases[] = {
      {"a server that never answers",
       [](testsupport::LoopbackHttpServer& server) {
         server.Serve("/x", "late");
         server.Hold("/x");
       },
       "no complete answer within 300 ms"},
      {"an endless body", [](testsupport::LoopbackHttpServer& server) { server.ServeEndless("/x", 64u << 20); },
       "larger than 100000 bytes"},
      {"a declared length past the limit",
       [](testsupport::LoopbackHttpServer& server) { server.Serve("/x", std::string(200000, 'a')); },
       "larger than 100000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(testsupport::QuietWorldOptions());
    testsupport::LoopbackHttpServer server;
    c.serve(server);
    WebRequestOptions options;
    options.totalTimeoutMilliseconds = 300;
    options.maxBodyBytes = 100000;
    auto service = std::make_unique<WebRequestService>(world.GetDispatcher(), world.GetLog(), options);
    auto request = service->Get(server.Url("/x"));
    // The wait is far longer than the 300 ms limit, so a limit that does not work fails here
    // instead of hanging the run.
    ASSERT_TRUE(service->WaitUntilInFlightAtMost(0, std::chrono::seconds(10))) << "the transfer did not end";
    world.Step();
    ASSERT_TRUE(request->IsDone());
    // Broken limits count as connection errors even when the server did answer, unlike an error
    // status, which is a protocol error and keeps its body.
    EXPECT_EQ(request->Result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request->Error().find(c.error), std::string::npos) << request->Error();
    EXPECT_TRUE(request->Data().empty()) << "nothing of a refused body is kept";
    service.reset();
    server.Stop();
  }
}

TEST(BoundedDownloadTest, AFileLargerThanTheLimitIsRefused) {
  World world(testsupport::QuietWorldOptions());
  testsupport::TempFolder folder{"mf-bounded"};
  folder.Create();
  const auto file = folder.Path() / "big.json";
  // 2000 bytes against a limit of 1000, so size is the reason for the refusal; the stream is
  // closed before the file is requested.
  std::ofstream(file) << std::string(2000, ' ');
  WebRequestOptions options;
  options.maxBodyBytes = 1000;
  WebRequestService service(world.GetDispatcher(), world.GetLog(), options);
  auto request = service.Get("file://" + file.string());
  world.Step();
  ASSERT_TRUE(request->IsDone());
  EXPECT_TRUE(request->HasError());
  EXPECT_NE(request->Error().find("larger than 1000 bytes"), std::string::npos) << request->Error();
}

}  // namespace
}  // namespace engine
