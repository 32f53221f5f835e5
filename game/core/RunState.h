#pragma once

namespace engine {
class World;
}

namespace game {

// What units and the level may ask of the run as it stands: the kind of level
// being played, whether play is paused, and the units' speed factor (set when
// the level table advances; doubled once the groups are done and the loop
// section replays). The game manager implements it.
class RunState {
 public:
  // The World's game manager seen as the run's state; null without one.
  static RunState* Find(engine::World& world);

  virtual bool IsLevelBonus() const = 0;
  virtual bool IsPauseGame() const = 0;
  virtual float GetSpeedMultiplier() const = 0;
  virtual void SetSpeedMultiplier(float value) = 0;

 protected:
  ~RunState() = default;
};

}  // namespace game
