/*
 * Samples a rigid part's vertices over each clip of an animator and writes their world positions
 * into a pixel map, one row per sample and one column per vertex. SetAnimData must succeed first,
 * as it picks the animator and the renderer; Bake then runs BakePerAnimClip for each state and
 * gathers the maps in _bakedDataList. Baking drives the live animator and does not put its earlier
 * state back.
 */
#include "game/effects/AnimMapAttachmentBaker.h"

#include "engine/animation/AnimationMap.h"
#include "engine/animation/Animator.h"
#include "engine/animation/MeshMerge.h"
#include "engine/core/Node.h"
#include "engine/log/Logger.h"
#include "engine/render/MeshRenderer.h"


namespace game {


engine::Vector4 BakedDataAttachment::Pixel(int j, int i) const {
  return engine::AnimationMap::ReadPixel(_rawAnimMap, _animMapWidth, _animMapHeight, j, i);
}

// The new data is built in a local and moved in at the end, so an early return leaves the
// previously prepared object in place.
void AnimMapAttachmentBaker::SetAnimData(engine::Node* go) {
  if (go == nullptr) {
    log.Error("go is null!!");
    return;
  }
  auto* animation = go->GetComponent<engine::Animator>();
  auto* skin = go->GetComponentInChildren<engine::MeshRenderer>(true);
  if (skin != nullptr) log.Info("{}", skin->GetNode().GetName());
  if (animation == nullptr || skin == nullptr) {
    log.Info("anim or smr is null!!");
    return;
  }
  _bakedMesh = engine::Mesh();
  AnimDataAttachment data;
  data._vertexCount = static_cast<int>(skin->GetMesh().vertices.size());
  // One column per vertex, rounded up: 300 vertices give a width of 512.
  data._mapWidth = engine::NextPowerOfTwo(data._vertexCount);
  if (const engine::AnimatorController* controller = animation->GetController()) {
    for (const engine::AnimatorState& state : controller->States()) data._animClips.push_back(state.name);
  }
  data._name = go->GetName();
  data._animation = animation;
  data._skin = skin;
  _animData = std::move(data);
}

std::vector<BakedDataAttachment> AnimMapAttachmentBaker::Bake() {
  if (!_animData) {
    log.Info("bake data is null!!");
    return _bakedDataList;
  }
  log.Info("{}", _animData->_animClips.size());
  const engine::AnimatorController* controller =
      _animData->_animation != nullptr ? _animData->_animation->GetController() : nullptr;
  if (controller != nullptr) {
    for (const engine::AnimatorState& state : controller->States()) BakePerAnimClip(state);
  }
  return _bakedDataList;
}

void AnimMapAttachmentBaker::BakePerAnimClip(const engine::AnimatorState& state) {
  if (!_animData) return;
  engine::Animator* animation = _animData->_animation;
  engine::MeshRenderer* skin = _animData->_skin;
  const engine::AnimatorController* controller = animation != nullptr ? animation->GetController() : nullptr;
  // A state with a negative clip index has no clip to sample and adds no map.
  if (controller == nullptr || state.clip < 0) return;
  const engine::AnimationClip& clip = controller->Clips()[static_cast<size_t>(state.clip)];
  const float length = clip.Length();
  const int width = _animData->_mapWidth;
  // A clip of 1.5 s at 30 frames per second has 45 frames, which gives 32 rows, the closest power
  // of two.
  const int height = engine::ClosestPowerOfTwo(static_cast<int>(clip.FrameRate() * length));

  BakedDataAttachment baked;
  baked._name = _animData->_name + "_" + clip.Name() + ".animMap";
  baked._animLen = length;
  baked._animMapWidth = width;
  baked._animMapHeight = height;
  // Zero filled, so columns past the last vertex stay zero. A 512 by 32 map at 8 bytes a pixel
  // takes 131072 bytes.
  baked._rawAnimMap.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * engine::AnimationMap::kBytesPerPixel, 0);

  for (int i = 0; i < height; ++i) {
    // Rows divide the length evenly and stop one step short of the end: with 1.5 s and 32 rows,
    // the last is at 1.453125 s.
    const float at = static_cast<float>(i) * (length / static_cast<float>(height));
    if (animation == nullptr) {
      log.Info("animation is null!!");
    } else {
      // Play takes the time as a fraction of the clip. The pose has to be set before the matrix is
      // read below, and the zero step adds no time to it.
      animation->Play(state.name, length > 0.0f ? at / length : 0.0f);
      animation->Advance(0.0f);
    }
    if (skin == nullptr) {
      log.Info("skin is null!!");
      continue;
    }
    _bakedMesh = skin->GetMesh();
    const glm::mat4& toWorld = skin->GetNode().GetLocalToWorldMatrix();
    _vertices.clear();
    // The width was fixed in SetAnimData, so this bound keeps a mesh that has grown since then
    // inside its row.
    for (size_t j = 0; j < _bakedMesh.vertices.size() && static_cast<int>(j) < width; ++j) {
      const engine::Vector3 local = _bakedMesh.vertices[j].position;
      // With w = 1 the matrix's translation counts too, so the place where the object stands
      // during the bake is part of the stored positions.
      const engine::Vector3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
      _vertices.push_back(world);
      log.Debug("({:.6f}, {:.6f}, {:.6f}), ({:.6f}, {:.6f}, {:.6f})", local.x, local.y, local.z, world.x, world.y,
                world.z);
      engine::AnimationMap::WritePixel(baked._rawAnimMap, width, height, static_cast<int>(j), i,
                                       engine::Vector4(world, 1.0f));
    }
  }
  _bakedDataList.push_back(std::move(baked));
}

}  // namespace game
