#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The answer of the services' dependency check.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};

const char* DependencyStatusName(DependencyStatus status);

// Stand-in for the check that the analytics, remote-config and messaging
// services can run. The answer is configured (Available unless a test or a
// run says otherwise) and arrives on the next Poll, as an asynchronous
// answer would.
class DependencyChecker {
 public:
  using Callback = std::function<void(DependencyStatus)>;

  explicit DependencyChecker(DependencyStatus answer = DependencyStatus::Available) : answer(answer) {}

  void CheckAndFixDependenciesAsync(Callback onDone);
  // Delivers the answers asked for before this call.
  void Poll();

  void SetAnswer(DependencyStatus value) { answer = value; }
  int Checks() const { return checks; }
  bool HasPending() const { return !pending.empty(); }

 private:
  DependencyStatus answer;
  std::vector<Callback> pending;
  int checks = 0;
};

}  // namespace platform
