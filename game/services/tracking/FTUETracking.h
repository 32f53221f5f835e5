#pragma once

#include "game/data/StorageDataBase.h"
#include "game/services/analytics/AnalyticService.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace game {

// The first-time-user events already sent on this install, in sending order.
class FTUETrackingSavedData : public Corvane::DataStorage::StorageDataBase {
 public:
  FTUETrackingSavedData() : StorageDataBase("framework_ftue") {}

  std::vector<std::string> firedEvents;

  template <class V>
  void VisitFields(V& v) {
    v("firedEvents", firedEvents);
  }
  std::string ToJSonString() const override;
  bool ReadJSonString(std::string_view text, std::string* error, std::vector<std::string>* badFields);
};

// First-time-user events ("fn_..."), each sent at most once per install.
class FTUETracking {
 public:
  explicit FTUETracking(engine::World& world);

  // Reads the record (a fresh one when the key is absent).
  void LoadData();
  // Writes the record; done when the app pauses or quits.
  void SaveData();
  bool IsLoaded() const { return loaded; }
  const FTUETrackingSavedData& Data() const { return data; }

  void LogLoadingStart();
  void LogLoadingEnd();
  void LogActionPhase();
  void LogStartTutorial();
  void LogActionPhase10();
  void LogActionPhase20();
  void LogActionPhase30();
  void LogActionPhaseFail(float progress, float playtime);
  void LogActionPhaseReviveImpression();
  void LogActionPhaseRevive();
  void LogActionPhaseEndTutorial();
  void LogActionPhaseResult();
  void LogLevelUnlock1(const std::string& lastLevelResult);
  void LogLevelUnlock2(const std::string& lastLevelResult);

 private:
  void Log(const std::string& eventName, Corvane::Utils::AnalyticParams parameters = {});

  engine::World& world;
  FTUETrackingSavedData data;
  bool loaded = false;
};

}  // namespace game
