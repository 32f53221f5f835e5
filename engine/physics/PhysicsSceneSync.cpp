// Keeping the physics' records in step with the nodes: colliders' shapes and
// places, bodies' Bullet objects and settings, and the poses written back.
#include "engine/physics/PhysicsScene.h"

#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/SimulationWorld.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

// ---- sync ----

void PhysicsScene::SyncPending() {
  // With nothing queued and no body dirty, the only work that can be left is freeing retired
  // records, so an idle step costs a few emptiness checks.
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
    // Cleared before the retired check, so the flag stops standing for a queue entry that has been
    // used up. A retired link is only skipped here; FreeRetired runs once both lists are empty.
    link->queued = false;
    if (link->retired) continue;
    SyncLink(*link);
  }
  queue.clear();
  // Bodies come after the links, because syncing a collider can mark its body dirty and
  // RebuildBody reads the shapes and world centers worked out there. RebuildBody clears
  // structureDirty, so a body with several changed colliders is rebuilt once.
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodyProxy* body = dirtyBodies[i];
    body->inDirtyList = false;
    if (body->rigidbody == nullptr || !body->structureDirty) continue;
    RebuildBody(*body);
  }
  dirtyBodies.clear();
  // Must stay behind both clears: until then the queue and the dirty list may still point at
  // retired records.
  FreeRetired();
}

// Brings one node's colliders and body up to its current pose, which is read once for all of them.
// The body comes last because refreshing a collider may mark it dirty; it is then left alone here,
// since RebuildBody reads the pose itself.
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

// Walks from the node itself towards the root, so the nearest body wins and one on the same node
// comes first. Observers of another type or of another scene are passed over, as are links whose
// body has no Rigidbody. Null means the collider stands alone.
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

// Moves the collider from one body's attached list to another's. Both bodies are marked dirty,
// since one loses a shape and the other gains one. Nothing happens when the body stays the same,
// which is why RefreshCollider marks it dirty on its own.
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

// Rebuilds everything derived from the collider's settings, layer and scale. The order matters:
// the scale feeds the relative shape, that feeds the placed shape and its bounds, and those feed
// the grid and the Bullet shape.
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
  // A layer outside the matrix gets an empty mask instead of reading past the array.
  proxy.collisionMask = layer >= 0 && layer < Layers::kCount ? layerMatrix[size_t(layer)] : 0u;
  // The squared scale is kept for the comparison in UpdateColliderPose. The root is never
  // negative, so the shape code takes absolute values of the collider's sizes but not of the
  // scale.
  proxy.scaleSquared = pose.scaleSquared;
  proxy.scale = glm::sqrt(pose.scaleSquared);
  BuildRelativeShape(proxy, pose.rotation);
  PlaceShape(proxy, pose.position);
  PlaceInGrid(proxy);
  SetInBodyList(proxy, body != nullptr);
  // A trigger has neither a Bullet shape nor a static object; it is found through the grids alone.
  // A collider that has just become a trigger gives up both here.
  if (proxy.trigger) {
    RemoveStaticObject(proxy);
    ReleaseShape(proxy);
    return;
  }
  // The static object (if any) leaves the Bullet world before its shape goes.
  RemoveStaticObject(proxy);
  RebuildShape(proxy);
  // Only a collider without a body gets an object of its own. Otherwise RebuildBody puts the new
  // shape into the body's Bullet object.
  if (body == nullptr) SyncStaticObject(proxy, pose, true);
}

// Follows a node that moved or turned. A changed scale needs the full refresh, because sizes are
// baked into the relative shape and into the key of the Bullet shape.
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
  // Triggers are not in the compound, and a collider on the body's own node moves along with it. A
  // body already marked dirty will work out its local poses anyway.
  if (body != nullptr && !proxy.trigger && proxy.link != body->link && !body->structureDirty && body->compound) {
    const Pose bodyPose = ReadPose(*body->link->node);
    const glm::quat inverse = glm::inverse(bodyPose.rotation);
    const glm::vec3 localPosition = inverse * (proxy.worldCenter - bodyPose.position);
    const glm::quat localRotation = inverse * pose.rotation;
    // Compared with the local pose stored by RebuildBody; the tolerances absorb rounding. The dot
    // product is the cosine of half the angle between the rotations, so the limit is about 0.0028
    // radians. Its absolute value is used because q and -q are the same rotation.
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

// Works out the shape as if the node stood at the origin, so that PlaceShape only has to add the
// position. It uses proxy.scale, which must be current. The center is scaled first and turned
// afterwards.
void PhysicsScene::BuildRelativeShape(ColliderProxy& proxy, glm::quat rotation) {
  const Collider& collider = *proxy.collider;
  const glm::vec3 scale = proxy.scale;
  const glm::vec3 center = rotation * (scale * collider.center);
  switch (collider.shape) {
    case ColliderShape::Sphere: {
      // A sphere cannot be stretched, so the largest scale counts: radius 0.5 under a scale of (1,
      // 2, 3) gives 1.5.
      const float radius = std::fabs(collider.radius) * std::max({scale.x, scale.y, scale.z});
      proxy.relative = WorldShape::Sphere(center, radius);
      break;
    }
    case ColliderShape::Capsule: {
      const int axis = collider.direction;
      // The two axes across the capsule set its radius. For direction 1 (Y) the indices are 2 and
      // 0, so the larger of the Z and X scales is used.
      const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float radius = std::fabs(collider.radius) * radial;
      // The height includes both caps and cannot be less than they need. Height 1 with radius 1
      // becomes 2, which leaves a core of zero length, in effect a sphere.
      const float height = std::max(std::fabs(collider.height) * scale[axis], 2.0f * radius);
      glm::vec3 unit(0.0f);
      unit[axis] = 1.0f;
      // From the center to the end of the core: height 2 and radius 0.5 give 0.5 each way, and the
      // caps add the rest.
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

// Shifts the relative shape and its bounds to the node's position. The relative shape must already
// match the node's rotation, as nothing is turned here.
void PhysicsScene::PlaceShape(ColliderProxy& proxy, glm::vec3 position) {
  proxy.worldCenter = proxy.relative.center + position;
  proxy.worldA = proxy.relative.a + position;
  proxy.worldB = proxy.relative.b + position;
  proxy.bounds = {proxy.relativeBounds.min + position, proxy.relativeBounds.max + position};
}

// Solids go to grid 1, triggers without a body to grid 0 and triggers of a body to grid 2. A lone
// solid turned into a trigger thus moves from 1 to 0 and has to leave its old grid first, or its
// slot would be in both. A negative grid means not placed yet.
void PhysicsScene::PlaceInGrid(ColliderProxy& proxy) {
  const int grid = !proxy.trigger ? 1 : proxy.body == nullptr ? 0 : 2;
  if (proxy.grid >= 0 && proxy.grid != grid) grids[size_t(proxy.grid)].Remove(proxy.slot);
  grids[size_t(grid)].Place(proxy.slot, proxy.layerBit, proxy.bounds);
  proxy.grid = grid;
  // The hot entry repeats these fields by slot, so a change to any of them has to pass through
  // here to show up.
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
    // The last entry fills the gap and takes over the index: removing entry 1 of 4 moves entry 3
    // there. The proxy may itself be the last one, so its own index is reset only after that
    // write.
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

// Takes the sizes from the relative shape and the scale, so BuildRelativeShape must have run. The
// key is stored because ReleaseShape has to hand back exactly the key that was acquired.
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
      // Directions 0 to 2 become types 1 to 3, between the sphere's 0 and the box's 4. The length
      // is that of the core without the caps, as Bullet measures capsules: height 2 and radius 0.5
      // give 1.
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

// Moves the existing object, or creates one when there is none or when `rebuilt` is set. Creating
// needs proxy.shape to be in place. The object sits at the collider's center, not at the node, so
// the collider's offset is already included.
void PhysicsScene::SyncStaticObject(ColliderProxy& proxy, const Pose& pose, bool rebuilt) {
  const btTransform transform(ToBt(pose.rotation), ToBt(proxy.worldCenter));
  if (!rebuilt && proxy.staticObject != nullptr) {
    btCollisionObject& object = *proxy.staticObject;
    // Read before updateSingleAabb, which overwrites the bounds in the handle.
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
  // Bullet keeps this raw pointer, so the proxy must stay at its address for as long as the object
  // exists.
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

// The world and bulletBodies let go first, because the passes over that list dereference bt
// without a check. The compound goes last, since bt holds a plain pointer to it.
void PhysicsScene::DestroyBulletBody(BodyProxy& body) {
  RemoveBodyFromWorld(body);
  SetInBulletList(body, false);
  body.bt.reset();
  body.compound.reset();
}

// Adds or removes the body in constant time; the last entry takes the freed place, so the order of
// the list is not kept. SIZE_MAX marks a body that is not in it.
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

// Puts the body's Bullet object together again from its attached colliders: out of the world, new
// shape, pose and settings, then back in. The Bullet object itself is reused when there is one.
void PhysicsScene::RebuildBody(BodyProxy& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  body.structureDirty = false;
  // The tag still holds the state before this rebuild, as ApplyBodySettings updates it later. A
  // body just made kinematic therefore still saves the velocity it had while simulated.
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
  // A dynamic body without solids keeps the empty shape, so it still falls and moves.
  btCollisionShape* shape = emptyShape.get();
  body.offset = glm::vec3(0.0f);
  body.compound.reset();
  int singlePid = 0;
  // A lone solid on the body's own node is used directly, with Bullet's origin moved to the
  // collider's center: center (0, 1, 0) at scale 2 gives offset (0, 2, 0). Any other set becomes a
  // compound around the node's origin, with no offset and with singlePid left at 0.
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
  // Needs hasSolids for the inertia and `round` for the flags, both set above. It must come before
  // AddToWorld, so that the body enters the world with its new flags.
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

// Copies the Rigidbody's settings to Bullet and updates the tag and the user flags. The kinematic
// and static bits are masked out first, so a switch between the two kinds leaves no old bit
// behind.
void PhysicsScene::ApplyBodySettings(BodyProxy& body) {
  Rigidbody& rigidbody = *body.rigidbody;
  btRigidBody& bt = *body.bt;
  const bool dynamic = !rigidbody.kinematic;
  const int flags = bt.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (dynamic) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Bullet takes zero mass for a static body, so a dynamic one is kept above it. Without solids
    // the inertia stays zero, which Bullet treats as a body that cannot be turned.
    const float mass = std::max(rigidbody.mass, 1e-6f);
    if (body.tag.hasSolids) bt.getCollisionShape()->calculateLocalInertia(mass, inertia);
    bt.setCollisionFlags(flags);
    bt.setMassProps(mass, inertia);
    bt.setGravity(rigidbody.useGravity ? ToBt(settings.gravity) : btVector3(0.0f, 0.0f, 0.0f));
    bt.setDamping(DragToDamping(rigidbody.drag), DragToDamping(rigidbody.angularDrag));
    // Forced, because setActivationState does not lead a body out of DISABLE_DEACTIVATION, the
    // state a formerly kinematic body is in.
    bt.forceActivationState(settings.allowSleeping ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  } else {
    // Zero mass marks a body static in Bullet; ours is kinematic instead.
    bt.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    // Set after setMassProps, so that these flags replace the static bit it has just put in.
    bt.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    bt.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    bt.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    bt.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    // Kinematic bodies stay awake so Bullet measures the motion code gives them.
    bt.forceActivationState(DISABLE_DEACTIVATION);
  }
  bt.setLinearFactor(ToBt(LinearFactor(rigidbody.constraints)));
  bt.setAngularFactor(ToBt(AngularFactor(rigidbody.constraints)));
  // Bullet derives the world inertia from the mass properties and the body's current rotation, so
  // both have to be set by now.
  bt.updateInertiaTensor();
  const bool heightLocked = HasAll(rigidbody.constraints, RigidbodyConstraints::FreezePositionY |
                                                              RigidbodyConstraints::FreezeRotationX |
                                                              RigidbodyConstraints::FreezeRotationZ);
  body.tag.dynamic = dynamic;
  body.tag.planar = dynamic && heightLocked;
  UpdateRound(body);
}

// Works out the user flags that the separation pass and the broadphase refresh rely on. Only a
// dynamic, height-locked, upright round body counts as lockedRound; the height lock flag alone is
// also given to kinematic bodies.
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

// Carries a pose set by code over to Bullet. A body outside the world is skipped, since
// RebuildBody places it when it goes in.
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
  // Of the single shapes only a capsule can change here: a sphere is round in every pose and a box
  // in none. SyncLink has moved the collider already, so the test sees the new pose.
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
    // A kinematic body normally keeps its old interpolation pose, from which Bullet measures its
    // velocity. A fresh one has no earlier pose worth measuring from, so both are made equal.
    bt.setInterpolationWorldTransform(transform);
  }
  body.fresh = false;
}

// Copies the simulated poses to the nodes and moves the attached colliders along. Kinematic and
// sleeping bodies are skipped, as the simulation has not moved them.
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
    // A body that cannot turn keeps its node's own rotation, so no rounding from Bullet's matrix
    // creeps in.
    const glm::quat rotation = turns ? ToGlm(transform.getRotation()) : node.GetRotation();
    // Undoes the offset added in PlaceBody: a Bullet origin at height 3 with an unrotated offset
    // of (0, 1, 0) puts the node at height 2.
    const glm::vec3 position = ToGlm(transform.getOrigin()) - rotation * body->offset;
    // Set only around the write, so whatever the write sets off can tell that it comes from the
    // simulation.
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
    // The body's node may carry no collider of its own and then was not read in the loop above;
    // this read leaves it clean too.
    node.GetLocalToWorldMatrix();
  }
}

}  // namespace engine
