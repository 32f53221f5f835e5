#pragma once

#include "game/tables/MapMasterData.h"
#include "game/tables/TeamColor.h"

#include <string>
#include <vector>

namespace engine {
class World;
}

namespace game {

class QB_CharacterController;
class QB_GroupMovingController;

// The player's crowd as units and the level see it: who is in it, growing and
// shrinking it, sending a soldier off to fall, the crowd's colour and gun, and
// the group mover that carries it. The game manager implements it.
class CrowdRoster {
 public:
  // The World's game manager seen as the crowd roster; null without one.
  static CrowdRoster* Find(engine::World& world);

  virtual const std::vector<QB_CharacterController*>& Soldiers() const = 0;
  // Adds `number` soldiers (or multiplies the crowd by it), one per frame.
  virtual void AddMoreCharacter(ItemType type, int number) = 0;
  virtual void RemoveCharacter(ItemType type, int number) = 0;
  // A soldier's death: off the roster; the level is decided when none is left.
  virtual void RemoveCharacter(QB_CharacterController* character) = 0;
  // The soldier leaves the crowd and falls (a trap pushed it).
  virtual void AddCharacterToDropList(QB_CharacterController* character) = 0;
  // Any soldier of the crowd, null when it is empty.
  virtual QB_CharacterController* GetRandomSoldier() = 0;
  virtual const TeamColor& CurrentTeamColor() const = 0;
  // Arms every soldier with the gun and keeps it for soldiers still to come.
  virtual void ChangeGun(const std::string& ID) = 0;
  virtual QB_GroupMovingController* GroupMovingController() const = 0;

 protected:
  ~CrowdRoster() = default;
};

}  // namespace game
