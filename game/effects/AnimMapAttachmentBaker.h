#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Logger;
class MeshRenderer;
class Node;
struct AnimatorState;
}  // namespace engine

namespace game {

// What there is to bake on one object: its animation player and the rigid
// part (a gun, say) those clips move.
class AnimDataAttachment {
 public:
  int _vertexCount = 0;
  int _mapWidth = 0;  // the smallest power of two not below _vertexCount
  std::vector<std::string> _animClips;  // the player's states
  std::string _name;
  engine::Animator* _animation = nullptr;
  engine::MeshRenderer* _skin = nullptr;

  const std::vector<std::string>& AnimationClips() const { return _animClips; }
  int MapWidth() const { return _mapWidth; }
  const std::string& Name() const { return _name; }
  engine::MeshRenderer* Skin() const { return _skin; }
};

// One baked clip: a map whose row i is sample i and whose pixel j holds the
// world position of vertex j (x, y, z, 1), four half floats per pixel.
class BakedDataAttachment {
 public:
  std::string _name;  // <object>_<clip>.animMap
  float _animLen = 0.0f;
  std::vector<std::uint8_t> _rawAnimMap;  // RGBA16F, rows bottom up, little endian
  int _animMapWidth = 0;
  int _animMapHeight = 0;

  const std::string& Name() const { return _name; }
  float AnimLen() const { return _animLen; }
  const std::vector<std::uint8_t>& RawAnimMap() const { return _rawAnimMap; }
  int AnimMapWidth() const { return _animMapWidth; }
  int AnimMapHeight() const { return _animMapHeight; }
  // Pixel (j, i) read back as floats; zero outside the map.
  engine::Vector4 Pixel(int j, int i) const;
};

// Bakes the clips of an object's animation player into animation maps for
// one rigid part, so many copies can be drawn from the maps by time alone.
class AnimMapAttachmentBaker {
 public:
  explicit AnimMapAttachmentBaker(engine::Logger& log) : log(log) {}

  void SetAnimData(engine::Node* go);
  // Every clip of the prepared object; also kept in _bakedDataList.
  std::vector<BakedDataAttachment> Bake();
  void BakePerAnimClip(const engine::AnimatorState& state);

  std::optional<AnimDataAttachment> _animData;
  engine::Mesh _bakedMesh;
  std::vector<engine::Vector3> _vertices;
  std::vector<BakedDataAttachment> _bakedDataList;

 private:
  engine::Logger& log;
};

}  // namespace game
