/*
 * Answers in-app review calls from the configured options, with no store behind them. A request
 * issues an id, a launch spends it, and each outcome is recorded before the caller's callback
 * hears it. With holdLaunch, a launch parks its callback until FinishLaunch delivers it.
 */
#include "platform/storereview/StoreReview.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <utility>

namespace platform {

StoreReview::StoreReview(StoreReviewOptions reviewOptions) : options(std::move(reviewOptions)) {}

void StoreReview::RequestReviewFlow(Callback onDone) {
  ReviewOutcome outcome;
  if (!options.requestError.empty()) {
    outcome.error = options.requestError;
  } else {
    outcome.ok = true;
    outcome.info = ReviewInfo{nextInfo++};
    issued.push_back(outcome.info->id);
  }
  Record("request", outcome);
  if (onDone) onDone(outcome);
}

void StoreReview::LaunchReviewFlow(const ReviewInfo& info, Callback onDone) {
  ReviewOutcome outcome;
  const auto found = std::find(issued.begin(), issued.end(), info.id);
  if (found == issued.end()) {
    outcome.error = "InvalidReviewInfo";
  } else {
    // The id is spent before the outcome is decided, so a launch that fails with launchError also
    // needs a fresh request.
    issued.erase(found);
    if (!options.launchError.empty()) {
      outcome.error = options.launchError;
    } else if (options.holdLaunch) {
      Record("launch", ReviewOutcome{true, {}, std::nullopt});
      launchOpen = true;
      openLaunch = std::move(onDone);
      return;
    } else {
      outcome.ok = true;
    }
  }
  Record("launch", outcome);
  if (onDone) onDone(outcome);
}

bool StoreReview::FinishLaunch() {
  if (!launchOpen) return false;
  launchOpen = false;
  // The open flag is cleared and the callback moved out before it runs, so a callback that
  // launches again can open a new held flow without this call wiping it.
  Callback done = std::exchange(openLaunch, nullptr);
  const ReviewOutcome outcome{true, {}, std::nullopt};
  Record("finish", outcome);
  if (done) done(outcome);
  return true;
}

void StoreReview::Record(const std::string& call, const ReviewOutcome& outcome) {
  nlohmann::ordered_json line;
  line["call"] = call;
  line["ok"] = outcome.ok;
  if (!outcome.error.empty()) line["error"] = outcome.error;
  calls.push_back(line.dump());
  if (!options.logFile.empty()) {
    std::ofstream(options.logFile, std::ios::app) << calls.back() << '\n';
  }
}

}  // namespace platform
