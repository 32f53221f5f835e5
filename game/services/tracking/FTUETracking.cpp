/*
 * Sends first-time-user events once per install by checking each name against a saved list. The
 * public methods supply fixed event names and their parameters, while Log does the check, the
 * recording and the sending. Log changes the list in memory only, so SaveData has to run for the
 * names to outlast the session.
 */
#include "game/services/tracking/FTUETracking.h"

#include "engine/core/World.h"
#include "engine/storage/JsonRecord.h"

#include <algorithm>

namespace game {

std::string FTUETrackingSavedData::ToJSonString() const { return engine::RecordToText(*this); }

bool FTUETrackingSavedData::ReadJSonString(std::string_view text, std::string* error,
                                           std::vector<std::string>* badFields) {
  return engine::RecordFromText(text, *this, error, badFields);
}

FTUETracking::FTUETracking(engine::World& owner) : world(owner) {}

void FTUETracking::LoadData() {
  data = Corvane::DataStorage::StorageDataBase::LoadData<FTUETrackingSavedData>(world.GetStore(), world.GetLog());
  loaded = true;
}

void FTUETracking::SaveData() {
  // Without a load, data is still the empty record, and writing it could wipe the names stored
  // earlier.
  if (loaded) data.SaveData(world.GetStore(), world.GetLog());
}

void FTUETracking::Log(const std::string& eventName, Corvane::Utils::AnalyticParams parameters) {
  // The stored names must be in memory before the check below, or an event from an earlier session
  // would go out again.
  if (!loaded) LoadData();
  auto& fired = data.firedEvents;
  if (std::find(fired.begin(), fired.end(), eventName) != fired.end()) return;
  // Remembered before sending, so a failure while sending never sends it twice.
  fired.push_back(eventName);
  if (auto* hub = Corvane::Utils::AnalyticService::Instance(world)) {
    hub->LogEvent(eventName, parameters, Corvane::Utils::ANALYTIC_MODULE::FIREBASE);
  }
}

// These names are also the entries in the saved list, so a renamed event would be sent again on
// installs that already had it.
void FTUETracking::LogLoadingStart() { Log("fn_loading_start"); }
void FTUETracking::LogLoadingEnd() { Log("fn_loading_end"); }
void FTUETracking::LogActionPhase() { Log("fn_ap"); }
void FTUETracking::LogStartTutorial() { Log("fn_start_tutorial"); }
void FTUETracking::LogActionPhase10() { Log("fn_ap_10s"); }
void FTUETracking::LogActionPhase20() { Log("fn_ap_20s"); }
void FTUETracking::LogActionPhase30() { Log("fn_ap_30s"); }

void FTUETracking::LogActionPhaseFail(float progress, float playtime) {
  // Log compares names only, so just the first failure is sent: after (0.4, 35), a call with (0.8,
  // 60) is dropped.
  Log("fn_ap_fail", {{"level_progress", progress}, {"level_playtime", playtime}});
}

void FTUETracking::LogActionPhaseReviveImpression() { Log("fn_ap_revive_impression"); }
void FTUETracking::LogActionPhaseRevive() { Log("fn_ap_revive"); }
void FTUETracking::LogActionPhaseEndTutorial() { Log("fn_ap_end_tutorial"); }
void FTUETracking::LogActionPhaseResult() { Log("fn_ap_result"); }

void FTUETracking::LogLevelUnlock1(const std::string& lastLevelResult) {
  Log("fn_level_unlock_1", {{"last_level_result", lastLevelResult}});
}

void FTUETracking::LogLevelUnlock2(const std::string& lastLevelResult) {
  Log("fn_level_unlock_2", {{"last_level_result", lastLevelResult}});
}

}  // namespace game
