#pragma once

#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// Plays an AnimatorController on the node hierarchy below its own node. It
// writes the local position, rotation and scale of the nodes the clips name,
// once a frame in LateUpdate (after the game moved things, before drawing).
//
// - A state plays its clip looping or once; a once state holds its last pose
//   and reports completion once.
// - Play jumps to a state; CrossFade blends into it over some seconds (the
//   state left keeps playing under it; a fade cut short fades from the pose
//   it had reached).
// - SetTrigger is taken by the first transition of the current state (or of
//   any state) that names it at the next step; a trigger nothing takes then
//   is dropped. Unknown names change nothing and raise no error.
// - Events fire once each time the playhead passes their time: every pass of
//   a loop, across wraps and across steps longer than the clip.
class Animator : public Component {
 public:
  // Binds the controller's node paths below this node, records their current
  // local pose as the rest pose, and enters the default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* GetController() const { return controller.get(); }

  // False (and nothing changes) for an unknown state.
  bool Play(std::string_view state, float normalizedTime = 0.0f);
  bool CrossFade(std::string_view state, float fadeSeconds, float normalizedTime = 0.0f);
  // False (and nothing changes) when no transition of the controller uses it.
  bool SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);

  // Advances by `seconds` of game time (LateUpdate calls it with the frame's
  // deltaTime) and writes the pose.
  void Advance(float seconds);

  std::string_view CurrentState() const;
  // The state fading out, empty when no fade is running.
  std::string_view PreviousState() const;
  // Fraction of the current pass of the current state, in [0, 1].
  float NormalizedTime() const;
  // Whole passes completed by the current (looping) state.
  int LoopCount() const { return loops; }
  // A once state that reached its end.
  bool IsFinished() const { return finished; }
  bool IsInTransition() const { return fading; }
  // The current state's share of the pose: elapsed / fade during a fade, else 1.
  float CurrentWeight() const;

  // (state, event) for every event passed; (state) when a once state completes.
  using EventListener = std::function<void(std::string_view state, std::string_view event)>;
  using CompleteListener = std::function<void(std::string_view state)>;
  void AddEventListener(EventListener listener) { eventListeners.push_back(std::move(listener)); }
  void AddCompleteListener(CompleteListener listener) { completeListeners.push_back(std::move(listener)); }

  // Multiplies every state's speed.
  float speed = 1.0f;

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Pose {
    Vector3 vector{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  void Enter(int state, float normalizedTime, float fadeSeconds);
  void TakeTriggers();
  bool TakeExitTransition();
  void AdvanceCurrent(float seconds, bool& completedNow);
  void WritePose();
  Pose Sample(int clip, float seconds, size_t channel) const;
  const AnimatorState& State(int index) const { return controller->States()[static_cast<size_t>(index)]; }
  float LengthOf(int state) const;

  std::shared_ptr<const AnimatorController> controller;  // shared by every animator of the rig
  std::vector<Node*> channelNodes;
  std::vector<Pose> restPose;
  std::vector<Pose> fromPose;  // the frozen pose a cut-short fade starts from
  std::vector<Pose> lastPose;

  int current = -1;
  float time = 0.0f;  // seconds into the current pass
  int loops = 0;
  bool finished = false;
  bool settled = false;  // a finished once state whose pose is written: nothing left to do

  int from = -1;  // -1 with fading set: fade from fromPose
  float fromTime = 0.0f;
  bool fading = false;
  float fadeElapsed = 0.0f;
  float fadeLength = 0.0f;

  std::vector<std::string> triggers;
  std::vector<EventListener> eventListeners;
  std::vector<CompleteListener> completeListeners;
  struct Fired {
    int state = -1;
    int event = -1;  // -1: the state completed
  };
  std::vector<Fired> fired;
};

}  // namespace engine
