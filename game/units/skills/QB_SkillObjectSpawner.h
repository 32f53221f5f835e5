#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "game/tables/QB_SkillCollection.h"

#include <string_view>

namespace engine {
class Node;
}

namespace game {

// Takes skill objects from the World's pools and places them under the right
// holder: the world, the screen centre, or wherever the pool leaves them.
class QB_SkillObjectSpawner : public engine::SceneSingleton<QB_SkillObjectSpawner> {
 public:
  engine::Node* m_skillHolderWorld = nullptr;
  engine::Node* m_skillHolderScreenCenter = nullptr;

  // The scene's spawner, made on first use with its two holders.
  static QB_SkillObjectSpawner& Of(engine::World& world);

  // The emitted object, or null (unknown pool, or an object without QB_Skill,
  // which goes straight back).
  engine::Node* EmitSkill(std::string_view i_skillPoolName, engine::Vector3 i_localPos, engine::Quaternion i_angle,
                          engine::Vector3 i_scale, SkillHolder i_holder);
};

}  // namespace game
