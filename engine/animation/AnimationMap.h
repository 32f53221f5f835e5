#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator;
class Node;

// Vertex positions over time for a shader to read: row i is sample i, pixel
// j holds vertex j as four half floats (RGBA16F, little endian), rows from
// the first sample up.
struct AnimationMap {
  std::string name;
  int width = 0;   // the smallest power of two not below the vertex count
  int height = 0;  // the power of two closest to frame rate x length
  int vertexCount = 0;
  float length = 0.0f;  // seconds of clip the rows cover
  std::vector<std::uint8_t> pixels;

  void Resize(int mapWidth, int mapHeight);
  void Write(int j, int i, Vector4 value) { WritePixel(pixels, width, height, j, i, value); }
  // Zero outside the map.
  Vector4 Read(int j, int i) const { return ReadPixel(pixels, width, height, j, i); }

  // The same on raw RGBA16F bytes of a width x height map.
  static void WritePixel(std::vector<std::uint8_t>& bytes, int width, int height, int j, int i, Vector4 value);
  static Vector4 ReadPixel(const std::vector<std::uint8_t>& bytes, int width, int height, int j, int i);
  static constexpr size_t kBytesPerPixel = 4 * sizeof(std::uint16_t);
};

// Bakes `state` of `animator` on the model below `root` (all its shown parts
// merged, in `root`'s space) into a map named "<root>_<clip>.animMap";
// empty (0 x 0) for an unknown state.
AnimationMap BakeAnimationMap(Node& root, Animator& animator, std::string_view state);

// Every state of a rig in one map, for drawing a whole crowd of the kind in
// one call whatever each character is playing: each state's rows stacked
// from the first state up (as many rows as its own map would have), vertex j
// at pixel j with its position and at pixel width / 2 + j with its normal.
struct AnimationAtlasClip {
  std::string state;
  int firstRow = 0;
  int rows = 0;
  float length = 0.0f;  // seconds the rows cover, the state's speed counted in
  bool loop = true;
};

struct AnimationAtlas {
  Mesh mesh;        // the merged model in the default state's first pose; its bounds hold every pose
  Texture texture;  // RGBA16F
  std::vector<AnimationAtlasClip> clips;
  int vertexCount = 0;

  // Null for a state the rig does not have.
  const AnimationAtlasClip* Find(std::string_view state) const;
};

// Bakes every state of `animator` on the model below `root`. Empty (no
// clips, 0 x 0 texture) when the animator has no controller. Leaves the
// animator in its default state.
AnimationAtlas BakeAnimationAtlas(Node& root, Animator& animator);

}  // namespace engine
