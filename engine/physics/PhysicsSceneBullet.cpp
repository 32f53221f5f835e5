// Bullet glue: the broadphase filter and near callback with our pair rules,
// the round-pair narrow phase, the shared shapes and setting up the world.
#include "engine/physics/PhysicsScene.h"

#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/SimulationWorld.h"

#include "engine/log/Logger.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <string>

namespace engine {

using namespace physics_detail;

namespace {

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
  log.Info("Physics: broadphase grown to {} objects", broadphaseCapacity);
}

}  // namespace engine
