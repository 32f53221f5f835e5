#pragma once

#include "engine/core/SceneSingleton.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// User properties kept as running values in the key-value store (under each
// property's own key) and mirrored to the analytics service. A value is
// stored even when it cannot be sent.
class UserPropertiesTracker : public engine::SceneSingleton<UserPropertiesTracker> {
 public:
  UserPropertiesTracker();

  // The registered tracker; logs an error when there is none.
  static UserPropertiesTracker* Instance(engine::World& world);

  // Property key -> name sent to the analytics service.
  std::map<std::string, std::string> keyMap;
  // Clock seconds of the last resume; unset until then.
  std::optional<double> curTotalTime;
  float playTimePassed = 0.0f;

  // The clock "total_time" is measured on; defaults to the World's real time.
  void SetClock(std::function<double()> clock) { now = std::move(clock); }

  void SetUID(const std::string& uid);
  void AddInterstitialClickCount();
  void AddInterstitialShowCount();
  void AddInterstitialFinishCount();
  void AddRewardVideoClickCount();
  void AddRewardVideoShowCount();
  void AddRewardVideoFinishCount();
  void AddBannerAdsClickCount();
  void AddBannerAdsShowCount();
  void AddTotalPlayTime(float seconds);
  void UpdateTotalPlayTime();

  // Not called by this game; kept for the properties the analytics side knows.
  void SetLevel(int level);
  void AddScreen(const std::string& name);
  void AddSessionCount();
  void AddSessionDuration(float seconds);
  void AddSongBuy();
  void AddSongStart();
  void AddSongEnd();
  void AddPlayTimePass(float seconds);
  void SetAppsFlyerID(const std::string& id);

  // False when the analytics manager is missing, the key is unknown, or
  // analytics is not up.
  bool SetProperty(std::string_view key, const std::string& value);

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void AddCount(const char* key);
  void AddFloat(const char* key, float seconds);
  double Now() const;

  std::function<double()> now;
};

}  // namespace game
