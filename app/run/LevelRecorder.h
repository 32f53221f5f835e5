#pragma once

#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {
class QB_Manager;
}

namespace app {

// One finished level, as the summary prints it.
struct LevelSummary {
  int level = 0;        // the level number the player sees
  int row = 0;          // Level id of the table row played
  std::string type;     // the row's LevelType
  bool win = false;
  int64_t coins = 0;    // coins the end screen's claim paid into the balance
  int crowdStart = 0;
  int crowdMax = 0;
  int crowdEnd = 0;
  int enemiesKilled = 0;
  int64_t frames = 0;   // frames from the tap to play to the end of the level
  float distance = 0.0f;
  bool fightTimeout = false;  // the end fight was ended by its last-guard timeout
  // With a trace asked for: the crowd size over the distance run, a point
  // whenever the crowd changes and at least every metre.
  struct TracePoint {
    float distance = 0.0f;
    int crowd = 0;
  };
  std::vector<TracePoint> trace;
};

// The summary line: one JSON object, keys in a fixed order.
std::string SummaryLine(const LevelSummary& summary);
// The trace line: the level's number, row, type, result and [distance, crowd] points.
std::string TraceLine(const LevelSummary& summary);
// The short line a player's terminal shows per level.
std::string ProgressLine(const LevelSummary& summary);

// Watches the game manager frame by frame and reports each level once the
// game is back on the main menu (so the coins the end screen credited count).
class LevelRecorder : public engine::Component {
 public:
  std::function<void(const LevelSummary&)> onLevelFinished;
  // Keep each level's crowd-by-distance trace (off: the trace stays empty).
  bool keepTrace = false;
  int LevelsFinished() const { return finished; }
  // An enemy died in play (the game manager's enemy-killed hook calls this).
  void CountEnemyKill() {
    if (phase == Phase::Playing) current.enemiesKilled += 1;
  }

 protected:
  void LateUpdate() override;

 private:
  enum class Phase { Waiting, Playing, Ended };
  void BeginLevel();
  void EndLevel();
  void AddTracePoint(game::QB_Manager& manager);

  Phase phase = Phase::Waiting;
  LevelSummary current;
  int64_t startFrame = 0;
  int finished = 0;
};

}  // namespace app
