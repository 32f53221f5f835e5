#pragma once

#include <optional>
#include <string>

namespace platform {

// What the device says about itself and the running app.
struct DeviceIdentity {
  std::string bundleIdentifier = "com.marchfire.game";
  std::string version = "1.0.0";
  std::string productName = "March Fire";
  std::string deviceModel;
  std::string deviceName;
  std::string deviceType = "Desktop";
  std::string operatingSystem;
  std::string systemLanguage = "English";
};

// This machine: model and OS from uname, name from the host name.
DeviceIdentity DesktopDeviceIdentity();

// The first IPv4 address of an interface that is up and not loopback;
// nullopt when there is none.
std::optional<std::string> FirstLocalIPv4();

}  // namespace platform
