/*
 * Builds the animation controllers for swinging and spinning trap parts and attaches them to
 * nodes. Both builders key rotations relative to the part's rest pose, so a part keeps the
 * orientation it was placed with. The finished controller is returned as shared and const, ready
 * for AttachMotion.
 */
#include "game/units/traps/TrapMotion.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Node.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// The turn is multiplied on the right of `rest`, so `axis` is read in the part's own rested frame.
// Swapping the factors would turn it about the parent's axis instead.
engine::Quaternion TurnedFromRest(engine::Quaternion rest, engine::Vector3 axis, float degrees) {
  return rest * glm::angleAxis(glm::radians(degrees), axis);
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> SwingController(std::string_view path, engine::Quaternion rest,
                                                                  engine::Vector3 axis, float angle, float period,
                                                                  std::string_view trigger) {
  auto controller = std::make_shared<engine::AnimatorController>();
  // Idle and the first Swing key share this pose, so the trigger starts the swing without a jump.
  const engine::Quaternion start = TurnedFromRest(rest, axis, -angle);
  engine::AnimationClip idle("Idle", period);
  idle.AddRotationKey(path, 0.0f, start);
  engine::AnimationClip swing("Swing", period);
  swing.AddRotationKey(path, 0.0f, start);
  // With angle 90 and period 2, the keys are -90 degrees at 0 s, 90 at 1 s and -90 at 2 s. Ending
  // on the starting pose lets the swing repeat seamlessly.
  swing.AddRotationKey(path, 0.5f * period, TurnedFromRest(rest, axis, angle));
  swing.AddRotationKey(path, period, start);
  swing.SetEase(path, engine::TrackProperty::Rotation, engine::Ease::InOutSine);
  controller->AddClip(std::move(idle));
  controller->AddClip(std::move(swing));
  controller->AddState("Idle", "Idle", true);
  controller->AddState("Swing", "Swing", true);
  controller->AddTransition("*", "Swing", trigger, 0.0f);
  return controller;
}

std::shared_ptr<const engine::AnimatorController> SpinController(std::string_view path, engine::Quaternion rest,
                                                                 engine::Vector3 axis, float degreesPerSecond) {
  auto controller = std::make_shared<engine::AnimatorController>();
  // The sign sets the direction and the magnitude sets the length: 120 degrees per second gives a
  // 3 s clip with keys at 0, 120, 240 and 360 degrees, one second apart, and -120 gives the same
  // times with negative angles.
  const float turn = degreesPerSecond >= 0.0f ? 360.0f : -360.0f;
  const float seconds = std::abs(degreesPerSecond) > 0.0f ? 360.0f / std::abs(degreesPerSecond) : 1.0f;
  engine::AnimationClip spin("Spin", seconds);
  // Thirds of a turn: slerp takes each the short way round, so the spin keeps its sense.
  for (int i = 0; i <= 3; ++i) {
    const float part = static_cast<float>(i) / 3.0f;
    spin.AddRotationKey(path, part * seconds, TurnedFromRest(rest, axis, part * turn));
  }
  controller->AddClip(std::move(spin));
  controller->AddState("Spin", "Spin", true);
  return controller;
}

engine::Animator& AttachMotion(engine::Node& node, std::shared_ptr<const engine::AnimatorController> controller) {
  // Adds a new Animator on every call, so call it once per node. The returned reference is to the
  // component on the node, which the caller does not own.
  auto& animator = node.AddComponent<engine::Animator>();
  animator.SetController(std::move(controller));
  return animator;
}

}  // namespace game
