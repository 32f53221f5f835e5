#pragma once

#include "game/data/StorageDataBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class KeyValueStore;
class Logger;
}  // namespace engine

namespace SavedData {

// Session counters; stored only inside the player record.
class SessionData : public Corvane::DataStorage::StorageDataBase {
 public:
  SessionData() : StorageDataBase("framework_session") {}

  bool isFirstLaunch = false;
  int32_t sessionCount = 0;
  int32_t AppOpenCount = 0;
  int32_t AppOpenInDayCount = 0;
  int32_t LastAppOpenDay = 0;  // day of the month, 1-31
  bool CanShowUpgradeUI = false;
  bool IsRatingDone = false;

  template <class V>
  void VisitFields(V& v) {
    v("isFirstLaunch", isFirstLaunch);
    v("sessionCount", sessionCount);
    v("AppOpenCount", AppOpenCount);
    v("AppOpenInDayCount", AppOpenInDayCount);
    v("LastAppOpenDay", LastAppOpenDay);
    v("CanShowUpgradeUI", CanShowUpgradeUI);
    v("IsRatingDone", IsRatingDone);
  }

  std::string ToJSonString() const override;
  bool ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields);
};

}  // namespace SavedData

namespace game {

// A bare one is 0/0; the player record starts at Level 1, Attempt 0.
struct LevelAttempt {
  int32_t Level = 0;
  int32_t Attempt = 0;  // levels finished; the level shown is Attempt + 1

  template <class V>
  void VisitFields(V& v) {
    v("Level", Level);
    v("Attempt", Attempt);
  }
};

// Listeners called with the new coin value, in the order they were added.
class CoinChangedEvent {
 public:
  using Listener = std::function<void(int32_t)>;

  // The id removes the listener again.
  int Add(Listener listener);
  void Remove(int id);
  bool Empty() const { return listeners.empty(); }
  // A listener may add or remove listeners; this call sees the list as it was.
  void Invoke(int32_t value) const;

 private:
  std::vector<std::pair<int, Listener>> listeners;
  int nextId = 1;
};

// The player record. Field order is the stored JSON member order.
class UserData : public Corvane::DataStorage::StorageDataBase {
 public:
  UserData() = default;

  SavedData::SessionData sessionData;
  game::LevelAttempt LevelAttempt{1, 0};
  int32_t LevelMap = 1;      // level id to play next
  int32_t RealLevelMap = 1;  // +1 on every advance, never looped
  int32_t Coins = 0;
  int32_t CoinsInBonusMode = 0;
  bool IsSoundActive = true;
  bool IsVibrationActive = true;
  int32_t LevelUpgradeCoin = 1;
  int32_t LevelNumberStartChar = 1;
  int32_t LevelAddDamage = 1;
  int32_t LevelRateOfFire = 1;
  int32_t GroupNumberPlay = 1;
  bool FinishTutorial = false;
  bool CanShowUpgradeUI = false;
  std::string currentGunID = "G03";
  std::vector<std::string> unlockedItem;
  std::vector<std::string> doneProgressionItem;
  int32_t currentProgressionIndex = 0;
  float currentProgressionPercent = 0.0f;

  // Not stored.
  CoinChangedEvent onCoinChanged;

  template <class V>
  void VisitFields(V& v) {
    v("sessionData", sessionData);
    v("LevelAttempt", LevelAttempt);
    v("LevelMap", LevelMap);
    v("RealLevelMap", RealLevelMap);
    v("Coins", Coins);
    v("CoinsInBonusMode", CoinsInBonusMode);
    v("IsSoundActive", IsSoundActive);
    v("IsVibrationActive", IsVibrationActive);
    v("LevelUpgradeCoin", LevelUpgradeCoin);
    v("LevelNumberStartChar", LevelNumberStartChar);
    v("LevelAddDamage", LevelAddDamage);
    v("LevelRateOfFire", LevelRateOfFire);
    v("GroupNumberPlay", GroupNumberPlay);
    v("FinishTutorial", FinishTutorial);
    v("CanShowUpgradeUI", CanShowUpgradeUI);
    v("currentGunID", currentGunID);
    v("unlockedItem", unlockedItem);
    v("doneProgressionItem", doneProgressionItem);
    v("currentProgressionIndex", currentProgressionIndex);
    v("currentProgressionPercent", currentProgressionPercent);
  }

  std::string ToJSonString() const override;
  bool ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields);

  // The record stored under "MarchFireUserData" (defaults when there is none).
  // A new object: the caller replaces the one it holds.
  UserData LoadData(engine::KeyValueStore& store, engine::Logger& log) const;
  bool SaveData(engine::KeyValueStore& store, engine::Logger& log) const;

  // Coins never go below 0. Neither saves.
  void AddCoin(int32_t coins);
  // Notifies with the new CoinsInBonusMode, not with Coins.
  void AddCoinBonus(int32_t coins);

  void UpdateLevelUpgradeCoin(int32_t newLevel) { LevelUpgradeCoin = newLevel; }
  void UpdateLevelUpgradeDamage(int32_t newLevel) { LevelAddDamage = newLevel; }
  void UpdateLevelUpgradeRateOfFire(int32_t newLevel) { LevelRateOfFire = newLevel; }
  void UpdateLevelNumberStartChar(int32_t newLevel) { LevelNumberStartChar = newLevel; }
  void SetTutorial(bool finish) { FinishTutorial = finish; }

  bool IsInventoryItemUnlocked(const std::string& ID) const;
  bool IsInventoryItemDoneProgression(const std::string& ID) const;
  // Appends even when already present; the membership tests do not mind.
  void UnlockItem(const std::string& ID) { unlockedItem.push_back(ID); }
  void DoneProgression(const std::string& ID) { doneProgressionItem.push_back(ID); }

  const std::string& Name() const { return name; }

  static constexpr const char* kStoreKey = "MarchFireUserData";

 private:
  std::string name = kStoreKey;
};

}  // namespace game
