/*
 * Follows the game manager's state from call to call, gathers one LevelSummary per played level,
 * and renders a summary as JSON or plain text. LateUpdate drives the cycle: Waiting until a level
 * runs, Playing while the crowd is sampled, Ended until the main menu is back and the callback
 * receives the summary. BeginLevel, AddTracePoint and EndLevel fill the shared `current`, which
 * keeps its values until the next level begins.
 */
#include "app/run/LevelRecorder.h"

#include "engine/core/World.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/level/EndGameTrigger.h"
#include "game/tables/MapsData.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/units/QB_GroupMovingController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace app {

namespace {

// Two decimals, so the line reads the same on every machine that runs the same steps.
double Rounded(float value) { return static_cast<double>(static_cast<int64_t>(value * 100.0f + 0.5f)) / 100.0; }

}  // namespace

std::string SummaryLine(const LevelSummary& summary) {
  // The ordered variant prints keys in the order they are assigned below; plain nlohmann::json
  // would sort them by name.
  nlohmann::ordered_json line;
  line["level"] = summary.level;
  line["row"] = summary.row;
  line["type"] = summary.type;
  line["result"] = summary.win ? "win" : "lose";
  line["coins"] = summary.coins;
  line["crowd_start"] = summary.crowdStart;
  line["crowd_max"] = summary.crowdMax;
  line["crowd_end"] = summary.crowdEnd;
  line["enemies_killed"] = summary.enemiesKilled;
  line["frames"] = summary.frames;
  // Rounded turns 12.346 into 1234.6, adds 0.5, cuts to 1235 and gives 12.35.
  line["distance"] = Rounded(summary.distance);
  line["fight_timeout"] = summary.fightTimeout;
  // Table text may hold bytes that are not UTF-8; they print as U+FFFD, not as an abort.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TraceLine(const LevelSummary& summary) {
  nlohmann::ordered_json line;
  line["level"] = summary.level;
  line["row"] = summary.row;
  line["type"] = summary.type;
  line["result"] = summary.win ? "win" : "lose";
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  // The braces make a two-element array such as [12.35,40]; the first element is a number, so the
  // pair is not taken for a key and value.
  for (const LevelSummary::TracePoint& point : summary.trace) points.push_back({Rounded(point.distance), point.crowd});
  line["trace"] = std::move(points);
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ProgressLine(const LevelSummary& summary) {
  return "Level " + std::to_string(summary.level) + " (" + summary.type + "): " + (summary.win ? "won" : "lost") +
         ", +" + std::to_string(summary.coins) + " coins, crowd " + std::to_string(summary.crowdStart) + " -> " +
         std::to_string(summary.crowdEnd) + " (" + std::to_string(summary.crowdMax) + " at most), " +
         std::to_string(summary.enemiesKilled) + " enemies down";
}

namespace {

// Null when there is no GSystem or it holds no user data. The pointer is borrowed from the system,
// so use it at once and do not keep it.
game::UserData* Record(engine::World& world) {
  game::GSystem* system = game::GSystem::Instance(world);
  return system != nullptr ? system->userData.get() : nullptr;
}

}  // namespace

// Makes at most one phase change per call, so a level that begins here gets its first sample on
// the next call.
void LevelRecorder::LateUpdate() {
  engine::World& world = GetWorld();
  game::QB_Manager* manager = game::QB_Manager::Instance(world);
  if (manager == nullptr) return;
  const std::string& state = manager->CurrentState();
  const bool running = state == game::QB_GameConstants::PLAYING || state == game::QB_GameConstants::BONUS;
  switch (phase) {
    case Phase::Waiting:
      if (running) BeginLevel();
      break;
    case Phase::Playing:
      current.crowdMax = std::max(current.crowdMax, manager->CountCurrentChars());
      if (keepTrace) AddTracePoint(*manager);
      // Comes after the sampling above, so the crowd of the ending frame still counts towards the
      // maximum and the trace.
      if (state == game::QB_GameConstants::ENDING) EndLevel();
      break;
    case Phase::Ended:
      if (state == game::QB_GameConstants::MAINMENU) {
        // What the claim paid, not the change of the balance: upgrades bought
        // on the end screen spend from it in between.
        auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world);
        const auto* endScreen =
            gui != nullptr ? gui->GetGUI<game::UIEndGame>(DUroreduvi::GUI::GUI_UIEndGameHandler) : nullptr;
        current.coins = endScreen != nullptr ? endScreen->PaidCoins() : 0;
        finished += 1;
        // The count and the phase are settled before the callback runs, so a callback that asks
        // LevelsFinished already sees this level included.
        phase = Phase::Waiting;
        if (onLevelFinished) onLevelFinished(current);
      }
      break;
  }
}

void LevelRecorder::BeginLevel() {
  engine::World& world = GetWorld();
  game::QB_Manager& manager = *game::QB_Manager::Instance(world);
  // Clears the previous level's trace and kills; whatever cannot be looked up below keeps its
  // default of 0 or empty text.
  current = {};
  if (const game::UserData* record = Record(world)) current.level = record->LevelAttempt.Attempt + 1;
  // The row actually built, which past the end of the table is not the saved level number.
  if (const game::QB_LevelManager* levels = game::QB_LevelManager::Instance(world);
      levels != nullptr && levels->mapMasterData != nullptr) {
    current.row = levels->mapMasterData->Level;
  }
  if (const game::QB_LevelController* map = manager.CurrentMap()) current.type = map->MasterData().LevelType;
  current.crowdStart = manager.CountCurrentChars();
  // Starting from the opening size means a crowd that only shrinks reports that size as its
  // maximum.
  current.crowdMax = current.crowdStart;
  startFrame = world.GetTime().frameCount;
  phase = Phase::Playing;
}

// The first call finds the trace empty and adds a point. After a point at 10.0 with 20 soldiers,
// 10.6 with 20 is skipped, while 10.6 with 21 or 11.0 with 20 is kept.
void LevelRecorder::AddTracePoint(game::QB_Manager& manager) {
  const game::QB_GroupMovingController* mover = manager.GroupMovingController();
  const float distance = mover != nullptr ? mover->TotalTravelDistance() : 0.0f;
  const int crowd = manager.CountCurrentChars();
  if (!current.trace.empty()) {
    const LevelSummary::TracePoint& last = current.trace.back();
    if (last.crowd == crowd && distance < last.distance + 1.0f) return;
  }
  current.trace.push_back({distance, crowd});
}

// Fills in the results known when the level ends; coins stay 0 until LateUpdate sees the main
// menu.
void LevelRecorder::EndLevel() {
  engine::World& world = GetWorld();
  game::QB_Manager& manager = *game::QB_Manager::Instance(world);
  current.win = manager.isWinning;
  current.crowdEnd = manager.CountCurrentChars();
  current.frames = world.GetTime().frameCount - startFrame;
  if (const game::QB_GroupMovingController* mover = manager.GroupMovingController()) {
    current.distance = mover->TotalTravelDistance();
  }
  // Without a map or an end trigger, fightTimeout keeps the false that BeginLevel's reset gave it.
  if (const game::QB_LevelController* map = manager.CurrentMap(); map != nullptr && map->GetEndGameTrigger() != nullptr) {
    current.fightTimeout = map->GetEndGameTrigger()->FightTimedOut();
  }
  phase = Phase::Ended;
}

}  // namespace app
