/*
 * Turns the public physics calls into calls on the PhysicsScene it owns, which does the simulating
 * and searching. Queries tidy their arguments first, clamping negative radii and distances to zero
 * and normalizing rotations, then hand the scene a world-space shape or a start and end point. The
 * non-allocating queries gather into member buffers before copying to the caller, so one Physics
 * must not run two of them at the same time from different threads.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsScene.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

Physics::Physics(World& world, PhysicsSettings settings) : scene(std::make_unique<PhysicsScene>(world, settings)) {}

Physics::~Physics() = default;

// The cast gives nullptr both for an empty slot and for a slot holding another kind of system; Of
// tells the two cases apart to log only the second.
Physics* Physics::Find(World& world) { return dynamic_cast<Physics*>(world.GetPhysics()); }

Physics& Physics::Of(World& world) {
  if (Physics* found = Find(world)) return *found;
  if (world.GetPhysics() != nullptr) {
    world.GetLog().Error("Physics::Of: the physics slot held another system; a Bullet physics replaces it");
  }
  // Installed with default settings; a World that needs others must be given its Physics before
  // the first call to Of.
  world.SetPhysics(std::make_unique<Physics>(world));
  return *Find(world);
}

void Physics::Step(float deltaTime) { scene->Step(deltaTime); }

void Physics::OnNodeDestroyed(Node& node) { scene->ForgetNode(node); }

namespace {
// Returns how many were written, not how many were found: ten hits into four slots return 4, so a
// full buffer may mean that more were dropped.
int CopyOut(const std::vector<Collider*>& hits, std::span<Collider*> results) {
  const size_t count = std::min(hits.size(), results.size());
  std::copy_n(hits.begin(), count, results.begin());
  return static_cast<int>(count);
}
}  // namespace

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> hits;
  scene->Overlap(WorldShape::Sphere(center, std::max(0.0f, radius)), layerMask, triggers, hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat orientation,
                                           uint32_t layerMask, QueryTriggers triggers) {
  std::vector<Collider*> hits;
  // The rotation is normalized because the matrix of a non-unit quaternion is not a pure rotation.
  // Taking absolute half extents makes (-1, 2, 3) the same box as (1, 2, 3).
  scene->Overlap(WorldShape::Box(center, glm::mat3_cast(glm::normalize(orientation)), glm::abs(halfExtents)),
                 layerMask, triggers, hits);
  return hits;
}

int Physics::OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results, uint32_t layerMask,
                                   QueryTriggers triggers) {
  scene->Overlap(WorldShape::Sphere(center, std::max(0.0f, radius)), layerMask, triggers, scratch);
  return CopyOut(scratch, results);
}

int Physics::OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                                glm::quat orientation, uint32_t layerMask, QueryTriggers triggers) {
  scene->Overlap(WorldShape::Box(center, glm::mat3_cast(glm::normalize(orientation)), glm::abs(halfExtents)),
                 layerMask, triggers, scratch);
  return CopyOut(scratch, results);
}

namespace {

// Where a cast along `direction` (any length) for `maxDistance` ends.
glm::vec3 CastEnd(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
  // Dividing by the length makes the direction's size irrelevant: (0, 0, 2) over a distance of 10
  // is scaled by 5 and ends at (0, 0, 10) from the origin. A zero direction would divide by zero,
  // so the cast stays at its origin and becomes a touch test there.
  const float length = glm::length(direction);
  const float reach = std::max(0.0f, maxDistance);
  return length > 0.0f ? origin + direction * (reach / length) : origin;
}

}  // namespace

int Physics::SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                std::span<SweepHit> results, uint32_t layerMask, QueryTriggers triggers) {
  const glm::vec3 to = CastEnd(origin, direction, maxDistance);
  scene->SweepSphere(origin, to, std::max(0.0f, radius), layerMask, triggers, sweepScratch);
  const size_t count = std::min(sweepScratch.size(), results.size());
  std::copy_n(sweepScratch.begin(), count, results.begin());
  return static_cast<int>(count);
}

int Physics::SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                std::span<Collider*> results, uint32_t layerMask, QueryTriggers triggers) {
  const glm::vec3 to = CastEnd(origin, direction, maxDistance);
  // The final false tells the scene that exact distances are not wanted, so only the colliders and
  // their order are taken from the hits.
  scene->SweepSphere(origin, to, std::max(0.0f, radius), layerMask, triggers, sweepScratch, false);
  const size_t count = std::min(sweepScratch.size(), results.size());
  for (size_t i = 0; i < count; ++i) results[i] = sweepScratch[i].collider;
  return static_cast<int>(count);
}

void Physics::BoxesNear(const Aabb& area, std::vector<ColliderBox>& out, uint32_t layerMask, QueryTriggers triggers) {
  scene->BoxesNear(area, layerMask, triggers, out);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount) return;
  // Edits a single bit of layerA's row and writes the row back, leaving its other pairs as they
  // were. An index out of range has already returned without effect.
  uint32_t mask = scene->LayerCollisionMask(layerA);
  mask = ignore ? mask & ~Layers::MaskOf(layerB) : mask | Layers::MaskOf(layerB);
  scene->SetLayerCollisionMask(layerA, mask);
}

// Reading one row is enough, since the matrix is symmetric.
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) const {
  return (scene->LayerCollisionMask(layerA) & Layers::MaskOf(layerB)) == 0;
}

// Replaces the whole row, so any layer absent from the mask stops meeting this one;
// IgnoreLayerCollision is the call for a single pair.
void Physics::SetLayerCollisionMask(int layer, uint32_t mask) { scene->SetLayerCollisionMask(layer, mask); }

uint32_t Physics::GetLayerCollisionMask(int layer) const { return scene->LayerCollisionMask(layer); }

glm::vec3 Physics::GetGravity() const { return scene->Gravity(); }

void Physics::SetGravity(glm::vec3 value) { scene->SetGravity(value); }

const PhysicsSettings& Physics::GetSettings() const { return scene->Settings(); }

void Physics::SyncTransforms() { scene->SyncPending(); }

}  // namespace engine
