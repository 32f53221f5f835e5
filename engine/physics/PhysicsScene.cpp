#include "engine/physics/PhysicsScene.h"

#include "engine/core/World.h"
#include "engine/log/Logger.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A contact point closer than this counts as touching.
constexpr float kTouchSlop = 0.01f;
// How far (beyond Bullet's contact margins on both boxes) a static top may
// reach above the bottom of a height-locked body and still count as the floor
// it rests on.
constexpr float kRestSlop = 0.01f;
constexpr float kScaleEpsilon = 1e-5f;

// Bits in a collision object's user index, read by the near callback for every
// pair and step without touching our own records.
constexpr int kDynamic = 1;       // a dynamic body
constexpr int kPlanar = 2;        // a dynamic body locked in height and tilt
constexpr int kHeightLocked = 4;  // locked in height and tilt, dynamic or not
constexpr int kStatic = 8;        // a collider without a body
constexpr int kLockedRound = 16;  // see BodyProxy::lockedRound

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// The passes over colliders, bodies and manifolds are bound by memory
// latency, not arithmetic: they ask for the next few records early.
constexpr size_t kPrefetchAhead = 4;

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

Pose ReadPose(const Node& node) {
  const glm::mat4& m = node.GetLocalToWorldMatrix();
  Pose pose;
  pose.position = glm::vec3(m[3]);
  pose.rotation = node.GetRotation();
  const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
  pose.scaleSquared = glm::vec3(glm::dot(x, x), glm::dot(y, y), glm::dot(z, z));
  return pose;
}

bool ScaleChanged(glm::vec3 scaleSquared, glm::vec3 known) {
  const glm::vec3 tolerance = 2.0f * kScaleEpsilon * glm::max(known, glm::vec3(1.0f));
  return glm::any(glm::greaterThan(glm::abs(scaleSquared - known), tolerance));
}

glm::vec3 LinearFactor(RigidbodyConstraints c) {
  return {HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

glm::vec3 AngularFactor(RigidbodyConstraints c) {
  return {HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

float DragToDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

// A sphere, or a capsule whose core stands vertical in the world.
bool UprightRound(const ColliderProxy& proxy) {
  if (proxy.collider == nullptr) return false;
  switch (proxy.collider->GetShape()) {
    case ColliderShape::Sphere: return true;
    case ColliderShape::Capsule: {
      const glm::vec3 core = proxy.relative.b - proxy.relative.a;
      const float tolerance = 1e-5f * std::max(1.0f, std::fabs(core.y));
      return std::fabs(core.x) <= tolerance && std::fabs(core.z) <= tolerance;
    }
    case ColliderShape::Box: return false;
  }
  return false;
}

bool RotationLocked(const btRigidBody& body) {
  return body.getAngularFactor().isZero() && body.getAngularVelocity().isZero();
}

void DropAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  if (pair.m_algorithm == nullptr) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

// A surface no higher than the bottom of the body above it.
bool Below(const btBroadphaseProxy& surface, const btBroadphaseProxy& body) {
  // Both boxes carry Bullet's contact margin on each side.
  const float margins = 2.0f * gContactBreakingThreshold;
  return surface.m_aabbMax.y() <= body.m_aabbMin.y() + margins + kRestSlop;
}

// A height- and tilt-locked dynamic body over a static or kinematic surface no
// higher than its own bottom: the contact could only push it up, which it
// cannot go.
bool RestsOn(int bodyFlags, const btBroadphaseProxy& bodyProxy, int surfaceFlags,
             const btBroadphaseProxy& surfaceProxy) {
  return (bodyFlags & kPlanar) != 0 && (surfaceFlags & kDynamic) == 0 && Below(surfaceProxy, bodyProxy);
}

// Bullet's default near callback with our rules in front: no narrow phase for
// pairs without a dynamic body (kinematic ones may stay paired in the
// broadphase across pauses), none for a height-locked body over its floor, and
// sleeping pairs keep their contacts as they are.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* first = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* second = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const int a = first->getUserIndex();
  const int b = second->getUserIndex();
  if (((a | b) & kDynamic) == 0 || RestsOn(a, *pair.m_pProxy0, b, *pair.m_pProxy1) ||
      RestsOn(b, *pair.m_pProxy1, a, *pair.m_pProxy0)) {
    DropAlgorithm(pair, dispatcher);
    return;
  }
  if (!first->isActive() && !second->isActive()) return;
  btCollisionObjectWrapper wrap0(nullptr, first->getCollisionShape(), first, first->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper wrap1(nullptr, second->getCollisionShape(), second, second->getWorldTransform(), -1, -1);
  if (pair.m_algorithm == nullptr) {
    pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  }
  if (pair.m_algorithm != nullptr) {
    btManifoldResult result(&wrap0, &wrap1);
    pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
  }
}

// The broadphase keeps the pairs that may ever touch: something solid on both
// sides, at least one body, layers that meet, not two locked round bodies
// (the crowd among itself), and not a height-locked body over the static
// floor it stands on (the crowd and the road; the pair is looked at again
// when either moves in height). Whether a pair needs a
// narrow phase on a given step is the near callback's business.
class PairFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    const auto* first = static_cast<btCollisionObject*>(proxy0->m_clientObject);
    const auto* second = static_cast<btCollisionObject*>(proxy1->m_clientObject);
    const auto* a = static_cast<const BulletTag*>(first->getUserPointer());
    const auto* b = static_cast<const BulletTag*>(second->getUserPointer());
    if (!a->hasSolids || !b->hasSolids) return false;
    if (a->body == nullptr && b->body == nullptr) return false;
    if ((a->layerBits & b->collisionMask) == 0 || (b->layerBits & a->collisionMask) == 0) return false;
    const int fa = first->getUserIndex();
    const int fb = second->getUserIndex();
    // Our separation pass keeps these two apart.
    if ((fa & fb & kLockedRound) != 0) return false;
    if ((fa & kStatic) && (fb & kHeightLocked) && Below(*proxy0, *proxy1)) return false;
    if ((fb & kStatic) && (fa & kHeightLocked) && Below(*proxy1, *proxy0)) return false;
    return true;
  }
};

// Closest points of segments p0..p1 and q0..q1 (after Ericson's Real-Time
// Collision Detection).
void ClosestPoints(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1, btVector3& onP,
                   btVector3& onQ) {
  constexpr btScalar kTiny = btScalar(1e-9);
  const btVector3 d1 = p1 - p0;
  const btVector3 d2 = q1 - q0;
  const btVector3 r = p0 - q0;
  const btScalar a = d1.dot(d1);
  const btScalar e = d2.dot(d2);
  const btScalar f = d2.dot(r);
  btScalar s = 0;
  btScalar t = 0;
  if (a <= kTiny && e > kTiny) {
    t = btClamped(f / e, btScalar(0), btScalar(1));
  } else if (a > kTiny) {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2);
      const btScalar denom = a * e - b * b;
      s = denom > kTiny ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  onP = p0 + d1 * s;
  onQ = q0 + d2 * t;
}

// A sphere or capsule as its core segment and radius, in world space.
void RoundCore(const btCollisionObjectWrapper& wrap, btVector3& a, btVector3& b, btScalar& radius, btVector3& axis) {
  const btTransform& transform = wrap.getWorldTransform();
  const btCollisionShape* shape = wrap.getCollisionShape();
  if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    axis = transform.getBasis().getColumn(capsule->getUpAxis());
    const btVector3 half = axis * capsule->getHalfHeight();
    a = transform.getOrigin() - half;
    b = transform.getOrigin() + half;
    radius = capsule->getRadius();
    return;
  }
  axis.setValue(0, 0, 0);
  a = b = transform.getOrigin();
  radius = static_cast<const btSphereShape*>(shape)->getRadius();
}

// Spheres and capsules against each other: the closest points of their core
// segments give the one contact there is. Unlike Bullet's general convex
// algorithm it holds a contact manifold only while the two are within contact
// distance, so the neighbours of a packed crowd that overlap only in their
// bounds (a third of the pairs) cost no manifold and no pass over one.
class RoundPairAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  RoundPairAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
                     const btCollisionObjectWrapper* b)
      : btActivatingCollisionAlgorithm(info, a, b),
        threshold(btMin(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                        b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))) {}

  ~RoundPairAlgorithm() override {
    if (manifold != nullptr) m_dispatcher->releaseManifold(manifold);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    btVector3 a0, a1, b0, b1, axisA, axisB;
    btScalar radiusA = 0;
    btScalar radiusB = 0;
    RoundCore(*a, a0, a1, radiusA, axisA);
    RoundCore(*b, b0, b1, radiusB, axisB);
    btVector3 onA, onB;
    ClosestPoints(a0, a1, b0, b1, onA, onB);
    const btVector3 between = onA - onB;
    const btScalar length = between.length();
    const btScalar distance = length - radiusA - radiusB;
    if (distance >= threshold + result->m_closestPointDistanceThreshold) {
      if (manifold != nullptr) {
        m_dispatcher->releaseManifold(manifold);
        manifold = nullptr;
      }
      return;
    }
    if (manifold == nullptr) manifold = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    result->setPersistentManifold(manifold);
    btVector3 normalOnB(1, 0, 0);
    if (length > SIMD_EPSILON) {
      normalOnB = between / length;
    } else if (!axisA.isZero() || !axisB.isZero()) {
      btVector3 unused;
      btPlaneSpace1(axisA.isZero() ? axisB : axisA, normalOnB, unused);  // cores cross: push sideways
    }
    result->addContactPoint(normalOnB, onB + normalOnB * radiusB, distance);
    result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold != nullptr) manifolds.push_back(manifold);
  }

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundPairAlgorithm));
      return new (memory) RoundPairAlgorithm(info, a, b);
    }
  };

 private:
  btScalar threshold;
  btPersistentManifold* manifold = nullptr;
};

}  // namespace

// Bullet's dynamics world with the step we need: kinematic velocities taken
// over the whole frame, equal sub-steps, and a translation-only integration
// for bodies that cannot rotate (the crowd), which skips the quaternion work.
// Continuous collision is not used, so its predictions are skipped.
class SimulationWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // Without sleep there are no islands to keep: no union-find pass, and the
  // solver takes the whole world as one batch.
  bool islands = true;

  void Advance(btScalar frameSeconds, int subSteps) {
    const btScalar step = frameSeconds / btScalar(subSteps);
    saveKinematicState(frameSeconds);
    applyGravity();
    for (int i = 0; i < subSteps; ++i) internalSingleStepSimulation(step);
    clearForces();
  }

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      if (body->getLinearDamping() > 0 || (body->getAngularDamping() > 0 && !RotationLocked(*body))) {
        body->applyDamping(timeStep);
      }
    }
  }

  void createPredictiveContacts(btScalar /*timeStep*/) override {}

  void calculateSimulationIslands() override {
    if (islands) btDiscreteDynamicsWorld::calculateSimulationIslands();
  }

  void updateActivationState(btScalar timeStep) override {
    if (islands) btDiscreteDynamicsWorld::updateActivationState(timeStep);
  }

  void solveConstraints(btContactSolverInfo& info) override {
    if (islands) {
      btDiscreteDynamicsWorld::solveConstraints(info);
      return;
    }
    btCollisionObjectArray& objects = getCollisionObjectArray();
    btDispatcher* pairs = getDispatcher();
    const int manifolds = pairs->getNumManifolds();
    m_constraintSolver->prepareSolve(objects.size(), manifolds);
    if (objects.size() > 0) {
      m_constraintSolver->solveGroup(&objects[0], objects.size(), manifolds > 0 ? pairs->getInternalManifoldPointer() : nullptr,
                                     manifolds, nullptr, 0, info, m_debugDrawer, pairs);
    }
    m_constraintSolver->allSolved(info, m_debugDrawer);
  }

  void integrateTransforms(btScalar timeStep) override {
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      body->setHitFraction(1.0f);
      if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
      if (RotationLocked(*body)) {
        btTransform& transform = body->getWorldTransform();
        transform.setOrigin(transform.getOrigin() + body->getLinearVelocity() * timeStep);
        body->setInterpolationWorldTransform(transform);
        body->setInterpolationLinearVelocity(body->getLinearVelocity());
      } else {
        body->predictIntegratedTransform(timeStep, predicted);
        body->proceedToTransform(predicted);
      }
    }
  }
};

ColliderProxy* BulletTag::ColliderAt(int childIndex) const {
  if (collider != nullptr) return collider;
  if (body == nullptr || body->solids.empty()) return nullptr;
  const size_t index = childIndex >= 0 && size_t(childIndex) < body->solids.size() ? size_t(childIndex) : 0;
  return body->solids[index];
}

void NodeLink::OnNodeTransformChanged(Node& /*changed*/) { scene->OnLinkMoved(*this); }
void NodeLink::OnNodeLayerChanged(Node& /*changed*/) { scene->OnLinkLayerChanged(*this); }

// ---- shapes ----

size_t ShapeKeyHash::operator()(const ShapeKey& key) const {
  size_t h = std::hash<int>()(key.type);
  for (int i = 0; i < 3; ++i) h = h * 1000003u ^ std::hash<float>()(key.size[i]);
  return h;
}

btCollisionShape* ShapeCache::Acquire(const ShapeKey& key) {
  Entry& entry = entries[key];
  if (entry.shape == nullptr) {
    switch (key.type) {
      case 0: entry.shape = std::make_unique<btSphereShape>(key.size.x); break;
      case 1: entry.shape = std::make_unique<btCapsuleShapeX>(key.size.x, key.size.y); break;
      case 3: entry.shape = std::make_unique<btCapsuleShapeZ>(key.size.x, key.size.y); break;
      case 2: entry.shape = std::make_unique<btCapsuleShape>(key.size.x, key.size.y); break;
      default: entry.shape = std::make_unique<btBoxShape>(ToBt(key.size)); break;
    }
  }
  ++entry.users;
  return entry.shape.get();
}

void ShapeCache::Release(const ShapeKey& key) {
  auto it = entries.find(key);
  if (it == entries.end()) return;
  if (--it->second.users <= 0) entries.erase(it);
}

// ---- pair table ----

bool PhysicsScene::PairTable::Touch(uint64_t key, uint32_t step) {
  if (slots.empty() || 2 * (used + 1) > slots.size()) Rebuild(std::max<size_t>(256, slots.size()), step);
  const size_t mask = slots.size() - 1;
  size_t index = size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  for (;;) {
    Slot& slot = slots[index];
    if (slot.key == key) {
      const uint32_t last = slot.seen;
      slot.seen = step;
      return last != step && last + 1 != step;
    }
    if (slot.key == 0) {
      slot.key = key;
      slot.seen = step;
      ++used;
      return true;
    }
    index = (index + 1) & mask;
  }
}

void PhysicsScene::PairTable::Rebuild(size_t capacity, uint32_t step) {
  // Keeps the pairs still alive (seen on this step or the one before); the
  // rest are gone for good, since contact identities are never reused.
  std::vector<Slot> old;
  old.swap(slots);
  size_t live = 0;
  for (const Slot& slot : old) {
    if (slot.key != 0 && slot.seen + 1 >= step) ++live;
  }
  size_t size = 256;
  while (size < capacity || size < 4 * (live + 1)) size *= 2;
  slots.assign(size, Slot{});
  used = 0;
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.key == 0 || slot.seen + 1 < step) continue;
    size_t index = size_t((slot.key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (slots[index].key != 0) index = (index + 1) & mask;
    slots[index] = slot;
    ++used;
  }
}

// ---- construction ----

PhysicsScene::PhysicsScene(World& owner, PhysicsSettings physicsSettings)
    : world(owner),
      log(owner.GetLog()),
      settings(physicsSettings),
      grids{SpatialHash(physicsSettings.gridCellSize), SpatialHash(physicsSettings.gridCellSize),
            SpatialHash(physicsSettings.gridCellSize)} {
  layerMatrix.fill(0xffffffffu);
  settings.solverIterations = std::max(1, settings.solverIterations);
  settings.maxSubSteps = std::max(1, settings.maxSubSteps);
  if (!(settings.maxStepSeconds > 0.0f)) settings.maxStepSeconds = 1.0f / 60.0f;
  broadphaseCapacity = std::max(64, settings.broadphaseCapacity);
}

PhysicsScene::~PhysicsScene() {
  // Components outlive us only when the slot is replaced; they go inert.
  for (auto& link : linkStore) {
    if (!link->retired && link->node != nullptr && link->node->GetObserver() == link.get()) link->node->SetObserver(nullptr);
  }
  for (auto& proxy : colliderSlots) {
    if (proxy->collider != nullptr) {
      proxy->collider->scene = nullptr;
      proxy->collider->proxy = nullptr;
    }
    if (proxy->staticObject != nullptr && dynamics != nullptr) dynamics->removeCollisionObject(proxy->staticObject.get());
  }
  for (auto& body : bodyStore) {
    if (body->rigidbody != nullptr) {
      body->rigidbody->scene = nullptr;
      body->rigidbody->proxy = nullptr;
    }
    if (body->inWorld && dynamics != nullptr) dynamics->removeRigidBody(body->bt.get());
    body->inWorld = false;
  }
  bodyStore.clear();
  colliderSlots.clear();
  dynamics.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  collisionConfiguration.reset();
}

PhysicsScene* PhysicsScene::For(World& world, const char* who) {
  if (Physics* physics = Physics::Find(world)) return &physics->GetScene();
  if (world.GetPhysics() != nullptr) {
    world.GetLog().Warning(std::string(who) + " ignored: the World's physics slot holds another system");
    return nullptr;
  }
  return &Physics::Of(world).GetScene();
}

void PhysicsScene::EnsureBullet() {
  if (dynamics != nullptr) return;
  collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
  dispatcher->setNearCallback(&NearCallback);
  roundPairs = std::make_unique<RoundPairAlgorithm::CreateFunc>();
  for (int first : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
    for (int second : {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}) {
      dispatcher->registerCollisionCreateFunc(first, second, roundPairs.get());
    }
  }
  pairFilter = std::make_unique<PairFilter>();
  const btVector3 extent(settings.worldExtent, settings.worldExtent, settings.worldExtent);
  // Sweep and prune for the few walls and bodies, the crowd kept out of its sort.
  broadphase = std::make_unique<CrowdBroadphase>(-extent, extent, broadphaseCapacity, kLockedRound);
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<SimulationWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                               collisionConfiguration.get());
  dynamics->setGravity(ToBt(settings.gravity));
  dynamics->setForceUpdateAllAabbs(false);
  btContactSolverInfo& info = dynamics->getSolverInfo();
  info.m_numIterations = settings.solverIterations;
  // Split impulse keeps stacks from bouncing; we have none, and it costs a
  // second pass over every contact.
  info.m_splitImpulse = false;
  dynamics->getDispatchInfo().m_useContinuous = false;
  // One batch for the whole world instead of sorting contacts per island: the
  // crowd is one big island anyway.
  dynamics->getSimulationIslandManager()->setSplitIslands(false);
  dynamics->islands = settings.allowSleeping;
  emptyShape = std::make_unique<btEmptyShape>();
}

void PhysicsScene::AddToWorld(btCollisionObject& object, bool rigid) {
  EnsureBullet();
  if (broadphase->SortedCount() + 2 >= broadphaseCapacity) GrowBroadphase();
  if (rigid) {
    dynamics->addRigidBody(static_cast<btRigidBody*>(&object));
  } else {
    dynamics->addCollisionObject(&object);
  }
}

void PhysicsScene::GrowBroadphase() {
  // The sweep-and-prune broadphase has a fixed capacity: move everything into a
  // bigger one. Contacts are found again on the next step.
  btCollisionObjectArray& objects = dynamics->getCollisionObjectArray();
  std::vector<btCollisionObject*> all(objects.size());
  for (int i = 0; i < objects.size(); ++i) all[size_t(i)] = objects[i];
  for (btCollisionObject* object : all) {
    if (auto* body = btRigidBody::upcast(object)) {
      dynamics->removeRigidBody(body);
    } else {
      dynamics->removeCollisionObject(object);
    }
  }
  broadphaseCapacity *= 2;
  const btVector3 extent(settings.worldExtent, settings.worldExtent, settings.worldExtent);
  auto bigger = std::make_unique<CrowdBroadphase>(-extent, extent, broadphaseCapacity, kLockedRound);
  bigger->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter.get());
  dynamics->setBroadphase(bigger.get());
  broadphase = std::move(bigger);
  for (btCollisionObject* object : all) {
    if (auto* body = btRigidBody::upcast(object)) {
      dynamics->addRigidBody(body);
    } else {
      dynamics->addCollisionObject(object);
    }
  }
  log.Info("Physics: broadphase grown to " + std::to_string(broadphaseCapacity) + " objects");
}

// ---- bookkeeping ----

ColliderProxy* PhysicsScene::AllocateCollider() {
  uint32_t slot = 0;
  if (!freeColliderSlots.empty()) {
    slot = freeColliderSlots.back();
    freeColliderSlots.pop_back();
  } else {
    slot = uint32_t(colliderSlots.size());
    colliderSlots.push_back(std::make_unique<ColliderProxy>());
    stamps.push_back(0);
    hot.emplace_back();
  }
  ColliderProxy& proxy = *colliderSlots[slot];
  proxy = ColliderProxy{};
  proxy.slot = slot;
  proxy.tag.collider = &proxy;
  return &proxy;
}

BodyProxy* PhysicsScene::AllocateBody() {
  BodyProxy* body = nullptr;
  if (!freeBodies.empty()) {
    body = freeBodies.back();
    freeBodies.pop_back();
  } else {
    bodyStore.push_back(std::make_unique<BodyProxy>());
    body = bodyStore.back().get();
  }
  *body = BodyProxy{};
  body->tag.body = body;
  return body;
}

NodeLink* PhysicsScene::LinkFor(Node& node) {
  if (auto* existing = dynamic_cast<NodeLink*>(node.GetObserver()); existing != nullptr && existing->scene == this) {
    return existing;
  }
  NodeLink* link = nullptr;
  if (!freeLinks.empty()) {
    link = freeLinks.back();
    freeLinks.pop_back();
  } else {
    linkStore.push_back(std::make_unique<NodeLink>());
    link = linkStore.back().get();
  }
  link->scene = this;
  link->node = &node;
  link->colliders.clear();
  link->body = nullptr;
  link->queued = false;
  link->retired = false;
  node.SetObserver(link);
  return link;
}

void PhysicsScene::ReleaseLinkIfEmpty(NodeLink& link) {
  if (!link.colliders.empty() || link.body != nullptr) return;
  if (link.node->GetObserver() == &link) link.node->SetObserver(nullptr);
  link.retired = true;
  retiredLinks.push_back(&link);
}

void PhysicsScene::Queue(NodeLink& link) {
  if (link.queued || link.retired) return;
  link.queued = true;
  queue.push_back(&link);
}

void PhysicsScene::QueueSubtree(Node& node) {
  if (auto* link = dynamic_cast<NodeLink*>(node.GetObserver()); link != nullptr && link->scene == this) {
    for (ColliderProxy* proxy : link->colliders) proxy->structureDirty = true;
    Queue(*link);
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) QueueSubtree(*node.GetChild(i));
}

void PhysicsScene::MarkBodyDirty(BodyProxy& body) {
  body.structureDirty = true;
  // Out of the Bullet world right away: its shapes may be rebuilt before it returns.
  RemoveBodyFromWorld(body);
  if (!body.inDirtyList) {
    body.inDirtyList = true;
    dirtyBodies.push_back(&body);
  }
}

void PhysicsScene::FreeRetired() {
  if (dispatching) return;
  for (ColliderProxy* proxy : retiredColliders) {
    const uint32_t slot = proxy->slot;
    *proxy = ColliderProxy{};
    freeColliderSlots.push_back(slot);
  }
  retiredColliders.clear();
  std::erase_if(retiredBodies, [this](BodyProxy* body) {
    if (body->inDirtyList) return false;
    DestroyBulletBody(*body);
    *body = BodyProxy{};
    freeBodies.push_back(body);
    return true;
  });
  std::erase_if(retiredLinks, [this](NodeLink* link) {
    if (link->queued) return false;
    link->node = nullptr;
    freeLinks.push_back(link);
    return true;
  });
}

void PhysicsScene::MarkEverythingDirty() {
  for (auto& proxy : colliderSlots) {
    if (proxy->collider == nullptr) continue;
    proxy->structureDirty = true;
    Queue(*proxy->link);
  }
}

// ---- components ----

void PhysicsScene::RegisterCollider(Collider& collider) {
  if (collider.proxy != nullptr) return;
  ColliderProxy* proxy = AllocateCollider();
  proxy->collider = &collider;
  proxy->pid = nextPid++;
  proxy->link = LinkFor(collider.GetNode());
  proxy->link->colliders.push_back(proxy);
  collider.scene = this;
  collider.proxy = proxy;
  Queue(*proxy->link);
}

void PhysicsScene::UnregisterCollider(Collider& collider) {
  ColliderProxy* proxy = collider.proxy;
  if (proxy == nullptr) return;
  if (proxy->grid >= 0) grids[size_t(proxy->grid)].Remove(proxy->slot);
  proxy->grid = -1;
  SetInBodyList(*proxy, false);
  Attach(*proxy, nullptr);
  RemoveStaticObject(*proxy);
  ReleaseShape(*proxy);
  NodeLink& link = *proxy->link;
  std::erase(link.colliders, proxy);
  ReleaseLinkIfEmpty(link);
  proxy->collider = nullptr;
  collider.proxy = nullptr;
  collider.scene = nullptr;
  retiredColliders.push_back(proxy);
}

void PhysicsScene::ColliderChanged(Collider& collider) {
  ColliderProxy* proxy = collider.proxy;
  if (proxy == nullptr) return;
  proxy->structureDirty = true;
  Queue(*proxy->link);
}

void PhysicsScene::RegisterBody(Rigidbody& rigidbody) {
  if (rigidbody.proxy != nullptr) return;
  BodyProxy* body = AllocateBody();
  body->rigidbody = &rigidbody;
  body->link = LinkFor(rigidbody.GetNode());
  if (body->link->body != nullptr) {
    log.Warning("Rigidbody on '" + rigidbody.GetNode().GetName() + "' ignored: the node already has a body");
    ReleaseLinkIfEmpty(*body->link);
    *body = BodyProxy{};
    freeBodies.push_back(body);
    return;
  }
  body->link->body = body;
  rigidbody.scene = this;
  rigidbody.proxy = body;
  MarkBodyDirty(*body);
  // Colliders here and below may now move with this body.
  QueueSubtree(rigidbody.GetNode());
  Queue(*body->link);
}

void PhysicsScene::UnregisterBody(Rigidbody& rigidbody) {
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr) return;
  RemoveBodyFromWorld(*body);
  SetInBulletList(*body, false);
  // Its colliders become static, or join a body further up.
  for (ColliderProxy* proxy : std::vector<ColliderProxy*>(body->attached)) {
    proxy->structureDirty = true;
    Queue(*proxy->link);
    Attach(*proxy, nullptr);
  }
  NodeLink& link = *body->link;
  link.body = nullptr;
  ReleaseLinkIfEmpty(link);
  body->rigidbody = nullptr;
  rigidbody.proxy = nullptr;
  rigidbody.scene = nullptr;
  retiredBodies.push_back(body);
}

void PhysicsScene::BodyKinematicChanged(Rigidbody& rigidbody, bool wasKinematic) {
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr) return;
  const bool hadBullet = body->bt != nullptr && body->inWorld;
  const bool solids = !body->solids.empty();
  if (body->structureDirty || !hadBullet || !solids) {
    // A body of triggers only is simulated only while dynamic.
    if (!wasKinematic && hadBullet) {
      rigidbody.velocity = ToGlm(body->bt->getLinearVelocity());
      rigidbody.angularVelocity = ToGlm(body->bt->getAngularVelocity());
    }
    MarkBodyDirty(*body);
    Queue(*body->link);
    return;
  }
  btRigidBody& bt = *body->bt;
  if (rigidbody.kinematic) {
    rigidbody.velocity = ToGlm(bt.getLinearVelocity());
    rigidbody.angularVelocity = ToGlm(bt.getAngularVelocity());
    ApplyBodySettings(*body);
    bt.setInterpolationWorldTransform(bt.getWorldTransform());
  } else {
    ApplyBodySettings(*body);
    bt.setInterpolationWorldTransform(bt.getWorldTransform());
    bt.setLinearVelocity(ToBt(rigidbody.velocity * LinearFactor(rigidbody.constraints)));
    bt.setAngularVelocity(ToBt(rigidbody.angularVelocity * AngularFactor(rigidbody.constraints)));
    bt.activate(true);
  }
}

void PhysicsScene::BodySettingsChanged(Rigidbody& rigidbody) {
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr || body->bt == nullptr || body->structureDirty) return;
  ApplyBodySettings(*body);
  if (body->tag.dynamic) {
    btRigidBody& bt = *body->bt;
    bt.setLinearVelocity(bt.getLinearVelocity() * ToBt(LinearFactor(rigidbody.constraints)));
    bt.setAngularVelocity(bt.getAngularVelocity() * ToBt(AngularFactor(rigidbody.constraints)));
    bt.activate(true);
  }
}

void PhysicsScene::BodyVelocitySet(Rigidbody& rigidbody, bool angular) {
  // Also while the body waits for a rebuild: the rebuild takes its velocity from there.
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr || body->bt == nullptr || !body->tag.dynamic) return;
  if (angular) {
    body->bt->setAngularVelocity(ToBt(rigidbody.angularVelocity));
  } else {
    body->bt->setLinearVelocity(ToBt(rigidbody.velocity));
  }
  body->bt->activate();
}

glm::vec3 PhysicsScene::SimulatedVelocity(const Rigidbody& rigidbody, glm::vec3 fallback, bool angular) const {
  const BodyProxy* body = rigidbody.proxy;
  if (body == nullptr || body->bt == nullptr || !body->tag.dynamic) return fallback;
  return ToGlm(angular ? body->bt->getAngularVelocity() : body->bt->getLinearVelocity());
}

void PhysicsScene::AddForce(Rigidbody& rigidbody, glm::vec3 force, ForceMode mode) {
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr || rigidbody.kinematic) return;
  if (body->structureDirty || body->bt == nullptr) SyncPending();
  if (body->bt == nullptr || !body->tag.dynamic) return;
  btRigidBody& bt = *body->bt;
  const btVector3 value = ToBt(force);
  switch (mode) {
    case ForceMode::Force: bt.applyCentralForce(value); break;
    case ForceMode::Acceleration: bt.applyCentralForce(value * rigidbody.mass); break;
    case ForceMode::Impulse: bt.applyCentralImpulse(value); break;
    case ForceMode::VelocityChange: bt.applyCentralImpulse(value * rigidbody.mass); break;
  }
  bt.activate();
}

bool PhysicsScene::IsSleeping(const Rigidbody& rigidbody) const {
  const BodyProxy* body = rigidbody.proxy;
  return body != nullptr && body->bt != nullptr && body->inWorld && body->tag.dynamic && !body->bt->isActive();
}

void PhysicsScene::WakeUp(Rigidbody& rigidbody) {
  BodyProxy* body = rigidbody.proxy;
  if (body != nullptr && body->bt != nullptr && body->tag.dynamic) body->bt->activate(true);
}

Rigidbody* PhysicsScene::AttachedBody(const Collider& collider) {
  SyncPending();
  const ColliderProxy* proxy = collider.proxy;
  return proxy != nullptr && proxy->body != nullptr ? proxy->body->rigidbody : nullptr;
}

Aabb PhysicsScene::BoundsOf(const Collider& collider) {
  SyncPending();
  return collider.proxy != nullptr ? collider.proxy->bounds : Aabb{};
}

void PhysicsScene::ForgetNode(Node& node) {
  auto* link = dynamic_cast<NodeLink*>(node.GetObserver());
  if (link == nullptr || link->scene != this) return;
  for (ColliderProxy* proxy : std::vector<ColliderProxy*>(link->colliders)) {
    if (proxy->collider != nullptr) UnregisterCollider(*proxy->collider);
  }
  if (link->body != nullptr && link->body->rigidbody != nullptr) UnregisterBody(*link->body->rigidbody);
}

// ---- notifications ----

void PhysicsScene::OnLinkMoved(NodeLink& link) {
  if (writingBody != nullptr) {
    // Our own write-back of a body's pose, seen on its node or the nodes of
    // its colliders below it.
    if (link.body == writingBody) return;
    if (link.body == nullptr && !link.colliders.empty() && link.colliders.front()->body == writingBody) return;
  }
  Queue(link);
}

void PhysicsScene::OnLinkLayerChanged(NodeLink& link) {
  for (ColliderProxy* proxy : link.colliders) proxy->structureDirty = true;
  Queue(link);
}

// ---- sync ----

void PhysicsScene::SyncPending() {
  if (queue.empty() && dirtyBodies.empty()) {
    if (!retiredColliders.empty() || !retiredBodies.empty() || !retiredLinks.empty()) FreeRetired();
    return;
  }
  for (size_t i = 0; i < queue.size(); ++i) {
    if (i + kPrefetchAhead < queue.size()) {
      const NodeLink* ahead = queue[i + kPrefetchAhead];
      Prefetch(ahead->node);
      if (!ahead->colliders.empty()) Prefetch(ahead->colliders.front());
    }
    NodeLink* link = queue[i];
    link->queued = false;
    if (link->retired) continue;
    SyncLink(*link);
  }
  queue.clear();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodyProxy* body = dirtyBodies[i];
    body->inDirtyList = false;
    if (body->rigidbody == nullptr || !body->structureDirty) continue;
    RebuildBody(*body);
  }
  dirtyBodies.clear();
  FreeRetired();
}

void PhysicsScene::SyncLink(NodeLink& link) {
  const Pose pose = ReadPose(*link.node);
  for (size_t i = 0; i < link.colliders.size(); ++i) {
    ColliderProxy& proxy = *link.colliders[i];
    if (proxy.structureDirty) {
      RefreshCollider(proxy, pose);
    } else {
      UpdateColliderPose(proxy, pose);
    }
  }
  if (link.body != nullptr && !link.body->structureDirty) PlaceBody(*link.body, pose);
}

BodyProxy* PhysicsScene::ResolveBody(Node& node) const {
  for (Node* current = &node; current != nullptr; current = current->GetParent()) {
    NodeObserver* observer = current->GetObserver();
    if (observer == nullptr) continue;
    auto* link = dynamic_cast<NodeLink*>(observer);
    if (link != nullptr && link->scene == this && link->body != nullptr && link->body->rigidbody != nullptr) {
      return link->body;
    }
  }
  return nullptr;
}

void PhysicsScene::Attach(ColliderProxy& proxy, BodyProxy* body) {
  if (proxy.body == body) return;
  if (proxy.body != nullptr) {
    std::erase(proxy.body->attached, &proxy);
    MarkBodyDirty(*proxy.body);
  }
  proxy.body = body;
  if (body != nullptr) {
    body->attached.push_back(&proxy);
    MarkBodyDirty(*body);
  }
}

void PhysicsScene::RefreshCollider(ColliderProxy& proxy, const Pose& pose) {
  Collider& collider = *proxy.collider;
  Node& node = *proxy.link->node;
  proxy.structureDirty = false;
  BodyProxy* body = ResolveBody(node);
  const int layer = node.GetLayer();
  Attach(proxy, body);
  // Shape, trigger flag or layer may have changed: the body's make-up did too.
  if (body != nullptr) MarkBodyDirty(*body);
  proxy.trigger = collider.trigger;
  proxy.layer = layer;
  proxy.layerBit = Layers::MaskOf(layer);
  proxy.collisionMask = layer >= 0 && layer < Layers::kCount ? layerMatrix[size_t(layer)] : 0u;
  proxy.scaleSquared = pose.scaleSquared;
  proxy.scale = glm::sqrt(pose.scaleSquared);
  BuildRelativeShape(proxy, pose.rotation);
  PlaceShape(proxy, pose.position);
  PlaceInGrid(proxy);
  SetInBodyList(proxy, body != nullptr);
  if (proxy.trigger) {
    RemoveStaticObject(proxy);
    ReleaseShape(proxy);
    return;
  }
  // The static object (if any) leaves the Bullet world before its shape goes.
  RemoveStaticObject(proxy);
  RebuildShape(proxy);
  if (body == nullptr) SyncStaticObject(proxy, pose, true);
}

void PhysicsScene::UpdateColliderPose(ColliderProxy& proxy, const Pose& pose) {
  if (ScaleChanged(pose.scaleSquared, proxy.scaleSquared)) {
    RefreshCollider(proxy, pose);
    return;
  }
  BuildWorldShape(proxy, pose);
  PlaceInGrid(proxy);
  if (proxy.staticObject != nullptr) SyncStaticObject(proxy, pose, false);
  // A solid collider on a node below its body's node: when code moved it
  // within the body (rare), the body's compound is rebuilt.
  BodyProxy* body = proxy.body;
  if (body != nullptr && !proxy.trigger && proxy.link != body->link && !body->structureDirty && body->compound) {
    const Pose bodyPose = ReadPose(*body->link->node);
    const glm::quat inverse = glm::inverse(bodyPose.rotation);
    const glm::vec3 localPosition = inverse * (proxy.worldCenter - bodyPose.position);
    const glm::quat localRotation = inverse * pose.rotation;
    if (glm::length(localPosition - proxy.bodyLocalPosition) > 1e-4f ||
        std::fabs(glm::dot(localRotation, proxy.bodyLocalRotation)) < 1.0f - 1e-6f) {
      MarkBodyDirty(*body);
    }
  }
}

void PhysicsScene::BuildWorldShape(ColliderProxy& proxy, const Pose& pose) {
  // Only a turn needs the shape worked out again; a move shifts it.
  if (pose.rotation != proxy.shapeRotation) BuildRelativeShape(proxy, pose.rotation);
  PlaceShape(proxy, pose.position);
}

void PhysicsScene::BuildRelativeShape(ColliderProxy& proxy, glm::quat rotation) {
  const Collider& collider = *proxy.collider;
  const glm::vec3 scale = proxy.scale;
  const glm::vec3 center = rotation * (scale * collider.center);
  switch (collider.shape) {
    case ColliderShape::Sphere: {
      const float radius = std::fabs(collider.radius) * std::max({scale.x, scale.y, scale.z});
      proxy.relative = WorldShape::Sphere(center, radius);
      break;
    }
    case ColliderShape::Capsule: {
      const int axis = collider.direction;
      const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float radius = std::fabs(collider.radius) * radial;
      const float height = std::max(std::fabs(collider.height) * scale[axis], 2.0f * radius);
      glm::vec3 unit(0.0f);
      unit[axis] = 1.0f;
      const glm::vec3 half = rotation * unit * (0.5f * height - radius);
      proxy.relative = WorldShape::Capsule(center - half, center + half, radius);
      break;
    }
    case ColliderShape::Box:
      proxy.relative = WorldShape::Box(center, glm::mat3_cast(rotation), 0.5f * glm::abs(collider.size) * scale);
      break;
  }
  proxy.relativeBounds = proxy.relative.Bounds();
  proxy.shapeRotation = rotation;
}

void PhysicsScene::PlaceShape(ColliderProxy& proxy, glm::vec3 position) {
  proxy.worldCenter = proxy.relative.center + position;
  proxy.worldA = proxy.relative.a + position;
  proxy.worldB = proxy.relative.b + position;
  proxy.bounds = {proxy.relativeBounds.min + position, proxy.relativeBounds.max + position};
}

void PhysicsScene::PlaceInGrid(ColliderProxy& proxy) {
  const int grid = !proxy.trigger ? 1 : proxy.body == nullptr ? 0 : 2;
  if (proxy.grid >= 0 && proxy.grid != grid) grids[size_t(proxy.grid)].Remove(proxy.slot);
  grids[size_t(grid)].Place(proxy.slot, proxy.layerBit, proxy.bounds);
  proxy.grid = grid;
  Hot& entry = hot[proxy.slot];
  entry.bounds = proxy.bounds;
  entry.body = proxy.body;
  entry.pid = proxy.pid;
  entry.layer = proxy.layer;
}

void PhysicsScene::SetInBodyList(ColliderProxy& proxy, bool inList) {
  // Colliders on no valid layer meet nothing and are left out.
  const int layer = inList && proxy.layerBit != 0 ? proxy.layer : -1;
  if (proxy.bodyListLayer == layer) return;
  if (proxy.bodyListLayer >= 0) {
    auto& list = bodyColliders[size_t(proxy.bodyListLayer)];
    ColliderProxy* last = list.back();
    list[proxy.bodyListIndex] = last;
    last->bodyListIndex = proxy.bodyListIndex;
    list.pop_back();
    proxy.bodyListLayer = -1;
    proxy.bodyListIndex = SIZE_MAX;
  }
  if (layer >= 0) {
    auto& list = bodyColliders[size_t(layer)];
    proxy.bodyListLayer = layer;
    proxy.bodyListIndex = list.size();
    list.push_back(&proxy);
  }
}

void PhysicsScene::RebuildShape(ColliderProxy& proxy) {
  // Callers take the Bullet objects using the old shape out of the world first.
  ReleaseShape(proxy);
  const Collider& collider = *proxy.collider;
  ShapeKey key;
  switch (collider.shape) {
    case ColliderShape::Sphere:
      key.type = 0;
      key.size = glm::vec3(proxy.relative.radius, 0.0f, 0.0f);
      break;
    case ColliderShape::Capsule:
      key.type = 1 + collider.direction;
      key.size = glm::vec3(proxy.relative.radius, glm::length(proxy.relative.b - proxy.relative.a), 0.0f);
      break;
    case ColliderShape::Box:
      key.type = 4;
      key.size = 0.5f * glm::abs(collider.size) * proxy.scale;
      break;
  }
  proxy.shapeKey = key;
  proxy.shape = shapes.Acquire(key);
}

void PhysicsScene::ReleaseShape(ColliderProxy& proxy) {
  if (proxy.shape == nullptr) return;
  shapes.Release(proxy.shapeKey);
  proxy.shape = nullptr;
}

void PhysicsScene::SyncStaticObject(ColliderProxy& proxy, const Pose& pose, bool rebuilt) {
  const btTransform transform(ToBt(pose.rotation), ToBt(proxy.worldCenter));
  if (!rebuilt && proxy.staticObject != nullptr) {
    btCollisionObject& object = *proxy.staticObject;
    const float oldTop = object.getBroadphaseHandle()->m_aabbMax.y();
    object.setWorldTransform(transform);
    dynamics->updateSingleAabb(&object);
    // Raised or lowered: the floors the broadphase let go may matter again.
    if (object.getBroadphaseHandle()->m_aabbMax.y() != oldTop) dynamics->refreshBroadphaseProxy(&object);
    return;
  }
  proxy.tag.collider = &proxy;
  proxy.tag.body = nullptr;
  proxy.tag.layerBits = proxy.layerBit;
  proxy.tag.collisionMask = proxy.collisionMask;
  proxy.tag.dynamic = false;
  proxy.tag.planar = false;
  proxy.tag.hasSolids = true;
  proxy.staticObject = std::make_unique<btCollisionObject>();
  proxy.staticObject->setCollisionShape(proxy.shape);
  proxy.staticObject->setWorldTransform(transform);
  proxy.staticObject->setUserPointer(&proxy.tag);
  proxy.staticObject->setUserIndex(kStatic);
  proxy.staticObject->setUserIndex2(static_cast<int>(proxy.pid));
  AddToWorld(*proxy.staticObject, false);
  // Static objects sleep: Bullet leaves their bounds alone unless we move them.
  proxy.staticObject->setActivationState(ISLAND_SLEEPING);
  dynamics->updateSingleAabb(proxy.staticObject.get());
}

void PhysicsScene::RemoveStaticObject(ColliderProxy& proxy) {
  if (proxy.staticObject == nullptr) return;
  dynamics->removeCollisionObject(proxy.staticObject.get());
  proxy.staticObject.reset();
}

void PhysicsScene::RemoveBodyFromWorld(BodyProxy& body) {
  if (!body.inWorld) return;
  dynamics->removeRigidBody(body.bt.get());
  body.inWorld = false;
}

void PhysicsScene::DestroyBulletBody(BodyProxy& body) {
  RemoveBodyFromWorld(body);
  SetInBulletList(body, false);
  body.bt.reset();
  body.compound.reset();
}

void PhysicsScene::SetInBulletList(BodyProxy& body, bool inList) {
  const bool present = body.bulletListIndex != SIZE_MAX;
  if (present == inList) return;
  if (inList) {
    body.bulletListIndex = bulletBodies.size();
    bulletBodies.push_back(&body);
    return;
  }
  BodyProxy* last = bulletBodies.back();
  bulletBodies[body.bulletListIndex] = last;
  last->bulletListIndex = body.bulletListIndex;
  bulletBodies.pop_back();
  body.bulletListIndex = SIZE_MAX;
}

void PhysicsScene::RebuildBody(BodyProxy& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  body.structureDirty = false;
  if (body.bt != nullptr && body.tag.dynamic) {
    rigidbody.velocity = ToGlm(body.bt->getLinearVelocity());
    rigidbody.angularVelocity = ToGlm(body.bt->getAngularVelocity());
  }
  RemoveBodyFromWorld(body);
  body.solids.clear();
  for (ColliderProxy* proxy : body.attached) {
    if (!proxy->trigger && proxy->shape != nullptr) body.solids.push_back(proxy);
  }
  // Kinematic bodies of triggers only (bullets) are moved by code and never
  // touch anything solid: Bullet has no use for them.
  if (body.solids.empty() && rigidbody.kinematic) {
    DestroyBulletBody(body);
    body.fresh = true;
    return;
  }
  EnsureBullet();
  const Pose pose = ReadPose(*body.link->node);
  btCollisionShape* shape = emptyShape.get();
  body.offset = glm::vec3(0.0f);
  body.compound.reset();
  int singlePid = 0;
  if (body.solids.size() == 1 && body.solids.front()->link == body.link) {
    ColliderProxy& only = *body.solids.front();
    shape = only.shape;
    singlePid = static_cast<int>(only.pid);
    body.offset = only.scale * only.collider->center;
  } else if (!body.solids.empty()) {
    body.compound = std::make_unique<btCompoundShape>(false, int(body.solids.size()));
    const glm::quat inverse = glm::inverse(pose.rotation);
    for (ColliderProxy* proxy : body.solids) {
      proxy->bodyLocalRotation = inverse * proxy->link->node->GetRotation();
      proxy->bodyLocalPosition = inverse * (proxy->worldCenter - pose.position);
      const btTransform local(ToBt(proxy->bodyLocalRotation), ToBt(proxy->bodyLocalPosition));
      body.compound->addChildShape(local, proxy->shape);
    }
    shape = body.compound.get();
  }
  if (body.bt == nullptr) {
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass, nullptr, shape);
    body.bt = std::make_unique<btRigidBody>(info);
    body.bt->setUserPointer(&body.tag);
    body.fresh = true;
  } else {
    body.bt->setCollisionShape(shape);
  }
  btRigidBody& bt = *body.bt;
  bt.setUserIndex2(singlePid);
  // No world gravity (each body carries its own), no gyroscopic terms (nothing
  // here spins fast enough to need them).
  bt.setFlags(BT_DISABLE_WORLD_GRAVITY);
  const btTransform transform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * body.offset));
  bt.setWorldTransform(transform);
  bt.setInterpolationWorldTransform(transform);
  body.roundShape = singlePid != 0 && body.solids.front()->collider->GetShape() != ColliderShape::Box;
  body.round = body.roundShape && UprightRound(*body.solids.front());
  body.tag.hasSolids = !body.solids.empty();
  body.tag.layerBits = 0;
  body.tag.collisionMask = 0;
  for (ColliderProxy* proxy : body.solids) {
    body.tag.layerBits |= proxy->layerBit;
    body.tag.collisionMask |= proxy->collisionMask;
  }
  ApplyBodySettings(body);
  if (body.tag.dynamic) {
    bt.setLinearVelocity(ToBt(rigidbody.velocity * LinearFactor(rigidbody.constraints)));
    bt.setAngularVelocity(ToBt(rigidbody.angularVelocity * AngularFactor(rigidbody.constraints)));
  }
  AddToWorld(bt, true);
  body.inWorld = true;
  if (body.tag.dynamic) bt.activate(true);
  body.fresh = false;
  SetInBulletList(body, true);
}

void PhysicsScene::ApplyBodySettings(BodyProxy& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  btRigidBody& bt = *body.bt;
  const bool dynamic = !rigidbody.kinematic;
  const int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (dynamic) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    const float mass = std::max(rigidbody.mass, 1e-6f);
    if (body.tag.hasSolids) bt.getCollisionShape()->calculateLocalInertia(mass, inertia);
    bt.setCollisionFlags(flags);
    bt.setMassProps(mass, inertia);
    bt.setGravity(rigidbody.useGravity ? ToBt(settings.gravity) : btVector3(0.0f, 0.0f, 0.0f));
    bt.setDamping(DragToDamping(rigidbody.drag), DragToDamping(rigidbody.angularDrag));
    bt.forceActivationState(settings.allowSleeping ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  } else {
    // Zero mass marks a body static in Bullet; ours is kinematic instead.
    bt.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    bt.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    bt.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    // Kinematic bodies stay awake so Bullet measures the motion code gives them.
    bt.forceActivationState(DISABLE_DEACTIVATION);
  }
  bt.setLinearFactor(ToBt(LinearFactor(rigidbody.constraints)));
  bt.setAngularFactor(ToBt(AngularFactor(rigidbody.constraints)));
  bt.updateInertiaTensor();
  const bool heightLocked = HasAll(rigidbody.constraints, RigidbodyConstraints::FreezePositionY |
                                                              RigidbodyConstraints::FreezeRotationX |
                                                              RigidbodyConstraints::FreezeRotationZ);
  body.tag.dynamic = dynamic;
  body.tag.planar = dynamic && heightLocked;
  UpdateRound(body);
}

void PhysicsScene::UpdateRound(BodyProxy& body) {
  btRigidBody& bt = *body.bt;
  const bool planar = body.tag.planar;
  const bool heightLocked = HasAll(body.rigidbody->constraints, RigidbodyConstraints::FreezePositionY |
                                                                    RigidbodyConstraints::FreezeRotationX |
                                                                    RigidbodyConstraints::FreezeRotationZ);
  body.lockedRound = planar && body.round;
  const int oldFlags = bt.getUserIndex();
  const int newFlags = (body.tag.dynamic ? kDynamic : 0) | (planar ? kPlanar : 0) | (heightLocked ? kHeightLocked : 0) |
                       (body.lockedRound ? kLockedRound : 0);
  bt.setUserIndex(newFlags);
  // The broadphase filter judged its floors and its crowd pairs by the old
  // flags: a new proxy has its pairs filtered again from the next step.
  if (body.inWorld && ((oldFlags ^ newFlags) & (kHeightLocked | kLockedRound)) != 0) {
    dynamics->refreshBroadphaseProxy(&bt);
  }
}

void PhysicsScene::PlaceBody(BodyProxy& body, const Pose& pose) {
  if (body.bt == nullptr || !body.inWorld) return;
  btRigidBody& bt = *body.bt;
  const btTransform transform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * body.offset));
  const float oldHeight = bt.getWorldTransform().getOrigin().y();
  bt.setWorldTransform(transform);
  if ((bt.getUserIndex() & kHeightLocked) != 0 && transform.getOrigin().y() != oldHeight) {
    // Moved up or down by code: floors it was let off may be in its way now.
    dynamics->refreshBroadphaseProxy(&bt);
  }
  if (body.solids.size() == 1 && bt.getUserIndex2() != 0 && body.solids.front()->collider != nullptr &&
      body.solids.front()->collider->GetShape() == ColliderShape::Capsule) {
    // Tipped over or stood up by code: it leaves or joins the separation pass.
    const bool round = UprightRound(*body.solids.front());
    if (round != body.round) {
      body.round = round;
      UpdateRound(body);
    }
  }
  if (body.tag.dynamic) {
    // A teleport: velocity stays, no motion is inferred.
    bt.setInterpolationWorldTransform(transform);
    bt.activate();
  } else if (body.fresh) {
    bt.setInterpolationWorldTransform(transform);
  }
  body.fresh = false;
}

// ---- queries ----

void PhysicsScene::Overlap(const WorldShape& shape, uint32_t layerMask, QueryTriggers triggers,
                           std::vector<Collider*>& out) {
  SyncPending();
  out.clear();
  queryHits.clear();
  const Aabb bounds = shape.Bounds();
  const uint32_t current = ++stamp;
  for (const SpatialHash& grid : grids) {
    grid.Query(bounds, layerMask, [&](uint32_t slot) {
      if (stamps[slot] == current) return;
      stamps[slot] = current;
      ColliderProxy& proxy = *colliderSlots[slot];
      if (proxy.collider == nullptr) return;
      if (triggers == QueryTriggers::Ignore && proxy.trigger) return;
      if (!bounds.Overlaps(proxy.bounds) || !ShapesOverlap(shape, proxy.World())) return;
      queryHits.push_back(&proxy);
    });
  }
  std::sort(queryHits.begin(), queryHits.end(),
            [](const ColliderProxy* a, const ColliderProxy* b) { return a->pid < b->pid; });
  out.reserve(queryHits.size());
  for (ColliderProxy* proxy : queryHits) out.push_back(proxy->collider);
}

void PhysicsScene::SweepSphere(glm::vec3 from, glm::vec3 to, float radius, uint32_t layerMask, QueryTriggers triggers,
                               std::vector<SweepHit>& out) {
  SyncPending();
  out.clear();
  sweepHits.clear();
  if ((layerMask & (grids[0].PresentLayers() | grids[1].PresentLayers() | grids[2].PresentLayers())) == 0) return;
  // The swept capsule's bounds; the grids share one cell size, so one range.
  const glm::vec3 reach(radius);
  const Aabb bounds{glm::min(from, to) - reach, glm::max(from, to) + reach};
  const SpatialHash::Range cells = grids[0].RangeOf(bounds);
  const uint32_t current = ++stamp;
  for (const SpatialHash& grid : grids) {
    if (!grid.MayHold(layerMask)) continue;
    grid.QueryCells(cells, layerMask, [&](uint32_t slot) {
      if (stamps[slot] == current) return;
      stamps[slot] = current;
      ColliderProxy& proxy = *colliderSlots[slot];
      if (proxy.collider == nullptr) return;
      if (triggers == QueryTriggers::Ignore && proxy.trigger) return;
      if (!bounds.Overlaps(proxy.bounds)) return;
      const float fraction = SphereSweepEntry(proxy.World(), from, to, radius);
      if (fraction >= 0.0f) sweepHits.push_back({fraction, &proxy});
    });
  }
  std::sort(sweepHits.begin(), sweepHits.end(), [](const SweepCandidate& a, const SweepCandidate& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.proxy->pid < b.proxy->pid;
  });
  const float length = glm::length(to - from);
  out.reserve(sweepHits.size());
  for (const SweepCandidate& hit : sweepHits) out.push_back({hit.proxy->collider, hit.fraction * length});
}

void PhysicsScene::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (layer < 0 || layer >= Layers::kCount) return;
  layerMatrix[size_t(layer)] = mask;
  for (int other = 0; other < Layers::kCount; ++other) {
    const uint32_t bit = 1u << layer;
    if ((mask >> other) & 1u) {
      layerMatrix[size_t(other)] |= bit;
    } else {
      layerMatrix[size_t(other)] &= ~bit;
    }
  }
  MarkEverythingDirty();
}

uint32_t PhysicsScene::LayerCollisionMask(int layer) const {
  return layer >= 0 && layer < Layers::kCount ? layerMatrix[size_t(layer)] : 0u;
}

void PhysicsScene::SetGravity(glm::vec3 value) {
  settings.gravity = value;
  if (dynamics != nullptr) dynamics->setGravity(ToBt(value));
  for (BodyProxy* body : bulletBodies) {
    if (body->tag.dynamic && body->rigidbody->useGravity) {
      body->bt->setGravity(ToBt(value));
      body->bt->activate();
    }
  }
}

// ---- step ----


void PhysicsScene::Step(float deltaTime) {
  SyncPending();
  if (!(deltaTime > 0.0f)) return;
  ++contactStep;
  if (dynamics != nullptr && !bulletBodies.empty()) {
    const int subSteps = std::clamp(int(std::ceil(deltaTime / settings.maxStepSeconds - 1e-4f)), 1, settings.maxSubSteps);
    for (size_t i = 0; i < bulletBodies.size(); ++i) {
      if (i + kPrefetchAhead < bulletBodies.size()) Prefetch(bulletBodies[i + kPrefetchAhead]->bt.get());
      bulletBodies[i]->velocityBeforeStep = ToGlm(bulletBodies[i]->bt->getLinearVelocity());
    }
    SeparateRoundBodies(deltaTime);
    dynamics->Advance(deltaTime, subSteps);
    EndRoundPushes();
    WriteBack();
  }
  DetectTriggers();
  if (dynamics != nullptr) DetectTouches();
  Dispatch();
}

// Locked round bodies never pair with each other in Bullet: they cannot move
// in height or tip, so whatever two of them do to each other is a push along
// the ground. This pass applies it to their poses and velocities just before
// Bullet steps, as Bullet's solver would before integrating, so Bullet then
// integrates velocities that no longer drive the crowd into itself and has
// the last word against walls. Everything else they meet (walls, kinematic
// bodies, boxes) is still Bullet's.
void PhysicsScene::SeparateRoundBodies(float deltaTime) {
  roundBodies.clear();
  roundOwners.clear();
  for (size_t i = 0; i < bulletBodies.size(); ++i) {
    if (i + kPrefetchAhead < bulletBodies.size()) Prefetch(bulletBodies[i + kPrefetchAhead]->bt.get());
    BodyProxy* body = bulletBodies[i];
    if (!body->lockedRound || !body->inWorld) continue;
    const btRigidBody& bt = *body->bt;
    const ColliderProxy& solid = *body->solids.front();
    RoundBody round;
    round.center = ToGlm(bt.getWorldTransform().getOrigin());
    const btVector3& velocity = bt.getLinearVelocity();
    round.velocity = glm::vec2(velocity.x(), velocity.z());
    const btVector3& factor = bt.getLinearFactor();
    round.inverseMass = bt.getInvMass() * glm::vec2(factor.x(), factor.z());
    round.radius = solid.relative.radius;
    round.halfCore = 0.5f * std::fabs(solid.relative.b.y - solid.relative.a.y);
    round.layerBit = solid.layerBit;
    round.collisionMask = solid.collisionMask;
    round.id = solid.pid;
    body->roundIndex = uint32_t(roundBodies.size());
    roundBodies.push_back(round);
    roundOwners.push_back(body);
  }
  if (roundBodies.empty()) {
    roundTouches.clear();
    return;
  }
  // The crowd behind must not push them into walls and kinematic bodies they
  // touch (Bullet's contacts of the last step), so those contacts block.
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m) {
    const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(m);
    const int pointCount = manifold.getNumContacts();
    if (pointCount == 0) continue;
    const btCollisionObject* objects[2] = {manifold.getBody0(), manifold.getBody1()};
    for (int side = 0; side < 2; ++side) {
      const int self = objects[side]->getUserIndex();
      const int other = objects[1 - side]->getUserIndex();
      if ((self & kLockedRound) == 0 || (other & kDynamic) != 0) continue;
      const BodyProxy* body = static_cast<const BulletTag*>(objects[side]->getUserPointer())->body;
      if (body == nullptr || body->roundIndex >= roundOwners.size() || roundOwners[body->roundIndex] != body) continue;
      RoundBody& round = roundBodies[body->roundIndex];
      for (int p = 0; p < pointCount; ++p) {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (point.getDistance() > kTouchSlop) continue;
        // Bullet's normal points from the second object towards the first.
        const btVector3 away = side == 0 ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        const glm::vec2 flat(away.x(), away.z());
        const float length = glm::length(flat);
        if (length < 0.3f) continue;  // a floor or a ceiling: nothing to do with sideways pushes
        round.Block(flat / length);
      }
    }
  }
  RoundSeparationSettings passes;
  passes.iterations = settings.separationIterations;
  if (settings.separationCrowd > 0 && roundBodies.size() > size_t(settings.separationCrowd)) {
    const double depth = std::sqrt(double(roundBodies.size()) / double(settings.separationCrowd));
    passes.iterations = int(std::ceil(double(settings.separationIterations) * depth));
  }
  passes.touchDistance = kTouchSlop;
  separation.Solve(roundBodies, passes, deltaTime, roundTouches, separationStep + 1 == contactStep);
  separationStep = contactStep;
  for (size_t i = 0; i < roundBodies.size(); ++i) {
    const RoundBody& round = roundBodies[i];
    if (!round.moved) continue;
    btRigidBody& bt = *roundOwners[i]->bt;
    btTransform& transform = bt.getWorldTransform();
    const btVector3 origin = transform.getOrigin();
    transform.setOrigin(btVector3(round.center.x, origin.y(), round.center.z));
    bt.setInterpolationWorldTransform(transform);
    const glm::vec2 moving = round.velocity + round.pushVelocity;
    bt.setLinearVelocity(btVector3(moving.x, bt.getLinearVelocity().y(), moving.y));
    bt.activate();
  }
}

void PhysicsScene::EndRoundPushes() {
  // The push velocities moved the bodies out of their overlaps over the step
  // just taken; what stays is the velocity they move on with.
  for (size_t i = 0; i < roundBodies.size(); ++i) {
    const glm::vec2 push = roundBodies[i].pushVelocity;
    if (push == glm::vec2(0.0f)) continue;
    btRigidBody& bt = *roundOwners[i]->bt;
    bt.setLinearVelocity(bt.getLinearVelocity() - btVector3(push.x, 0.0f, push.y));
  }
}

void PhysicsScene::WriteBack() {
  for (size_t i = 0; i < bulletBodies.size(); ++i) {
    if (i + kPrefetchAhead < bulletBodies.size()) {
      const BodyProxy* ahead = bulletBodies[i + kPrefetchAhead];
      Prefetch(ahead->bt.get());
      Prefetch(ahead->link->node);
      if (!ahead->attached.empty()) Prefetch(ahead->attached.front());
    }
    BodyProxy* body = bulletBodies[i];
    if (!body->tag.dynamic || !body->bt->isActive()) continue;
    const btTransform& transform = body->bt->getWorldTransform();
    Node& node = *body->link->node;
    const bool turns = !body->bt->getAngularFactor().isZero();
    const glm::quat rotation = turns ? ToGlm(transform.getRotation()) : node.GetRotation();
    const glm::vec3 position = ToGlm(transform.getOrigin()) - rotation * body->offset;
    writingBody = body;
    if (turns) {
      node.SetPositionAndRotation(position, rotation);
    } else {
      node.SetPosition(position);
    }
    writingBody = nullptr;
    // Reading the pose back leaves the nodes clean, so the next move by code
    // is reported. A body that cannot turn only shifts its shapes.
    for (ColliderProxy* proxy : body->attached) {
      const Node& colliderNode = *proxy->link->node;
      if (turns) {
        BuildWorldShape(*proxy, ReadPose(colliderNode));
      } else {
        PlaceShape(*proxy, glm::vec3(colliderNode.GetLocalToWorldMatrix()[3]));
      }
      PlaceInGrid(*proxy);
    }
    node.GetLocalToWorldMatrix();
  }
}

void PhysicsScene::RecordTrigger(ColliderProxy& first, ColliderProxy& second) {
  if (!triggerPairs.Touch(PairKey(first.pid, second.pid), contactStep)) return;
  ContactEvent event;
  ColliderProxy* low = first.pid < second.pid ? &first : &second;
  ColliderProxy* high = low == &first ? &second : &first;
  event.key = PairKey(first.pid, second.pid);
  event.proxies[0] = low;
  event.proxies[1] = high;
  event.colliders[0] = low->collider;
  event.colliders[1] = high->collider;
  event.bodies[0] = low->body != nullptr ? low->body->rigidbody : nullptr;
  event.bodies[1] = high->body != nullptr ? high->body->rigidbody : nullptr;
  events.push_back(event);
}

void PhysicsScene::DetectTriggers() {
  // Every pair with a trigger in it needs a body on one side, so only colliders
  // with bodies look around: a trigger at everything near it, a solid one at
  // the body-less triggers (the other trigger pairs it is in are found from
  // the trigger's side). Of two triggers with bodies on different layers only
  // the less numerous side looks for the other: the candidates met are the
  // same either way, and a hundred enemies asking costs less than four
  // thousand bullets asking. On one layer both look and the lower identity
  // records.
  std::array<uint32_t, Layers::kCount> lookFor{};
  std::array<size_t, Layers::kCount> population{};
  for (int layer = 0; layer < Layers::kCount; ++layer) population[size_t(layer)] = grids[2].Population(layer);
  for (int self = 0; self < Layers::kCount; ++self) {
    uint32_t mask = 0;
    for (int other = 0; other < Layers::kCount; ++other) {
      const size_t mine = population[size_t(self)];
      const size_t theirs = population[size_t(other)];
      if (other == self || mine < theirs || (mine == theirs && self < other)) mask |= 1u << other;
    }
    lookFor[size_t(self)] = mask;
  }
  for (int layer = 0; layer < Layers::kCount; ++layer) {
    const auto& list = bodyColliders[size_t(layer)];
    const uint32_t mask = layerMatrix[size_t(layer)];
    const uint32_t solidFinds = mask & grids[0].PresentLayers();
    const uint32_t triggerFinds =
        solidFinds | (mask & grids[1].PresentLayers()) | (mask & lookFor[size_t(layer)] & grids[2].PresentLayers());
    if (list.empty() || triggerFinds == 0) continue;
    for (size_t i = 0; i < list.size(); ++i) {
      if (i + kPrefetchAhead < list.size()) Prefetch(list[i + kPrefetchAhead]);
      ColliderProxy& self = *list[i];
      if ((self.trigger ? triggerFinds : solidFinds) == 0) continue;
      DetectTriggersOf(self, lookFor[size_t(layer)]);
    }
  }
}

void PhysicsScene::DetectTriggersOf(ColliderProxy& self, uint32_t lookForTriggers) {
  const uint32_t current = ++stamp;
  stamps[self.slot] = current;
  const Aabb bounds = self.bounds;
  const WorldShape selfShape = self.World();
  auto visit = [&](uint32_t slot) {
    if (stamps[slot] == current) return;
    stamps[slot] = current;
    const Hot& other = hot[slot];
    if (other.body == self.body || !bounds.Overlaps(other.bounds)) return;
    ColliderProxy& proxy = *colliderSlots[slot];
    if (ShapesOverlap(selfShape, proxy.World())) RecordTrigger(self, proxy);
  };
  grids[0].Query(bounds, self.collisionMask, visit);
  if (!self.trigger) return;
  grids[1].Query(bounds, self.collisionMask, visit);
  grids[2].Query(bounds, self.collisionMask & lookForTriggers, [&](uint32_t slot) {
    if (hot[slot].pid < self.pid && hot[slot].layer == self.layer) return;  // the other one records
    visit(slot);
  });
}

void PhysicsScene::DetectTouches() {
  // Touches the separation saw on the step before as well are no news; they
  // skip the pair table, and their keys stay at hand for a pair that moves
  // over to Bullet while it touches.
  previousRoundTouches.swap(roundTouchKeys);
  previousRoundTouchesSorted = false;
  previousRoundTouchStep = roundTouchStep;
  roundTouchKeys.clear();
  roundTouchStep = contactStep;
  for (const RoundTouch& touch : roundTouches) {
    const uint64_t key = PairKey(roundBodies[touch.first].id, roundBodies[touch.second].id);
    roundTouchKeys.push_back(key);
    if (touch.lasting || !touchPairs.Touch(key, contactStep)) continue;
    AddRoundTouchEvent(touch, *roundOwners[touch.first]->solids.front(), *roundOwners[touch.second]->solids.front());
  }
  roundTouches.clear();
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m) {
    if (m + int(kPrefetchAhead) < manifoldCount) Prefetch(dispatcher->getManifoldByIndexInternal(m + int(kPrefetchAhead)));
    const btPersistentManifold& manifold = *dispatcher->getManifoldByIndexInternal(m);
    const int pointCount = manifold.getNumContacts();
    if (pointCount == 0) continue;
    const auto* tagA = static_cast<const BulletTag*>(manifold.getBody0()->getUserPointer());
    const auto* tagB = static_cast<const BulletTag*>(manifold.getBody1()->getUserPointer());
    // One collider on each side (the usual case): the pair's identities sit in
    // the objects, so lasting contacts cost no walk through our records.
    const auto pidA = static_cast<uint32_t>(manifold.getBody0()->getUserIndex2());
    const auto pidB = static_cast<uint32_t>(manifold.getBody1()->getUserIndex2());
    if (pidA != 0 && pidB != 0) {
      int touching = 0;
      while (touching < pointCount && manifold.getContactPoint(touching).getDistance() > kTouchSlop) ++touching;
      if (touching == pointCount) continue;
      if (tagA->body != nullptr && tagB->body != nullptr && tagA->body->roundShape && tagB->body->roundShape) {
        // Two round bodies may pass between Bullet and the separation pass
        // (one made kinematic, unlocked, locked again) while they touch: both
        // keep their pair in one table, so the handover is no new contact.
        if (!touchPairs.Touch(PairKey(pidA, pidB), contactStep) || TouchedInSeparationBefore(PairKey(pidA, pidB))) {
          continue;
        }
        AddTouchEvent(manifold, touching, tagA->ColliderAt(-1), tagB->ColliderAt(-1));
        continue;
      }
      // A manifold lives as long as its pair of objects overlaps in the
      // broadphase, and its pair of colliders cannot change meanwhile, so it
      // can remember the last step it touched on: in a field Bullet carries
      // but this pipeline never reads (every new manifold starts at 0).
      btPersistentManifold& lasting = *dispatcher->getManifoldByIndexInternal(m);
      const auto last = static_cast<uint32_t>(lasting.m_companionIdA);
      lasting.m_companionIdA = static_cast<int>(contactStep);
      if (last == contactStep || last + 1 == contactStep) continue;
      AddTouchEvent(manifold, touching, tagA->ColliderAt(-1), tagB->ColliderAt(-1));
      continue;
    }
    for (int p = 0; p < pointCount; ++p) {
      const btManifoldPoint& point = manifold.getContactPoint(p);
      if (point.getDistance() > kTouchSlop) continue;
      ColliderProxy* a = tagA->ColliderAt(point.m_index0);
      ColliderProxy* b = tagB->ColliderAt(point.m_index1);
      if (a == nullptr || b == nullptr) continue;
      if (!touchPairs.Touch(PairKey(a->pid, b->pid), contactStep)) continue;
      AddTouchEvent(manifold, p, a, b);
    }
  }
}

bool PhysicsScene::TouchedInSeparationBefore(uint64_t key) {
  if (previousRoundTouchStep + 1 != contactStep || previousRoundTouches.empty()) return false;
  if (!previousRoundTouchesSorted) {
    std::sort(previousRoundTouches.begin(), previousRoundTouches.end());
    previousRoundTouchesSorted = true;
  }
  return std::binary_search(previousRoundTouches.begin(), previousRoundTouches.end(), key);
}

void PhysicsScene::AddTouchEvent(const btPersistentManifold& manifold, int firstPoint, ColliderProxy* a,
                                 ColliderProxy* b) {
  if (a == nullptr || b == nullptr || a->collider == nullptr || b->collider == nullptr) return;
  const auto* tagA = static_cast<const BulletTag*>(manifold.getBody0()->getUserPointer());
  const auto* tagB = static_cast<const BulletTag*>(manifold.getBody1()->getUserPointer());
  ContactEvent event;
  event.key = PairKey(a->pid, b->pid);
  event.collision = true;
  const bool aFirst = a->pid < b->pid;
  event.proxies[0] = aFirst ? a : b;
  event.proxies[1] = aFirst ? b : a;
  for (int s = 0; s < 2; ++s) {
    event.colliders[s] = event.proxies[s]->collider;
    event.bodies[s] = event.proxies[s]->body != nullptr ? event.proxies[s]->body->rigidbody : nullptr;
  }
  // Dynamic bodies as they came into the step; kinematic ones as code moved them.
  auto velocityOf = [](const ColliderProxy* proxy) {
    const BodyProxy* body = proxy->body;
    if (body == nullptr || body->bt == nullptr) return glm::vec3(0.0f);
    return body->tag.dynamic ? body->velocityBeforeStep : ToGlm(body->bt->getLinearVelocity());
  };
  event.relativeVelocity = velocityOf(event.proxies[0]) - velocityOf(event.proxies[1]);
  const float towardsFirst = aFirst ? 1.0f : -1.0f;
  for (int q = firstPoint; q < manifold.getNumContacts() && event.contactCount < Collision::kMaxContacts; ++q) {
    const btManifoldPoint& point = manifold.getContactPoint(q);
    if (point.getDistance() > kTouchSlop) continue;
    if (tagA->ColliderAt(point.m_index0) != a || tagB->ColliderAt(point.m_index1) != b) continue;
    ContactPoint& contact = event.contacts[event.contactCount++];
    contact.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
    // Bullet's normal points from B towards A.
    contact.normal = towardsFirst * ToGlm(point.m_normalWorldOnB);
    contact.separation = point.getDistance();
  }
  events.push_back(event);
}

void PhysicsScene::AddRoundTouchEvent(const RoundTouch& touch, ColliderProxy& a, ColliderProxy& b) {
  if (a.collider == nullptr || b.collider == nullptr) return;
  ContactEvent event;
  event.key = PairKey(a.pid, b.pid);
  event.collision = true;
  const bool aFirst = a.pid < b.pid;
  event.proxies[0] = aFirst ? &a : &b;
  event.proxies[1] = aFirst ? &b : &a;
  for (int s = 0; s < 2; ++s) {
    event.colliders[s] = event.proxies[s]->collider;
    event.bodies[s] = event.proxies[s]->body->rigidbody;
  }
  event.relativeVelocity = event.proxies[0]->body->velocityBeforeStep - event.proxies[1]->body->velocityBeforeStep;
  ContactPoint& contact = event.contacts[0];
  contact.point = touch.point;
  // The touch's normal runs from a to b; the event's points at the first.
  contact.normal = aFirst ? -touch.normal : touch.normal;
  contact.separation = touch.separation;
  event.contactCount = 1;
  events.push_back(event);
}

void PhysicsScene::Dispatch() {
  if (events.empty()) return;
  // A stable order: by the contact identities of the pair, which follow the
  // order colliders entered the physics world.
  // Sorted as small keys: a crowd makes thousands of entries a step, and
  // moving whole events around costs more than the sort itself. A pair has at
  // most one trigger and one collision entry, so the order is total.
  eventOrder.clear();
  eventOrder.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    eventOrder.push_back({events[i].key, static_cast<uint32_t>(i), events[i].collision});
  }
  std::sort(eventOrder.begin(), eventOrder.end(), [](const EventOrder& a, const EventOrder& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.collision != b.collision) return a.collision < b.collision;
    return a.index < b.index;
  });
  dispatching = true;
  for (const EventOrder& order : eventOrder) {
    const ContactEvent& event = events[order.index];
    // A collider that left the physics world in an earlier callback (disabled,
    // deactivated, despawned) has no more contacts this step. Within one entry
    // the second side still hears about the first, whatever the first did.
    if (!InWorld(event, 0) || !InWorld(event, 1)) continue;
    Deliver(event, 0);
    if (InWorld(event, 1)) Deliver(event, 1);
  }
  dispatching = false;
  events.clear();
  FreeRetired();
}

bool PhysicsScene::InWorld(const ContactEvent& event, int side) {
  return event.proxies[side]->collider == event.colliders[side];
}

void PhysicsScene::Deliver(const ContactEvent& event, int side) {
  Collider* receiver = event.colliders[side];
  Collider* other = event.colliders[1 - side];
  Collision collision;
  if (event.collision) {
    collision.collider = other;
    collision.node = &other->GetNode();
    collision.rigidbody = event.bodies[1 - side];
    collision.thisCollider = receiver;
    const float sign = side == 0 ? 1.0f : -1.0f;
    collision.relativeVelocity = sign * event.relativeVelocity;
    collision.contactCount = event.contactCount;
    for (size_t i = 0; i < event.contactCount; ++i) {
      collision.contacts[i] = event.contacts[i];
      collision.contacts[i].normal *= sign;
    }
  }
  auto deliverTo = [&](Node& node) {
    for (size_t i = 0; i < node.GetComponentCount(); ++i) {
      Component* component = node.GetComponentAt(i);
      // Like Update: enabled components on active nodes, destroyed or not (a
      // destroy takes effect at the end of the frame).
      if (component == nullptr || !component->IsActiveAndEnabled()) continue;
      if (event.collision) {
        component->OnCollisionEnter(collision);
      } else {
        component->OnTriggerEnter(*other);
      }
    }
  };
  Node& node = receiver->GetNode();
  deliverTo(node);
  Rigidbody* body = event.bodies[side];
  if (body != nullptr && &body->GetNode() != &node) deliverTo(body->GetNode());
}

}  // namespace engine
