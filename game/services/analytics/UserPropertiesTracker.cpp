/*
 * Keeps running counts and times for ads, songs and sessions, and sends each new value as a
 * Firebase user property. Counters and timers go through AddCount or AddFloat, which read the old
 * value from the key-value store, add to it, pass the sum to SetProperty and then save it. Plain
 * values such as the uid go straight to SetProperty and are not stored. Total play time is
 * measured from the mark in curTotalTime, which the pause and quit callbacks move.
 */
#include "game/services/analytics/UserPropertiesTracker.h"

#include "engine/storage/KeyValueStore.h"
#include "game/services/startup/FirebaseManager.h"

#include <fmt/format.h>

namespace game {

UserPropertiesTracker::UserPropertiesTracker() {
  for (const char* key : {"uid", "fullads_click", "fullads_show", "fullads_finish", "videoads_click", "videoads_show",
                          "videoads_finish", "bannerads_show", "bannerads_click", "total_time", "ab", "lvl", "screen",
                          "session", "session_duration", "song_buy", "song_start", "song_end", "play_time",
                          "appsflyer_id"}) {
    // SetProperty refuses a key that is not in this map. The store uses the key itself while
    // analytics gets the mapped name, so mapping a key to another name would leave its saved total
    // in place.
    keyMap[key] = key;
  }
}

UserPropertiesTracker* UserPropertiesTracker::Instance(engine::World& world) {
  auto* tracker = engine::SceneSingleton<UserPropertiesTracker>::Instance(world);
  if (tracker == nullptr) world.GetLog().Error("InterstitialManager instance is null, is this an error?");
  return tracker;
}

double UserPropertiesTracker::Now() const { return now ? now() : GetWorld().GetTime().realtimeSinceStartup; }

// The manager is checked first, so an unknown key is logged only when there is one. True means the
// value was handed to FirebaseManager, which still drops an empty value.
bool UserPropertiesTracker::SetProperty(std::string_view key, const std::string& value) {
  auto* firebase = Corvane::Utils::FirebaseManager::Instance(GetWorld());
  if (firebase == nullptr) return false;
  const auto found = keyMap.find(std::string(key));
  if (found == keyMap.end()) {
    GetWorld().GetLog().Error("{} you are not init for this key, and it not be tracked!", GetNode().GetName());
    return false;
  }
  if (!firebase->IsFirebaseAnalyticInitSuccess()) return false;
  GetWorld().GetLog().Info("UserPropertiesTracker [{}] : {}", key, value);
  firebase->SetUserProperty(found->second, value);
  return true;
}

void UserPropertiesTracker::AddCount(const char* key) {
  auto& store = GetWorld().GetStore();
  const int32_t count = store.GetInt(key, 0) + 1;
  // The send may fail without stopping the save. Starting from an empty store, three counts made
  // before analytics is up are stored as 3, and the next one sends 4.
  SetProperty(key, std::to_string(count));
  store.SetInt(key, count);
  // Counters change a few times a level; commit each so none is lost to a kill.
  store.Save();
}

void UserPropertiesTracker::AddFloat(const char* key, float seconds) {
  auto& store = GetWorld().GetStore();
  const float total = store.GetFloat(key, 0.0f) + seconds;
  SetProperty(key, fmt::format("{}", total));
  store.SetFloat(key, total);
  store.Save();
}

void UserPropertiesTracker::SetUID(const std::string& uid) { SetProperty("uid", uid); }
void UserPropertiesTracker::AddInterstitialClickCount() { AddCount("fullads_click"); }
void UserPropertiesTracker::AddInterstitialShowCount() { AddCount("fullads_show"); }
void UserPropertiesTracker::AddInterstitialFinishCount() { AddCount("fullads_finish"); }
void UserPropertiesTracker::AddRewardVideoClickCount() { AddCount("videoads_click"); }
void UserPropertiesTracker::AddRewardVideoShowCount() { AddCount("videoads_show"); }
void UserPropertiesTracker::AddRewardVideoFinishCount() { AddCount("videoads_finish"); }
void UserPropertiesTracker::AddBannerAdsClickCount() { AddCount("bannerads_click"); }
void UserPropertiesTracker::AddBannerAdsShowCount() { AddCount("bannerads_show"); }
void UserPropertiesTracker::AddTotalPlayTime(float seconds) { AddFloat("total_time", seconds); }

// Adds the time since the mark and moves the mark to now, so no stretch is counted twice. With the
// mark at 100, a call at 160 adds 60 and one at 165 adds 5. With no mark yet it adds 0 and sets
// one.
void UserPropertiesTracker::UpdateTotalPlayTime() {
  const double current = Now();
  const double seconds = curTotalTime ? current - *curTotalTime : 0.0;
  curTotalTime = current;
  AddTotalPlayTime(static_cast<float>(seconds));
}

void UserPropertiesTracker::SetLevel(int level) { SetProperty("lvl", std::to_string(level)); }
void UserPropertiesTracker::AddScreen(const std::string& name) { SetProperty("screen", name); }
void UserPropertiesTracker::AddSessionCount() { AddCount("session"); }
void UserPropertiesTracker::AddSessionDuration(float seconds) { AddFloat("session_duration", seconds); }
void UserPropertiesTracker::AddSongBuy() { AddCount("song_buy"); }
void UserPropertiesTracker::AddSongStart() { AddCount("song_start"); }

void UserPropertiesTracker::AddSongEnd() {
  AddCount("song_end");
  // Seconds gathered by AddPlayTimePass live only in memory until this call adds them to the
  // stored total. The reset keeps them out of the next song's share.
  AddFloat("play_time", playTimePassed);
  playTimePassed = 0.0f;
}

void UserPropertiesTracker::AddPlayTimePass(float seconds) { playTimePassed += seconds; }

void UserPropertiesTracker::SetAppsFlyerID(const std::string& id) {
  GetWorld().GetLog().Error("Check ID = {}", id);
  SetProperty("appsflyer_id", id);
}

void UserPropertiesTracker::OnApplicationPause(bool paused) {
  if (IsDuplicate()) return;
  if (paused) {
    UpdateTotalPlayTime();
  } else {
    // Moving the mark on resume leaves the time spent in the background out of the total.
    curTotalTime = Now();
  }
}

void UserPropertiesTracker::OnApplicationQuit() {
  if (!IsDuplicate()) UpdateTotalPlayTime();
}

}  // namespace game
