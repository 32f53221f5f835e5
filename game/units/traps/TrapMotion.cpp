#include "game/units/traps/TrapMotion.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

#include <cmath>

namespace game {

namespace {

// The node's rest rotation turned by `degrees` about its local `axis`.
void TurnFromRest(engine::Node& node, engine::Quaternion rest, engine::Vector3 axis, float degrees) {
  node.SetLocalRotation(rest * glm::angleAxis(glm::radians(degrees), axis));
}

}  // namespace

engine::TweenId LoopSwing(engine::Node& node, engine::Vector3 axis, float angle, float period) {
  const engine::Quaternion rest = node.GetLocalRotation();
  engine::Node* target = &node;
  TurnFromRest(node, rest, axis, -angle);
  engine::Tween& tween = node.GetWorld().GetTweens().Float(-angle, angle, 0.5f * period, [target, rest, axis](float a) {
    TurnFromRest(*target, rest, axis, a);
  });
  tween.SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo).SetTarget(&node);
  return tween.Id();
}

engine::TweenId LoopSpin(engine::Node& node, engine::Vector3 axis, float degreesPerSecond) {
  const engine::Quaternion rest = node.GetLocalRotation();
  engine::Node* target = &node;
  const float turn = degreesPerSecond >= 0.0f ? 360.0f : -360.0f;
  const float seconds = std::abs(degreesPerSecond) > 0.0f ? 360.0f / std::abs(degreesPerSecond) : 1.0f;
  engine::Tween& tween = node.GetWorld().GetTweens().Float(0.0f, turn, seconds, [target, rest, axis](float a) {
    TurnFromRest(*target, rest, axis, a);
  });
  tween.SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart).SetTarget(&node);
  return tween.Id();
}

}  // namespace game
