#pragma once

#include "engine/math/MathTypes.h"

#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace game {

class QB_CharacterController;

// The live enemies, trucks and barrels of the level: the spawners take them
// from their pools through it, and a unit that dies or goes with its level
// leaves it. The end fight is won once it is empty. The game manager
// implements it.
class EnemyRegistry {
 public:
  // The World's game manager seen as the enemy registry; null without one.
  static EnemyRegistry* Find(engine::World& world);

  // A plain enemy soldier from its pool, registered.
  virtual QB_CharacterController* CreateEnemy(engine::Vector3 pos, bool enableCollider) = 0;
  virtual QB_CharacterController* CreateEnemy(std::string_view poolName, engine::Vector3 pos,
                                              bool enableCollider) = 0;
  // Trucks are kept apart from the enemies: the end fight does not wait for them.
  virtual QB_CharacterController* CreateTruckEnemy(std::string_view poolName, engine::Vector3 pos,
                                                   bool enableCollider) = 0;
  virtual QB_CharacterController* CreateBarrel(std::string_view poolName, engine::Vector3 pos,
                                               bool enableCollider) = 0;
  // A registered enemy or truck died: off the registry, counted as a kill.
  virtual void RemoveEnemy(QB_CharacterController* enemy) = 0;
  virtual void RemoveTruckEnemy(QB_CharacterController* truck) = 0;

  virtual const std::vector<QB_CharacterController*>& Enemies() const = 0;
  // An enemy that came from no pool (a bridge jumper) joins the registry.
  virtual void RegisterEnemy(QB_CharacterController* enemy) = 0;
  // Off the registry without counting a kill: the unit went with its level.
  virtual void ForgetEnemy(QB_CharacterController* enemy) = 0;

 protected:
  ~EnemyRegistry() = default;
};

}  // namespace game
