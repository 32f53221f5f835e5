#pragma once

#include "engine/animation/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A named moment of a state's clip, as a fraction of its length in [0, 1].
struct AnimationEvent {
  std::string name;
  float normalizedTime = 0.0f;
};

struct AnimatorState {
  std::string name;
  int clip = -1;      // index into the controller's clips
  bool loop = true;   // false: plays once and holds its last pose
  float speed = 1.0f;  // clip seconds per second, never negative
  std::vector<AnimationEvent> events;
};

// From one state (or from any state, kAnyState) to another, taken when its
// trigger is set or, with an empty trigger, when a once state completes.
struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::string trigger;
  float fadeSeconds = 0.0f;
};

// What one node property means to every clip of a controller: each clip's
// track for it, or -1 when the clip leaves it alone (the node keeps its rest pose).
struct AnimationChannel {
  std::string path;
  TrackProperty property = TrackProperty::Position;
};

// The clips, states and transitions of one rig, shared by every animator that
// plays it. Build it once, then hand it to animators as a const shared
// pointer; it must not change while animators use it.
class AnimatorController {
 public:
  // Replaces a clip of the same name. Returns its index.
  int AddClip(AnimationClip clip);
  // A state playing the named clip; false (and no state) when the clip is
  // unknown or the state name is taken. The first state is the default one.
  bool AddState(std::string_view name, std::string_view clipName, bool loop, float speed = 1.0f);
  bool AddEvent(std::string_view stateName, float normalizedTime, std::string_view eventName);
  // `fromState` empty or "*" means any state. False when a state is unknown.
  bool AddTransition(std::string_view fromState, std::string_view toState, std::string_view trigger,
                     float fadeSeconds);
  bool SetDefaultState(std::string_view name);

  int FindState(std::string_view name) const;
  int FindClip(std::string_view name) const;
  const AnimationClip* GetClip(std::string_view name) const;
  const std::vector<AnimationClip>& Clips() const { return clips; }
  const std::vector<AnimatorState>& States() const { return states; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions; }
  int DefaultState() const { return defaultState; }
  bool UsesTrigger(std::string_view trigger) const;

  const std::vector<AnimationChannel>& Channels() const { return channels; }
  // The track of `clip` that drives `channel`, or nullptr.
  const AnimationTrack* TrackOf(int clip, size_t channel) const;

 private:
  void IndexChannels();

  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = -1;
  std::vector<AnimationChannel> channels;
  std::vector<std::vector<int>> trackOfChannel;  // [clip][channel]
};

}  // namespace engine
