// Contacts and their dispatch: triggers found on our grids, touches from the
// separation pass and Bullet's manifolds, each pair's first step told from a
// lasting one, and the events delivered in a stable order.
#include "engine/physics/PhysicsScene.h"

#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/SimulationWorld.h"

#include "engine/core/Node.h"

#include <algorithm>

namespace engine {

using namespace physics_detail;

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
