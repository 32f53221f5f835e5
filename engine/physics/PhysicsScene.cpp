/*
 * Keeps the link between game components and the Bullet simulation: colliders and rigidbodies each
 * get a proxy here, and a node observer reports when their nodes move or change layer. Most
 * changes only mark a proxy dirty and queue its link; SyncPending brings the proxies up to date,
 * and the step, the overlap and sweep queries and some accessors call it before they read. A step
 * then runs in a fixed order: sync, separation of round bodies, Bullet, write-back of poses,
 * contact detection, event dispatch. Proxies, bodies and links live in pools with stable
 * addresses, so leaving the scene only retires them, and FreeRetired recycles them once nothing
 * queued or being dispatched can still point at them.
 */
#include "engine/physics/PhysicsScene.h"

#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/SimulationWorld.h"

#include "engine/core/World.h"
#include "engine/log/Logger.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace physics_detail;

// A static collider's tag names its collider directly, so the child index matters only for bodies,
// whose solids are kept in the order of the Bullet shape. A negative or too large index falls back
// to the first solid: with three solids, 2 gives the third, while -1 and 7 both give the first.
ColliderProxy* BulletTag::ColliderAt(int childIndex) const {
  if (collider != nullptr) return collider;
  if (body == nullptr || body->solids.empty()) return nullptr;
  const size_t index = childIndex >= 0 && size_t(childIndex) < body->solids.size() ? size_t(childIndex) : 0;
  return body->solids[index];
}

void NodeLink::OnNodeTransformChanged(Node& /*changed*/) { scene->OnLinkMoved(*this); }
void NodeLink::OnNodeLayerChanged(Node& /*changed*/) { scene->OnLinkLayerChanged(*this); }

// ---- construction ----

PhysicsScene::PhysicsScene(World& owner, PhysicsSettings physicsSettings)
    : world(owner),
      log(owner.GetLog()),
      settings(physicsSettings),
      grids{SpatialHash(physicsSettings.gridCellSize), SpatialHash(physicsSettings.gridCellSize),
            SpatialHash(physicsSettings.gridCellSize)} {
  // All 32 bits set in each row: until a mask is set, every layer collides with every other.
  layerMatrix.fill(0xffffffffu);
  settings.solverIterations = std::max(1, settings.solverIterations);
  settings.maxSubSteps = std::max(1, settings.maxSubSteps);
  // Written as a negated comparison so that NaN is replaced along with zero and negative values;
  // Step divides by this setting.
  if (!(settings.maxStepSeconds > 0.0f)) settings.maxStepSeconds = 1.0f / 60.0f;
  broadphaseCapacity = std::max(64, settings.broadphaseCapacity);
}

PhysicsScene::~PhysicsScene() {
  // Components outlive us only when the slot is replaced; they go inert.
  for (auto& link : linkStore) {
    // The retired test comes first because a retired link may still hold a pointer to a node that
    // is gone. The observer test leaves alone a node that has since been given another observer.
    if (!link->retired && link->node != nullptr && link->node->GetObserver() == link.get()) link->node->SetObserver(nullptr);
  }
  for (auto& proxy : colliderSlots) {
    if (proxy->collider != nullptr) {
      proxy->collider->scene = nullptr;
      proxy->collider->proxy = nullptr;
    }
    // Bullet's world keeps raw pointers to its objects, so each one has to be taken out before the
    // proxy that owns it is destroyed.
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
  // The world goes first, then the parts it was built on, because Bullet holds them by raw pointer
  // and still uses them while tearing down. The shared shapes are a member and so live until after
  // this body has run.
  dynamics.reset();
  solver.reset();
  broadphase.reset();
  dispatcher.reset();
  collisionConfiguration.reset();
}

// Installs physics only when the World's slot is empty. A foreign system in the slot gives a
// warning naming the caller and nullptr, so callers must handle a null scene.
PhysicsScene* PhysicsScene::For(World& world, const char* who) {
  if (Physics* physics = Physics::Find(world)) return &physics->GetScene();
  if (world.GetPhysics() != nullptr) {
    world.GetLog().Warning("{} ignored: the World's physics slot holds another system", who);
    return nullptr;
  }
  return &Physics::Of(world).GetScene();
}

// ---- bookkeeping ----

ColliderProxy* PhysicsScene::AllocateCollider() {
  uint32_t slot = 0;
  if (!freeColliderSlots.empty()) {
    slot = freeColliderSlots.back();
    freeColliderSlots.pop_back();
  } else {
    // The slot number indexes colliderSlots, stamps and hot alike, so the three must grow
    // together.
    slot = uint32_t(colliderSlots.size());
    colliderSlots.push_back(std::make_unique<ColliderProxy>());
    stamps.push_back(0);
    hot.emplace_back();
  }
  ColliderProxy& proxy = *colliderSlots[slot];
  // Resets the contents but keeps the address. The reset also clears the slot number and the tag's
  // pointer to its own proxy, which is why both are set again.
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
  // The node may carry an observer of another kind or a link of another scene; only a link of this
  // scene is reused, so that all components on one node share it.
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
  // The link may still sit in the queue, so it is only flagged here. The flag keeps Queue from
  // adding it again, and FreeRetired waits for the queued entry to go before reuse.
  link.retired = true;
  retiredLinks.push_back(&link);
}

void PhysicsScene::Queue(NodeLink& link) {
  if (link.queued || link.retired) return;
  link.queued = true;
  queue.push_back(&link);
}

// Walks the whole subtree, including nodes without a link, since a collider can sit any number of
// levels below the body it moves with.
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
  // The flag keeps a body to one entry in dirtyBodies, and also tells FreeRetired that the list
  // still points at it.
  if (!body.inDirtyList) {
    body.inDirtyList = true;
    dirtyBodies.push_back(&body);
  }
}

void PhysicsScene::FreeRetired() {
  // Contact events hold raw proxy pointers. Recycling a proxy while they are delivered could make
  // an event refer to a newly registered collider.
  if (dispatching) return;
  for (ColliderProxy* proxy : retiredColliders) {
    // Read before the reset below, which would turn it into 0 and put the wrong slot on the free
    // list.
    const uint32_t slot = proxy->slot;
    *proxy = ColliderProxy{};
    freeColliderSlots.push_back(slot);
  }
  retiredColliders.clear();
  std::erase_if(retiredBodies, [this](BodyProxy* body) {
    // A body still listed in dirtyBodies stays retired for a later call; reusing it now would
    // leave that entry pointing at a different body.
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
    // Free and retired slots stay in the array with no collider, and a reset one has no link to
    // queue either.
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
  // Slots are reused but this number is not: a collider that leaves slot 3 as number 7 may return
  // to slot 3 as number 12, so contacts recorded for 7 are not mistaken for its own.
  proxy->pid = nextPid++;
  proxy->link = LinkFor(collider.GetNode());
  proxy->link->colliders.push_back(proxy);
  collider.scene = this;
  collider.proxy = proxy;
  Queue(*proxy->link);
}

// Undoes each place the collider is known: grid, body list, body, Bullet and node link. The static
// object goes before the shape is released because it points at that shape, which other colliders
// may share. Clearing the collider pointer last marks the proxy as gone for queries, and the proxy
// itself waits in the retired list.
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
    // A node holds one body. The second component keeps a null proxy, so the other body methods
    // treat it as not registered; its unused BodyProxy can go straight back to the pool because
    // nothing else has seen it.
    log.Warning("Rigidbody on '{}' ignored: the node already has a body", rigidbody.GetNode().GetName());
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
  // Must happen before the rigidbody pointer is cleared: SetGravity walks this list and reads
  // through that pointer without a null test.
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

// Switches in place when the body is in Bullet's world with solids and no rebuild is pending;
// otherwise it asks for a rebuild. Velocity moves between component and Bullet on the way: a body
// that stops being dynamic stores it in the component, and one that becomes dynamic gets it back
// from there.
void PhysicsScene::BodyKinematicChanged(Rigidbody& rigidbody, bool wasKinematic) {
  BodyProxy* body = rigidbody.proxy;
  if (body == nullptr) return;
  const bool hadBullet = body->bt != nullptr && body->inWorld;
  const bool solids = !body->solids.empty();
  if (body->structureDirty || !hadBullet || !solids) {
    // A body of triggers only is simulated only while dynamic.
    if (!wasKinematic && hadBullet) {
      // Saved before the body leaves the world, as the rebuild takes its starting velocity from
      // the component.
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
    // Bullet derives a kinematic body's velocity from the gap between this transform and the
    // current one. Making them equal keeps old motion from appearing as a sudden velocity.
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
    // Removes motion along axes that the constraints now lock: a factor of (1, 0, 1) turns a
    // velocity of (2, 3, 4) into (2, 0, 4).
    bt.setLinearVelocity(bt.getLinearVelocity() * ToBt(LinearFactor(rigidbody.constraints)));
    bt.setAngularVelocity(bt.getAngularVelocity() * ToBt(AngularFactor(rigidbody.constraints)));
    bt.activate(true);
  }
}

void PhysicsScene::BodyVelocitySet(Rigidbody& rigidbody, bool angular) {
  // Also while the body waits for a rebuild: the rebuild takes its velocity from there.
  BodyProxy* body = rigidbody.proxy;
  // For kinematic bodies and those without a Bullet object the value stays in the component only.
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
  // Lets a force reach a body that was registered or changed just before. The sync may still leave
  // it without a dynamic Bullet object, hence the second test, which drops the force.
  if (body->structureDirty || body->bt == nullptr) SyncPending();
  if (body->bt == nullptr || !body->tag.dynamic) return;
  btRigidBody& bt = *body->bt;
  const btVector3 value = ToBt(force);
  switch (mode) {
    case ForceMode::Force: bt.applyCentralForce(value); break;
    // Bullet divides by mass, so multiplying first makes the result independent of it: an
    // acceleration of 3 on a mass of 4 is applied as a force of 12 and yields 3 again.
    // VelocityChange does the same with an impulse.
    case ForceMode::Acceleration: bt.applyCentralForce(value * rigidbody.mass); break;
    case ForceMode::Impulse: bt.applyCentralImpulse(value); break;
    case ForceMode::VelocityChange: bt.applyCentralImpulse(value * rigidbody.mass); break;
  }
  bt.activate();
}

bool PhysicsScene::IsSleeping(const Rigidbody& rigidbody) const {
  const BodyProxy* body = rigidbody.proxy;
  // Only a dynamic body in the world can count as asleep; kinematic bodies and those waiting for a
  // rebuild report false.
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
  // Copied because UnregisterCollider erases from the link's list. Removing the last collider may
  // retire the link, but its storage remains, so reading its body afterwards is still valid.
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
    // Colliders on one node move with the same body, so the first stands for all. A nested node
    // with a body of its own does not match and is queued, because its parent really did move it.
    if (link.body == nullptr && !link.colliders.empty() && link.colliders.front()->body == writingBody) return;
  }
  Queue(link);
}

void PhysicsScene::OnLinkLayerChanged(NodeLink& link) {
  for (ColliderProxy* proxy : link.colliders) proxy->structureDirty = true;
  Queue(link);
}

// ---- queries ----

void PhysicsScene::Overlap(const WorldShape& shape, uint32_t layerMask, QueryTriggers triggers,
                           std::vector<Collider*>& out) {
  SyncPending();
  out.clear();
  queryHits.clear();
  const Aabb bounds = shape.Bounds();
  // A new number per query makes all old stamps stale without clearing them. If the count goes
  // from 7 to 8, a collider found in two grid cells is handled at the first, stamped 8, and
  // skipped at the second.
  const uint32_t current = ++stamp;
  for (const SpatialHash& grid : grids) {
    grid.Query(bounds, layerMask, [&](uint32_t slot) {
      if (stamps[slot] == current) return;
      stamps[slot] = current;
      ColliderProxy& proxy = *colliderSlots[slot];
      if (proxy.collider == nullptr) return;
      if (triggers == QueryTriggers::Ignore && proxy.trigger) return;
      // The cheap box test runs first, so the exact shape test is spent only on near candidates.
      if (!bounds.Overlaps(proxy.bounds) || !ShapesOverlap(shape, proxy.World())) return;
      queryHits.push_back(&proxy);
    });
  }
  // Grids report colliders by cell, which shifts as things move; sorting by contact identity makes
  // the result order repeatable.
  std::sort(queryHits.begin(), queryHits.end(),
            [](const ColliderProxy* a, const ColliderProxy* b) { return a->pid < b->pid; });
  out.reserve(queryHits.size());
  for (ColliderProxy* proxy : queryHits) out.push_back(proxy->collider);
}

void PhysicsScene::BoxesNear(const Aabb& area, uint32_t layerMask, QueryTriggers triggers,
                             std::vector<ColliderBox>& out) {
  SyncPending();
  out.clear();
  const uint32_t current = ++stamp;
  for (const SpatialHash& grid : grids) {
    grid.Query(area, layerMask, [&](uint32_t slot) {
      if (stamps[slot] == current) return;
      stamps[slot] = current;
      const ColliderProxy& proxy = *colliderSlots[slot];
      if (proxy.collider == nullptr) return;
      if (triggers == QueryTriggers::Ignore && proxy.trigger) return;
      // Boxes are the whole test here, with no exact shape check, and the results stay in the
      // order the grids report them.
      if (!area.Overlaps(proxy.bounds)) return;
      out.push_back({proxy.bounds, proxy.layerBit});
    });
  }
}

void PhysicsScene::SweepSphere(glm::vec3 from, glm::vec3 to, float radius, uint32_t layerMask, QueryTriggers triggers,
                               std::vector<SweepHit>& out, bool distances) {
  SyncPending();
  out.clear();
  sweepHits.clear();
  // Leaves before computing any cells when no grid holds a collider on the wanted layers.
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
      if (!distances) {
        // The yes-or-no test is enough here; -1 stands for a distance not computed yet.
        if (SphereSweepTouches(proxy.World(), from, to, radius)) sweepHits.push_back({-1.0f, &proxy});
        return;
      }
      const float fraction = SphereSweepEntry(proxy.World(), from, to, radius);
      if (fraction >= 0.0f) sweepHits.push_back({fraction, &proxy});
    });
  }
  // Several hits need their entry points to be sorted, so they are computed now. A lone hit needs
  // no order and keeps its -1.
  if (!distances && sweepHits.size() > 1) {
    for (SweepCandidate& hit : sweepHits) hit.fraction = SphereSweepEntry(hit.proxy->World(), from, to, radius);
  }
  std::sort(sweepHits.begin(), sweepHits.end(), [](const SweepCandidate& a, const SweepCandidate& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.proxy->pid < b.proxy->pid;
  });
  const float length = glm::length(to - from);
  out.reserve(sweepHits.size());
  // Turns the fraction into a distance along the path: 0.25 of a path of length 10 gives 2.5, and
  // a lone hit left at -1 gives -10.
  for (const SweepCandidate& hit : sweepHits) out.push_back({hit.proxy->collider, hit.fraction * length});
}

void PhysicsScene::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (layer < 0 || layer >= Layers::kCount) return;
  layerMatrix[size_t(layer)] = mask;
  // Keeps the matrix symmetric, so either layer of a pair gives the same answer. Setting layer 2
  // to mask 3 (layers 0 and 1) adds bit 2 to rows 0 and 1 and clears it in the others, row 2
  // included.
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
  // Bullet bodies carry their own gravity, so each dynamic one that uses it is updated, and woken,
  // since a sleeping body would not react to the change.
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
  // A zero, negative or NaN time still applies pending changes, but moves nothing, leaves the
  // contact step as it was and sends no events.
  if (!(deltaTime > 0.0f)) return;
  ++contactStep;
  if (dynamics != nullptr && !bulletBodies.empty()) {
    // The small subtraction absorbs rounding: 0.05 s at 1/60 s per step may come out just above 3
    // and would be rounded up to 4 sub-steps instead of 3. Longer frames stop at maxSubSteps.
    const int subSteps = std::clamp(int(std::ceil(deltaTime / settings.maxStepSeconds - 1e-4f)), 1, settings.maxSubSteps);
    for (size_t i = 0; i < bulletBodies.size(); ++i) {
      if (i + kPrefetchAhead < bulletBodies.size()) Prefetch(bulletBodies[i + kPrefetchAhead]->bt.get());
      // Taken before the separation pass and the solver run, since both may alter the velocity the
      // bodies arrived with.
      bulletBodies[i]->velocityBeforeStep = ToGlm(bulletBodies[i]->bt->getLinearVelocity());
    }
    SeparateRoundBodies(deltaTime);
    dynamics->Advance(deltaTime, subSteps);
    EndRoundPushes();
    WriteBack();
  }
  // Runs even without a Bullet world, as triggers are found through the grids; touches need
  // Bullet.
  DetectTriggers();
  if (dynamics != nullptr) DetectTouches();
  // Comes last, so callbacks run after the poses are written back and both kinds of contact are
  // collected.
  Dispatch();
}

}  // namespace engine
