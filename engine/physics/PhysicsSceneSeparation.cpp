#include "engine/physics/PhysicsScene.h"

#include "engine/physics/PhysicsSceneDetail.h"
#include "engine/physics/SimulationWorld.h"

#include <cmath>

namespace engine {

using namespace physics_detail;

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

}  // namespace engine
