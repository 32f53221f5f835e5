/*
 * Collects the machine's identity and its local network address from POSIX calls. When a call
 * fails, the fields it would fill keep their defaults.
 */
#include "platform/houseads/DeviceIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>

namespace platform {

DeviceIdentity DesktopDeviceIdentity() {
  DeviceIdentity identity;
  utsname info{};
  if (uname(&info) == 0) {
    identity.deviceModel = info.machine;
    identity.operatingSystem = std::string(info.sysname) + " " + info.release;
  }
  // Zero-filled, and one byte is withheld from gethostname, so the name is terminated even if it
  // was cut short.
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) == 0) identity.deviceName = host.data();
  return identity;
}

std::optional<std::string> FirstLocalIPv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  // Stops at the first match; the text is copied into found, so it outlives the list freed below.
  for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr) found = std::string(text.data());
  }
  freeifaddrs(list);
  return found;
}

}  // namespace platform
