/*
 * Turns an emission request into a placed skill object. Of finds or creates the scene's spawner,
 * and EmitSkill takes an object from the named pool, parents it to the requested holder and lets
 * QB_Skill set its transform and hit box.
 */
#include "game/units/skills/QB_SkillObjectSpawner.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/pool/PoolManager.h"
#include "game/units/skills/QB_Skill.h"

#include <string>

namespace game {

QB_SkillObjectSpawner& QB_SkillObjectSpawner::Of(engine::World& world) {
  // An existing spawner is returned as it stands; holders are made only with a new one. Where a
  // holder is null, EmitSkill leaves the object under the parent the pool gave it.
  if (QB_SkillObjectSpawner* existing = Instance(world)) return *existing;
  engine::Node& node = world.CreateNode("SkillObjectSpawner");
  auto& spawner = node.AddComponent<QB_SkillObjectSpawner>();
  spawner.m_skillHolderWorld = &world.CreateNode("SkillHolderWorld", &node);
  spawner.m_skillHolderScreenCenter = &world.CreateNode("SkillHolderScreenCenter", &node);
  return spawner;
}

engine::Node* QB_SkillObjectSpawner::EmitSkill(std::string_view i_skillPoolName, engine::Vector3 i_localPos,
                                               engine::Quaternion i_angle, engine::Vector3 i_scale,
                                               SkillHolder i_holder) {
  engine::World& world = GetWorld();
  engine::PoolManager& pools = world.GetPools();
  engine::Node* object = pools.Spawn(i_skillPoolName, engine::kZero, engine::kIdentityRotation);
  if (object == nullptr) return nullptr;  // the pool logged it
  auto* skill = object->GetComponent<QB_Skill>();
  if (skill == nullptr) {
    world.GetLog().Error("{} does not contains QB_Skill component", object->GetName());
    pools.Despawn(*object);
    return nullptr;
  }
  if (i_holder == SkillHolder::World && m_skillHolderWorld != nullptr) {
    object->SetParent(m_skillHolderWorld, false);
  } else if (i_holder == SkillHolder::ScreenCenter && m_skillHolderScreenCenter != nullptr) {
    object->SetParent(m_skillHolderScreenCenter, false);
  }
  // Comes after the parenting because the hit box's size depends on the world scale, which
  // includes the holder's.
  skill->Initialize(i_localPos, i_angle, i_scale);
  object->SetActive(true);
  return object;
}

}  // namespace game
