#pragma once

#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class MeshRenderer;
class Node;

// One baked animation: the whole model's mesh at each sample, every vertex
// pre-computed. The frames are shared by every player of the kind (they are
// never changed once baked, and live as long as the last player showing them).
struct BakedMeshAnimation {
  std::string name;
  std::shared_ptr<const std::vector<Mesh>> frames;
  bool loop = true;
};

// Plays baked mesh animations on a mesh renderer by showing one pre-computed
// mesh per sample: per frame it only picks a mesh, whatever the model's size.
class MeshAnimationPlayer : public Component {
 public:
  MeshRenderer* meshRenderer = nullptr;  // the renderer it drives; found on its node when unset
  float FPS = 30.0f;
  const Mesh* baseMesh = nullptr;        // shown while nothing plays

  const std::vector<BakedMeshAnimation>& GetAnimations() const { return animations; }
  // Replaces the list; the first becomes the default, and plays.
  void SetAnimations(std::vector<BakedMeshAnimation> list);
  int GetDefaultAnimation() const { return defaultAnimation; }
  // Out of range: ignored.
  void SetDefaultAnimation(int index);
  // From its first frame; out of range: ignored.
  void Play(int index);
  // The default animation from its first frame.
  void Restart();
  // The first animation of exactly this name, or -1.
  int FindAnimation(std::string_view name) const;

  int CurrentAnimation() const { return current; }
  int CurrentFrame() const { return frame; }
  std::string_view CurrentAnimationName() const;

  // Moves on by `seconds` and shows the frame reached (LateUpdate does this each frame).
  void Advance(float seconds);

 protected:
  void OnEnable() override { Restart(); }
  void LateUpdate() override;

 private:
  void Show();

  std::vector<BakedMeshAnimation> animations;
  int defaultAnimation = -1;
  int current = -1;
  int frame = 0;
  float time = 0.0f;
};

// Bakes `state` of `animator` on the model below `root` into one merged mesh
// per sample at `fps` (at least one frame; a looping state leaves out the
// frame that would repeat its first). Leaves the animator in that state.
BakedMeshAnimation BakeMeshAnimation(Node& root, Animator& animator, std::string_view state, float fps);

}  // namespace engine
