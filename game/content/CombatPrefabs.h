#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class CapsuleCollider;
class Node;
class Rigidbody;
class World;
}  // namespace engine

namespace game {

class QB_EnemyController;
class QB_AnimationHandlerBase;

// The parts of an enemy stick-man: what its controller is wired to.
struct EnemyFigure {
  engine::Node* model = nullptr;  // the figure; accessories go under it
  QB_AnimationHandlerBase* animator = nullptr;
  engine::CapsuleCollider* collider = nullptr;  // a trigger until the enemy sees the crowd
  engine::Rigidbody* body = nullptr;
  engine::Node* shadow = nullptr;
};

// The enemy stick-man every enemy kind is built on: tagged "Enemy" on the
// "Enemy" layer, limbs the animator swings, helmet and visor, blob shadow,
// a height-locked body and a capsule trigger. `baked`: drawn from the enemy
// rig baked into animation maps (the plain soldier, met by the hundred: a
// crowd of them is two draw calls); otherwise built of parts the animation
// player moves (the kinds that carry accessories on their figure, which
// then fall with it).
EnemyFigure BuildEnemyFigure(engine::Node& root, bool baked = false);
// Points an enemy controller at its figure's parts.
void WireEnemyFigure(QB_EnemyController& enemy, const EnemyFigure& figure);

// Registers the combat templates in the World's prefab registry: the enemy
// soldier ("EnemySoldier"), one bullet per bullet record, named as the
// record's template ("BulletPistol", "BulletRifle", "BulletShotgun",
// "BulletRPG", "BulletCrossbow", "BulletShuriken", "BulletGrenade",
// "BulletHatchet", "BulletTrap"), and a gun model per gun of the gun table
// for previews ("GunModel_G01" ...). Also calls ConfigureCombatPhysics.
void RegisterCombatPrefabs(engine::World& world);

// Bullets meet enemies and nothing else: the "Bullet" layer's collision mask
// is narrowed to "Enemy", so a volley leaving a packed crowd costs no contact
// tests against soldiers, gates or the road.
void ConfigureCombatPhysics(engine::World& world);

// Creates the enemy soldier pool and every bullet pool (one per bullet
// record, from its template), each with `preload` idle instances. Pools that
// exist already are left alone. Needs RegisterCombatPrefabs first.
void CreateCombatPools(engine::World& world, int preloadBullets = 64, int preloadEnemies = 32);

// The pool names CreateCombatPools makes.
std::vector<std::string> CombatPoolNames();

// Builds a small gun model for a gun id (a gun table UID such as "G03", or a
// kind name such as "Shotgun") under `hand`, pointing along the hand's +z,
// and returns its root (named "Gun_" + gunId). Every kind has its own look:
// pistol, rifle, shotgun, RPG, crossbow, shuriken, grenade, hatchet. An
// unknown id gets the pistol with a warning.
engine::Node& AttachGunModel(engine::Node& hand, std::string_view gunId);

}  // namespace game
