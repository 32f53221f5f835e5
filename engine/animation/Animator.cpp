/*
 * Plays the states of a shared controller and writes the resulting poses to nodes. SetController
 * binds each channel to a node once, and the per-channel arrays all use the controller's channel
 * index. Each Advance takes pending triggers, moves the playhead and any running fade, follows a
 * completion transition, writes the pose and only then calls the listeners. Enter is the one place
 * where a state starts, whether through Play, a trigger, completion or OnEnable.
 */
#include "engine/animation/Animator.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A step that passes an event more often than this (a stalled frame over a
// very short clip) fires it this many times: once per pass, within reason.
constexpr int kMaxPassesPerStep = 64;

}  // namespace

// Nodes are looked up only here, so the hierarchy has to exist before the call; a node added later
// stays unanimated until the controller is set again. Listeners are kept.
void Animator::SetController(std::shared_ptr<const AnimatorController> value) {
  controller = std::move(value);
  channelNodes.clear();
  restPose.clear();
  // With no current state, Enter below cannot begin a fade out of a state of the previous
  // controller.
  current = -1;
  fading = false;
  triggers.clear();
  if (controller == nullptr) return;
  const auto& channels = controller->Channels();
  channelNodes.resize(channels.size(), nullptr);
  restPose.resize(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    Node* node = channels[c].path.empty() ? &GetNode() : GetNode().Find(channels[c].path);
    channelNodes[c] = node;
    if (node == nullptr) {
      // The channel keeps its null node, which WritePose skips, so the rest of the rig still
      // animates.
      GetWorld().GetLog().Warning("Animator on '{}': no node '{}' to animate", GetNode().GetName(), channels[c].path);
      continue;
    }
    Pose& rest = restPose[c];
    switch (channels[c].property) {
      case TrackProperty::Position: rest.vector = node->GetLocalPosition(); break;
      case TrackProperty::Rotation: rest.rotation = node->GetLocalRotation(); break;
      case TrackProperty::Scale: rest.vector = node->GetLocalScale(); break;
    }
  }
  // Gives both arrays one entry per channel, as WritePose indexes them without checking.
  lastPose = restPose;
  fromPose = restPose;
  if (controller->DefaultState() >= 0) {
    Enter(controller->DefaultState(), 0.0f, 0.0f);
    // Shows the first pose at once instead of after the next Advance.
    WritePose();
  }
}

bool Animator::Play(std::string_view state, float normalizedTime) { return CrossFade(state, 0.0f, normalizedTime); }

bool Animator::CrossFade(std::string_view state, float fadeSeconds, float normalizedTime) {
  if (controller == nullptr) return false;
  const int index = controller->FindState(state);
  if (index < 0) return false;
  Enter(index, normalizedTime, fadeSeconds);
  return true;
}

bool Animator::SetTrigger(std::string_view trigger) {
  if (controller == nullptr || !controller->UsesTrigger(trigger)) return false;
  // A trigger set twice before the next step counts once.
  if (std::find(triggers.begin(), triggers.end(), trigger) == triggers.end()) triggers.emplace_back(trigger);
  return true;
}

void Animator::ResetTrigger(std::string_view trigger) {
  triggers.erase(std::remove(triggers.begin(), triggers.end(), trigger), triggers.end());
}

std::string_view Animator::CurrentState() const {
  if (controller == nullptr || current < 0) return {};
  return State(current).name;
}

// Also empty while fading from a frozen pose, as no single state is the source then.
std::string_view Animator::PreviousState() const {
  if (!fading || from < 0) return {};
  return State(from).name;
}

float Animator::LengthOf(int state) const {
  return controller->Clips()[static_cast<size_t>(State(state).clip)].Length();
}

float Animator::NormalizedTime() const {
  if (current < 0) return 0.0f;
  const float length = LengthOf(current);
  // A clip without length has no fraction to report, so it jumps from 0 to 1 on completion.
  return length > 0.0f ? std::clamp(time / length, 0.0f, 1.0f) : (finished ? 1.0f : 0.0f);
}

float Animator::CurrentWeight() const {
  if (!fading || fadeLength <= 0.0f) return 1.0f;
  return std::clamp(fadeElapsed / fadeLength, 0.0f, 1.0f);
}

// Nothing is written to the nodes here; the pose follows with the next WritePose. A fade needs a
// state to leave, so without one the new state starts at full weight.
void Animator::Enter(int state, float normalizedTime, float fadeSeconds) {
  if (fadeSeconds > 0.0f && current >= 0) {
    if (fading) {
      // Cut short: fade on from wherever the blend had got to.
      fromPose = lastPose;
      from = -1;
    } else {
      // Has to be saved before current and time are overwritten below.
      from = current;
      fromTime = time;
    }
    fading = true;
    fadeElapsed = 0.0f;
    fadeLength = fadeSeconds;
  } else {
    fading = false;
    from = -1;
  }
  current = state;
  time = std::clamp(normalizedTime, 0.0f, 1.0f) * LengthOf(state);
  loops = 0;
  finished = false;
  settled = false;
}

// Triggers are tried in the order they were set, each against the state the previous one may have
// entered, so two can chain in one step. For each, the first matching transition in the
// controller's order wins. An any-state transition into the current state is skipped, so it does
// not restart that state; one that names the state as its start does.
void Animator::TakeTriggers() {
  if (triggers.empty()) return;
  for (const std::string& trigger : triggers) {
    for (const AnimatorTransition& t : controller->Transitions()) {
      const bool applies = t.from == current || (t.from == AnimatorTransition::kAnyState && t.to != current);
      if (applies && t.trigger == trigger) {
        Enter(t.to, 0.0f, t.fadeSeconds);
        break;
      }
    }
  }
  triggers.clear();
}

bool Animator::TakeExitTransition() {
  for (const AnimatorTransition& t : controller->Transitions()) {
    if (t.from == current && t.trigger.empty()) {
      Enter(t.to, 0.0f, t.fadeSeconds);
      return true;
    }
  }
  return false;
}

// Only collects what was passed in `fired`; Advance calls the listeners once the pose is written.
void Animator::AdvanceCurrent(float seconds, bool& completedNow) {
  const AnimatorState& state = State(current);
  const float length = LengthOf(current);
  const float step = seconds * state.speed;
  if (state.loop) {
    if (length <= 0.0f || step <= 0.0f) return;
    const float before = time / length;
    const float after = (time + step) / length;
    for (size_t e = 0; e < state.events.size(); ++e) {
      const float at = state.events[e].normalizedTime;
      // Passes k with before <= k + at < after.
      const int passes = static_cast<int>(std::ceil(after - at) - std::ceil(before - at));
      for (int k = 0; k < std::min(passes, kMaxPassesPerStep); ++k) fired.push_back({current, static_cast<int>(e)});
    }
    float next = time + step;
    // With length 0.6, time 0.5 and step 0.8, next is 1.3: two wraps come off, leaving 0.1, and
    // loops grows by 2.
    const float wraps = std::floor(next / length);
    next -= wraps * length;
    loops += static_cast<int>(wraps);
    // Rounding can leave next a hair outside the pass; this and the max below keep time from 0 up
    // to, but not including, the length.
    if (next >= length) {
      next -= length;
      ++loops;
    }
    time = std::max(0.0f, next);
    return;
  }
  // The state may still be fading in after its end, so steps keep coming; without this it would
  // complete again.
  if (finished) return;
  const bool completing = length <= 0.0f || time + step >= length;
  const float before = length > 0.0f ? time / length : 0.0f;
  const float after = completing ? 1.0f : (time + step) / length;
  for (size_t e = 0; e < state.events.size(); ++e) {
    const float at = state.events[e].normalizedTime;
    // The last step includes its end, otherwise an event at 1.0 would never fire, as `after` is
    // 1.0 at most.
    if (at >= before && (at < after || completing)) fired.push_back({current, static_cast<int>(e)});
  }
  time = completing ? std::max(0.0f, length) : time + step;
  if (completing) {
    finished = true;
    completedNow = true;
    // Queued last, so completion is reported after the events of the same step.
    fired.push_back({current, -1});
  }
}

void Animator::Advance(float seconds) {
  if (controller == nullptr || current < 0) return;
  fired.clear();
  // Comes before the rest check, because Enter clears `settled` and so wakes a finished state.
  TakeTriggers();
  // A once state at rest stays at rest until something new is played.
  if (settled && !fading) return;

  bool completedNow = false;
  AdvanceCurrent(seconds * speed, completedNow);
  if (fading) {
    if (from >= 0) {
      const AnimatorState& state = State(from);
      const float length = LengthOf(from);
      // The state being left keeps moving but fires no events and cannot complete.
      fromTime += seconds * speed * state.speed;
      if (length > 0.0f) fromTime = state.loop ? std::fmod(fromTime, length) : std::min(fromTime, length);
    }
    fadeElapsed += seconds * speed;
    if (fadeElapsed >= fadeLength) {
      fading = false;
      from = -1;
    }
  }
  // Runs after the fade update, so a fade started here begins at zero elapsed instead of losing
  // this step's time.
  if (completedNow) TakeExitTransition();
  WritePose();
  // Set only once the last pose has been written at full weight; a transition just taken has
  // cleared `finished`.
  settled = finished && !fading;

  if (fired.empty()) return;
  // Listeners may play, fade or set triggers; what they start shows next step.
  const std::vector<Fired> toSend = fired;
  for (const Fired& f : toSend) {
    const AnimatorState& state = State(f.state);
    if (f.event >= 0) {
      const std::string& name = state.events[static_cast<size_t>(f.event)].name;
      for (size_t i = 0; i < eventListeners.size(); ++i) eventListeners[i](state.name, name);
    } else {
      for (size_t i = 0; i < completeListeners.size(); ++i) completeListeners[i](state.name);
    }
  }
}

// A channel the clip has no track for falls back to the rest pose, so a node moved by one clip
// returns when a clip without it plays.
Animator::Pose Animator::Sample(int clip, float seconds, size_t channel) const {
  const AnimationTrack* track = controller->TrackOf(clip, channel);
  if (track == nullptr) return restPose[channel];
  Pose pose;
  if (track->property == TrackProperty::Rotation) {
    pose.rotation = track->SampleRotation(seconds);
  } else {
    pose.vector = track->SampleVector(seconds);
  }
  return pose;
}

void Animator::WritePose() {
  const auto& channels = controller->Channels();
  const int clip = State(current).clip;
  // -1 means the fade starts from the frozen fromPose instead of a moving clip.
  const int fromClip = fading && from >= 0 ? State(from).clip : -1;
  const float weight = CurrentWeight();
  for (size_t c = 0; c < channels.size(); ++c) {
    Node* node = channelNodes[c];
    if (node == nullptr) continue;
    Pose pose = Sample(clip, time, c);
    const TrackProperty property = channels[c].property;
    if (fading && weight < 1.0f) {
      const Pose source = fromClip >= 0 ? Sample(fromClip, fromTime, c) : fromPose[c];
      if (property == TrackProperty::Rotation) {
        pose.rotation = SlerpShortest(source.rotation, pose.rotation, weight);
      } else {
        pose.vector = source.vector + weight * (pose.vector - source.vector);
      }
    }
    // Kept in blended form, so that Enter can freeze it when another fade cuts in.
    lastPose[c] = pose;
    switch (property) {
      case TrackProperty::Position: node->SetLocalPosition(pose.vector); break;
      case TrackProperty::Rotation: node->SetLocalRotation(pose.rotation); break;
      case TrackProperty::Scale: node->SetLocalScale(pose.vector); break;
    }
  }
}

void Animator::OnEnable() {
  // A pooled character comes back in its default state, whatever it did last.
  if (controller == nullptr || controller->DefaultState() < 0) return;
  // Otherwise a trigger left from before would be taken at the first step and leave the default
  // state.
  triggers.clear();
  Enter(controller->DefaultState(), 0.0f, 0.0f);
}

void Animator::LateUpdate() { Advance(GetWorld().GetTime().deltaTime); }

}  // namespace engine
