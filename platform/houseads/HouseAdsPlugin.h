#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HouseAdsPluginOptions {
  // "InitialAds" answers "Cpro_init_fail" instead of "Cpro_loaded".
  bool failInit = false;
  // Shows answer "<kind>_error" instead of playing.
  bool failShow = false;
  // Seconds a house ad plays before it ends and closes.
  float watchTime = 5.0f;
  // What the advertising-id query answers; empty: the device has none.
  std::string advertisingId = "house-ads-device-0001";
};

class HouseAdsPluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Desktop stand-in for the publisher's native house-ads plugin class. Calls
// arrive by static-method name as through the Android bridge, and answers go
// back as text callbacks from Update. Every call is recorded; the key and
// the activation text (which carries it) are recorded masked.
class HouseAdsPlugin {
 public:
  static constexpr const char* kClassName = "com.diroder.inhouseads2.InHouseAdsPlugin";

  explicit HouseAdsPlugin(HouseAdsPluginOptions options = {});

  // A static call on the plugin class; an unknown method throws
  // HouseAdsPluginError, as the bridge does.
  int CallStatic(std::string_view method, const std::string& argument = {});
  // The advertising-id query; answered from the next Update.
  void RequestAdvertisingId(std::function<void(const std::string&)> onAnswer);

  // Delivers every callback due by `now` (seconds).
  void Update(double now);

  // The engine's message path back to the game.
  std::function<void(const std::string&)> sendMessage;

  HouseAdsPluginOptions& Options() { return options; }
  const std::vector<std::string>& Calls() const { return calls; }
  // The last activation text, kept in memory only.
  const std::optional<std::string>& LastActivation() const { return lastActivation; }
  const std::string& AdsId() const { return adsId; }
  bool IsInitialised() const { return initialised; }

 private:
  struct Pending {
    double at = 0.0;
    std::string text;
    std::function<void()> run;
  };
  void Send(double delay, std::string text);
  void Play(const char* kind);

  HouseAdsPluginOptions options;
  std::vector<std::string> calls;
  std::vector<Pending> pending;
  double now = 0.0;
  bool initialised = false;
  std::string adsId;
  std::optional<std::string> lastActivation;
};

}  // namespace platform
