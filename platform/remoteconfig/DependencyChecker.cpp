/*
 * Queues dependency-check callbacks and answers them on Poll with the configured status.
 */
#include "platform/remoteconfig/DependencyChecker.h"

#include <utility>

namespace platform {

const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

void DependencyChecker::CheckAndFixDependenciesAsync(Callback onDone) {
  ++checks;
  pending.push_back(std::move(onDone));
}

void DependencyChecker::Poll() {
  // The queue is swapped out first, so a callback may ask for another check; that one is answered
  // on the next Poll.
  auto answering = std::exchange(pending, {});
  for (auto& callback : answering) {
    // The answer is read at delivery, so a SetAnswer made between the request and the Poll counts.
    if (callback) callback(answer);
  }
}

}  // namespace platform
