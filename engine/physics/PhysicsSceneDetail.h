#pragma once

// What the parts of the physics scene share (see PhysicsScene.h): contact
// constants, the flags Bullet's callbacks read off an object, conversions.

#include "engine/physics/PhysicsScene.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::physics_detail {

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

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

// The passes over colliders, bodies and manifolds are bound by memory
// latency, not arithmetic: they ask for the next few records early.
constexpr size_t kPrefetchAhead = 4;

inline void Prefetch(const void* address) { __builtin_prefetch(address); }

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

inline Pose ReadPose(const Node& node) {
  const glm::mat4& m = node.GetLocalToWorldMatrix();
  Pose pose;
  pose.position = glm::vec3(m[3]);
  pose.rotation = node.GetRotation();
  const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
  pose.scaleSquared = glm::vec3(glm::dot(x, x), glm::dot(y, y), glm::dot(z, z));
  return pose;
}

inline bool ScaleChanged(glm::vec3 scaleSquared, glm::vec3 known) {
  const glm::vec3 tolerance = 2.0f * kScaleEpsilon * glm::max(known, glm::vec3(1.0f));
  return glm::any(glm::greaterThan(glm::abs(scaleSquared - known), tolerance));
}

inline glm::vec3 LinearFactor(RigidbodyConstraints c) {
  return {HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

inline glm::vec3 AngularFactor(RigidbodyConstraints c) {
  return {HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
          HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

inline float DragToDamping(float drag) { return std::clamp(1.0f - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

// A sphere, or a capsule whose core stands vertical in the world.
inline bool UprightRound(const ColliderProxy& proxy) {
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

inline bool RotationLocked(const btRigidBody& body) {
  return body.getAngularFactor().isZero() && body.getAngularVelocity().isZero();
}

}  // namespace engine::physics_detail
