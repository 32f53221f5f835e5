#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Utils {

// Multicast notice; listeners run in the order added. A listener may add or
// remove listeners while it runs: each invocation works on a copy.
template <class... Args>
class AdsSignal {
 public:
  using Listener = std::function<void(Args...)>;

  int Add(Listener listener) {
    listeners.emplace_back(nextId, std::move(listener));
    return nextId++;
  }
  void Remove(int id) {
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
  }
  void Clear() { listeners.clear(); }
  size_t Count() const { return listeners.size(); }
  void Invoke(Args... args) const {
    const auto copy = listeners;
    for (const auto& entry : copy) {
      if (entry.second) entry.second(args...);
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners;
  int nextId = 1;
};

enum class ClickShowAdsType : int32_t { IntertitialAds = 0, RewardVideoAds = 1, NoRewardCallIntertitial = 2 };
// "Intertitial", "RewardAds", "NoRewardCallIntertitial"; anything else "".
std::string ClickShowAdsTypeText(ClickShowAdsType type);

enum class RewardType : int32_t { Ruby = 0, Energy = 1, Continue = 2, MultiplyRewards = 3, Custom = 4 };

enum class AdsBannerPosition : int32_t { TOP = 1, BOTTOM = 2 };

struct AdsBannerSize {
  int32_t width = 0;
  int32_t height = 0;
  std::string description;

  static AdsBannerSize BANNER() { return {320, 50, "BANNER"}; }
  static AdsBannerSize LARGE() { return {320, 90, "LARGE"}; }
  static AdsBannerSize RECTANGLE() { return {300, 250, "RECTANGLE"}; }
  static AdsBannerSize SMART() { return {0, 0, "SMART"}; }
};

// Privacy flags handed to every provider.
struct AdsMetaData {
  bool isConsent = false;
  bool doNotSell = false;
  bool isChildDirected = false;
  int32_t pangleCOPPA = 0;
};

// A provider's start-up settings: its name and the JSON text it reads.
struct AdsInitData {
  std::string name;
  std::string data;
};

}  // namespace Corvane::Utils
