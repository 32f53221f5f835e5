#pragma once

#include "engine/core/PhysicsSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class World;

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  // Contact solver passes per step. Four keep a packed crowd apart.
  int solverIterations = 4;
  // Passes of the separation that keeps upright, height-locked spheres and
  // capsules (the crowd) apart; their pairs never reach Bullet's solver.
  int separationIterations = 4;
  // A pressed blob hands a push on by about one neighbour per pass, and its
  // depth grows with the square root of its size: a crowd of more bodies than
  // this gets separationIterations × sqrt(bodies / separationCrowd) passes,
  // so a blob of 8000 holds its shape as one of 1500 does.
  int separationCrowd = 1500;
  // Frames longer than this are simulated as equal sub-steps, at most maxSubSteps.
  float maxStepSeconds = 1.0f / 60.0f;
  int maxSubSteps = 4;
  // Bodies at rest fall asleep after a while and cost nothing until touched,
  // moved or given a velocity. Off by default: the game steers, teleports or
  // tweens every body every frame, so nothing would sleep, and without sleep
  // the step skips Bullet's island bookkeeping and solves the world in one batch.
  bool allowSleeping = false;
  // Cell size of the grid that finds trigger contacts and answers overlap
  // queries; about three times the size of the most common collider.
  float gridCellSize = 2.0f;
  // Half size of the volume the solid-body broadphase sorts in; objects
  // outside still work, less efficiently.
  float worldExtent = 5000.0f;
  // Solid objects the broadphase holds before it grows.
  int broadphaseCapacity = 4096;
};

enum class QueryTriggers { Collide, Ignore };

// A collider met by a moving sphere.
struct SweepHit {
  Collider* collider = nullptr;
  // How far the sphere's centre had gone when it first touched; 0 when it
  // started touching.
  float distance = 0.0f;
};

// A collider's world box and its layer's bit, as BoxesNear lists them.
struct ColliderBox {
  Aabb bounds;
  uint32_t layerBit = 0;
};

// The physics slot of a World, on Bullet. Every World gets one unless its
// options say otherwise; reach it with Physics::Of(world).
//
// Each step (frame step 2): changes made by code since the last step are
// applied (moved, re-parented, activated or deactivated nodes, changed
// colliders and bodies), the simulation advances by the frame's scaled time,
// dynamic bodies write their poses back to their nodes, and the trigger and
// collision entries of the step are dispatched to components in a stable
// order (by collider registration order). Callbacks may destroy, despawn,
// re-parent, move, enable or disable anything; a collider that leaves the
// physics world during the dispatch gets none of its remaining entries. A step
// of zero length (time scale 0) applies changes but neither simulates nor
// reports contacts.
class Physics final : public PhysicsSystem {
 public:
  static constexpr uint32_t kAllLayers = 0xffffffffu;

  explicit Physics(World& world, PhysicsSettings settings = {});
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The World's physics; installs one if its slot is empty. A slot holding
  // another kind of system is a programming error.
  static Physics& Of(World& world);
  // nullptr when the World's slot holds no Physics.
  static Physics* Find(World& world);

  void Step(float deltaTime) override;
  void OnNodeDestroyed(Node& node) override;

  // Colliders touching the sphere or box, on the layers of the mask, each once,
  // in registration order. Triggers count unless told otherwise.
  std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapBox(glm::vec3 center, glm::vec3 halfExtents,
                                    glm::quat orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // The same into a caller's buffer: fills at most results.size() slots with the
  // first colliders in registration order and returns how many it wrote.
  int OverlapSphereNonAlloc(glm::vec3 center, float radius, std::span<Collider*> results,
                            uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  int OverlapBoxNonAlloc(glm::vec3 center, glm::vec3 halfExtents, std::span<Collider*> results,
                         glm::quat orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);

  // Colliders a sphere touches moving from `origin` along `direction` (any
  // length) for `maxDistance`, on the layers of the mask, each once, nearest
  // first and in registration order at equal distance. Nothing in between is
  // skipped however far it moves. Fills at most results.size() slots and
  // returns how many it wrote.
  int SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                         std::span<SweepHit> results, uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);
  // The same colliders in the same order, without the distances: cheaper, as
  // where a lone touch begins is never worked out.
  int SphereCastNonAlloc(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                         std::span<Collider*> results, uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);

  // The boxes of the colliders on the mask's layers whose world boxes touch
  // `area`, each once, in no set order: what any query inside the area could
  // meet, without the exact shape tests, for passes that sort it out
  // themselves (the bullet pass's bins). `out` is refilled.
  void BoxesNear(const Aabb& area, std::vector<ColliderBox>& out, uint32_t layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);

  // Layer collision matrix; every layer meets every layer until told otherwise.
  // The matrix is symmetric.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Sets which layers `layer` meets (and, symmetrically, which meet it).
  void SetLayerCollisionMask(int layer, uint32_t mask);
  uint32_t GetLayerCollisionMask(int layer) const;

  glm::vec3 GetGravity() const;
  void SetGravity(glm::vec3 value);
  const PhysicsSettings& GetSettings() const;

  // Applies pending changes now. Steps and queries do it themselves.
  void SyncTransforms();

  PhysicsScene& GetScene() { return *scene; }

 private:
  std::unique_ptr<PhysicsScene> scene;
  std::vector<Collider*> scratch;  // the non-allocating queries' hits
  std::vector<SweepHit> sweepScratch;
};

}  // namespace engine
