#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a successful review-flow request hands back; only good for one launch.
struct ReviewInfo {
  uint64_t id = 0;
};

struct ReviewOutcome {
  bool ok = false;
  std::string error;               // the service's error name when !ok
  std::optional<ReviewInfo> info;  // set by a successful request
};

struct StoreReviewOptions {
  // A non-empty name makes that step fail with it.
  std::string requestError;
  std::string launchError;
  // Keep a launched flow open until FinishLaunch (a window shows its overlay
  // meanwhile); otherwise it completes at once, as headless runs want.
  bool holdLaunch = false;
  // Optional JSON-lines record of every call, appended to.
  std::filesystem::path logFile;
};

// Desktop stand-in for the store's in-app review service. A request gives a
// review info, launching it "shows" the dialog; whether a real store would
// show anything is not ours to know, so neither is it here. Every call is
// recorded as one JSON line.
class StoreReview {
 public:
  using Callback = std::function<void(const ReviewOutcome&)>;

  explicit StoreReview(StoreReviewOptions options = {});

  void RequestReviewFlow(Callback onDone);
  // An info not handed out by this service, or used already, fails with
  // "InvalidReviewInfo".
  void LaunchReviewFlow(const ReviewInfo& info, Callback onDone);

  bool IsLaunchOpen() const { return launchOpen; }
  // Completes the open launch (the player closed the dialog). False if none.
  bool FinishLaunch();

  StoreReviewOptions& Options() { return options; }
  // The JSON lines recorded so far, oldest first.
  const std::vector<std::string>& Calls() const { return calls; }

 private:
  void Record(const std::string& call, const ReviewOutcome& outcome);

  StoreReviewOptions options;
  std::vector<std::string> calls;
  uint64_t nextInfo = 1;
  std::vector<uint64_t> issued;  // request infos not launched yet
  bool launchOpen = false;
  Callback openLaunch;
};

}  // namespace platform
