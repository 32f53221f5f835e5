/*
 * Plays animations that were baked into whole meshes by picking a frame from elapsed time and
 * handing it to a mesh renderer. Each change of animation or frame ends in Show, which reads the
 * shared current and frame fields. BakeMeshAnimation makes the frames beforehand by posing an
 * Animator at evenly spaced points and merging the model's meshes at each one.
 */
#include "engine/animation/MeshAnimationPlayer.h"

#include "engine/animation/Animator.h"
#include "engine/animation/MeshMerge.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MeshAnimationPlayer::SetAnimations(std::vector<BakedMeshAnimation> list) {
  animations = std::move(list);
  defaultAnimation = animations.empty() ? -1 : 0;
  // Must follow the replacement at once, as current may still index the old list.
  Restart();
}

void MeshAnimationPlayer::SetDefaultAnimation(int index) {
  if (index >= 0 && static_cast<size_t>(index) < animations.size()) defaultAnimation = index;
}

void MeshAnimationPlayer::Play(int index) {
  if (index < 0 || static_cast<size_t>(index) >= animations.size()) return;
  current = index;
  frame = 0;
  time = 0.0f;
  // Shown here because Advance skips a frame that equals the current one, so frame 0 would not
  // appear by itself.
  Show();
}

void MeshAnimationPlayer::Restart() {
  if (defaultAnimation < 0) {
    current = -1;
    Show();
    return;
  }
  Play(defaultAnimation);
}

int MeshAnimationPlayer::FindAnimation(std::string_view name) const {
  for (size_t i = 0; i < animations.size(); ++i) {
    if (animations[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view MeshAnimationPlayer::CurrentAnimationName() const {
  return current < 0 ? std::string_view{} : std::string_view(animations[static_cast<size_t>(current)].name);
}

void MeshAnimationPlayer::Advance(float seconds) {
  if (current < 0) return;
  const BakedMeshAnimation& animation = animations[static_cast<size_t>(current)];
  const int count = animation.frames != nullptr ? static_cast<int>(animation.frames->size()) : 0;
  if (count == 0) return;
  time += seconds;
  // The frame comes from total time since Play, so fractions of a frame carry over. At 30 FPS,
  // 0.41 seconds reaches 12: with ten frames a loop shows frame 2, a single play holds frame 9.
  const int reached = static_cast<int>(std::floor(time * FPS));
  const int next = animation.loop ? reached % count : std::min(reached, count - 1);
  if (next == frame) return;
  frame = next;
  Show();
}

void MeshAnimationPlayer::Show() {
  if (meshRenderer == nullptr) meshRenderer = GetNode().GetComponent<MeshRenderer>();
  if (meshRenderer == nullptr) return;
  const Mesh* mesh = baseMesh;
  if (current >= 0) {
    // A missing or empty frame list falls back to baseMesh.
    const auto& frames = animations[static_cast<size_t>(current)].frames;
    if (frames != nullptr && static_cast<size_t>(frame) < frames->size()) mesh = &(*frames)[static_cast<size_t>(frame)];
  }
  meshRenderer->SetMesh(mesh);
}

void MeshAnimationPlayer::LateUpdate() { Advance(GetWorld().GetTime().deltaTime); }

BakedMeshAnimation BakeMeshAnimation(Node& root, Animator& animator, std::string_view state, float fps) {
  BakedMeshAnimation baked;
  baked.name = std::string(state);
  auto frames = std::make_shared<std::vector<Mesh>>();
  const AnimatorController* controller = animator.GetController();
  const int index = controller != nullptr ? controller->FindState(state) : -1;
  if (index >= 0 && fps > 0.0f && animator.Play(state)) {
    const AnimatorState& info = controller->States()[static_cast<size_t>(index)];
    baked.loop = info.loop;
    const float length = controller->Clips()[static_cast<size_t>(info.clip)].Length();
    const float seconds = info.speed > 0.0f ? length / info.speed : 0.0f;
    // A two-second clip at speed 2 lasts one second, so 30 fps gives 30 looping frames, or 31 when
    // played once, the extra one being the end pose. Speed 0 gives one frame.
    const int count = std::max(1, static_cast<int>(std::lround(seconds * fps)) + (info.loop ? 0 : 1));
    for (int i = 0; i < count; ++i) {
      // Rounding can push the last sample past the end: 10.6 frames round to 11, and 11 / 10.6 is
      // capped at 1. The pose has to be set before MergeMeshes reads the node transforms.
      animator.Play(state, seconds > 0.0f ? std::min(1.0f, static_cast<float>(i) / (seconds * fps)) : 0.0f);
      animator.Advance(0.0f);
      frames->push_back(MergeMeshes(root));
      frames->back().name = baked.name + "_" + std::to_string(i);
    }
  }
  baked.frames = std::move(frames);
  return baked;
}

}  // namespace engine

