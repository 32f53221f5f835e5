#pragma once

// Internals of the physics module (see PhysicsScene.h).

#include "engine/physics/PhysicsSceneDetail.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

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
      if (body->getLinearDamping() > 0 || (body->getAngularDamping() > 0 && !physics_detail::RotationLocked(*body))) {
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
      if (physics_detail::RotationLocked(*body)) {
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

}  // namespace engine
