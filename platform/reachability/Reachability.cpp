/*
 * Works out reachability from the kernel's list of network interfaces, reading each one's
 * operstate file, unless an override is set. It asks nothing of the internet itself, and it does
 * not report a carrier network unless forced to.
 */
#include "platform/reachability/Reachability.h"

#include <fstream>
#include <string>
#include <system_error>

namespace platform {

const char* NetworkReachabilityName(NetworkReachability value) {
  switch (value) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

NetworkReachability Reachability::InternetReachability() const {
  if (forced) return *forced;
  std::error_code error;
  // With the error code given, a root that cannot be opened yields an empty loop, and the answer
  // is NotReachable.
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    if (entry.path().filename() == "lo") continue;
    std::ifstream state(entry.path() / "operstate");
    std::string text;
    // "unknown" is what many virtual links (tunnels, some containers) report while carrying traffic.
    if (state >> text && (text == "up" || text == "unknown")) return NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  return NetworkReachability::NotReachable;
}

}  // namespace platform
