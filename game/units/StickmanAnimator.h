#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <string_view>
#include <vector>

namespace engine {
class Node;
class Renderer;
}  // namespace engine

namespace game {

// Plays a stick-man's few animations by name ("Run", "Dead", "Jump") on its
// limbs and tints its body renderers through "_BaseColor" property blocks,
// so enemies of one material still draw in one batch.
class StickmanAnimator : public engine::Component {
 public:
  // Set by the template.
  std::vector<engine::Renderer*> tinted;  // body parts that take the tint
  engine::Node* model = nullptr;          // tips over on "Dead"
  engine::Node* leftLeg = nullptr;
  engine::Node* rightLeg = nullptr;
  engine::Node* leftArm = nullptr;
  engine::Node* rightArm = nullptr;

  // Unknown names keep the current animation.
  void PlayAnimation(std::string_view name);
  void SetColor(engine::Vector4 rgba);

  // "Run", "Dead", "Jump", or empty before the first.
  std::string_view CurrentAnimation() const;
  engine::Vector4 CurrentColor() const { return color; }

 protected:
  void LateUpdate() override;

 private:
  void Pose(float swingDegrees, float tipDegrees);

  enum class Clip { None, Run, Dead, Jump };
  Clip current = Clip::None;
  engine::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float clock = 0.0f;
};

}  // namespace game
