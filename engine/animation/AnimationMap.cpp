/*
 * Bakes skinned or node-driven animation into pixels by posing a hierarchy, merging its meshes and
 * storing each vertex in a column and each sampled moment in a row. One baker writes a single
 * state's positions to a map; the other stacks all states of a controller into one texture with
 * normals beside the positions. Both drive the caller's animator and nodes while they run, and
 * both need the merged vertices to keep their order from pose to pose, since a column is a vertex
 * index.
 */
#include "engine/animation/AnimationMap.h"

#include "engine/animation/Animator.h"
#include "engine/animation/MeshMerge.h"
#include "engine/core/Node.h"

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <limits>

namespace engine {

void AnimationMap::Resize(int mapWidth, int mapHeight) {
  width = mapWidth;
  height = mapHeight;
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * kBytesPerPixel, 0);
}

// Column j and row i address a pixel of four half floats, each stored low byte first. In a map 4
// pixels wide, j = 1 and i = 2 select pixel 2 * 4 + 1 = 9, and a channel of 1.0 (0x3C00) is
// written as 00 then 3C. Coordinates outside the image are dropped here and read back as zero in
// ReadPixel.
void AnimationMap::WritePixel(std::vector<std::uint8_t>& bytes, int width, int height, int j, int i, Vector4 value) {
  if (j < 0 || i < 0 || j >= width || i >= height) return;
  const size_t at = (static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j)) * kBytesPerPixel;
  if (at + kBytesPerPixel > bytes.size()) return;
  for (size_t c = 0; c < 4; ++c) {
    const std::uint16_t half = glm::packHalf1x16(value[static_cast<int>(c)]);
    bytes[at + 2 * c] = static_cast<std::uint8_t>(half & 0xFF);
    bytes[at + 2 * c + 1] = static_cast<std::uint8_t>(half >> 8);
  }
}

Vector4 AnimationMap::ReadPixel(const std::vector<std::uint8_t>& bytes, int width, int height, int j, int i) {
  if (j < 0 || i < 0 || j >= width || i >= height) return Vector4(0.0f);
  const size_t at = (static_cast<size_t>(i) * static_cast<size_t>(width) + static_cast<size_t>(j)) * kBytesPerPixel;
  if (at + kBytesPerPixel > bytes.size()) return Vector4(0.0f);
  Vector4 value(0.0f);
  for (size_t c = 0; c < 4; ++c) {
    const auto half = static_cast<std::uint16_t>(bytes[at + 2 * c] | (bytes[at + 2 * c + 1] << 8));
    value[static_cast<int>(c)] = glm::unpackHalf1x16(half);
  }
  return value;
}

AnimationMap BakeAnimationMap(Node& root, Animator& animator, std::string_view state) {
  AnimationMap map;
  const AnimatorController* controller = animator.GetController();
  const int index = controller != nullptr ? controller->FindState(state) : -1;
  // An unknown state or an animator without a controller gives an empty map.
  if (index < 0) return map;
  const AnimationClip& clip = controller->Clips()[static_cast<size_t>(controller->States()[static_cast<size_t>(index)].clip)];
  map.name = root.GetName() + "_" + clip.Name() + ".animMap";
  map.length = clip.Length();
  animator.Play(state);
  animator.Advance(0.0f);
  map.vertexCount = static_cast<int>(MergeMeshes(root).vertices.size());
  map.Resize(NextPowerOfTwo(map.vertexCount), ClosestPowerOfTwo(static_cast<int>(clip.FrameRate() * clip.Length())));
  for (int i = 0; i < map.height; ++i) {
    // The row is divided by the height, not by height - 1, so the end of the clip is never
    // sampled: with 4 rows the poses are at 0, 0.25, 0.5 and 0.75. For a loop this avoids storing
    // the seam pose twice.
    animator.Play(state, static_cast<float>(i) / static_cast<float>(map.height));
    animator.Advance(0.0f);
    const Mesh pose = MergeMeshes(root);
    for (size_t j = 0; j < pose.vertices.size(); ++j) {
      map.Write(static_cast<int>(j), i, Vector4(pose.vertices[j].position, 1.0f));
    }
  }
  return map;
}

const AnimationAtlasClip* AnimationAtlas::Find(std::string_view state) const {
  for (const AnimationAtlasClip& clip : clips) {
    if (clip.state == state) return &clip;
  }
  return nullptr;
}

AnimationAtlas BakeAnimationAtlas(Node& root, Animator& animator) {
  AnimationAtlas atlas;
  const AnimatorController* controller = animator.GetController();
  if (controller == nullptr || controller->States().empty()) return atlas;
  const std::vector<AnimatorState>& states = controller->States();
  // A negative default index falls back to the first state.
  const int defaultState = std::max(controller->DefaultState(), 0);
  animator.Play(states[static_cast<size_t>(defaultState)].name);
  animator.Advance(0.0f);
  atlas.mesh = MergeMeshes(root);
  atlas.mesh.name = root.GetName() + "_Animated";
  atlas.vertexCount = static_cast<int>(atlas.mesh.vertices.size());

  // The first pass only lays out the rows, because the texture needs their total before any pixel
  // is written. Clips of 32 and 16 rows start at rows 0 and 32, for a height of 48.
  int totalRows = 0;
  for (const AnimatorState& state : states) {
    const AnimationClip& clip = controller->Clips()[static_cast<size_t>(state.clip)];
    AnimationAtlasClip baked;
    baked.state = state.name;
    baked.firstRow = totalRows;
    baked.rows = ClosestPowerOfTwo(static_cast<int>(clip.FrameRate() * clip.Length()));
    // Playback speed is folded into the length, so a 2 second clip at speed 2 lasts 1 second. A
    // zero or negative speed keeps the clip's own length, which avoids the division.
    baked.length = state.speed > 0.0f ? clip.Length() / state.speed : clip.Length();
    baked.loop = state.loop;
    totalRows += baked.rows;
    atlas.clips.push_back(baked);
  }

  // Positions fill the left half of each row and normals the right. With 100 vertices half is 128
  // and the width 256, so vertex 5 has its position in column 5 and its normal in column 133.
  const int half = NextPowerOfTwo(atlas.vertexCount);
  Texture& texture = atlas.texture;
  texture.name = root.GetName() + ".animAtlas";
  texture.format = TextureFormat::RGBA16F;
  texture.width = 2 * half;
  texture.height = totalRows;
  texture.rgba.assign(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * AnimationMap::kBytesPerPixel, 0);
  texture.revision = 1;
  glm::vec3 low(std::numeric_limits<float>::max());
  glm::vec3 high(std::numeric_limits<float>::lowest());
  for (const AnimationAtlasClip& clip : atlas.clips) {
    for (int i = 0; i < clip.rows; ++i) {
      animator.Play(clip.state, static_cast<float>(i) / static_cast<float>(clip.rows));
      animator.Advance(0.0f);
      const Mesh pose = MergeMeshes(root);
      const int row = clip.firstRow + i;
      // The limit on j keeps positions from running into the normals' half.
      for (size_t j = 0; j < pose.vertices.size() && static_cast<int>(j) < half; ++j) {
        const MeshVertex& vertex = pose.vertices[j];
        AnimationMap::WritePixel(texture.rgba, texture.width, texture.height, static_cast<int>(j), row,
                                 Vector4(vertex.position, 1.0f));
        AnimationMap::WritePixel(texture.rgba, texture.width, texture.height, half + static_cast<int>(j), row,
                                 Vector4(vertex.normal, 0.0f));
        low = glm::min(low, vertex.position);
        high = glm::max(high, vertex.position);
      }
    }
  }
  // Culling must hold the model in every pose, not only the first.
  if (atlas.vertexCount > 0) {
    atlas.mesh.bounds.center = 0.5f * (low + high);
    atlas.mesh.bounds.extents = 0.5f * (high - low);
  }
  // Puts the nodes back into the default state's starting pose after the sampling.
  animator.Play(states[static_cast<size_t>(defaultState)].name);
  animator.Advance(0.0f);
  return atlas;
}

}  // namespace engine
