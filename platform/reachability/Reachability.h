#pragma once

#include <filesystem>
#include <optional>

namespace platform {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

const char* NetworkReachabilityName(NetworkReachability value);

// The machine's network state: reachable through the local network when any
// interface other than loopback is up. Tests and tools may override it.
class Reachability {
 public:
  // `interfacesRoot` is where the kernel lists network interfaces.
  explicit Reachability(std::filesystem::path interfacesRoot = "/sys/class/net") : root(std::move(interfacesRoot)) {}

  NetworkReachability InternetReachability() const;
  void SetOverride(std::optional<NetworkReachability> value) { forced = value; }

 private:
  std::filesystem::path root;
  std::optional<NetworkReachability> forced;
};

}  // namespace platform
