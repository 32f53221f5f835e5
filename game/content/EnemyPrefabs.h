#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace game {

// Template and pool names of the enemy kinds, the truck's rider and the
// boss's skill objects (the enemy configs and skill configs name the pools).
inline constexpr std::string_view kEnemyBossPrefab = "EnemyBoss";
inline constexpr std::string_view kEnemyNinjaPrefab = "EnemyNinja";
inline constexpr std::string_view kEnemyBombPrefab = "EnemyBomb";
inline constexpr std::string_view kEnemyGiantPrefab = "EnemyGiant";
inline constexpr std::string_view kTruckEnemyPrefab = "TruckEnemy";
inline constexpr std::string_view kTruckRiderPrefab = "TruckRider";
inline constexpr std::string_view kBarrelTrapPrefab = "BarrelTrap";
inline constexpr std::string_view kSkillSlamPrefab = "SkillSlam";
inline constexpr std::string_view kSkillRainPrefab = "SkillRain";

// Registers the boss, ninja, bomb carrier, giant, truck (with its rider),
// barrel and the two skill objects.
void RegisterEnemyPrefabs(engine::World& world);

// One pool per template above (the rider is no pool: trucks make their own),
// each named as its template, with `preload` idle instances (skill objects
// and barrels get more). Pools that exist already are left alone.
void CreateEnemyPools(engine::World& world, int preload = 2);

}  // namespace game
