#pragma once

// Internals of the physics module; game code includes Physics.h, Collider.h
// and Rigidbody.h only. Bullet is visible from here on.

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/physics/CrowdBroadphase.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RoundSeparation.h"
#include "engine/physics/ShapeOverlap.h"
#include "engine/physics/SpatialHash.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Logger;
class PhysicsScene;
class SimulationWorld;
struct BodyProxy;
struct ColliderProxy;

// What makes two Bullet shapes the same: their type and world-space sizes.
struct ShapeKey {
  int type = 0;  // 0 sphere, 1-3 capsule along x, y, z, 4 box
  glm::vec3 size{0.0f};
  bool operator==(const ShapeKey&) const = default;
};

struct ShapeKeyHash {
  size_t operator()(const ShapeKey& key) const;
};

// Identical shapes are shared: a crowd of equal soldiers uses one capsule,
// which stays in cache through the narrow phase.
class ShapeCache {
 public:
  btCollisionShape* Acquire(const ShapeKey& key);
  void Release(const ShapeKey& key);

 private:
  struct Entry {
    std::unique_ptr<btCollisionShape> shape;
    int users = 0;
  };
  std::unordered_map<ShapeKey, Entry, ShapeKeyHash> entries;
};

// What Bullet's filter and near callback read off a collision object.
struct BulletTag {
  BodyProxy* body = nullptr;          // set on a body's object
  ColliderProxy* collider = nullptr;  // set on a static collider's object
  uint32_t layerBits = 0;
  uint32_t collisionMask = 0;
  bool dynamic = false;
  // Dynamic and locked in height and tilt: surfaces it rests on cannot push it
  // anywhere, so it skips them.
  bool planar = false;
  bool hasSolids = true;

  ColliderProxy* ColliderAt(int childIndex) const;
};

// The physics' record of a watched node.
struct NodeLink final : NodeObserver {
  PhysicsScene* scene = nullptr;
  Node* node = nullptr;
  std::vector<ColliderProxy*> colliders;
  BodyProxy* body = nullptr;
  bool queued = false;
  bool retired = false;

  void OnNodeTransformChanged(Node& changed) override;
  void OnNodeLayerChanged(Node& changed) override;
};

struct ColliderProxy {
  // What moving a collider reads and writes, together.
  Collider* collider = nullptr;  // nullptr once it left the physics world
  NodeLink* link = nullptr;
  BodyProxy* body = nullptr;     // the body it moves with
  uint32_t slot = 0;
  // Contact identity, in registration order: pairs are keyed by it, events
  // are ordered by it. A collider that leaves and rejoins gets a new one.
  uint32_t pid = 0;
  uint32_t layerBit = 0;
  uint32_t collisionMask = 0;
  int grid = -1;
  bool trigger = false;
  bool structureDirty = true;
  glm::vec3 scaleSquared{1.0f};
  glm::quat shapeRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the node rotation `relative` was built for
  Aabb bounds;
  Aabb relativeBounds;
  // Where the shape is in the world; its form is `relative`'s, which is the
  // shape with its node at the origin: moving the node only shifts it.
  glm::vec3 worldCenter{0.0f};
  glm::vec3 worldA{0.0f};
  glm::vec3 worldB{0.0f};
  WorldShape relative;

  WorldShape World() const {
    WorldShape shape = relative;
    shape.center = worldCenter;
    shape.a = worldA;
    shape.b = worldB;
    return shape;
  }
  // The rest changes with the collider's make-up only.
  int layer = 0;
  glm::vec3 scale{1.0f};
  int bodyListLayer = -1;           // which of PhysicsScene::bodyColliders holds it
  size_t bodyListIndex = SIZE_MAX;  // and where
  btCollisionShape* shape = nullptr;                 // solid colliders, from the shape cache
  ShapeKey shapeKey;
  std::unique_ptr<btCollisionObject> staticObject;   // solid colliders without a body
  BulletTag tag;                                     // of the static object
  // Place in its body's compound, for colliders below the body's node.
  glm::vec3 bodyLocalPosition{0.0f};
  glm::quat bodyLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BodyProxy {
  Rigidbody* rigidbody = nullptr;  // nullptr once it left the physics world
  NodeLink* link = nullptr;
  std::vector<ColliderProxy*> attached;  // every collider moving with it
  std::vector<ColliderProxy*> solids;    // the solid ones, in the order of the Bullet shape
  std::unique_ptr<btRigidBody> bt;
  std::unique_ptr<btCompoundShape> compound;
  glm::vec3 offset{0.0f};  // shape origin in the node's frame, scaled
  glm::vec3 velocityBeforeStep{0.0f};
  BulletTag tag;
  bool structureDirty = true;
  bool inDirtyList = false;
  bool inWorld = false;
  bool fresh = true;  // its next placement is a placement, not a motion
  // One solid collider on the body's own node, a sphere or a capsule ...
  bool roundShape = false;
  // ... standing upright.
  bool round = false;
  // Round, dynamic and locked in height and tilt: it meets other such bodies
  // in our own separation pass, never in Bullet.
  bool lockedRound = false;
  uint32_t roundIndex = 0;  // in the separation pass of this step, when it takes part
  size_t bulletListIndex = SIZE_MAX;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scaleSquared{1.0f};  // squared lengths of the node's axes
};

class PhysicsScene {
 public:
  PhysicsScene(World& world, PhysicsSettings settings);
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // The scene of the World's physics, installing one in an empty slot.
  static PhysicsScene* For(World& world, const char* who);

  // --- Components ---
  void RegisterCollider(Collider& collider);
  void UnregisterCollider(Collider& collider);
  void ColliderChanged(Collider& collider);
  void RegisterBody(Rigidbody& body);
  void UnregisterBody(Rigidbody& body);
  void BodyKinematicChanged(Rigidbody& body, bool wasKinematic);
  void BodySettingsChanged(Rigidbody& body);
  void BodyVelocitySet(Rigidbody& body, bool angular);
  glm::vec3 SimulatedVelocity(const Rigidbody& body, glm::vec3 fallback, bool angular) const;
  void AddForce(Rigidbody& body, glm::vec3 force, ForceMode mode);
  bool IsSleeping(const Rigidbody& body) const;
  void WakeUp(Rigidbody& body);
  Rigidbody* AttachedBody(const Collider& collider);
  Aabb BoundsOf(const Collider& collider);

  // --- System ---
  void Step(float deltaTime);
  void SyncPending();
  void ForgetNode(Node& node);
  // Colliders overlapping the shape, in registration order.
  void Overlap(const WorldShape& shape, uint32_t layerMask, QueryTriggers triggers, std::vector<Collider*>& out);
  // The boxes of the colliders whose boxes touch `area` (Physics::BoxesNear).
  void BoxesNear(const Aabb& area, uint32_t layerMask, QueryTriggers triggers, std::vector<ColliderBox>& out);
  // Colliders a sphere touches on its way from `from` to `to`, nearest first
  // (then in registration order), with the fraction of the way at first touch.
  // Without `distances`, a lone touch gets none (its distance is negative):
  // the search for where it first touches is run only to order several.
  void SweepSphere(glm::vec3 from, glm::vec3 to, float radius, uint32_t layerMask, QueryTriggers triggers,
                   std::vector<SweepHit>& out, bool distances = true);

  void SetLayerCollisionMask(int layer, uint32_t mask);
  uint32_t LayerCollisionMask(int layer) const;
  glm::vec3 Gravity() const { return settings.gravity; }
  void SetGravity(glm::vec3 value);
  const PhysicsSettings& Settings() const { return settings; }

  // --- From node links ---
  void OnLinkMoved(NodeLink& link);
  void OnLinkLayerChanged(NodeLink& link);

 private:
  struct ContactEvent {
    uint64_t key = 0;
    bool collision = false;
    ColliderProxy* proxies[2] = {nullptr, nullptr};  // lower contact identity first
    Collider* colliders[2] = {nullptr, nullptr};
    Rigidbody* bodies[2] = {nullptr, nullptr};
    glm::vec3 relativeVelocity{0.0f};  // first minus second
    std::array<ContactPoint, Collision::kMaxContacts> contacts{};  // normals towards the first
    uint8_t contactCount = 0;
  };

  // Pairs seen on the last steps, keyed by contact identities: tells a new
  // contact from a lasting one without a pass over every pair per step.
  class PairTable {
   public:
    // Marks the pair as seen on `step`; true when it was not seen on the step before.
    bool Touch(uint64_t key, uint32_t step);

   private:
    struct Slot {
      uint64_t key = 0;
      uint32_t seen = 0;
    };
    void Rebuild(size_t capacity, uint32_t step);
    std::vector<Slot> slots;
    size_t used = 0;
  };

  // --- bookkeeping ---
  ColliderProxy* AllocateCollider();
  BodyProxy* AllocateBody();
  NodeLink* LinkFor(Node& node);
  void ReleaseLinkIfEmpty(NodeLink& link);
  void Queue(NodeLink& link);
  void QueueSubtree(Node& node);
  void MarkBodyDirty(BodyProxy& body);
  void FreeRetired();
  void MarkEverythingDirty();

  // --- sync ---
  void SyncLink(NodeLink& link);
  void RefreshCollider(ColliderProxy& proxy, const Pose& pose);
  void UpdateColliderPose(ColliderProxy& proxy, const Pose& pose);
  void BuildWorldShape(ColliderProxy& proxy, const Pose& pose);
  void BuildRelativeShape(ColliderProxy& proxy, glm::quat rotation);
  static void PlaceShape(ColliderProxy& proxy, glm::vec3 position);
  void PlaceInGrid(ColliderProxy& proxy);
  void SetInBodyList(ColliderProxy& proxy, bool inList);
  BodyProxy* ResolveBody(Node& node) const;
  void Attach(ColliderProxy& proxy, BodyProxy* body);
  void RebuildShape(ColliderProxy& proxy);
  void ReleaseShape(ColliderProxy& proxy);
  void SyncStaticObject(ColliderProxy& proxy, const Pose& pose, bool rebuilt);
  void RemoveStaticObject(ColliderProxy& proxy);
  void RebuildBody(BodyProxy& body);
  void ApplyBodySettings(BodyProxy& body);
  void PlaceBody(BodyProxy& body, const Pose& pose);
  void RemoveBodyFromWorld(BodyProxy& body);
  void DestroyBulletBody(BodyProxy& body);
  void SetInBulletList(BodyProxy& body, bool inList);
  void UpdateRound(BodyProxy& body);

  // --- Bullet ---
  void EnsureBullet();
  void AddToWorld(btCollisionObject& object, bool rigid);
  void GrowBroadphase();

  // --- step ---
  void SeparateRoundBodies(float deltaTime);
  void EndRoundPushes();
  void WriteBack();
  void DetectTriggers();
  void DetectTriggersOf(ColliderProxy& self, uint32_t lookForTriggers);
  void DetectTouches();
  void RecordTrigger(ColliderProxy& first, ColliderProxy& second);
  void AddTouchEvent(const btPersistentManifold& manifold, int firstPoint, ColliderProxy* a, ColliderProxy* b);
  void AddRoundTouchEvent(const RoundTouch& touch, ColliderProxy& a, ColliderProxy& b);
  // The pair touched in the separation pass on the step before this one.
  bool TouchedInSeparationBefore(uint64_t key);
  void Dispatch();
  static bool InWorld(const ContactEvent& event, int side);
  void Deliver(const ContactEvent& event, int side);

  World& world;
  Logger& log;
  PhysicsSettings settings;
  std::array<uint32_t, 32> layerMatrix{};

  // Colliders by slot (stable storage), their query stamps, free slots.
  std::vector<std::unique_ptr<ColliderProxy>> colliderSlots;
  std::vector<uint32_t> stamps;
  uint32_t stamp = 0;
  std::vector<uint32_t> freeColliderSlots;
  std::vector<ColliderProxy*> retiredColliders;
  std::vector<std::unique_ptr<BodyProxy>> bodyStore;
  std::vector<BodyProxy*> freeBodies;
  std::vector<BodyProxy*> retiredBodies;
  std::vector<std::unique_ptr<NodeLink>> linkStore;
  std::vector<NodeLink*> freeLinks;
  std::vector<NodeLink*> retiredLinks;
  uint32_t nextPid = 1;

  std::vector<NodeLink*> queue;
  std::vector<BodyProxy*> dirtyBodies;
  // Every collider attached to a body, by layer: the pair search skips whole
  // layers that cannot meet anything (bullets while no enemy stands near).
  std::array<std::vector<ColliderProxy*>, Layers::kCount> bodyColliders;
  std::vector<BodyProxy*> bulletBodies;       // every body with a Bullet object
  // The separation pass's bodies of this step, and whose they are.
  RoundSeparation separation;
  std::vector<RoundBody> roundBodies;
  std::vector<BodyProxy*> roundOwners;
  std::vector<RoundTouch> roundTouches;
  uint32_t separationStep = 0;  // the contact step of the last separation solve
  // The pair keys of the separation's touches on the last step and the one
  // before, and which steps those were.
  std::vector<uint64_t> roundTouchKeys;
  std::vector<uint64_t> previousRoundTouches;
  uint32_t roundTouchStep = 0;
  uint32_t previousRoundTouchStep = 0;
  bool previousRoundTouchesSorted = false;
  // 0: triggers without a body (only things with bodies look them up);
  // 1: solid colliders; 2: triggers with a body.
  std::array<SpatialHash, 3> grids;
  // What the pair search reads of each candidate, by slot, packed together.
  struct Hot {
    Aabb bounds;
    const BodyProxy* body = nullptr;
    uint32_t pid = 0;
    int layer = 0;
  };
  std::vector<Hot> hot;

  PairTable triggerPairs;
  PairTable touchPairs;
  uint32_t contactStep = 1;
  std::vector<ContactEvent> events;
  struct EventOrder {
    uint64_t key = 0;
    uint32_t index = 0;
    bool collision = false;
  };
  std::vector<EventOrder> eventOrder;  // the dispatch order of `events`
  bool dispatching = false;
  const BodyProxy* writingBody = nullptr;  // its node moves are our own write-back
  std::vector<ColliderProxy*> queryHits;
  struct SweepCandidate {
    float fraction = 0.0f;
    ColliderProxy* proxy = nullptr;
  };
  std::vector<SweepCandidate> sweepHits;

  // Bullet, made when the first solid object arrives.
  std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> roundPairs;  // outlives the dispatcher
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<CrowdBroadphase> broadphase;
  std::unique_ptr<btOverlapFilterCallback> pairFilter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<SimulationWorld> dynamics;
  std::unique_ptr<btEmptyShape> emptyShape;
  ShapeCache shapes;
  int broadphaseCapacity = 0;
};

}  // namespace engine
