#pragma once

#include "engine/math/MathTypes.h"

#include <memory>
#include <string_view>

namespace engine {
class Animator;
class AnimatorController;
class Node;
}  // namespace engine

namespace game {

// The motions our trap templates play on the engine's animation player, the
// way an authored animation would: they stop with their node.

// A pendulum swing of the node at `path` below the animator (empty: the
// animator's own node) about its local `axis`, from -angle to +angle degrees
// and back in `period` seconds, slowing at both ends. The default state
// "Idle" holds the swing's start; the trigger `trigger` starts state "Swing".
std::shared_ptr<const engine::AnimatorController> SwingController(std::string_view path, engine::Quaternion rest,
                                                                  engine::Vector3 axis, float angle, float period,
                                                                  std::string_view trigger);
// A steady spin of the node at `path` about its local `axis` at
// `degreesPerSecond`: the default state "Spin".
std::shared_ptr<const engine::AnimatorController> SpinController(std::string_view path, engine::Quaternion rest,
                                                                 engine::Vector3 axis, float degreesPerSecond);

// Puts an animation player on `node` playing `controller`.
engine::Animator& AttachMotion(engine::Node& node, std::shared_ptr<const engine::AnimatorController> controller);

}  // namespace game
