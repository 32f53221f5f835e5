/*
 * Drives StoreReview headless and checks the order a caller must keep: request a review info, then
 * launch with it. Results come back through callbacks that run inside the call, so the tests
 * capture locals by reference and read them straight after it. Options set up front choose the
 * failures, the held launch and the log file, and Calls() gives the JSON record that the tests
 * compare.
 */
#include "platform/storereview/StoreReview.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::ReviewOutcome;
using platform::StoreReview;
using platform::StoreReviewOptions;

TEST(StoreReviewTest, ARequestThenALaunchCompleteAtOnceHeadless) {
  StoreReview review;
  ReviewOutcome requested;
  review.RequestReviewFlow([&](const ReviewOutcome& outcome) { requested = outcome; });
  ASSERT_TRUE(requested.ok);
  ASSERT_TRUE(requested.info.has_value());

  ReviewOutcome launched;
  bool called = false;
  review.LaunchReviewFlow(*requested.info, [&](const ReviewOutcome& outcome) {
    launched = outcome;
    called = true;
  });
  EXPECT_TRUE(called);
  EXPECT_TRUE(launched.ok);
  EXPECT_EQ(review.Calls(), (std::vector<std::string>{R"({"call":"request","ok":true})",
                                                      R"({"call":"launch","ok":true})"}));
}

TEST(StoreReviewTest, ConfiguredFailuresReportTheirErrorNames) {
  StoreReviewOptions options;
  options.requestError = "NoStore";
  StoreReview failingRequest(options);
  ReviewOutcome outcome;
  failingRequest.RequestReviewFlow([&](const ReviewOutcome& o) { outcome = o; });
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "NoStore");
  EXPECT_FALSE(outcome.info.has_value());

  // Resetting the options clears the request error, so this request succeeds and there is an info
  // to dereference for the launch.
  options = {};
  options.launchError = "LaunchBroke";
  StoreReview failingLaunch(options);
  ReviewOutcome requested;
  failingLaunch.RequestReviewFlow([&](const ReviewOutcome& o) { requested = o; });
  failingLaunch.LaunchReviewFlow(*requested.info, [&](const ReviewOutcome& o) { outcome = o; });
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "LaunchBroke");
  EXPECT_EQ(failingLaunch.Calls().back(), R"({"call":"launch","ok":false,"error":"LaunchBroke"})");
}

TEST(StoreReviewTest, AnInfoWorksForOneLaunchOnly) {
  StoreReview review;
  ReviewOutcome requested;
  review.RequestReviewFlow([&](const ReviewOutcome& o) { requested = o; });
  ReviewOutcome first;
  ReviewOutcome second;
  review.LaunchReviewFlow(*requested.info, [&](const ReviewOutcome& o) { first = o; });
  // The first launch used the info up, so handing in the same one again must fail.
  review.LaunchReviewFlow(*requested.info, [&](const ReviewOutcome& o) { second = o; });
  EXPECT_TRUE(first.ok);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "InvalidReviewInfo");

  ReviewOutcome forged;
  review.LaunchReviewFlow(platform::ReviewInfo{999}, [&](const ReviewOutcome& o) { forged = o; });
  EXPECT_EQ(forged.error, "InvalidReviewInfo");
}

TEST(StoreReviewTest, AHeldLaunchStaysOpenUntilFinished) {
  StoreReviewOptions options;
  options.holdLaunch = true;
  StoreReview review(options);
  ReviewOutcome requested;
  review.RequestReviewFlow([&](const ReviewOutcome& o) { requested = o; });
  int finished = 0;
  // A success adds 1 and a failure 100, so a final 1 means exactly one successful callback.
  review.LaunchReviewFlow(*requested.info, [&](const ReviewOutcome& o) { finished += o.ok ? 1 : 100; });
  EXPECT_TRUE(review.IsLaunchOpen());
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(review.FinishLaunch());
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(review.IsLaunchOpen());
  // With the launch already finished there is nothing left to close, and the call reports false.
  EXPECT_FALSE(review.FinishLaunch());
}

TEST(StoreReviewTest, CallsAreAppendedToTheLogFileAsJsonLines) {
  testsupport::TempFolder folder("mf-review");
  StoreReviewOptions options;
  options.logFile = folder.Create() / "review.jsonl";
  StoreReview review(options);
  // A null callback is accepted, and the call is still logged.
  review.RequestReviewFlow(nullptr);
  review.RequestReviewFlow(nullptr);
  // The file is read while review is still alive, so the lines must have been written out by now
  // and not at destruction.
  std::ifstream in(options.logFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, review.Calls());
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
