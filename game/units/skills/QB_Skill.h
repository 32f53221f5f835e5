#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {
class Node;
}

namespace game {

class QB_HitBox;

// One emitted skill object (a slam, a falling shell): a rotation node, a
// position node inside it and the object itself inside that, which moves at
// m_moveSpeed in its own frame and may carry a damaging hit box. Pooled; every
// emission restores the object's authored transform and its hit box.
class QB_Skill : public engine::Component {
 public:
  engine::Node* m_rotationOffset = nullptr;
  engine::Node* m_positionOffset = nullptr;
  engine::Node* m_skillObject = nullptr;
  QB_HitBox* m_hitbox = nullptr;  // none: it only shows
  engine::Vector3 m_moveSpeed{0.0f, 0.0f, 0.0f};  // local units per second

  void Initialize(engine::Vector3 positionOffset, engine::Quaternion rotationOffset, engine::Vector3 scale);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Vector3 m_originalPosition{0.0f};
  engine::Quaternion m_originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  engine::Vector3 m_originalScale{1.0f};
};

}  // namespace game
