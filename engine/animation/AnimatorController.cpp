/*
 * Holds the clips, states and transitions of a rig, which refer to each other by index after being
 * looked up by name once. Clips therefore go in before the states that play them, and states
 * before their events and transitions. Each added clip rebuilds the channel tables, through which
 * an Animator finds the track of any clip for a bound node property.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

namespace engine {

// A clip of a known name is replaced in place, so the index held by existing states stays valid
// and they play the new clip.
int AnimatorController::AddClip(AnimationClip clip) {
  int index = FindClip(clip.Name());
  if (index >= 0) {
    clips[static_cast<size_t>(index)] = std::move(clip);
  } else {
    index = static_cast<int>(clips.size());
    clips.push_back(std::move(clip));
  }
  IndexChannels();
  return index;
}

bool AnimatorController::AddState(std::string_view name, std::string_view clipName, bool loop, float speed) {
  const int clip = FindClip(clipName);
  if (clip < 0 || name.empty() || FindState(name) >= 0) return false;
  AnimatorState& state = states.emplace_back();
  state.name = std::string(name);
  state.clip = clip;
  state.loop = loop;
  state.speed = std::max(0.0f, speed);
  // The first state is the default until SetDefaultState picks another.
  if (defaultState < 0) defaultState = 0;
  return true;
}

bool AnimatorController::AddEvent(std::string_view stateName, float normalizedTime, std::string_view eventName) {
  const int state = FindState(stateName);
  if (state < 0 || eventName.empty()) return false;
  AnimationEvent event;
  event.name = std::string(eventName);
  event.normalizedTime = std::clamp(normalizedTime, 0.0f, 1.0f);
  states[static_cast<size_t>(state)].events.push_back(std::move(event));
  return true;
}

// The order of the calls matters, as Animator takes the first transition that matches. An empty
// trigger makes it one taken on completion.
bool AnimatorController::AddTransition(std::string_view fromState, std::string_view toState,
                                       std::string_view trigger, float fadeSeconds) {
  const bool any = fromState.empty() || fromState == "*";
  const int from = any ? AnimatorTransition::kAnyState : FindState(fromState);
  const int to = FindState(toState);
  if ((!any && from < 0) || to < 0) return false;
  AnimatorTransition& transition = transitions.emplace_back();
  transition.from = from;
  transition.to = to;
  transition.trigger = std::string(trigger);
  transition.fadeSeconds = std::max(0.0f, fadeSeconds);
  return true;
}

bool AnimatorController::SetDefaultState(std::string_view name) {
  const int state = FindState(name);
  if (state < 0) return false;
  defaultState = state;
  return true;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::FindClip(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].Name() == name) return static_cast<int>(i);
  }
  return -1;
}

// The pointer goes into the clip vector, so the next AddClip may invalidate it.
const AnimationClip* AnimatorController::GetClip(std::string_view name) const {
  const int index = FindClip(name);
  return index < 0 ? nullptr : &clips[static_cast<size_t>(index)];
}

bool AnimatorController::UsesTrigger(std::string_view trigger) const {
  // Transitions on completion store an empty trigger, which an empty name would otherwise match.
  return !trigger.empty() && std::any_of(transitions.begin(), transitions.end(),
                                         [&](const AnimatorTransition& t) { return t.trigger == trigger; });
}

// `channel` is an index into Channels() and is not checked; null means that the clip does not
// animate it.
const AnimationTrack* AnimatorController::TrackOf(int clip, size_t channel) const {
  if (clip < 0 || static_cast<size_t>(clip) >= clips.size()) return nullptr;
  const int track = trackOfChannel[static_cast<size_t>(clip)][channel];
  return track < 0 ? nullptr : &clips[static_cast<size_t>(clip)].Tracks()[static_cast<size_t>(track)];
}

// A channel is one distinct pair of path and property over all clips, in order of first
// appearance. If clip 0 has tracks for Body position and Leg rotation and clip 1 only Leg
// rotation, there are two channels, and the rows are {0, 1} and {-1, 0}. Animator sizes its arrays
// from this list in SetController, so clips have to be added before that.
void AnimatorController::IndexChannels() {
  channels.clear();
  for (const AnimationClip& clip : clips) {
    for (const AnimationTrack& track : clip.Tracks()) {
      const bool known = std::any_of(channels.begin(), channels.end(), [&](const AnimationChannel& c) {
        return c.property == track.property && c.path == track.path;
      });
      if (!known) channels.push_back({track.path, track.property});
    }
  }
  trackOfChannel.assign(clips.size(), std::vector<int>(channels.size(), -1));
  for (size_t c = 0; c < clips.size(); ++c) {
    const auto& tracks = clips[c].Tracks();
    for (size_t t = 0; t < tracks.size(); ++t) {
      for (size_t k = 0; k < channels.size(); ++k) {
        if (channels[k].property == tracks[t].property && channels[k].path == tracks[t].path) {
          trackOfChannel[c][k] = static_cast<int>(t);
        }
      }
    }
  }
}

}  // namespace engine
