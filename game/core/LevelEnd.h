#pragma once

#include "engine/math/MathTypes.h"

namespace engine {
class World;
}

namespace game {

// How the level tells the game manager that its end has come: the crowd
// reached the finish, the end fight may now be judged, one side is stuck, or
// the boss fell. The game manager implements it and decides the result and
// the reward.
class LevelEnd {
 public:
  // The World's game manager seen as the end of the level; null without one.
  static LevelEnd* Find(engine::World& world);

  // The crowd crossed the finish trigger; the camera moves to the given point.
  virtual void OnEndGameTrigger(engine::Vector3 endgameCameraPos) = 0;
  // Soldiers per row of the end fight's defence formation.
  virtual int EndgameFormationSizeX() const = 0;
  // From now on an empty side decides the end fight.
  virtual void AllowEndGameCheck() = 0;
  // The enemies and trucks left count as stuck and die.
  virtual void ForceDieEndGameByStuck() = 0;
  // The soldiers left count as stuck and die.
  virtual void ForcePlayerDieEndGameByStuck() = 0;
  // The level is decided now (the boss fell): on to the end screen.
  virtual void EndGameFromPlaying(bool isWin) = 0;

 protected:
  ~LevelEnd() = default;
};

}  // namespace game
